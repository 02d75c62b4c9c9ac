#pragma once
// The year database's schema script and the wilaya seed, compiled into the program.

#include <QString>

#include <cstdint>
#include <vector>

// Generators, domains, the tables with their primary keys, the indexes and the grants, in
// that order; statements end with ";".
QString SchemaScript();

// The 48 wilayas, then the restart of the shared key sequence, so that the first quarter,
// supplier or family created afterwards gets 61.
QString WilayaSeedScript();

// A key that the program draws from a generator: a new row's key is the generator's next value,
// so the generator must stand at least at the highest key of every table it feeds, and below the
// largest key that each of them holds.
struct GeneratedKey
{
    const char* generator;
    const char* table;
    const char* column;
    // The largest value of the column's type.
    std::int64_t largest;
};
// Every table's key that a generator gives, a shared generator once for each table.
const std::vector<GeneratedKey>& GeneratedKeys();
