#pragma once
// The two actions of the canteen workspace that change every detainee order of an operation at
// once, with a few set-based statements: the current sale prices taken into the orders' lines,
// and one article given back in full on the detainee orders and the global supplier orders.
// Complementary orders and complementary supplier orders are touched by neither.
//
// Both lock the operation's detainee order headers first, where the order windows lock one order
// before changing its lines or totals, so that an order being written on another workstation is
// waited for and then counted as committed. Neither commits: the caller commits the whole action
// or, on a db::Error, rolls it back.

#include <cstdint>
#include <vector>

namespace db {
class Connection;
}

namespace cantine {

// Every line of the operation's detainee orders takes its article's sale price (a line whose
// article has no sale price keeps its own), then each order's TOTAL and TOT_R are the sums of
// its lines' amounts, as the order window writes them; 0 for an order without lines.
void UpdatePrices(db::Connection& connection, int mm, int noOper);

// Every line of the article in the operation's detainee orders and global orders is given back
// in full (QTE_R = QTE); the totals of every detainee order of the operation and the MT_R of each
// global order holding the article (the sum of its lines' amounts given back) follow their lines.
// Gives those global orders.
std::vector<std::int32_t> ReturnArticle(db::Connection& connection, std::int32_t idArt, int mm, int noOper);

} // namespace cantine
