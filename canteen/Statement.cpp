#include "canteen/Statement.h"

#include "canteen/OrderLine.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QTime>

namespace cantine {

namespace {

// A payment is placed 1/680 day (127 seconds and a fraction) after the moment it was recorded,
// so that an order taken at the same moment comes first.
constexpr int PaymentShiftMs = 127059;

QDate ParseDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

// A missing time counts as midnight, so that such a line sorts within its day, not before every
// other line of the statement.
QTime TimeOrMidnight(const db::Field& field)
{
    const QTime time = field.asTime();
    return time.isValid() ? time : QTime(0, 0);
}

} // namespace

PeriodCheck CheckPeriod(const QString& start, const QString& end, int year, Period& period)
{
    period.start = ParseDate(start);
    period.end = ParseDate(end);
    if (!period.start.isValid())
        return PeriodCheck::BadStart;
    if (!period.end.isValid())
        return PeriodCheck::BadEnd;
    if (period.end < period.start)
        return PeriodCheck::EndBeforeStart;
    if (year > 0 && period.start.year() != year && period.end.year() != year)
        return PeriodCheck::OutsideYear;
    return PeriodCheck::Passed;
}

QString PeriodCheckMessage(PeriodCheck check)
{
    switch (check) {
    case PeriodCheck::BadStart:
        return QStringLiteral("La date de debut période est incorrecte !");
    case PeriodCheck::BadEnd:
        return QStringLiteral("La date de fin période est incorrecte !");
    case PeriodCheck::EndBeforeStart:
        return QStringLiteral("La date de fin est inferieure à la date de debut !");
    case PeriodCheck::OutsideYear:
        return QStringLiteral("La période est hors exercice !");
    case PeriodCheck::Passed:
        break;
    }
    return {};
}

bool PrepareStatementTable(db::Connection& connection)
{
    const YearAddition& table = StatementTableAddition();
    if (HoldsAddition(connection, table))
        return false;
    try {
        MakeAddition(connection, table);
    } catch (const db::Error&) {
        // Created meanwhile by another workstation, which committed it while this creation
        // waited for it: the table is there.
        if (HoldsAddition(connection, table))
            return false;
        throw;
    }
    return true;
}

StatementTotals FillStatement(db::Connection& connection, std::int32_t idDet, const Period& period)
{
    const QString name = SqlName(StatementTable);
    db::Query write(connection);
    write.setSql(QStringLiteral("DELETE FROM ") + name);
    write.execSql();

    write.setSql(QStringLiteral("INSERT INTO ") + name
                 + QStringLiteral("       (ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, "
                                  "        LIBELLE, MT_DB, MT_CR, MT_SLD) "
                                  "VALUES (:ID_FACT, :NUM, :DATE_SIT, :TIME_SIT, :TYPE_REC,  "
                                  "        :LIBELLE, :MT_DB, :MT_CR, :MT_SLD)"));
    int num = 0;
    const auto insert = [&](std::int32_t idFact, const QDate& date, const QTime& time, const QString& type,
                            const QString& label, Money debit, Money credit) {
        write.setParam(QStringLiteral("ID_FACT"), idFact);
        write.setParam(QStringLiteral("NUM"), ++num);
        write.setParam(QStringLiteral("DATE_SIT"), date);
        write.setParam(QStringLiteral("TIME_SIT"), time);
        write.setParam(QStringLiteral("TYPE_REC"), type);
        write.setParam(QStringLiteral("LIBELLE"), label);
        write.setParam(QStringLiteral("MT_DB"), debit);
        write.setParam(QStringLiteral("MT_CR"), credit);
        write.setParam(QStringLiteral("MT_SLD"), Money());
        write.execSql();
    };

    db::Query read(connection);
    // The orders of each kind dated within the period, each debited with what the accountant's
    // file charges the detainee for it.
    const auto orders = [&](QChar kind, const QString& type, const QString& caption) {
        read.setSql(QStringLiteral("SELECT ID_FACT, NO_FACT, DFACT, HFACT, ") + OrderChargeSql()
                    + QStringLiteral(" AS NET FROM ") + HeaderTable(kind)
                    + QStringLiteral("  WHERE (ID_DET=:ID_DET) AND        (DFACT BETWEEN :DATED AND :DATEF)"));
        read.setParam(QStringLiteral("ID_DET"), idDet);
        read.setParam(QStringLiteral("DATED"), period.start);
        read.setParam(QStringLiteral("DATEF"), period.end);
        read.open();
        for (; !read.eof(); read.next()) {
            const auto idFact = static_cast<std::int32_t>(read.field(QStringLiteral("ID_FACT")).asInteger());
            // An order numbered by nobody is known by its key.
            QString number = read.field(QStringLiteral("NO_FACT")).asString().trimmed();
            if (number.isEmpty())
                number = QString::number(idFact);
            const Money net = read.field(QStringLiteral("NET")).asMoney();
            insert(idFact, read.field(QStringLiteral("DFACT")).asDate(),
                   TimeOrMidnight(read.field(QStringLiteral("HFACT"))), type, caption + number,
                   net < Money() ? -net : net, Money());
        }
    };
    orders(QLatin1Char('C'), OrderLine, QStringLiteral("B.C N° "));
    orders(QLatin1Char('M'), ComplementaryLine, QStringLiteral("B.C. Comp. N° "));

    read.setSql(QStringLiteral("SELECT * FROM F_MANDAT WHERE (ID_DET=:ID_DET) AND       (DATE_MDT BETWEEN :DATED AND :DATEF)"));
    read.setParam(QStringLiteral("ID_DET"), idDet);
    read.setParam(QStringLiteral("DATED"), period.start);
    read.setParam(QStringLiteral("DATEF"), period.end);
    read.open();
    for (; !read.eof(); read.next()) {
        const Money amount = read.field(QStringLiteral("MONTANT")).asMoney();
        insert(-1, read.field(QStringLiteral("DATE_MDT")).asDate(),
               TimeOrMidnight(read.field(QStringLiteral("TIME_MDT"))).addMSecs(PaymentShiftMs), PaymentLine,
               read.field(QStringLiteral("NOTA")).asString(), amount > Money() ? Money() : -amount,
               amount > Money() ? amount : Money());
    }

    StatementTotals totals;
    read.setSql(QStringLiteral("SELECT NUM, MT_DB, MT_CR FROM ") + name
                + QStringLiteral(" ORDER BY DATE_SIT+TIME_SIT, TYPE_REC"));
    read.open();
    write.setSql(QStringLiteral("UPDATE ") + name + QStringLiteral(" SET MT_SLD=:MT_SLD WHERE NUM=:NUM"));
    for (; !read.eof(); read.next()) {
        const Money debit = read.field(QStringLiteral("MT_DB")).asMoney();
        const Money credit = read.field(QStringLiteral("MT_CR")).asMoney();
        totals.debit += debit;
        totals.credit += credit;
        ++totals.lines;
        write.setParam(QStringLiteral("MT_SLD"), totals.balance());
        write.setParam(QStringLiteral("NUM"), read.field(QStringLiteral("NUM")).value());
        write.execSql();
    }
    return totals;
}

QString StatementLinesSql()
{
    return QStringLiteral("SELECT * FROM ") + SqlName(StatementTable)
        + QStringLiteral(" ORDER BY DATE_SIT, TIME_SIT, TYPE_REC");
}

QString StatementArticlesSql(const QString& lineType)
{
    const QChar kind = lineType == ComplementaryLine ? QLatin1Char('M') : QLatin1Char('C');
    const QString table = LineTable(kind);
    const auto rows = [&table](const QString& returned, const QString& quantity, const QString& amount,
                               const QString& condition) {
        return QStringLiteral("SELECT A.ID_ART, B.DESIG, NUM, ") + returned + QStringLiteral(" AS RETURNED, ") + quantity
            + QStringLiteral(" AS QTE, P_UNIT, ") + amount + QStringLiteral(" AS AMOUNT FROM ") + table
            + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT") + condition;
    };
    // The lines' returns come off the debit only when the header's restituted total is their sum:
    // an empty one is charged whole, and a complementary order stored before its returns were
    // summed keeps the 0 it was charged with.
    const QString deducted = QStringLiteral(" AND QTE_R > 0 AND (SELECT H.TOT_R FROM ") + HeaderTable(kind)
        + QStringLiteral(" H WHERE H.ID_FACT=A.ID_FACT) = ")
        + LinesAmountSql(kind, QStringLiteral("QTE_R"), QStringLiteral("A.ID_FACT"));
    return rows(QStringLiteral("0"), QStringLiteral("QTE"), LineAmountSql(QStringLiteral("QTE")), {})
        + QStringLiteral(" UNION ALL ")
        + rows(QStringLiteral("1"), QStringLiteral("-QTE_R"), QStringLiteral("-") + LineAmountSql(QStringLiteral("QTE_R")),
               deducted)
        // Line order, the article breaking a tie, each line before what was given back of it.
        + QStringLiteral(" ORDER BY 3, 1, 4");
}

} // namespace cantine
