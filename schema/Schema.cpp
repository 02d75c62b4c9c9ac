#include "schema/Schema.h"

#include <QFile>

// The resources of a static library are registered by hand, outside any namespace (the
// registration function is a global one).
static QString ResourceText(const QString& path)
{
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
    static const std::vector<GeneratedKey> keys{
        {"GEN_ID_ART", "FART", "ID_ART"},           {"GEN_ID_BC", "FENT_C", "ID_FACT"},
        {"GEN_ID_BC", "FENT_C_COMP", "ID_FACT"},    {"GEN_ID_CG", "FENT_CG", "ID_FACT"},
        {"GEN_ID_CG", "FENT_C_COMP_G", "ID_FACT"},  {"GEN_ID_TABLE", "T_WIL", "ID_WIL"},
        {"GEN_ID_TABLE", "T_QUART", "ID_QUART"},    {"GEN_ID_TABLE", "FFR", "ID_FOUR"},
        {"GEN_ID_TABLE", "T_FAM", "ID_FAM"},        {"GEN_ID_SECUR", "T_SECUR", "ID_SECUR"},
        {"GEN_ID_USERS", "T_USERS", "ID_USER"},
    };
    return keys;
}
