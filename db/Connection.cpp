#include "db/ConnectionImpl.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace db {

namespace {

std::atomic<std::chrono::milliseconds::rep> responseTimeout{
    std::chrono::milliseconds(DefaultResponseTimeout).count()};

// The pieces of a CREATE DATABASE statement that the engine takes as parameters.
struct CreateRequest
{
    QString file;
    QString user;
    QString password;
    int pageSize = 0;
    QString defaultCharacterSet;
};

class CreateStatementReader
{
public:
    explicit CreateStatementReader(const QString& text) : text_(text) {}

    CreateRequest read()
    {
        CreateRequest request;
        expectWord("CREATE");
        const QString what = word();
        if (what != QLatin1String("DATABASE") && what != QLatin1String("SCHEMA"))
            fail();
        request.file = quoted();
        for (skipBlanks(); pos_ < text_.size() && text_[pos_] != QLatin1Char(';'); skipBlanks()) {
            const QString option = word();
            if (option == QLatin1String("USER")) {
                request.user = quoted();
            } else if (option == QLatin1String("PASSWORD")) {
                request.password = quoted();
            } else if (option == QLatin1String("PAGE_SIZE")) {
                skipBlanks();
                if (pos_ < text_.size() && text_[pos_] == QLatin1Char('='))
                    ++pos_;
                bool ok = false;
                request.pageSize = word().toInt(&ok);
                if (!ok)
                    fail();
            } else if (option == QLatin1String("DEFAULT")) {
                expectWord("CHARACTER");
                expectWord("SET");
                request.defaultCharacterSet = word();
            } else {
                fail();
            }
        }
        return request;
    }

private:
    [[noreturn]] void fail() const
    {
        throw Error(("Instruction CREATE DATABASE incorrecte : " + text_).toStdString());
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    QString word()
    {
        skipBlanks();
        const qsizetype start = pos_;
        while (pos_ < text_.size()
               && (text_[pos_].isLetterOrNumber() || text_[pos_] == QLatin1Char('_') || text_[pos_] == QLatin1Char('$')))
            ++pos_;
        if (pos_ == start)
            fail();
        return text_.mid(start, pos_ - start).toUpper();
    }

    void expectWord(const char* expected)
    {
        if (word() != QLatin1String(expected))
            fail();
    }

    // A text between single quotes, a doubled quote standing for one.
    QString quoted()
    {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != QLatin1Char('\''))
            fail();
        QString value;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == QLatin1Char('\'')) {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    ++pos_;
                    continue;
                }
                ++pos_;
                return value;
            }
            value += text_[pos_];
        }
        fail();
    }

    const QString& text_;
    qsizetype pos_ = 0;
};

Firebird::IXpbBuilder* newDpb(fb::Status& status)
{
    return status.call([](auto* s) {
        return fb::util()->getXpbBuilder(s, Firebird::IXpbBuilder::DPB, nullptr, 0);
    });
}

} // namespace

std::chrono::milliseconds ResponseTimeout()
{
    return std::chrono::milliseconds(responseTimeout.load());
}

void SetResponseTimeout(std::chrono::milliseconds timeout)
{
    responseTimeout = timeout.count();
}

int ResponseSeconds()
{
    return std::max<int>(1, static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(ResponseTimeout()).count()));
}

QByteArray providersFor(const QString& protocol)
{
    if (protocol.startsWith(QLatin1String("firebirdd-"), Qt::CaseInsensitive))
        return "Providers=Engine12";
    if (protocol.startsWith(QLatin1String("firebird-"), Qt::CaseInsensitive))
        return RemoteProviders;
    throw Error(("Protocole inconnu : " + protocol).toStdString());
}

Firebird::IAttachment* Connection::Impl::attached()
{
    if (lost)
        throw Error(lossText.toStdString(), ErrorKind::ConnectionLost);
    if (!attachment)
        throw Error("La connexion à la base de données n'est pas établie.");
    return attachment;
}

Firebird::ITransaction* Connection::Impl::current()
{
    attached();
    return transaction;
}

// Read committed, record version, wait: a reader sees what others have committed and waits
// for a row another transaction is changing, but not for ever: two workstations on the same
// rows get a conflict instead of a window frozen until the other one commits.
void Connection::Impl::startTransaction()
{
    // The builder begins the block with its version.
    fb::Ref<Firebird::IXpbBuilder> tpb(status.call([](auto* s) {
        return fb::util()->getXpbBuilder(s, Firebird::IXpbBuilder::TPB, nullptr, 0);
    }));
    transaction = status.call([&](auto* s) {
        tpb->insertTag(s, isc_tpb_write);
        tpb->insertTag(s, isc_tpb_read_committed);
        tpb->insertTag(s, isc_tpb_rec_version);
        tpb->insertTag(s, isc_tpb_wait);
        tpb->insertInt(s, isc_tpb_lock_timeout, lockTimeout);
        return attached()->startTransaction(s, tpb->getBufferLength(s), tpb->getBuffer(s));
    });
}

void Connection::Impl::startNextTransaction()
{
    try {
        startTransaction();
    } catch (const Error& e) {
        lose(e.text());
    }
}

void Connection::Impl::drop()
{
    // A transaction released without commit or rollback is rolled back by the engine, or was
    // already gone with the attachment; it is never committed. Through a server, the client
    // asks for that rollback and waits for the answer, for ever when the server no longer
    // answers: the failure that brought the connection here may be the server's going. So the
    // client's side of a remote attachment is closed first; the server rolls back what the
    // attachment held when it sees it closed.
    if (transaction) {
        watchdog.abort();
        transaction->release();
        transaction = nullptr;
    }
    if (attachment) {
        Firebird::IAttachment* detaching = attachment;
        attachment = nullptr;
        try {
            status.call([&](auto* s) { detaching->detach(s); });
        } catch (const Error&) {
            // A broken attachment cannot detach: letting it go frees what is left of it.
            detaching->release();
        }
    }
    watchdog.watch(nullptr);
}

void Connection::Impl::lose(const QString& text)
{
    drop();
    lost = true;
    lossText = text;
}

void Connection::Impl::noteFailure(const Error& error)
{
    if (error.kind() == ErrorKind::ConnectionLost && attachment)
        lose(error.text());
}

Connection::Connection() : d_(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    disconnect();
}

void Connection::setProtocol(const QString& protocol) { d_->protocol = protocol; }
void Connection::setDatabase(const QString& database) { d_->database = database; }
void Connection::setUser(const QString& user) { d_->user = user; }
void Connection::setPassword(const QString& password) { d_->password = password; }
void Connection::setLockTimeout(int seconds) { d_->lockTimeout = seconds; }
void Connection::setDatabaseTriggers(bool fire) { d_->databaseTriggers = fire; }
void Connection::setForcedWrites(bool on) { d_->forcedWrites = on; }
QString Connection::protocol() const { return d_->protocol; }
QString Connection::database() const { return d_->database; }
bool Connection::connected() const { return d_->attachment != nullptr; }
bool Connection::lost() const { return d_->lost; }
QString Connection::lossText() const { return d_->lossText; }

void Connection::connect()
{
    if (d_->attachment)
        return;
    const QByteArray providers = providersFor(d_->protocol);
    const QByteArray user = d_->user.toUtf8();
    const QByteArray password = d_->password.toUtf8();
    const QByteArray database = d_->database.toUtf8();
    fb::Ref<Firebird::IXpbBuilder> dpb(newDpb(d_->status));
    const bool remote = providers == RemoteProviders;
    const std::chrono::seconds connectBound(std::min<int>(ResponseSeconds(), static_cast<int>(ConnectTimeout.count())));
    const auto started = std::chrono::steady_clock::now();
    try {
        const fb::TermSignalKept signalKept;
        d_->attachment = d_->status.call([&](auto* s) {
            dpb->insertString(s, isc_dpb_user_name, user.constData());
            dpb->insertString(s, isc_dpb_password, password.constData());
            dpb->insertString(s, isc_dpb_lc_ctype, "UTF8");
            dpb->insertString(s, isc_dpb_config, providers.constData());
            if (!d_->databaseTriggers)
                dpb->insertInt(s, isc_dpb_no_db_triggers, 1);
            if (d_->forcedWrites)
                dpb->insertInt(s, isc_dpb_force_write, 1);
            // The client's own bound on the first exchange with a server that does not answer.
            if (remote)
                dpb->insertInt(s, isc_dpb_connect_timeout, static_cast<int>(connectBound.count()));
            return fb::dispatcher()->attachDatabase(
                s, database.constData(), dpb->getBufferLength(s), dpb->getBuffer(s));
        });
    } catch (const Error& e) {
        // The client says the connection was rejected; what tells a silent server apart is the
        // whole bound spent waiting (the client counts it in whole seconds, hence the margin).
        // A name that no name server could resolve in that time, or a refused password, is
        // said as such.
        const bool spent = std::chrono::steady_clock::now() - started >= connectBound - std::chrono::milliseconds(500);
        if (remote && spent && e.kind() != ErrorKind::UnknownHost && e.kind() != ErrorKind::LoginRefused)
            throw Error(e.what(), ErrorKind::NoAnswer);
        throw;
    }
    if (remote)
        d_->watchdog.watch(d_->attachment);
    d_->lost = false;
    d_->lossText.clear();
    ++d_->generation;
    try {
        d_->startTransaction();
    } catch (const Error&) {
        d_->drop();
        throw;
    }
}

void Connection::disconnect()
{
    if (d_->attachment) {
        Firebird::ITransaction* transaction = d_->transaction;
        try {
            d_->status.call([&](auto* s) { transaction->commit(s); });
            d_->transaction = nullptr;
        } catch (const Error&) {
            try {
                d_->status.call([&](auto* s) { transaction->rollback(s); });
                d_->transaction = nullptr;
            } catch (const Error&) {
                // Dropped below, uncommitted.
            }
        }
    }
    d_->drop();
    d_->lost = false;
    d_->lossText.clear();
}

void Connection::commit()
{
    Firebird::ITransaction* transaction = d_->current();
    try {
        d_->status.call([&](auto* s) { transaction->commit(s); });
    } catch (const Error& e) {
        d_->noteFailure(e);
        throw;
    }
    d_->transaction = nullptr;
    d_->startNextTransaction();
}

void Connection::rollback()
{
    Firebird::ITransaction* transaction = d_->current();
    try {
        d_->status.call([&](auto* s) { transaction->rollback(s); });
    } catch (const Error& e) {
        // Kept, the transaction would be committed by the next commit or by the disconnection,
        // half an action with it.
        d_->lose(e.text());
        throw Error(e.what(), ErrorKind::ConnectionLost);
    }
    d_->transaction = nullptr;
    d_->startNextTransaction();
}

void Connection::createDatabase(const QString& protocol, const QString& createStatement)
{
    const CreateRequest request = CreateStatementReader(createStatement).read();
    const QByteArray providers = providersFor(protocol);
    const QByteArray file = request.file.toUtf8();
    const QByteArray user = request.user.toUtf8();
    const QByteArray password = request.password.toUtf8();
    const QByteArray charset = request.defaultCharacterSet.toUtf8();
    fb::Status status;
    fb::Ref<Firebird::IXpbBuilder> dpb(newDpb(status));
    const fb::TermSignalKept signalKept;
    status.call([&](auto* s) {
        dpb->insertString(s, isc_dpb_config, providers.constData());
        dpb->insertInt(s, isc_dpb_sql_dialect, 3);
        if (request.pageSize > 0)
            dpb->insertInt(s, isc_dpb_page_size, request.pageSize);
        if (!user.isEmpty())
            dpb->insertString(s, isc_dpb_user_name, user.constData());
        if (!password.isEmpty())
            dpb->insertString(s, isc_dpb_password, password.constData());
        if (!charset.isEmpty())
            dpb->insertString(s, isc_dpb_set_db_charset, charset.constData());
        fb::Ref<Firebird::IAttachment> attachment(fb::dispatcher()->createDatabase(
            s, file.constData(), dpb->getBufferLength(s), dpb->getBuffer(s)));
        attachment->detach(s);
        attachment.forget();
    });
}

void EndClient()
{
    // A program's own reason is positive: the client's are negative.
    constexpr int ProgramEnds = 1;
    fb::Status status;
    try {
        // Without a bound: the connections are closed by now and what is left to end is in this
        // process, while a bound passed would leave the engine's shutdown going on as the
        // process exits.
        status.call([](auto* s) { fb::dispatcher()->shutdown(s, 0, ProgramEnds); });
    } catch (const Error&) {
        // The failures are in the client's log; the program ends all the same.
    }
}

} // namespace db
