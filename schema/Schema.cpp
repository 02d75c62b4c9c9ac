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
