#pragma once
// The year database's schema script and the wilaya seed, compiled into the program.

#include <QString>

// Generators, domains, the tables with their primary keys, the indexes and the grants, in
// that order; statements end with ";".
QString SchemaScript();

// The 48 wilayas, then the restart of the shared key sequence, so that the first quarter,
// supplier or family created afterwards gets 61.
QString WilayaSeedScript();
