#pragma once
// The establishment fields of the report headers, read from the database's establishment record.

namespace db {
class Connection;
}

// From the first row of FDOS: activity, capital, trade register, bank account, tax numbers,
// address, telephone, fax, e-mail and web (all empty when the table has no row). The title and
// the town stay the installation's. Throws db::Error.
void ReadEstablishment(db::Connection& connection);
