/*
 * Reads the year's schema script and wilaya seed from resources compiled into the program. It also
 * lists each table key that a generator feeds, together with the largest value that the key
 * column's type can hold, so callers can check generators against both bounds.
 */
#include "schema/Schema.h"

#include <QFile>

// The resources of a static library are registered by hand, outside any namespace (the
// registration function is a global one).
static QString ResourceText(const QString& path)
{
    // Registers the library's resources before each read, so that the ":/schema/..." paths can be
    // resolved.
    Q_INIT_RESOURCE(schema);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QString SchemaScript()
{
    return ResourceText(QStringLiteral(":/schema/schema.sql"));
}

QString WilayaSeedScript()
{
    return ResourceText(QStringLiteral(":/schema/wilayas.sql"));
}

const std::vector<GeneratedKey>& GeneratedKeys()
{
    // These are the largest signed 16-bit and 32-bit values, 2^15 - 1 and 2^31 - 1, matching the
    // small and ordinary integer key columns.
    constexpr std::int64_t Smallint = 32767;
    constexpr std::int64_t Integer = 2147483647;
    // A shared generator appears once for each table it feeds: GEN_ID_TABLE has four entries and
    // GEN_ID_BC and GEN_ID_CG have two each. The vector is built once, on the first call.
    static const std::vector<GeneratedKey> keys{
        {"GEN_ID_ART", "FART", "ID_ART", Smallint},
        {"GEN_ID_BC", "FENT_C", "ID_FACT", Integer},
        {"GEN_ID_BC", "FENT_C_COMP", "ID_FACT", Integer},
        {"GEN_ID_CG", "FENT_CG", "ID_FACT", Integer},
        {"GEN_ID_CG", "FENT_C_COMP_G", "ID_FACT", Integer},
        {"GEN_ID_TABLE", "T_WIL", "ID_WIL", Smallint},
        {"GEN_ID_TABLE", "T_QUART", "ID_QUART", Smallint},
        {"GEN_ID_TABLE", "FFR", "ID_FOUR", Integer},
        {"GEN_ID_TABLE", "T_FAM", "ID_FAM", Smallint},
        {"GEN_ID_SECUR", "T_SECUR", "ID_SECUR", Integer},
        {"GEN_ID_USERS", "T_USERS", "ID_USER", Smallint},
    };
    return keys;
}
