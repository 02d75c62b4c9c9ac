/*
 * Opens the window's line query again, announcing it through refreshed(), and scans its rows for
 * an article, answering false for a closed query or one without ID_ART.
 */
#include "canteen/OrderLines.h"

OrderLines::OrderLines(db::Query& query, QObject* parent) : QObject(parent), query_(query) {}

void OrderLines::Refresh()
{
    query_.open();
    Q_EMIT refreshed();
}

bool OrderLines::ContainsArticle(int idArt) const
{
    if (!query_.isOpen())
        return false;
    const int field = query_.fieldIndex(QStringLiteral("ID_ART"));
    if (field < 0)
        return false;
    for (int row = 0; row < query_.recordCount(); ++row)
        if (query_.value(row, field).toInt() == idArt)
            return true;
    return false;
}
