#pragma once
// Writes a checked balance file into the year database for one canteen operation: the
// operation's balances replaced, detainees created or refreshed (their NOM kept), the balance
// copied into their orders of the operation, the operation opened in F_OPER.

#include "canteen/BalanceFile.h"

#include <cstdint>
#include <functional>

namespace db {
class Connection;
}

namespace balance {

// Called after each detainee record with the number written so far and the number to write.
using Progress = std::function<void(int done, int total)>;

// All the writes of one import, on the connection's open transaction and without committing:
// the caller commits. The file is as Read gave it, checked whole; its records are read from its
// path again, one at a time, as they are written. Any failure rolls back everything, the
// deleted old balances included, and is rethrown (db::Error with the server's text, FileError
// when the file changed since and breaks the format or no longer belongs to the operation). A
// file that ImportRefusal refuses is refused before anything is written (FileError with that
// text).
void WriteBalances(db::Connection& connection, const File& file, std::uint8_t mm, std::uint8_t noOper,
                   const Progress& progress = {});

// Why the file cannot be imported into this operation: it belongs to another one (the message
// names its path in upper case), or it holds no detainee. Empty when it can be.
QString ImportRefusal(const File& file, std::uint8_t mm, std::uint8_t noOper);

// What the operator is asked before the import of a file that ends with bytes making no whole
// record: the producer may have cut it, and the detainee of its last record with it, or a
// transfer may have added or dropped bytes, putting the records out of step. Empty when the
// file ends with a whole record.
QString CutEndQuestion(const File& file);

} // namespace balance
