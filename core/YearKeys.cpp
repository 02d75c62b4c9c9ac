/*
 * Checks and repairs, table by table along the GeneratedKeys list, the generators that number the
 * program's keys in a year. BringGeneratorsUpToTheirKeys first gathers the highest key each
 * generator has given across every table it numbers, then advances only those standing below it.
 * RepeatedGeneratedKey and GeneratorWithoutRoom each stop at the first problem and return it as a
 * French message, empty when none.
 */
#include "core/YearKeys.h"

#include "db/Query.h"
#include "schema/Schema.h"

#include <map>

namespace {

QString latin1(const char* text)
{
    return QString::fromLatin1(text);
}

// Each generator of the program's keys once, in the order of their list.
QStringList generators()
{
    QStringList names;
    for (const GeneratedKey& key : GeneratedKeys())
        if (!names.contains(latin1(key.generator)))
            names << latin1(key.generator);
    return names;
}

} // namespace

qint64 GeneratorValue(db::Connection& connection, const QString& generator)
{
    db::Query current(connection);
    current.setSql(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator));
    current.open();
    // An increment of zero reads the value without moving the generator.
    return current.field(0).asInteger();
}

void BringGeneratorsUpToTheirKeys(db::Connection& connection)
{
    std::map<QString, qint64> highest;
    for (const GeneratedKey& key : GeneratedKeys()) {
        db::Query max(connection);
        max.setSql(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(latin1(key.column), latin1(key.table)));
        max.open();
        // A generator that numbers several tables keeps the largest of their maxima; the map entry
        // starts at zero, so empty tables change nothing.
        qint64& generatorKey = highest[latin1(key.generator)];
        generatorKey = std::max(generatorKey, max.field(0).asInteger());
    }
    for (const auto& [generator, key] : highest) {
        const qint64 value = GeneratorValue(connection, generator);
        if (value >= key)
            continue;
        db::Query up(connection);
        // The step is the gap: a generator at 40 with a highest key of 55 moves by 15, to 55.
        up.setSql(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(key - value));
        up.open();
    }
}

QString RepeatedGeneratedKey(db::Connection& connection)
{
    for (const GeneratedKey& key : GeneratedKeys()) {
        db::Query repeated(connection);
        // FIRST 1 with ORDER BY reports the smallest repeated key.
        repeated.setSql(QStringLiteral("SELECT FIRST 1 %1, COUNT(*) FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 "
                                       "HAVING COUNT(*) > 1 ORDER BY %1")
                            .arg(latin1(key.column), latin1(key.table)));
        repeated.open();
        if (!repeated.eof())
            return QStringLiteral("la table %1 a %2 lignes de même clé %3 (%4).")
                .arg(latin1(key.table), repeated.field(1).asString(), latin1(key.column), repeated.field(0).asString());
    }
    return {};
}

QString NoRoomAfter(const QString& generator, qint64 value)
{
    for (const GeneratedKey& key : GeneratedKeys())
        if (latin1(key.generator) == generator && value >= key.largest)
            return QStringLiteral("le compteur %1 est à %2, et sa prochaine valeur ne tient pas dans %3.%4, qui va "
                                  "jusqu'à %5")
                .arg(generator, QString::number(value), latin1(key.table), latin1(key.column),
                     QString::number(key.largest));
    return {};
}

QString GeneratorWithoutRoom(db::Connection& connection)
{
    for (const QString& generator : generators())
        if (const QString refusal = NoRoomAfter(generator, GeneratorValue(connection, generator)); !refusal.isEmpty())
            return refusal + QLatin1Char('.');
    return {};
}
