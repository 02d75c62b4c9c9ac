/*
 * Runs SQL statements through Firebird's object interface and keeps every result row in memory as
 * QVariant values. Query::Impl holds the flow: setSql parses named markers into slots, run
 * prepares the statement (again whenever the connection's generation changes), describes inputs
 * and outputs, binds values by choosing a wire type per marker, rebuilding the input description
 * only when one changes and writing the input buffer, then executes or opens a cursor and decodes
 * each output row. Navigation methods move an index over the stored rows, and Field converts one
 * stored value on demand. ScriptRunner runs each statement of a script without parameter parsing;
 * failures pass through the connection's noteFailure.
 */
#include "db/Query.h"

#include "db/ConnectionImpl.h"
#include "db/SqlText.h"
#include "db/Values.h"
#include "platform/CodePage.h"

#include <QHash>

#include <cmath>
#include <cstring>

namespace db {

namespace {

using Firebird::IMessageMetadata;
using Firebird::IStatement;

// Firebird's character sets that matter here.
constexpr unsigned CharsetNone = 0;
// OCTETS data stays as QByteArray, and CHAR of this set is padded with zero bytes rather than
// blanks and is never trimmed.
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;

// Firebird counts dates in days from 17 November 1858 (Julian day 2400001) and times in
// ten-thousandths of a second.
constexpr qint64 DateOffset = 2400001;

// Every error raised here is a db::Error carrying the text as a std::string.
[[noreturn]] void fail(const QString& text)
{
    throw Error(text.toStdString());
}

// How one input travels: the type the server describes, or the one chosen instead when the
// value does not fit it (the server then converts or reports).
struct Wire
{
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    // Wires are compared field by field to decide whether the input description must be rebuilt.
    bool operator==(const Wire&) const = default;
};

struct Column
{
    QString name;
    Wire wire;
    // Offsets into outBuffer as the output metadata reports them.
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

bool isIntegerValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    // Bool counts as an integer, so true and false travel as 1 and 0 to integer columns.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloatValue(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isNumberValue(const QVariant& v)
{
    return isMoney(v) || isIntegerValue(v) || isFloatValue(v);
}

// A number as a scaled integer at the column's scale; nothing when it is no number or does
// not fit in 64 bits.
std::optional<std::int64_t> scaledValue(const QVariant& v, int scale)
{
    // Money's conversion throws std::range_error subclasses on a bad scale or overflow; they
    // become nothing here, and the value then travels as text.
    try {
        if (isMoney(v))
            return v.value<Money>().toScaled(scale);
        // Fast path for the most common case: a plain int at scale 0 read without conversion.
        if (scale == 0 && v.typeId() == QMetaType::Int)
            return *static_cast<const int*>(v.constData());
        if (isIntegerValue(v)) {
            // A ULongLong above the int64 limit would wrap in toLongLong, so it is refused.
            if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > static_cast<qulonglong>(INT64_MAX))
                return std::nullopt;
            std::int64_t result = v.toLongLong();
            // Integers are multiplied up to the column's scale with a check per step: 5 at scale
            // -2 gives 500.
            for (int i = 0; i < -scale; ++i) {
                if (__builtin_mul_overflow(result, 10, &result))
                    return std::nullopt;
            }
            return result;
        }
        if (isFloatValue(v)) {
            // Doubles are scaled and rounded half away from zero: 2.5 at scale -2 gives 250.
            const double scaled = std::round(v.toDouble() * std::pow(10.0, -scale));
            if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
                return std::nullopt;
            return static_cast<std::int64_t>(scaled);
        }
    } catch (const std::range_error&) {
        return std::nullopt;
    }
    return std::nullopt;
}

// Only SHORT and LONG have narrower ranges; INT64 and every other type report true.
bool fitsIn(unsigned type, std::int64_t value)
{
    if (type == SQL_SHORT)
        return value >= INT16_MIN && value <= INT16_MAX;
    if (type == SQL_LONG)
        return value >= INT32_MIN && value <= INT32_MAX;
    return true;
}

// Byte arrays pass unchanged; any other value goes as its plain text in UTF-8.
QByteArray bytesOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return plainText(v).toUtf8();
}

QVariant decodeText(const char* data, qsizetype size, unsigned charSet)
{
    if (charSet == CharsetOctets)
        return QByteArray(data, size);
    if (charSet == CharsetUtf8)
        return QString::fromUtf8(data, size);
    // A text column of another character set may hold anything: UTF-8 when it is, else what the
    // Windows program wrote there, code page 1252.
    return platform::DecodeUtf8OrCp1252(QByteArrayView(data, size));
}

ISC_DATE encodeDate(const QDate& date)
{
    return static_cast<ISC_DATE>(date.toJulianDay() - DateOffset);
}

// Milliseconds times ten gives ten-thousandths of a second; decodeTime divides by ten, so finer
// parts are lost on reading.
ISC_TIME encodeTime(const QTime& time)
{
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

QDate decodeDate(ISC_DATE value)
{
    return QDate::fromJulianDay(static_cast<qint64>(value) + DateOffset);
}

QTime decodeTime(ISC_TIME value)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(value / 10));
}

// The smallest power of two from 16 up that holds the length, capped at 32765: 20 gives 32, 100
// gives 128. Values of nearby lengths then give equal wires, and bind keeps the same input
// description.
unsigned roundedLength(qsizetype length)
{
    unsigned rounded = 16;
    while (rounded < length && rounded < 32765)
        rounded *= 2;
    return rounded < 32765 ? rounded : 32765;
}

template <typename T>
void store(unsigned char* at, T value)
{
    // memcpy lets values be written at any offset in the message buffer without casting pointers.
    std::memcpy(at, &value, sizeof value);
}

template <typename T>
T load(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString Field::asString() const
{
    return plainText(value_);
}

qint64 Field::asInteger() const
{
    // Qt's own conversion is skipped for the common case.
    if (value_.typeId() == QMetaType::LongLong) // what integer columns give: no conversion
        return *static_cast<const qlonglong*>(value_.constData());
    if (value_.isNull())
        return 0;
    // Rounded half away from zero: 2.5 gives 3.
    if (isMoney(value_))
        return value_.value<Money>().toScaled(0);
    if (isFloatValue(value_))
        return std::llround(value_.toDouble());
    // Text is trimmed first; text that is not a whole number gives 0.
    if (value_.typeId() == QMetaType::QString)
        return value_.toString().trimmed().toLongLong();
    return value_.toLongLong();
}

Money Field::asMoney() const
{
    if (isMoney(value_))
        return *static_cast<const Money*>(value_.constData());
    if (value_.isNull())
        return {};
    // An integer is read as whole units: 5 becomes 5.0000.
    if (isIntegerValue(value_))
        return Money::fromUnits(value_.toLongLong());
    if (isFloatValue(value_))
        return Money::fromDouble(value_.toDouble());
    // Text that does not parse as an amount gives zero.
    return Money::parse(plainText(value_)).value_or(Money());
}

double Field::asDouble() const
{
    if (value_.isNull())
        return 0;
    if (isMoney(value_))
        return value_.value<Money>().toDouble();
    return value_.toDouble();
}

QDate Field::asDate() const
{
    const auto dt = dateAndTimeOf(value_);
    return dt ? dt->date : QDate();
}

QTime Field::asTime() const
{
    const auto dt = dateAndTimeOf(value_);
    return dt ? dt->time : QTime();
}

QDateTime Field::asDateTime() const
{
    const auto dt = dateAndTimeOf(value_);
    if (!dt || !dt->date.isValid())
        return {};
    // A date with no valid time gives midnight.
    return QDateTime(dt->date, dt->time.isValid() ? dt->time : QTime(0, 0));
}

// ---------------------------------------------------------------------------------------------

struct Query::Impl
{
    // The status object is tied to the connection's watchdog, which bounds how long a call may
    // wait for the server.
    explicit Impl(Connection& c) : connection(c) { status.watchWith(&c.impl().watchdog); }

    Connection& connection;
    QString sql;
    // False for script statements: the text then goes to the server as written.
    bool withParameters = true;

    // Parameters: the distinct names (as first written) and, for each marker of the
    // statement, which name it takes its value from.
    QStringList names;
    std::vector<int> markerSlot;
    std::vector<QVariant> values;
    QByteArray statementText;
    // Set from the statement text; execSql then reports one row for an insert or update without
    // asking the server.
    bool oneRowWrite = false;

    fb::Status status;
    fb::Ref<IStatement> statement;
    // The connection's generation when this statement was prepared; a different value means it
    // must be prepared again.
    std::uint64_t generation = 0;
    unsigned statementType = 0;
    bool hasCursor = false;

    std::vector<Wire> described;
    std::vector<Wire> wire;     // how each input travels now
    std::vector<Wire> nextWire; // how it travels at this run
    fb::Ref<IMessageMetadata> describedInput; // the server's description, every input nullable
    fb::Ref<IMessageMetadata> input;          // the description of what is sent
    std::vector<unsigned> inOffset;
    std::vector<unsigned> inNullOffset;
    std::vector<unsigned char> inBuffer;
    std::vector<QByteArray> inText;      // a text input's bytes, made once per run
    std::vector<std::int64_t> inInteger; // an integer input at its scale, made once per run

    fb::Ref<IMessageMetadata> output;
    std::vector<Column> columns;
    QHash<QString, int> columnIndex; // upper-case name -> first column of that name
    std::vector<unsigned char> outBuffer;

    QList<QVariant> rows; // row after row, columns.size() values each (grows by reallocation)
    // Navigation state: current is -1 when there is no row; atEof and atBof follow the usual
    // dataset meaning.
    int rowCount = 0;
    int current = -1;
    bool open = false;
    bool atEof = true;
    bool atBof = true;

    int indexOfName(const QString& name) const;
    void parse(const QString& text);
    void prepare();
    void describeInput();
    void describeOutput();
    void bind();
    void chooseWire(std::size_t marker);
    void rebuildInput();
    void write(std::size_t marker);
    ISC_QUAD createBlob(const QByteArray& bytes);
    QVariant readBlob(const ISC_QUAD& id, const Wire& w);
    void appendRow();
    void run();
    void runStatement();
    void clearRows();
    void settleOnFirst();
    const QVariant& at(int row, int column) const
    {
        // Row-major: with 3 columns, row 2, column 1 is element 7.
        return rows[static_cast<qsizetype>(row) * static_cast<qsizetype>(columns.size()) + column];
    }
};

// A statement has a handful of parameters: a scan beats hashing, and the name as written
// (the usual case, no case folding) is tried first.
int Query::Impl::indexOfName(const QString& name) const
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int>(i);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Example: markers A, a and B give names [A, B] and markerSlot [0, 0, 1], since a matches A
// without case. Every name's value starts null.
void Query::Impl::parse(const QString& text)
{
    names.clear();
    markerSlot.clear();
    values.clear();
    QString statementSource = text;
    if (withParameters) {
        const sql::Parameterised parsed = sql::parseParameters(text);
        statementSource = parsed.text;
        for (const QString& marker : parsed.markers) {
            int slot = indexOfName(marker);
            if (slot < 0) {
                slot = static_cast<int>(names.size());
                names << marker;
            }
            markerSlot.push_back(slot);
        }
        values.resize(static_cast<std::size_t>(names.size()));
    }
    statementText = statementSource.toUtf8();
    oneRowWrite = sql::writesOneRow(statementSource);
}

void Query::Impl::prepare()
{
    Connection::Impl& c = connection.impl();
    // A statement prepared in the current generation is reused as it stands.
    if (statement && generation == c.generation)
        return;
    statement.reset();
    input.reset();
    describedInput.reset();
    output.reset();
    Firebird::IAttachment* attachment = c.attached();
    Firebird::ITransaction* transaction = c.current();
    statement.reset(status.call([&](auto* s) {
        return attachment->prepare(s, transaction, static_cast<unsigned>(statementText.size()), statementText.constData(),
                                   SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    }));
    // Recorded as soon as the prepare succeeds, before the describe steps that can still fail.
    generation = c.generation;
    status.call([&](auto* s) {
        statementType = statement->getType(s);
        hasCursor = (statement->getFlags(s) & IStatement::FLAG_HAS_CURSOR) != 0;
    });
    describeInput();
    describeOutput();
}

void Query::Impl::describeInput()
{
    fb::Ref<IMessageMetadata> meta(status.call([&](auto* s) { return statement->getInputMetadata(s); }));
    const unsigned count = status.call([&](auto* s) { return meta->getCount(s); });
    // The statement is dropped so the next run prepares and checks again; the error names the SQL
    // text.
    if (count != markerSlot.size()) {
        statement.reset();
        fail(QStringLiteral("Paramètres de la requête incorrects (%1 attendus, %2 nommés) : %3")
                 .arg(count)
                 .arg(markerSlot.size())
                 .arg(sql));
    }
    described.assign(count, Wire());
    status.call([&](auto* s) {
        fb::Ref<Firebird::IMetadataBuilder> builder(meta->getBuilder(s));
        for (unsigned i = 0; i < count; ++i) {
            Wire& w = described[i];
            w.type = meta->getType(s, i);
            w.subType = meta->getSubType(s, i);
            w.length = meta->getLength(s, i);
            w.scale = meta->getScale(s, i);
            w.charSet = meta->getCharSet(s, i);
            // Every input may be sent as null: the server, not the client, refuses it.
            builder->setType(s, i, w.type | 1);
        }
        describedInput.reset(builder->getMetadata(s));
    });
    wire.clear(); // chosen at the first bind
    input.reset();
    // One slot per marker, refilled by chooseWire at each run.
    inText.assign(count, QByteArray());
    inInteger.assign(count, 0);
}

void Query::Impl::describeOutput()
{
    columns.clear();
    columnIndex.clear();
    outBuffer.clear();
    output.reset(status.call([&](auto* s) { return statement->getOutputMetadata(s); }));
    status.call([&](auto* s) {
        const unsigned count = output->getCount(s);
        for (unsigned i = 0; i < count; ++i) {
            Column column;
            const char* alias = output->getAlias(s, i);
            column.name = QString::fromUtf8(alias && *alias ? alias : output->getField(s, i));
            column.wire.type = output->getType(s, i);
            column.wire.subType = output->getSubType(s, i);
            column.wire.length = output->getLength(s, i);
            column.wire.scale = output->getScale(s, i);
            column.wire.charSet = output->getCharSet(s, i);
            column.offset = output->getOffset(s, i);
            column.nullOffset = output->getNullOffset(s, i);
            columns.push_back(column);
        }
        // The first column of a name wins, as a lookup by name finds it.
        for (int i = static_cast<int>(columns.size()) - 1; i >= 0; --i)
            columnIndex.insert(columns[i].name.toUpper(), i);
        // One buffer sized by the server holds every fetched row in turn.
        outBuffer.resize(output->getMessageLength(s));
    });
}

// Decides how the value of one marker travels.
void Query::Impl::chooseWire(std::size_t marker)
{
    const Wire& d = described[marker];
    const QVariant& v = values[static_cast<std::size_t>(markerSlot[marker])];
    Wire& w = nextWire[marker];
    // The wire starts as described; a null value keeps it, since write then sets only the null
    // flag.
    w = d;
    if (v.isNull())
        return;
    bool asText = false;
    switch (d.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (const auto n = scaledValue(v, d.scale)) {
            // The scaled integer is kept so write does not convert again; SHORT or LONG too narrow
            // for it becomes INT64.
            inInteger[marker] = *n;
            if (!fitsIn(d.type, *n)) { // too big: the server reports the overflow
                w.type = SQL_INT64;
                w.length = 8;
            }
        } else {
            asText = true;
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Any number is accepted; write converts Money to double there.
        asText = !isNumberValue(v);
        break;
    case SQL_BOOLEAN:
        // Booleans need an integer value, bool included; anything else goes as text.
        asText = !isIntegerValue(v);
        break;
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: {
        const auto dt = dateAndTimeOf(v);
        // TIMESTAMP needs a valid date only; write then uses midnight for a missing time.
        asText = !dt || !dt->date.isValid();
        break;
    }
    case SQL_TYPE_TIME: {
        const auto dt = dateAndTimeOf(v);
        asText = !dt || !dt->time.isValid();
        break;
    }
    case SQL_TEXT:
    case SQL_VARYING:
        inText[marker] = bytesOf(v);
        // Text longer than the column goes as VARYING of a rounded length.
        if (static_cast<unsigned>(inText[marker].size()) > d.length) { // the server reports the truncation
            w.type = SQL_VARYING;
            w.length = roundedLength(inText[marker].size());
        }
        break;
    case SQL_BLOB:
        inText[marker] = bytesOf(v);
        break;
    default:
        asText = true;
        break;
    }
    // The server converts the text to the column's type: the string "12.50" for a scaled LONG
    // column gives no scaledValue and travels as UTF-8 VARYING of length 16.
    if (asText) {
        inText[marker] = plainText(v).toUtf8();
        w = Wire{SQL_VARYING, 0, roundedLength(inText[marker].size()), 0, CharsetUtf8};
    }
}

void Query::Impl::rebuildInput()
{
    status.call([&](auto* s) {
        // When every wire matches the description, input shares describedInput; the extra
        // reference covers input's own hold on it.
        if (wire == described) {
            describedInput->addRef();
            input.reset(describedInput.get());
        } else {
            fb::Ref<Firebird::IMetadataBuilder> builder(describedInput->getBuilder(s));
            for (unsigned i = 0; i < wire.size(); ++i) {
                // Only markers whose wire differs are changed in the builder.
                if (wire[i] == described[i])
                    continue;
                builder->setType(s, i, wire[i].type | 1);
                builder->setSubType(s, i, wire[i].subType);
                builder->setLength(s, i, wire[i].length);
                builder->setScale(s, i, wire[i].scale);
                builder->setCharSet(s, i, wire[i].charSet);
            }
            input.reset(builder->getMetadata(s));
        }
        const unsigned count = input->getCount(s);
        inOffset.resize(count);
        inNullOffset.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            inOffset[i] = input->getOffset(s, i);
            inNullOffset[i] = input->getNullOffset(s, i);
        }
        // Offsets and buffer size follow the new description, so write must come after this step.
        inBuffer.assign(input->getMessageLength(s), 0);
    });
}

// All wires are chosen before anything is rebuilt, the description is rebuilt only when none
// exists yet or a wire changed, and writes come last because they use the offsets of the current
// description.
void Query::Impl::bind()
{
    nextWire.resize(described.size());
    for (std::size_t i = 0; i < described.size(); ++i)
        chooseWire(i);
    if (!input || nextWire != wire) {
        // The old wires land in nextWire, whose storage the next bind reuses.
        wire.swap(nextWire);
        rebuildInput();
    }
    for (std::size_t i = 0; i < wire.size(); ++i)
        write(i);
}

void Query::Impl::write(std::size_t marker)
{
    const Wire& w = wire[marker];
    const QVariant& v = values[static_cast<std::size_t>(markerSlot[marker])];
    unsigned char* at = inBuffer.data() + inOffset[marker];
    const bool null = v.isNull();
    // The null indicator is set for every marker: -1 for null, 0 otherwise.
    store<ISC_SHORT>(inBuffer.data() + inNullOffset[marker], null ? -1 : 0);
    if (null)
        return;
    switch (w.type) {
    case SQL_SHORT:
        // The narrowing casts keep the value, since chooseWire switched to INT64 whenever it did
        // not fit.
        store(at, static_cast<ISC_SHORT>(inInteger[marker]));
        break;
    case SQL_LONG:
        store(at, static_cast<ISC_LONG>(inInteger[marker]));
        break;
    case SQL_INT64:
        store(at, static_cast<ISC_INT64>(inInteger[marker]));
        break;
    case SQL_FLOAT:
        store(at, static_cast<float>(isMoney(v) ? v.value<Money>().toDouble() : v.toDouble()));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store(at, isMoney(v) ? v.value<Money>().toDouble() : v.toDouble());
        break;
    case SQL_BOOLEAN:
        store<FB_BOOLEAN>(at, v.toBool() ? FB_TRUE : FB_FALSE);
        break;
    case SQL_TYPE_DATE:
        // chooseWire kept a date or time type only when dateAndTimeOf gave a valid part; otherwise
        // the value travels as text.
        store(at, encodeDate(dateAndTimeOf(v)->date));
        break;
    case SQL_TYPE_TIME:
        store(at, encodeTime(dateAndTimeOf(v)->time));
        break;
    case SQL_TIMESTAMP: {
        const DateAndTime dt = *dateAndTimeOf(v);
        ISC_TIMESTAMP ts;
        ts.timestamp_date = encodeDate(dt.date);
        ts.timestamp_time = encodeTime(dt.time.isValid() ? dt.time : QTime(0, 0));
        store(at, ts);
        break;
    }
    case SQL_TEXT: {
        const QByteArray& bytes = inText[marker];
        std::memcpy(at, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Pads to the column width with blanks, or zero bytes for OCTETS; the text fits, because
        // longer text was switched to VARYING.
        std::memset(at + bytes.size(), w.charSet == CharsetOctets ? 0 : ' ', w.length - static_cast<unsigned>(bytes.size()));
        break;
    }
    case SQL_VARYING: {
        const QByteArray& bytes = inText[marker];
        // VARYING is a two-byte length followed by the bytes.
        store(at, static_cast<ISC_USHORT>(bytes.size()));
        std::memcpy(at + sizeof(ISC_USHORT), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        break;
    }
    case SQL_BLOB:
        // The blob is written in full first; only its id goes into the message.
        store(at, createBlob(inText[marker]));
        break;
    default:
        fail(QStringLiteral("Type de paramètre non pris en charge : %1").arg(w.type));
    }
}

// Writes the bytes in segments of at most 32768 in the current transaction; after close the Ref
// forgets the blob, since a successful close releases it.
ISC_QUAD Query::Impl::createBlob(const QByteArray& bytes)
{
    Connection::Impl& c = connection.impl();
    ISC_QUAD id{};
    status.call([&](auto* s) {
        fb::Ref<Firebird::IBlob> blob(c.attached()->createBlob(s, c.current(), &id, 0, nullptr));
        for (qsizetype done = 0; done < bytes.size();) {
            const auto chunk = static_cast<unsigned>(std::min<qsizetype>(bytes.size() - done, 32768));
            blob->putSegment(s, chunk, bytes.constData() + done);
            done += chunk;
        }
        blob->close(s);
        blob.forget();
    });
    return id;
}

QVariant Query::Impl::readBlob(const ISC_QUAD& id, const Wire& w)
{
    Connection::Impl& c = connection.impl();
    QByteArray bytes;
    status.call([&](auto* s) {
        ISC_QUAD blobId = id;
        fb::Ref<Firebird::IBlob> blob(c.attached()->openBlob(s, c.current(), &blobId, 0, nullptr));
        char buffer[32768];
        for (;;) {
            unsigned got = 0;
            // RESULT_SEGMENT means the buffer held part of a segment and reading goes on; any
            // other result ends the loop.
            const int result = blob->getSegment(s, sizeof buffer, buffer, &got);
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                break;
            bytes.append(buffer, got);
        }
        blob->close(s);
        blob.forget();
    });
    // Text blobs are decoded by their character set; others stay bytes.
    if (w.subType == isc_blob_text)
        return decodeText(bytes.constData(), bytes.size(), w.charSet);
    return bytes;
}

void Query::Impl::appendRow()
{
    const unsigned char* buffer = outBuffer.data();
    for (const Column& column : columns) {
        // A nonzero null indicator gives a null QVariant for that column.
        if (load<ISC_SHORT>(buffer + column.nullOffset) != 0) {
            rows.emplace_back();
            continue;
        }
        const unsigned char* at = buffer + column.offset;
        const Wire& w = column.wire;
        switch (w.type) {
        case SQL_TEXT: {
            // CHAR arrives padded with blanks to its full width: the windows want the text.
            const char* data = reinterpret_cast<const char*>(at);
            qsizetype size = w.length;
            // OCTETS data is kept whole, trailing blanks included.
            if (w.charSet != CharsetOctets) {
                while (size > 0 && data[size - 1] == ' ')
                    --size;
            }
            rows.push_back(decodeText(data, size, w.charSet));
            break;
        }
        case SQL_VARYING:
            rows.push_back(decodeText(reinterpret_cast<const char*>(at + sizeof(ISC_USHORT)), load<ISC_USHORT>(at), w.charSet));
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const std::int64_t n = w.type == SQL_SHORT ? load<ISC_SHORT>(at)
                                 : w.type == SQL_LONG  ? load<ISC_LONG>(at)
                                                       : load<ISC_INT64>(at);
            // Scale 0 gives qint64; any other scale gives Money: NUMERIC scale -2 value 12345
            // becomes 123.45. fromScaled can throw a range_error, which runStatement turns into an
            // Error.
            if (w.scale == 0)
                rows.emplace_back(static_cast<qint64>(n));
            else
                rows.push_back(QVariant::fromValue(Money::fromScaled(n, w.scale)));
            break;
        }
        case SQL_FLOAT:
            rows.emplace_back(static_cast<double>(load<float>(at)));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            rows.emplace_back(load<double>(at));
            break;
        case SQL_BOOLEAN:
            rows.emplace_back(load<FB_BOOLEAN>(at) != FB_FALSE);
            break;
        case SQL_TYPE_DATE:
            rows.emplace_back(decodeDate(load<ISC_DATE>(at)));
            break;
        case SQL_TYPE_TIME:
            rows.emplace_back(decodeTime(load<ISC_TIME>(at)));
            break;
        case SQL_TIMESTAMP: {
            const auto ts = load<ISC_TIMESTAMP>(at);
            rows.emplace_back(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
            break;
        }
        case SQL_BLOB:
            rows.push_back(readBlob(load<ISC_QUAD>(at), w));
            break;
        default:
            // Types not decoded here give null, so each row still holds one value per column.
            rows.emplace_back();
            break;
        }
    }
    ++rowCount;
}

void Query::Impl::clearRows()
{
    rows.clear();
    rowCount = 0;
    current = -1;
    open = false;
    atEof = true;
    atBof = true;
}

void Query::Impl::settleOnFirst()
{
    open = true;
    // An empty result has no current row and is at its end at once.
    current = rowCount > 0 ? 0 : -1;
    atBof = true;
    atEof = rowCount == 0;
}

// Runs the statement; the rows it gives are kept. A failure that says the attachment is gone
// loses the connection, whichever step it came from.
void Query::Impl::run()
{
    try {
        runStatement();
    } catch (const Error& e) {
        connection.impl().noteFailure(e);
        throw;
    }
}

// Rows are cleared first so a failure never leaves old rows; the statement must be prepared before
// its type is known, and bind comes after the type checks because commit and rollback take no
// parameters.
void Query::Impl::runStatement()
{
    clearRows();
    prepare();
    Connection::Impl& c = connection.impl();
    // Transaction control goes through the connection, which keeps one transaction open.
    if (statementType == isc_info_sql_stmt_commit) {
        connection.commit();
        return;
    }
    if (statementType == isc_info_sql_stmt_rollback) {
        connection.rollback();
        return;
    }
    // The connection keeps its single transaction, so starting another or a savepoint is refused.
    if (statementType == isc_info_sql_stmt_start_trans || statementType == isc_info_sql_stmt_savepoint)
        fail(QStringLiteral("Instruction de transaction non prise en charge : ") + sql);
    bind();
    Firebird::ITransaction* transaction = c.current();
    try {
        status.call([&](auto* s) {
            if (hasCursor) {
                fb::Ref<Firebird::IResultSet> cursor(
                    statement->openCursor(s, transaction, input.get(), inBuffer.data(), output.get(), 0));
                // Each fetch renews the bound on the wait for the server: a long result goes on
                // as long as the rows come.
                const auto fetch = [&](auto* f) { return cursor->fetchNext(f, outBuffer.data()); };
                // Loops until fetchNext stops giving RESULT_OK; each row is decoded from outBuffer
                // before the next fetch overwrites it.
                while (status.call(fetch) == Firebird::IStatus::RESULT_OK)
                    appendRow();
                cursor->close(s);
                cursor.forget();
            } else {
                // A statement without a cursor that still has output columns yields exactly one
                // row, as EXECUTE PROCEDURE with outputs or a RETURNING clause does.
                const bool returns = !columns.empty();
                statement->execute(s, transaction, input.get(), inBuffer.data(), returns ? output.get() : nullptr,
                                   returns ? outBuffer.data() : nullptr);
                if (returns)
                    appendRow();
            }
        });
    } catch (const std::range_error& e) {
        // A range error from decoding becomes an Error with the same message, so run reports it to
        // the connection like any other failure; partial rows are dropped.
        clearRows();
        fail(QString::fromUtf8(e.what()));
    } catch (const Error&) {
        clearRows();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------

Query::Query(Connection& connection) : d_(std::make_unique<Impl>(connection)) {}

Query::~Query() = default;

void Query::setSql(const QString& sql)
{
    d_->clearRows();
    // The same text keeps the prepared statement and only resets the values to null; other text
    // drops the statement and parses again.
    if (sql == d_->sql) {
        std::fill(d_->values.begin(), d_->values.end(), QVariant());
        return;
    }
    d_->statement.reset();
    d_->sql = sql;
    d_->parse(sql);
}

const QString& Query::sql() const
{
    return d_->sql;
}

QStringList Query::paramNames() const
{
    return d_->names;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // The name is matched as written, then without case; an unknown name is an error.
    const int index = d_->indexOfName(name);
    if (index < 0)
        fail(QStringLiteral("Paramètre inconnu : ") + name);
    d_->values[static_cast<std::size_t>(index)] = value;
}

void Query::setParam(const QString& name, Money value)
{
    setParam(name, QVariant::fromValue(value));
}

void Query::setParamNull(const QString& name)
{
    setParam(name, QVariant());
}

void Query::open()
{
    d_->run();
    d_->settleOnFirst();
}

int Query::execSql()
{
    d_->run();
    // A statement that gives rows returns their count and is positioned on the first.
    if (d_->hasCursor || !d_->columns.empty()) {
        d_->settleOnFirst();
        return d_->rowCount;
    }
    switch (d_->statementType) {
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
        // Insert and update of one row report 1 without asking the server; others fall through to
        // the server's count.
        if (d_->oneRowWrite)
            return 1;
        [[fallthrough]];
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
        try {
            // A failure here is reported to the connection too, like one from run.
            return static_cast<int>(d_->status.call([&](auto* s) { return d_->statement->getAffectedRecords(s); }));
        } catch (const Error& e) {
            d_->connection.impl().noteFailure(e);
            throw;
        }
    default:
        return 0;
    }
}

void Query::execRowUpdate()
{
    // An update that changed no row raises RowGone.
    if (execSql() == 0)
        throw Error("Aucune ligne modifiée : l'enregistrement n'existe plus.", ErrorKind::RowGone);
}

void Query::close()
{
    d_->clearRows();
}

bool Query::isOpen() const { return d_->open; }
int Query::recordCount() const { return d_->rowCount; }
int Query::recNo() const { return d_->current; }
bool Query::eof() const { return d_->atEof; }
bool Query::bof() const { return d_->atBof; }

void Query::first()
{
    // Same positioning as settleOnFirst, without touching open.
    d_->current = d_->rowCount > 0 ? 0 : -1;
    d_->atBof = true;
    d_->atEof = d_->rowCount == 0;
}

void Query::last()
{
    // On an empty result current is -1 and both bof and eof are set.
    d_->current = d_->rowCount - 1;
    d_->atBof = d_->rowCount == 0;
    d_->atEof = d_->rowCount == 0;
}

void Query::next()
{
    // At the last row eof is set and current stays put.
    if (d_->current + 1 < d_->rowCount) {
        ++d_->current;
        d_->atBof = false;
    } else {
        d_->atEof = true;
    }
}

void Query::prior()
{
    // At the first row bof is set and current stays put.
    if (d_->current > 0) {
        --d_->current;
        d_->atEof = false;
    } else {
        d_->atBof = true;
    }
}

void Query::moveTo(int row)
{
    if (d_->rowCount == 0)
        return;
    // Out-of-range rows clamp: row 10 of 3 rows goes to row 2. Both flags are cleared.
    d_->current = std::clamp(row, 0, d_->rowCount - 1);
    d_->atBof = false;
    d_->atEof = false;
}

int Query::fieldCount() const
{
    return static_cast<int>(d_->columns.size());
}

QString Query::fieldName(int index) const
{
    return d_->columns.at(static_cast<std::size_t>(index)).name;
}

int Query::fieldIndex(const QString& name) const
{
    // Lookup is case-insensitive; of several columns with one name, the first is found.
    return d_->columnIndex.value(name.toUpper(), -1);
}

Field Query::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        fail(QStringLiteral("Champ inconnu : ") + name);
    return field(index);
}

Field Query::field(int index) const
{
    // The index is checked before the row, so a bad index is an error even with no current row.
    if (index < 0 || index >= fieldCount())
        fail(QStringLiteral("Champ inconnu : %1").arg(index));
    // With no current row the Field is empty.
    if (d_->current < 0)
        return Field();
    return Field(d_->at(d_->current, index));
}

const QVariant& Query::value(int row, int column) const
{
    // row must be below recordCount and column below fieldCount, as at() indexes without checks.
    return d_->at(row, column);
}

// ---------------------------------------------------------------------------------------------

ScriptRunner::ScriptRunner(Connection& connection) : connection_(connection) {}

QStringList ScriptRunner::split(const QString& script)
{
    return sql::splitScript(script);
}

// Each statement gets its own Impl with parameter parsing off, so colons reach the server as
// written; a failing statement throws and the rest of the script is not run.
void ScriptRunner::run(const QString& script)
{
    for (const QString& statement : split(script)) {
        Query::Impl runner(connection_);
        runner.withParameters = false;
        runner.sql = statement;
        runner.parse(statement);
        runner.run();
    }
}

} // namespace db
