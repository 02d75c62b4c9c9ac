#include "canteen/SpendingExport.h"

#include "canteen/OrderLine.h"
#include "core/global.h"
#include "db/Query.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <optional>

namespace spending {

namespace {

// What a detainee's orders of the operation come to, net of restitutions, in each of the two
// order tables; nothing for a table where he has no order, or one whose net is zero or cannot be
// computed (an empty total). An order of an empty restitution total is charged whole.
struct Nets
{
    std::optional<Money> order;
    std::optional<Money> complementary;

    Money total() const { return order.value_or(Money()) + complementary.value_or(Money()); }
};

// The nets of every detainee who has an order of the operation, read in one statement (one per
// detainee cost a round trip each on a server). Of two orders of a detainee in one table, the
// first read counts, as the statement for one detainee took its first row.
QHash<std::int32_t, Nets> netsOfOperation(db::Connection& connection, std::uint8_t mm, std::uint8_t noOper)
{
    const QString charge = cantine::OrderChargeSql();
    const QString where = QStringLiteral(" WHERE (") + charge
                          + QStringLiteral(" <> 0) AND       (MM=:MM) AND       (NO_OPER=:NO_OPER)");
    db::Query query(connection);
    query.setSql(QStringLiteral("SELECT 0 AS COMPLEMENTARY, ID_DET, ") + charge + QStringLiteral(" AS NET FROM FENT_C")
                 + where + QStringLiteral(" UNION ALL SELECT 1, ID_DET, ") + charge
                 + QStringLiteral(" FROM FENT_C_COMP") + where);
    query.setParam(QStringLiteral("MM"), mm);
    query.setParam(QStringLiteral("NO_OPER"), noOper);
    query.open();
    QHash<std::int32_t, Nets> nets;
    for (; !query.eof(); query.next()) {
        Nets& of = nets[static_cast<std::int32_t>(query.field(1).asInteger())];
        std::optional<Money>& net = query.field(0).asInteger() == 1 ? of.complementary : of.order;
        if (!net)
            net = query.field(2).asMoney();
    }
    return nets;
}

} // namespace

QString FileName(std::uint8_t mm, std::uint8_t noOper)
{
    const QString month = mm < global::MonthShortNames.size() ? global::MonthShortNames[mm] : QString();
    return QStringLiteral("CANTINE_") + month.toUpper() + QLatin1Char('_') + QString::number(noOper) + QStringLiteral(".DAT");
}

QByteArray Encode(const Record& record)
{
    QByteArray bytes(RecordSize, '\0');
    bytes[0] = static_cast<char>(record.mm);
    bytes[1] = static_cast<char>(record.noOper);
    qToLittleEndian<std::int32_t>(record.idDet, bytes.data() + 4);
    // The column holds ASCII only.
    const QByteArray noEcrou = record.noEcrou.left(NoEcrouWidth).toLatin1();
    bytes[8] = static_cast<char>(noEcrou.size());
    std::copy(noEcrou.cbegin(), noEcrou.cend(), bytes.begin() + 9);
    qToLittleEndian<std::int64_t>(record.amount.raw(), bytes.data() + 24);
    return bytes;
}

int Write(db::Connection& connection, const QString& path, std::uint8_t mm, std::uint8_t noOper,
          const Progress& progress)
{
    // Unbuffered: each record reaches the file as it is written, so a failure keeps the ones
    // before it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw FileError(file.errorString());

    db::Query detainees(connection);
    detainees.setSql(QStringLiteral("SELECT ID_DET, NO_ECROU FROM T_DETENU "));
    detainees.open();
    const QHash<std::int32_t, Nets> nets = netsOfOperation(connection, mm, noOper);

    const int total = detainees.recordCount();
    int written = 0;
    for (int done = 1; !detainees.eof(); detainees.next(), ++done) {
        Record record{mm, noOper, static_cast<std::int32_t>(detainees.field(QStringLiteral("ID_DET")).asInteger()),
                      detainees.field(QStringLiteral("NO_ECROU")).asString(), Money()};
        record.amount = nets.value(record.idDet).total();
        if (record.amount > Money()) {
            if (file.write(Encode(record)) != RecordSize)
                throw FileError(file.errorString());
            ++written;
        }
        if (progress)
            progress(done, total);
    }
    return written;
}

} // namespace spending
