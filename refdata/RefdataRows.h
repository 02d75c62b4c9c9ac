#pragma once
// Small statements that the reference data windows share: the in-use look-ups and the delete
// by key. The statements are the callers' constants, with the key bound as :KEY.

#include <cstdint>
#include <span>

namespace db {
class Connection;
}

namespace refdata {

// True when one of the statements finds a row for the key; stops at the first that does.
bool AnyRowFound(db::Connection& connection, std::span<const char* const> statements, std::int64_t key);

void DeleteByKey(db::Connection& connection, const char* statement, std::int64_t key);

} // namespace refdata
