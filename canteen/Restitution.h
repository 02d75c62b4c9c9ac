#pragma once
// What was given back of a detainee order, without a window: the voucher's statements, the
// quantities typed for its lines and their checks, and the write of those quantities with the
// order's restituted total (TOT_R) as one unit under the order's lock.

#include "canteen/OrderLine.h"
#include "db/Money.h"
#include "db/Query.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace cantine {

// The detainee orders of an operation (:MM, :NO_OPER) in prisoner-number order.
QString VoucherOrdersSql();
// The lines of an order (:ID_FACT) with what was given back of each (TOTAL, the amount of QTE_R as
// LineAmount cuts it), ordered by what follows ORDER BY.
QString VoucherLinesSql(const QString& orderTail);
// The sum of the TOTAL column of the voucher's lines: the order's TOT_R as it is stored.
Money VoucherTotal(const db::Query& lines);

// A line of an order as the quantities given back are typed for it.
struct ReturnRow
{
    std::int32_t num = 0;
    std::int32_t idArt = 0;
    QString desig;
    Money unitPrice;
    Money ordered;
    Money returned;
};

// The order's lines in line-number order.
std::vector<ReturnRow> ReadReturnRows(db::Connection& connection, std::int32_t idFact);

// A new quantity given back of one line, with the line as the operator was shown it.
struct ReturnedQuantity
{
    ReturnRow read;
    Money returned;
};

enum class ReturnFault { None, NotNumber, AboveOrdered, Negative };

struct ReturnCheck
{
    ReturnFault fault = ReturnFault::None;
    int row = -1; // the first faulty row
    // Without a fault: the quantity of every row whose cell holds another quantity than the one
    // read, tied to that row's line.
    std::vector<ReturnedQuantity> quantities;
};

// Checks the typed cells (typed[i] belongs to rows[i]) from the first, stopping at the first
// fault; an empty cell (after trimming) keeps its line's quantity and is skipped, as is a cell that
// holds the quantity read: only what the operator changed is written.
ReturnCheck CheckReturned(const std::vector<ReturnRow>& rows, const QStringList& typed);
QString ReturnFaultMessage(ReturnFault fault);

// Under the order's lock: the quantity given back of each line named (by order, number and
// article), then the order's totals from its lines as they now stand, another workstation's
// changes to the other lines kept. A line that is no longer as it was read throws
// LineChangedMeanwhile. Less given back raises what the detainee spends: then the order's net
// total as it will be stored is tested, as the line dialog tests it, against his balance in the
// operation and his quarter's ceiling, both read under the lock (Balance or Ceiling). NoOrder
// when the order no longer exists. Not committed: the caller commits the whole, or rolls it back
// (always after a refusal), so that TOT_R never disagrees with the lines. A failing statement
// throws db::Error.
LineRefusal WriteReturned(db::Connection& connection, std::int32_t idFact, const std::vector<ReturnedQuantity>& lines);

} // namespace cantine
