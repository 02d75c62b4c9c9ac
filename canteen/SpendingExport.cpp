#include "canteen/SpendingExport.h"

#include "core/global.h"
#include "db/Query.h"

#include <QFile>
#include <QtEndian>

namespace spending {

namespace {

// What a detainee's order of the operation in one table comes to, net of restitutions: zero
// when he has none, or when its net is zero or cannot be computed (an empty total).
class NetOfOrder
{
public:
    NetOfOrder(db::Connection& connection, const QString& table, std::uint8_t mm, std::uint8_t noOper)
        : query_(connection)
    {
        query_.setSql(QStringLiteral("SELECT ID_DET, TOTAL, TOT_R  FROM ") + table
                      + QStringLiteral(" WHERE (ID_DET=:ID_DET) AND       ( (TOTAL - TOT_R) <> 0) AND       (MM=:MM) "
                                       "AND       (NO_OPER=:NO_OPER)"));
        query_.setParam(QStringLiteral("MM"), mm);
        query_.setParam(QStringLiteral("NO_OPER"), noOper);
    }

    Money of(std::int32_t idDet)
    {
        query_.setParam(QStringLiteral("ID_DET"), idDet);
        query_.open();
        Money net;
        if (query_.recordCount() > 0)
            net = query_.field(QStringLiteral("TOTAL")).asMoney() - query_.field(QStringLiteral("TOT_R")).asMoney();
        query_.close();
        return net;
    }

private:
    db::Query query_;
};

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
    NetOfOrder order(connection, QStringLiteral("FENT_C"), mm, noOper);
    NetOfOrder complementary(connection, QStringLiteral("FENT_C_COMP"), mm, noOper);

    const int total = detainees.recordCount();
    int written = 0;
    for (int done = 1; !detainees.eof(); detainees.next(), ++done) {
        Record record{mm, noOper, static_cast<std::int32_t>(detainees.field(QStringLiteral("ID_DET")).asInteger()),
                      detainees.field(QStringLiteral("NO_ECROU")).asString(), Money()};
        record.amount = order.of(record.idDet) + complementary.of(record.idDet);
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
