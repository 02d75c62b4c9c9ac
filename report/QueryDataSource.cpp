/*
 * Presents a shared query as rows. Moves outside the record range are ignored. value returns an
 * empty variant for a closed, empty or unpositioned query, or for an unknown field.
 */
#include "report/QueryDataSource.h"

#include "db/Query.h"

namespace report {

int QueryDataSource::rowCount() const
{
    return query_.isOpen() ? query_.recordCount() : 0;
}

void QueryDataSource::moveTo(int row)
{
    if (row >= 0 && row < rowCount())
        query_.moveTo(row);
}

QVariant QueryDataSource::value(const QString& field) const
{
    if (rowCount() == 0 || query_.recNo() < 0)
        return {};
    const int index = query_.fieldIndex(field);
    return index < 0 ? QVariant() : query_.field(index).value();
}

} // namespace report
