#include "canteen/BalanceImport.h"

#include "core/AsciiText.h"
#include "db/Query.h"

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

    // A detainee already known gets his Arabic name and his number replaced and keeps his name;
    // another one is created. The reader refuses a file that holds the same id twice.
    db::Query det(connection), insSolde(connection);
    det.setSql(QStringLiteral("MERGE INTO T_DETENU D USING RDB$DATABASE ON D.ID_DET=:ID_DET "
                              "WHEN MATCHED THEN UPDATE SET       NOM_AR=:NOM_AR,       NO_ECROU=:NO_ECROU "
                              "WHEN NOT MATCHED THEN INSERT       (ID_DET, NO_ECROU, NOM, NOM_AR) "
                              "VALUES(:ID_DET, :NO_ECROU, :NOM, :NOM_AR)"));
    insSolde.setSql(QStringLiteral("INSERT INTO F_SOLDE       (ID_DET, MM, NO_OPER, MT_SOLDE) "
                                   "VALUES(:ID_DET, :MM, :NO_OPER, :MT_SOLDE)"));
    // The records are read again from the file as they are written, one at a time: nothing of
    // the file is held whatever its size. A record the file no longer holds as it did when it
    // was checked is refused like any other, and the caller rolls everything back.
    int done = 0;
    const File written = Read(file.path, [&](const Detainee& d) {
        det.setParam(QStringLiteral("ID_DET"), d.idDet);
        det.setParam(QStringLiteral("NO_ECROU"), AsciiFold(d.noEcrou, NoEcrouLength));
        det.setParam(QStringLiteral("NOM"), AsciiFold(d.nom, NomLength));
        det.setParam(QStringLiteral("NOM_AR"), d.nomAr);
        det.execSql();

        insSolde.setParam(QStringLiteral("ID_DET"), d.idDet);
        insSolde.setParam(QStringLiteral("MM"), mm);
        insSolde.setParam(QStringLiteral("NO_OPER"), noOper);
        insSolde.setParam(QStringLiteral("MT_SOLDE"), d.mtSolde);
        insSolde.execSql();
        if (progress)
            progress(++done, file.detaineeCount);
    });
    if (const QString refusal = ImportRefusal(written, mm, noOper); !refusal.isEmpty())
        throw FileError(refusal);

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
    oper.setParam(QStringLiteral("NB_CANT"), written.lastHeader->nbCant);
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
    if (file.detaineeCount == 0)
        return QStringLiteral("Le fichier ne contient aucun détenu !");
    return {};
}

QString CutEndQuestion(const File& file)
{
    if (file.trailingBytes == 0)
        return {};
    const QString bytes = file.trailingBytes == 1 ? QStringLiteral("1 octet qui ne forme pas")
                                                  : QStringLiteral("%1 octets qui ne forment pas").arg(file.trailingBytes);
    return QStringLiteral("Le fichier se termine par ") + bytes
           + QStringLiteral(" un enregistrement entier : il est peut-être tronqué ou altéré.\r"
                             "Voulez-vous continuer l'importation ?");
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
