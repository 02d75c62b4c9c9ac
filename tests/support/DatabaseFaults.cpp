/*
 * Produces faults on a Firebird database for the tests. attachWith builds a DPB carrying one
 * state-changing parameter, then attaches and detaches once; shutDown and bringOnline go through
 * it. The other helpers create an exception and a trigger that refuse transaction starts once a
 * session variable is set, or add a check constraint that rejects one detainee's balance. FullDisk
 * lowers the process's file-size limit for its lifetime and restores it afterwards.
 */
#include "support/DatabaseFaults.h"

#include "db/ConnectionImpl.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

namespace test {

namespace {

// An attachment whose parameters change the state of the database, detached at once.
void attachWith(const QString& protocol, const QString& database, unsigned char tag, int value, bool atOnce)
{
    // The providers derived from the protocol go into isc_dpb_config, so the attachment runs
    // through that protocol's engine.
    const QByteArray providers = db::providersFor(protocol);
    const QByteArray path = database.toUtf8();
    db::fb::Status status;
    db::fb::Ref<Firebird::IXpbBuilder> dpb(status.call([](auto* s) {
        return db::fb::util()->getXpbBuilder(s, Firebird::IXpbBuilder::DPB, nullptr, 0);
    }));
    status.call([&](auto* s) {
        dpb->insertString(s, isc_dpb_user_name, DbUser);
        dpb->insertString(s, isc_dpb_password, DbPassword);
        dpb->insertString(s, isc_dpb_config, providers.constData());
        // This is the one parameter that changes the state of the database: the shutdown mode, or
        // the online mode.
        dpb->insertInt(s, tag, value);
        // With a shutdown delay of zero, the forced shutdown takes effect at once instead of
        // waiting for attachments to end.
        if (atOnce)
            dpb->insertInt(s, isc_dpb_shutdown_delay, 0);
    });
    try {
        const db::fb::TermSignalKept signalKept;
        status.call([&](auto* s) {
            db::fb::Ref<Firebird::IAttachment> attachment(db::fb::dispatcher()->attachDatabase(
                s, path.constData(), dpb->getBufferLength(s), dpb->getBuffer(s)));
            attachment->detach(s);
            attachment.forget();
        });
    } catch (const db::Error& e) {
        // A full shutdown admits not even the attachment that made it.
        if (tag != isc_dpb_shutdown || !e.text().contains(QLatin1String("shutdown")))
            throw;
    }
}

} // namespace

void shutDown(const QString& protocol, const QString& database)
{
    // Force and full are OR-ed into one int value. The catch in attachWith then accepts the
    // shutdown error that this very attachment receives.
    attachWith(protocol, database, isc_dpb_shutdown, isc_dpb_shut_force | isc_dpb_shut_full, true);
}

void bringOnline(const QString& protocol, const QString& database)
{
    // Online, with the normal mode as its value; no delay is given, since only a shutdown takes
    // one.
    attachWith(protocol, database, isc_dpb_online, isc_dpb_shut_normal, false);
}

void addStartRefusal(db::Connection& connection)
{
    // %1 in the exception message is filled with StartRefusedText. SET TERM lets the semicolon
    // inside the trigger body pass the script runner. The trigger reads a USER_SESSION variable,
    // so it refuses starts only on the connection that set that variable.
    db::ScriptRunner(connection).run(QStringLiteral(R"(
CREATE EXCEPTION NO_NEXT_START '%1';
SET TERM ^ ;
CREATE TRIGGER NO_NEXT_START ACTIVE ON TRANSACTION START AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_SESSION', 'NO_NEXT_START') = '1') THEN EXCEPTION NO_NEXT_START;
END^
SET TERM ; ^
)").arg(QLatin1String(StartRefusedText)));
    connection.commit();
}

void refuseNextStarts(db::Connection& connection)
{
    db::Query set(connection);
    // Selecting RDB$SET_CONTEXT sets the flag in this attachment's session; open is what runs the
    // statement.
    set.setSql(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'NO_NEXT_START', '1') FROM RDB$DATABASE"));
    set.open();
}

void refuseBalanceOf(db::Connection& connection, int idDet)
{
    db::Query check(connection);
    // idDet is spliced into the DDL as a number; the commit that follows puts the constraint in
    // force for later writes.
    check.setSql(QStringLiteral("ALTER TABLE F_SOLDE ADD CONSTRAINT REFUSED_BALANCE CHECK (ID_DET <> %1)").arg(idDet));
    check.execSql();
    connection.commit();
}

FullDisk::FullDisk(qint64 bytes)
{
    // The signal that a write past the limit raises would end the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit are saved so the destructor can restore them. Only the soft
    // limit is lowered.
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk()
{
    // The limit is raised again before the old handler returns, so a large write can no longer
    // raise SIGXFSZ once the signal stops being ignored.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

} // namespace test
