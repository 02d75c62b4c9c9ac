#pragma once
// The order of a list window: its own order (a column or an expression) until a column title
// is clicked; a click on the column the list is ordered by turns it descending, any other click
// orders by the clicked column ascending. So the first click on the column of the list's own
// order already sorts it descending, and three clicks on one column go ascending, descending,
// ascending. The ORDER BY tail is built from that state, never parsed back from a statement.

#include <QString>

class ListSort
{
public:
    explicit ListSort(QString ownOrder = {}) : ownOrder_(std::move(ownOrder)) { reset(); }

    // Back to the list's own order (a new search drops the sort chosen by a click).
    void reset()
    {
        column_ = isPlainName(ownOrder_) ? ownOrder_ : QString();
        descending_ = false;
    }
    // A click on the title of a data column (its field name in upper case).
    void click(const QString& column)
    {
        descending_ = column == column_ && !descending_;
        column_ = column;
    }
    // What follows "ORDER BY ".
    QString tail() const
    {
        if (column_.isEmpty())
            return ownOrder_;
        return descending_ ? column_ + QStringLiteral(" DESCENDING") : column_;
    }
    void setOwnOrder(const QString& ownOrder)
    {
        ownOrder_ = ownOrder;
        reset();
    }

    static bool isPlainName(const QString& name)
    {
        if (name.isEmpty())
            return false;
        for (QChar c : name)
            if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                  || c == QLatin1Char('_')))
                return false;
        return true;
    }

private:
    QString ownOrder_;
    QString column_; // empty: the own order, which is an expression
    bool descending_ = false;
};
