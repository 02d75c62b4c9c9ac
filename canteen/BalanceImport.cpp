#include "canteen/BalanceImport.h"

#include "core/AsciiText.h"
#include "db/Query.h"

#include <QSet>

namespace balance {

namespace {

// The sizes of T_DETENU's ASCII columns.
constexpr qsizetype NoEcrouLength = 10;
constexpr qsizetype NomLength = 60;

QString incompatibleFileMessage(const QString& path)
{
    return QStringLiteral("Le fichier d'import ") + path.toUpper() + QStringLiteral(" est incompatible ")
           + QStringLiteral("avec la cantine en cours !");
}

void writeAll(db::Connection& connection, const File& file, std::uint8_t mm, std::uint8_t noOper,
              const Progress& progress)
{
    db::Query del(connection);
    del.setSql(QStringLiteral("DELETE FROM F_SOLDE WHERE(MM=:MM) AND      (NO_OPER=:NO_OPER)"));
    del.setParam(QStringLiteral("MM"), mm);
    del.setParam(QStringLiteral("NO_OPER"), noOper);
    del.execSql();

    // The detainees already known, read once: whether a record inserts or updates its
    // detainee is the same question for every record, and a second record of the same id
    // (which the balance key then refuses) updates what the first inserted.
    QSet<std::int32_t> known;
    {
        db::Query ids(connection);
        ids.setSql(QStringLiteral("SELECT ID_DET FROM T_DETENU"));
        ids.open();
        known.reserve(ids.recordCount() + static_cast<qsizetype>(file.detainees.size()));
        for (int row = 0; row < ids.recordCount(); ++row)
            known.insert(static_cast<std::int32_t>(ids.value(row, 0).toLongLong()));
    }

    db::Query insDet(connection), updDet(connection), insSolde(connection);
    insDet.setSql(QStringLiteral("INSERT INTO T_DETENU       (ID_DET, NO_ECROU, NOM, NOM_AR) "
                                 "VALUES(:ID_DET, :NO_ECROU, :NOM, :NOM_AR)"));
    updDet.setSql(QStringLiteral("UPDATE T_DETENU SET       NOM_AR=:NOM_AR,       NO_ECROU=:NO_ECROU "
                                 "WHERE ID_DET=:ID_DET"));
    insSolde.setSql(QStringLiteral("INSERT INTO F_SOLDE       (ID_DET, MM, NO_OPER, MT_SOLDE) "
                                   "VALUES(:ID_DET, :MM, :NO_OPER, :MT_SOLDE)"));
    const int total = static_cast<int>(file.detainees.size());
    int done = 0;
    for (const Detainee& d : file.detainees) {
        db::Query& det = known.contains(d.idDet) ? updDet : insDet;
        det.setParam(QStringLiteral("ID_DET"), d.idDet);
        det.setParam(QStringLiteral("NO_ECROU"), AsciiFold(d.noEcrou, NoEcrouLength));
        if (&det == &insDet)
            det.setParam(QStringLiteral("NOM"), AsciiFold(d.nom, NomLength));
        det.setParam(QStringLiteral("NOM_AR"), d.nomAr);
        det.execSql();
        known.insert(d.idDet);

        insSolde.setParam(QStringLiteral("ID_DET"), d.idDet);
        insSolde.setParam(QStringLiteral("MM"), mm);
        insSolde.setParam(QStringLiteral("NO_OPER"), noOper);
        insSolde.setParam(QStringLiteral("MT_SOLDE"), d.mtSolde);
        insSolde.execSql();
        if (progress)
            progress(++done, total);
    }

    // The new balance goes into the detainees' orders of the operation in one statement, now
    // that F_SOLDE holds exactly this file's balances for it.
    db::Query orders(connection);
    orders.setSql(QStringLiteral(
        "UPDATE FENT_C C SET C.MT_SOLDE=(SELECT S.MT_SOLDE FROM F_SOLDE S "
        "WHERE S.ID_DET=C.ID_DET AND S.MM=C.MM AND S.NO_OPER=C.NO_OPER) "
        "WHERE C.MM=:MM AND C.NO_OPER=:NO_OPER AND EXISTS(SELECT 1 FROM F_SOLDE S "
        "WHERE S.ID_DET=C.ID_DET AND S.MM=C.MM AND S.NO_OPER=C.NO_OPER)"));
    orders.setParam(QStringLiteral("MM"), mm);
    orders.setParam(QStringLiteral("NO_OPER"), noOper);
    orders.execSql();

    // The file's last header gives the month's number of operations; a file with a header
    // carries no ceiling of its own (nothing reads F_OPER.DEP_MAX).
    db::Query oper(connection);
    oper.setSql(QStringLiteral("SELECT MM, NO_OPER FROM F_OPER WHERE(MM=:MM) AND      (NO_OPER=:NO_OPER)"));
    oper.setParam(QStringLiteral("MM"), mm);
    oper.setParam(QStringLiteral("NO_OPER"), noOper);
    oper.open();
    const bool exists = oper.recordCount() > 0;
    oper.setSql(exists ? QStringLiteral("UPDATE F_OPER SET       NB_CANT=:NB_CANT,       DEP_MAX=:DEP_MAX "
                                        "WHERE(MM=:MM) AND      (NO_OPER=:NO_OPER)")
                       : QStringLiteral("INSERT INTO F_OPER       (MM, NO_OPER, NB_CANT, DEP_MAX) "
                                        "VALUES(:MM, :NO_OPER, :NB_CANT, :DEP_MAX)"));
    oper.setParam(QStringLiteral("MM"), mm);
    oper.setParam(QStringLiteral("NO_OPER"), noOper);
    oper.setParam(QStringLiteral("NB_CANT"), file.lastHeader->nbCant);
    oper.setParam(QStringLiteral("DEP_MAX"), Money());
    oper.execSql();
}

} // namespace

QString ImportRefusal(const File& file, std::uint8_t mm, std::uint8_t noOper)
{
    if (!BelongsTo(file, mm, noOper))
        return incompatibleFileMessage(file.path);
    // The import replaces every balance of the operation: a file without detainees would
    // leave it with none.
    if (file.detainees.empty())
        return QStringLiteral("Le fichier ne contient aucun détenu !");
    return {};
}

void WriteBalances(db::Connection& connection, const File& file, std::uint8_t mm, std::uint8_t noOper,
                   const Progress& progress)
{
    if (const QString refusal = ImportRefusal(file, mm, noOper); !refusal.isEmpty())
        throw FileError(refusal);
    try {
        writeAll(connection, file, mm, noOper, progress);
    } catch (...) {
        // The original failure is the one to report; a connection that cannot even roll back
        // has already lost the transaction.
        try {
            connection.rollback();
        } catch (const db::Error&) {
        }
        throw;
    }
}

} // namespace balance
