#pragma once
// The establishment fields of the report headers, read from the database's establishment record.

namespace db {
class Connection;
}

// Where the town and the stamp come from when the record is read.
enum class TownAndStamp {
    Kept,       // the town stays the installation's (or the last one read), the stamp as it was
    FromRecord, // both from the record, as the connection dialog reloads them
};

// From the first row of FDOS: activity, capital, trade register, bank account, tax numbers,
// address, telephone, fax, e-mail and web, and the town and the stamp when asked (all empty when
// the table has no row). The title stays the installation's. Throws db::Error.
void ReadEstablishment(db::Connection& connection, TownAndStamp townAndStamp = TownAndStamp::Kept);
