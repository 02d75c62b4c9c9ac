// Run by hand: inserts 100,000 order lines in one transaction through db/ with one prepared
// statement and reads them all back, then does the same with the bare Firebird client API, on
// the embedded engine and on the server at 127.0.0.1; prints both times and their ratio.
// Other developers load the machine and its disk too: the database runs without forced writes,
// each side inserts into a table of its own, round after round (which side goes first
// alternates), and reads its rows back several times; the best time of each side is kept.
//   scripts/test-server build/bench/db_bench [rows [embedded|server]]
// (the server: the tests' own, which scripts/test-server starts for the run)

#include "bench/BenchFolder.h"
#include "db/Query.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Firebird;

// Each round fills fresh tables; the best insert and read times over all rounds are kept.
constexpr int Rounds = 5;
constexpr int ReadPasses = 3;

// Both %1 take the table name, so each table gets its own constraint name, such as
// PK_LINES_LAYER_0.
const char* const CreateTable =
    "CREATE TABLE %1 (ID_FACT INTEGER NOT NULL, ID_ART INTEGER NOT NULL, NUM INTEGER NOT NULL, "
    "QTE DECIMAL(15,2), QTE_R DECIMAL(15,2), P_UNIT DECIMAL(15,2), CONSTRAINT PK_%1 PRIMARY KEY (ID_FACT, NUM))";

struct Line
{
    int idFact, idArt, num;
    // Amounts are held in cents, the scaled integer of a DECIMAL(15,2).
    std::int64_t qte, qteR, pUnit; // cents
};

Line lineAt(int i)
{
    return {i / 10 + 1, i % 500 + 1, i % 10 + 1, (i % 7 + 1) * 100, i % 3 == 0 ? 100 : 0, 1999 + i % 100};
}

// Checksum of what was read, so that neither side can skip decoding.
struct Sums
{
    // ids adds up the three integer columns of every row, and cents the three amounts; two
    // readings match only if every value decoded alike.
    std::int64_t count = 0, ids = 0, cents = 0;
    bool operator==(const Sums&) const = default;
};

// The order of calls is insert, then commit, then any number of reads.
class Side
{
public:
    virtual ~Side() = default;
    virtual void insert(int from, int to) = 0;
    virtual void commit() = 0;
    virtual Sums read() = 0;
};

class LayerSide : public Side
{
public:
    // The connection is opened and the insert prepared here, so neither counts in the timed work.
    LayerSide(const QString& protocol, const QString& database, const QString& table)
        : table_(table), insert_(connection_)
    {
        connection_.setProtocol(protocol);
        connection_.setDatabase(database);
        connection_.setUser(global::DbUser);
        connection_.setPassword(global::DbPassword);
        connection_.connect();
        insert_.setSql(QStringLiteral("INSERT INTO %1 (ID_FACT, ID_ART, NUM, QTE, QTE_R, P_UNIT) "
                                      "VALUES (:ID_FACT, :ID_ART, :NUM, :QTE, :QTE_R, :P_UNIT)").arg(table));
    }

    // One prepared statement serves every row; nothing is committed until commit().
    void insert(int from, int to) override
    {
        for (int i = from; i < to; ++i) {
            const Line line = lineAt(i);
            insert_.setParam(QStringLiteral("ID_FACT"), line.idFact);
            insert_.setParam(QStringLiteral("ID_ART"), line.idArt);
            insert_.setParam(QStringLiteral("NUM"), line.num);
            insert_.setParam(QStringLiteral("QTE"), Money::fromCents(line.qte));
            insert_.setParam(QStringLiteral("QTE_R"), Money::fromCents(line.qteR));
            insert_.setParam(QStringLiteral("P_UNIT"), Money::fromCents(line.pUnit));
            insert_.execSql();
        }
    }

    void commit() override { connection_.commit(); }

    Sums read() override
    {
        Sums sums;
        db::Query select(connection_);
        select.setSql(QStringLiteral("SELECT ID_FACT, ID_ART, NUM, QTE, QTE_R, P_UNIT FROM %1").arg(table_));
        select.open();
        // Field positions are looked up once, outside the row loop.
        const int idFact = select.fieldIndex(QStringLiteral("ID_FACT"));
        const int idArt = select.fieldIndex(QStringLiteral("ID_ART"));
        const int num = select.fieldIndex(QStringLiteral("NUM"));
        const int qte = select.fieldIndex(QStringLiteral("QTE"));
        const int qteR = select.fieldIndex(QStringLiteral("QTE_R"));
        const int pUnit = select.fieldIndex(QStringLiteral("P_UNIT"));
        for (; !select.eof(); select.next()) {
            ++sums.count;
            sums.ids += select.field(idFact).asInteger() + select.field(idArt).asInteger() + select.field(num).asInteger();
            // toScaled(-2) turns each amount into the same whole cents that ClientSide reads raw,
            // so the two sums can be compared.
            sums.cents += select.field(qte).asMoney().toScaled(-2) + select.field(qteR).asMoney().toScaled(-2)
                        + select.field(pUnit).asMoney().toScaled(-2);
        }
        // Ending the read transaction lets the next pass start afresh.
        connection_.commit();
        return sums;
    }

private:
    QString table_;
    db::Connection connection_;
    db::Query insert_;
};

class ClientSide : public Side
{
public:
    // Attaches through the dispatcher, whose isc_dpb_config string picks the embedded engine or
    // the remote provider. It then prepares the insert once and records where each of the six
    // parameters and its null flag sit in the input message.
    ClientSide(const char* providers, const QString& database, const QString& table)
        : master_(fb_get_master_interface()), status_(master_->getStatus()), table_(table)
    {
        guarded([&] {
            IXpbBuilder* dpb = master_->getUtilInterface()->getXpbBuilder(&status_, IXpbBuilder::DPB, nullptr, 0);
            dpb->insertString(&status_, isc_dpb_user_name, global::DbUser.toUtf8().constData());
            dpb->insertString(&status_, isc_dpb_password, global::DbPassword.toUtf8().constData());
            dpb->insertString(&status_, isc_dpb_lc_ctype, "UTF8");
            dpb->insertString(&status_, isc_dpb_config, providers);
            provider_ = master_->getDispatcher();
            attachment_ = provider_->attachDatabase(&status_, database.toUtf8().constData(), dpb->getBufferLength(&status_),
                                                    dpb->getBuffer(&status_));
            dpb->dispose();
            transaction_ = attachment_->startTransaction(&status_, sizeof Tpb, Tpb);
            const QByteArray sql = QStringLiteral("INSERT INTO %1 (ID_FACT, ID_ART, NUM, QTE, QTE_R, P_UNIT) VALUES (?, ?, ?, ?, ?, ?)")
                                       .arg(table)
                                       .toUtf8();
            // In dialect 3 a DECIMAL(15,2) parameter is a 64-bit integer with scale −2, which is
            // why insert() writes the cents unchanged.
            insert_ = attachment_->prepare(&status_, transaction_, 0, sql.constData(), SQL_DIALECT_V6,
                                           IStatement::PREPARE_PREFETCH_METADATA);
            in_ = insert_->getInputMetadata(&status_);
            buffer_.resize(in_->getMessageLength(&status_));
            for (unsigned i = 0; i < 6; ++i) {
                offsets_[i] = in_->getOffset(&status_, i);
                nulls_[i] = in_->getNullOffset(&status_, i);
            }
        });
    }

    // Resources are given back in reverse order of their making; the status is disposed last,
    // outside guarded, which still needs it.
    ~ClientSide() override
    {
        guarded([&] {
            in_->release();
            insert_->free(&status_);
            transaction_->commit(&status_);
            attachment_->detach(&status_);
            provider_->release();
        });
        status_.dispose();
    }

    // The one message buffer is refilled for every row. Each null flag is set to 0, then each
    // value is copied to its byte offset; memcpy avoids assuming any alignment.
    void insert(int from, int to) override
    {
        guarded([&] {
            for (int i = from; i < to; ++i) {
                const Line line = lineAt(i);
                const ISC_LONG ints[3] = {line.idFact, line.idArt, line.num};
                const ISC_INT64 amounts[3] = {line.qte, line.qteR, line.pUnit};
                for (unsigned c = 0; c < 6; ++c) {
                    const ISC_SHORT notNull = 0;
                    std::memcpy(&buffer_[nulls_[c]], &notNull, sizeof notNull);
                    if (c < 3)
                        std::memcpy(&buffer_[offsets_[c]], &ints[c], sizeof(ISC_LONG));
                    else
                        std::memcpy(&buffer_[offsets_[c]], &amounts[c - 3], sizeof(ISC_INT64));
                }
                insert_->execute(&status_, transaction_, in_, buffer_.data(), nullptr, nullptr);
            }
        });
    }

    // A new transaction starts right after the commit, so transaction_ stays usable for later
    // inserts, reads and the destructor.
    void commit() override
    {
        guarded([&] {
            transaction_->commit(&status_);
            transaction_ = attachment_->startTransaction(&status_, sizeof Tpb, Tpb);
        });
    }

    // The select is prepared on each call, so every read pass pays for its own prepare, as the db/
    // side does.
    Sums read() override
    {
        Sums sums;
        guarded([&] {
            const QByteArray sql = QStringLiteral("SELECT ID_FACT, ID_ART, NUM, QTE, QTE_R, P_UNIT FROM %1").arg(table_).toUtf8();
            IStatement* select = attachment_->prepare(&status_, transaction_, 0, sql.constData(), SQL_DIALECT_V6,
                                                      IStatement::PREPARE_PREFETCH_METADATA);
            IMessageMetadata* out = select->getOutputMetadata(&status_);
            std::vector<unsigned char> row(out->getMessageLength(&status_));
            unsigned offsets[6], nulls[6];
            for (unsigned i = 0; i < 6; ++i) {
                offsets[i] = out->getOffset(&status_, i);
                nulls[i] = out->getNullOffset(&status_, i);
            }
            IResultSet* cursor = select->openCursor(&status_, transaction_, nullptr, nullptr, out, 0);
            // fetchNext gives RESULT_OK for each row and another code at the end of the cursor.
            while (cursor->fetchNext(&status_, row.data()) == IStatus::RESULT_OK) {
                ++sums.count;
                for (unsigned c = 0; c < 6; ++c) {
                    ISC_SHORT null;
                    std::memcpy(&null, &row[nulls[c]], sizeof null);
                    // A null column adds nothing to the sums; every inserted column is not null.
                    if (null)
                        continue;
                    if (c < 3) {
                        ISC_LONG v;
                        std::memcpy(&v, &row[offsets[c]], sizeof v);
                        sums.ids += v;
                    } else {
                        ISC_INT64 v;
                        std::memcpy(&v, &row[offsets[c]], sizeof v);
                        sums.cents += v;
                    }
                }
            }
            cursor->close(&status_);
            out->release();
            select->free(&status_);
        });
        commit();
        return sums;
    }

private:
    // Write access, read committed with record versions, waiting on locks.
    static constexpr unsigned char Tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_wait};

    // Turns a Firebird error into a std::runtime_error that carries the formatted status text,
    // which main prints.
    template <typename F>
    void guarded(F&& f)
    {
        try {
            f();
        } catch (const FbException& e) {
            char text[2048];
            master_->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
            throw std::runtime_error(text);
        }
    }

    IMaster* master_;
    // Must be declared after master_, since it is built from master_->getStatus().
    ThrowStatusWrapper status_;
    QString table_;
    IProvider* provider_ = nullptr;
    IAttachment* attachment_ = nullptr;
    ITransaction* transaction_ = nullptr;
    IStatement* insert_ = nullptr;
    IMessageMetadata* in_ = nullptr;
    std::vector<unsigned char> buffer_;
    unsigned offsets_[6] = {};
    unsigned nulls_[6] = {};
};

// Elapsed time, and the processor time of this thread (where the embedded engine works too),
// which the load of the machine disturbs less.
struct Duration
{
    // Starts huge so that the first keepBest takes the measurement; wall and cpu keep their
    // minimums apart, so they may come from different runs.
    double wall = 1e100;
    double cpu = 1e100;
    void keepBest(const Duration& other)
    {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wall time covers everything action does; CPU time counts only this thread.
Duration timed(const std::function<void()>& action)
{
    QElapsedTimer timer;
    const double cpuStart = threadCpuSeconds();
    timer.start();
    action();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e9, threadCpuSeconds() - cpuStart};
}

// Uses a connection of its own that closes on return, so no open transaction of the set-up reaches
// the timed sides.
void createTables(const QString& protocol, const QString& database, const QString& layerTable, const QString& clientTable)
{
    db::Connection connection;
    connection.setProtocol(protocol);
    connection.setDatabase(database);
    connection.setUser(global::DbUser);
    connection.setPassword(global::DbPassword);
    connection.connect();
    db::ScriptRunner script(connection);
    for (const QString& table : {layerTable, clientTable})
        script.run(QString::fromLatin1(CreateTable).arg(table));
    connection.commit();
}

// Forced writes off: the disk is shared with other builds, and a synchronous flush at each
// commit would measure the disk's mood rather than the layer.
void withoutForcedWrites(const char* providers, const QString& database)
{
    // Attaching with isc_dpb_force_write set to 0 turns forced writes off in the database itself,
    // so a bare attach and detach is enough.
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    try {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, global::DbUser.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, global::DbPassword.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_config, providers);
        dpb->insertInt(&status, isc_dpb_force_write, 0);
        IProvider* provider = master->getDispatcher();
        IAttachment* attachment = provider->attachDatabase(&status, database.toUtf8().constData(),
                                                           dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
        attachment->detach(&status);
        provider->release();
    } catch (const FbException& e) {
        char text[2048];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        throw std::runtime_error(text);
    }
    status.dispose();
}

void benchmark(const char* title, const QString& protocol, const char* providers, const QString& database, int rows)
{
    withoutForcedWrites(providers, database);
    Duration insertTime[2];
    Duration readTime[2];
    for (int round = 0; round < Rounds; ++round) {
        const QString layerTable = QStringLiteral("LINES_LAYER_%1").arg(round);
        const QString clientTable = QStringLiteral("LINES_CLIENT_%1").arg(round);
        createTables(protocol, database, layerTable, clientTable);
        Sums sums[2];
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs db/ then the client, round 1 the client then db/, and so on.
            const int s = (round + k) % 2; // which side goes first alternates
            // Each side is made and destroyed within its own turn; ClientSide's destructor commits
            // and detaches before the other side starts.
            std::unique_ptr<Side> side;
            if (s == 0)
                side = std::make_unique<LayerSide>(protocol, database, layerTable);
            else
                side = std::make_unique<ClientSide>(providers, database, clientTable);
            // The timed insert ends with its commit; the connect and prepare in the constructor
            // stay outside it.
            insertTime[s].keepBest(timed([&] {
                side->insert(0, rows);
                side->commit();
            }));
            // Every pass overwrites the sums; the last pass is the one checked.
            for (int pass = 0; pass < ReadPasses; ++pass)
                readTime[s].keepBest(timed([&] { sums[s] = side->read(); }));
        }
        // Both sides must read the same sums, and exactly rows lines each.
        if (!(sums[0] == sums[1]) || sums[0].count != rows)
            throw std::runtime_error("the two readings differ");
    }

    std::printf("%s, %d rows, best of %d rounds\n", title, rows, Rounds);
    const char* names[2] = {"db/", "client"};
    // The member pointer picks wall or CPU time; a ratio above 1 means db/ took longer than the
    // bare client.
    const auto show = [&](const char* what, double Duration::*field) {
        std::printf("  %-14s %10s %10s %10s\n", what, "insert s", "read s", "total s");
        for (int s = 0; s < 2; ++s)
            std::printf("  %-14s %10.3f %10.3f %10.3f\n", names[s], insertTime[s].*field, readTime[s].*field,
                        insertTime[s].*field + readTime[s].*field);
        std::printf("  %-14s %10.2f %10.2f %10.2f\n", "ratio", insertTime[0].*field / insertTime[1].*field,
                    readTime[0].*field / readTime[1].*field,
                    (insertTime[0].*field + readTime[0].*field) / (insertTime[1].*field + readTime[1].*field));
    };
    show("elapsed", &Duration::wall);
    show("thread cpu", &Duration::cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both arguments are optional; any second argument other than "embedded" or "server" runs both
    // engines.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string only = argc > 2 ? argv[2] : "";
    try {
        // The folder and both databases go when dir leaves this block, whether or not an error was
        // thrown.
        const QTemporaryDir dir = ServerBenchFolder();
        if (only != "server") {
            const QString embedded = dir.path() + QStringLiteral("/BENCH_EMBEDDED.DAT");
            CreateBenchDatabase(QString::fromLatin1(db::EmbeddedProtocol), embedded);
            benchmark("Embedded engine", QString::fromLatin1(db::EmbeddedProtocol), "Providers=Engine12", embedded, rows);
        }
        if (only != "embedded") {
            // The same folder, reached through the server at the loopback address.
            const QString server = QStringLiteral("127.0.0.1:") + dir.path() + QStringLiteral("/BENCH_SERVER.DAT");
            CreateBenchDatabase(QString::fromLatin1(db::RemoteProtocol), server);
            benchmark("Server at 127.0.0.1", QString::fromLatin1(db::RemoteProtocol), "Providers=Remote,Loopback", server, rows);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "db_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
