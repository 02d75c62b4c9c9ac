#include "db/ConnectionImpl.h"

#include <QStringList>

namespace db {

namespace {

// Read committed, record version, wait: a reader sees what others have committed and waits
// for a row another transaction is changing.
const unsigned char TransactionParameters[] = {
    isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};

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

QByteArray providersFor(const QString& protocol)
{
    if (protocol.startsWith(QLatin1String("firebirdd-"), Qt::CaseInsensitive))
        return "Providers=Engine12";
    if (protocol.startsWith(QLatin1String("firebird-"), Qt::CaseInsensitive))
        return "Providers=Remote,Loopback";
    throw Error(("Protocole inconnu : " + protocol).toStdString());
}

Firebird::IAttachment* Connection::Impl::attached()
{
    if (!attachment)
        throw Error("La connexion à la base de données n'est pas établie.");
    return attachment;
}

Firebird::ITransaction* Connection::Impl::current()
{
    attached();
    if (!transaction)
        startTransaction();
    return transaction;
}

void Connection::Impl::startTransaction()
{
    transaction = status.call([this](auto* s) {
        return attached()->startTransaction(s, sizeof TransactionParameters, TransactionParameters);
    });
}

Connection::Connection() : d_(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    try {
        disconnect();
    } catch (const Error&) {
        // Nothing left to tell anyone about: the attachment is gone either way.
    }
}

void Connection::setProtocol(const QString& protocol) { d_->protocol = protocol; }
void Connection::setDatabase(const QString& database) { d_->database = database; }
void Connection::setUser(const QString& user) { d_->user = user; }
void Connection::setPassword(const QString& password) { d_->password = password; }
QString Connection::protocol() const { return d_->protocol; }
QString Connection::database() const { return d_->database; }
bool Connection::connected() const { return d_->attachment != nullptr; }

void Connection::connect()
{
    if (d_->attachment)
        return;
    const QByteArray providers = providersFor(d_->protocol);
    const QByteArray user = d_->user.toUtf8();
    const QByteArray password = d_->password.toUtf8();
    const QByteArray database = d_->database.toUtf8();
    fb::Ref<Firebird::IXpbBuilder> dpb(newDpb(d_->status));
    d_->attachment = d_->status.call([&](auto* s) {
        dpb->insertString(s, isc_dpb_user_name, user.constData());
        dpb->insertString(s, isc_dpb_password, password.constData());
        dpb->insertString(s, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(s, isc_dpb_config, providers.constData());
        return fb::dispatcher()->attachDatabase(
            s, database.constData(), dpb->getBufferLength(s), dpb->getBuffer(s));
    });
    ++d_->generation;
    try {
        d_->startTransaction();
    } catch (const Error&) {
        d_->attachment->release();
        d_->attachment = nullptr;
        throw;
    }
}

void Connection::disconnect()
{
    if (!d_->attachment)
        return;
    if (d_->transaction) {
        try {
            commit();
        } catch (const Error&) {
            try {
                rollback();
            } catch (const Error&) {
                // The detach below settles what is left of the transaction.
            }
        }
    }
    if (d_->transaction) {
        d_->transaction->release();
        d_->transaction = nullptr;
    }
    Firebird::IAttachment* attachment = d_->attachment;
    d_->attachment = nullptr;
    try {
        d_->status.call([&](auto* s) { attachment->detach(s); });
    } catch (const Error&) {
        attachment->release();
        throw;
    }
}

void Connection::commit()
{
    Firebird::ITransaction* transaction = d_->current();
    d_->status.call([&](auto* s) { transaction->commit(s); });
    d_->transaction = nullptr;
    d_->startTransaction();
}

void Connection::rollback()
{
    Firebird::ITransaction* transaction = d_->current();
    d_->status.call([&](auto* s) { transaction->rollback(s); });
    d_->transaction = nullptr;
    d_->startTransaction();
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

} // namespace db
