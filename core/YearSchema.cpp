#include "core/YearSchema.h"

#include "core/UDM.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "schema/YearAdditions.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <functional>
#include <map>
#include <vector>

namespace {

// One thing of a kind: the table it belongs to (a table's own name for a table, empty for what
// belongs to none), its part there (a column, a constraint, an index), and the values of the
// kind's properties.
struct Thing
{
    QString relation;
    QString part;
    QStringList values;
};

// The things of one kind that a database holds, by the name a message gives them.
using Things = std::map<QString, Thing>;

// A kind of thing, how it is read and how a difference in it is told.
struct Kind
{
    // "la colonne": what a message calls one of them.
    QString noun;
    // For each property, what the thing of the file is when that value differs: "%1" is its
    // value there, "%2" the program's.
    QStringList properties;
    // A year of the program may hold fewer of them than the program makes (its privileges).
    bool mayHoldFewer = false;
    std::function<Things(db::Connection&)> read;
};

// The rows of sql: the first column names the thing, the next two are its table and its part
// there, the others its properties.
Things readRows(db::Connection& connection, const QString& sql)
{
    db::Query query(connection);
    query.setSql(sql);
    Things things;
    for (query.open(); !query.eof(); query.next()) {
        Thing thing{query.field(1).asString().trimmed(), query.field(2).asString().trimmed(), {}};
        for (int i = 3; i < query.fieldCount(); ++i)
            thing.values << query.field(i).asString().trimmed();
        things.emplace(query.field(0).asString().trimmed(), thing);
    }
    return things;
}

std::function<Things(db::Connection&)> fromRows(const char* sql)
{
    return [sql](db::Connection& connection) { return readRows(connection, QString::fromUtf8(sql)); };
}

// The type as a column definition writes it: two columns stored alike read alike.
QString typeText(const db::Query& column)
{
    const auto value = [&column](const char* name) {
        return static_cast<int>(column.field(QString::fromLatin1(name)).asInteger());
    };
    const int type = value("FTYPE");
    const int subType = value("SUBTYPE");
    const int scale = value("FSCALE");
    const int characters = value("CLEN") > 0 ? value("CLEN") : value("FLEN");
    static const std::map<int, const char*> plain{{7, "SMALLINT"},   {8, "INTEGER"},         {16, "BIGINT"},
                                                  {10, "FLOAT"},     {27, "DOUBLE PRECISION"}, {12, "DATE"},
                                                  {13, "TIME"},      {35, "TIMESTAMP"},      {23, "BOOLEAN"},
                                                  {261, "BLOB SUB_TYPE "}};
    static const std::map<int, const char*> sized{{14, "CHAR("}, {37, "VARCHAR("}, {40, "CSTRING("}};
    const bool integral = type == 7 || type == 8 || type == 16;
    QString text;
    if (integral && (scale < 0 || subType == 1 || subType == 2))
        text = QString::fromLatin1(subType == 2 ? "DECIMAL(" : "NUMERIC(") + QString::number(value("FPREC"))
               + QLatin1Char(',') + QString::number(-scale) + QLatin1Char(')');
    else if (const auto named = sized.find(type); named != sized.end())
        text = QString::fromLatin1(named->second) + QString::number(characters) + QLatin1Char(')');
    else if (const auto name = plain.find(type); name != plain.end())
        text = QString::fromLatin1(name->second) + (type == 261 ? QString::number(subType) : QString());
    else
        text = QStringLiteral("de code ") + QString::number(type);
    // A numeric of dialect 1 is a floating type with a scale.
    if (scale != 0 && !integral)
        text += QStringLiteral(" d'échelle ") + QString::number(scale);
    if (value("DIMS") > 0)
        text += QStringLiteral(" en tableau");
    return text;
}

Things readColumns(db::Connection& connection)
{
    db::Query query(connection);
    query.setSql(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) AS NAME, "
        "RF.RDB$RELATION_NAME AS RELATION, RF.RDB$FIELD_NAME AS PART, "
        "IIF(F.RDB$COMPUTED_BLR IS NULL AND F.RDB$COMPUTED_SOURCE IS NULL, 'non', 'oui') AS COMPUTED, "
        "F.RDB$FIELD_TYPE AS FTYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0) AS SUBTYPE, F.RDB$FIELD_LENGTH AS FLEN, "
        "COALESCE(F.RDB$FIELD_SCALE, 0) AS FSCALE, COALESCE(F.RDB$FIELD_PRECISION, 0) AS FPREC, "
        "COALESCE(F.RDB$CHARACTER_LENGTH, 0) AS CLEN, COALESCE(F.RDB$DIMENSIONS, 0) AS DIMS, "
        "COALESCE(CS.RDB$CHARACTER_SET_NAME, 'aucun') AS CHARSET, COALESCE(CO.RDB$COLLATION_NAME, 'aucune') AS COLL, "
        "IIF(RF.RDB$NULL_FLAG = 1 OR F.RDB$NULL_FLAG = 1, 'NOT NULL', 'NULL') AS NULLS, "
        "IIF(RF.RDB$DEFAULT_VALUE IS NULL AND F.RDB$DEFAULT_VALUE IS NULL, 'aucune', "
        "  COALESCE(CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(2000)), 'sans texte')) "
        "  AS DEFAULT_VALUE, "
        "IIF(F.RDB$VALIDATION_BLR IS NULL AND F.RDB$VALIDATION_SOURCE IS NULL, 'non', 'oui') AS CHECKED, "
        "IIF(RF.RDB$IDENTITY_TYPE IS NULL, 'non', 'oui') AS IDENTITY_COLUMN, "
        // A type of the column's own lives in a domain the engine names.
        "IIF(RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$', 'd''un type propre', "
        "  'du domaine ' || TRIM(RF.RDB$FIELD_SOURCE)) AS DOMAIN_NAME "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
        "  AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0)"));
    Things columns;
    for (query.open(); !query.eof(); query.next()) {
        QStringList values{query.field(QStringLiteral("COMPUTED")).asString(), typeText(query)};
        for (const char* name : {"CHARSET", "COLL", "NULLS", "DEFAULT_VALUE", "CHECKED", "IDENTITY_COLUMN", "DOMAIN_NAME"})
            values << query.field(QString::fromLatin1(name)).asString().trimmed();
        columns.emplace(query.field(QStringLiteral("NAME")).asString(),
                        Thing{query.field(QStringLiteral("RELATION")).asString().trimmed(),
                              query.field(QStringLiteral("PART")).asString().trimmed(), values});
    }
    return columns;
}

// Keys and checks by what they bind: their table and columns, or a check's name. A column's
// NOT NULL is one of its properties.
Things readConstraints(db::Connection& connection)
{
    std::map<QString, QStringList> segments;
    {
        db::Query query(connection);
        query.setSql(QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                                    "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION"));
        for (query.open(); !query.eof(); query.next())
            segments[query.field(0).asString().trimmed()] << query.field(1).asString().trimmed();
    }
    db::Query query(connection);
    query.setSql(QStringLiteral("SELECT RDB$CONSTRAINT_TYPE, RDB$RELATION_NAME, RDB$INDEX_NAME, RDB$CONSTRAINT_NAME "
                                "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL'"));
    Things constraints;
    for (query.open(); !query.eof(); query.next()) {
        const QString table = query.field(1).asString().trimmed();
        const QString index = query.field(2).asString().trimmed();
        const QString name = query.field(3).asString().trimmed();
        const QString bound = index.isEmpty() ? name : segments[index].join(QStringLiteral(", "));
        constraints.emplace(query.field(0).asString().trimmed() + QStringLiteral(" de ") + table
                                + QStringLiteral(" (") + bound + QLatin1Char(')'),
                            Thing{table, name, {}});
    }
    return constraints;
}

// Every kind of thing, the system's own included: a year made by this engine holds the same
// system tables, triggers and generators whether it was made anew or restored.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all{
        {QStringLiteral("le fichier secondaire ou d'ombre"), {}, false,
         fromRows("SELECT RDB$FILE_NAME, '', '' FROM RDB$FILES")},
        {QStringLiteral("la table"),
         {QStringLiteral("est %1 au lieu d'être %2")},
         false,
         fromRows("SELECT RDB$RELATION_NAME, RDB$RELATION_NAME, '', "
                  "CASE COALESCE(RDB$RELATION_TYPE, 0) WHEN 0 THEN 'une table ordinaire' "
                  "WHEN 1 THEN 'une vue' WHEN 2 THEN 'une table externe' WHEN 3 THEN 'une table virtuelle' "
                  "WHEN 4 THEN 'une table temporaire' WHEN 5 THEN 'une table temporaire' "
                  "ELSE 'une table de sorte ' || RDB$RELATION_TYPE END FROM RDB$RELATIONS")},
        {QStringLiteral("la colonne"),
         {QStringLiteral("est calculée"), QStringLiteral("est de type %1 au lieu de %2"),
          QStringLiteral("a le jeu de caractères %1 au lieu de %2"), QStringLiteral("a la collation %1 au lieu de %2"),
          QStringLiteral("est %1 au lieu de %2"), QStringLiteral("a la valeur par défaut %1 au lieu de %2"),
          QStringLiteral("est soumise à une vérification"), QStringLiteral("est une colonne d'identité"),
          QStringLiteral("est %1 au lieu d'être %2")},
         false,
         readColumns},
        {QStringLiteral("la contrainte"), {}, false, readConstraints},
        {QStringLiteral("le déclencheur"), {}, false,
         fromRows("SELECT RDB$TRIGGER_NAME, COALESCE(RDB$RELATION_NAME, ''), '' FROM RDB$TRIGGERS")},
        {QStringLiteral("la procédure"), {}, false, fromRows("SELECT RDB$PROCEDURE_NAME, '', '' FROM RDB$PROCEDURES")},
        {QStringLiteral("la fonction"), {}, false, fromRows("SELECT RDB$FUNCTION_NAME, '', '' FROM RDB$FUNCTIONS")},
        {QStringLiteral("le paquetage"), {}, false, fromRows("SELECT RDB$PACKAGE_NAME, '', '' FROM RDB$PACKAGES")},
        {QStringLiteral("l'exception"), {}, false, fromRows("SELECT RDB$EXCEPTION_NAME, '', '' FROM RDB$EXCEPTIONS")},
        {QStringLiteral("le filtre"), {}, false, fromRows("SELECT RDB$FUNCTION_NAME, '', '' FROM RDB$FILTERS")},
        // An index that may refuse a write, or that runs an expression at every one. The indices
        // of the keys are compared as their constraints.
        {QStringLiteral("l'index unique ou calculé"), {}, false,
         fromRows("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$INDEX_NAME FROM RDB$INDICES I "
                  "WHERE (I.RDB$EXPRESSION_BLR IS NOT NULL OR I.RDB$UNIQUE_FLAG = 1) AND NOT EXISTS "
                  "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)")},
        {QStringLiteral("la collation"), {}, false, fromRows("SELECT RDB$COLLATION_NAME, '', '' FROM RDB$COLLATIONS")},
        {QStringLiteral("le rôle"), {}, false, fromRows("SELECT RDB$ROLE_NAME, '', '' FROM RDB$ROLES")},
        {QStringLiteral("le générateur"), {}, false, fromRows("SELECT RDB$GENERATOR_NAME, '', '' FROM RDB$GENERATORS")},
        {QStringLiteral("le droit"), {}, true,
         fromRows("SELECT TRIM(RDB$PRIVILEGE) || ' sur ' || COALESCE(TRIM(RDB$RELATION_NAME), '') "
                  "|| COALESCE('.' || TRIM(RDB$FIELD_NAME), '') || ' donné à ' || TRIM(RDB$USER), "
                  "COALESCE(RDB$RELATION_NAME, ''), COALESCE(RDB$FIELD_NAME, '') FROM RDB$USER_PRIVILEGES")},
    };
    return all;
}

// Where the tables are in a description.
constexpr std::size_t TablesKind = 1;

using Description = std::vector<Things>;

Description describe(db::Connection& connection)
{
    Description description;
    for (const Kind& kind : kinds())
        description.push_back(kind.read(connection));
    connection.commit();
    return description;
}

// The year the program makes, with the engine that protocol names.
const Description& programYear(const QString& protocol, const QString& referencePath)
{
    static std::map<QString, Description> made;
    if (const auto known = made.find(protocol); known != made.end())
        return known->second;
    QFile::remove(referencePath);
    const auto removeReference = qScopeGuard([&referencePath] { QFile::remove(referencePath); });
    CreateYearFile(protocol, referencePath);
    const auto connection = ConnectWithProgramAccount(protocol, referencePath);
    // Each as the session makes it, each committed before the next as there.
    for (const YearAddition& addition : YearAdditions()) {
        if (!HoldsAddition(*connection, addition))
            MakeAddition(*connection, addition);
        connection->commit();
    }
    Description description = describe(*connection);
    connection->disconnect();
    return made.emplace(protocol, std::move(description)).first->second;
}

QString told(const Kind& kind, const QString& name, const QString& what)
{
    return kind.noun + QLatin1Char(' ') + name + QLatin1Char(' ') + what;
}

// The first property of thing that differs, told; empty when none does.
QString propertyDifference(const Kind& kind, const QString& name, const QStringList& file, const QStringList& program)
{
    for (qsizetype i = 0; i < kind.properties.size() && i < file.size() && i < program.size(); ++i) {
        if (file[i] == program[i])
            continue;
        QString what = kind.properties[i];
        // The program's value first: the file's, which anyone may have written, is put in last.
        what.replace(QStringLiteral("%2"), program[i]);
        what.replace(QStringLiteral("%1"), file[i]);
        return told(kind, name, what);
    }
    return {};
}

QString kindDifference(const Kind& kind, const Things& file, const Things& program)
{
    for (const auto& [name, thing] : program) {
        const auto there = file.find(name);
        if (there == file.end()) {
            if (!kind.mayHoldFewer)
                return told(kind, name, QStringLiteral("manque"));
            continue;
        }
        if (const QString differs = propertyDifference(kind, name, there->second.values, thing.values);
            !differs.isEmpty())
            return differs;
    }
    for (const auto& [name, thing] : file)
        if (!program.contains(name))
            return told(kind, name, QStringLiteral("n'existe pas dans un exercice de Pelmora"));
    return {};
}

bool owns(const YearAddition& addition, const Thing& thing)
{
    return thing.relation == addition.table
           && (addition.kind == YearAddition::Kind::Table || thing.part == addition.name);
}

// A year may lack what the program adds at run time, each addition as a whole: what it holds
// of one must be all of it, as the program makes it.
void withoutAdditionsNotHeld(Description& program, const Description& file)
{
    for (const YearAddition& addition : YearAdditions()) {
        bool held = false;
        for (std::size_t i = 0; i < program.size() && !held; ++i)
            for (const auto& [name, thing] : program[i])
                if (owns(addition, thing) && file[i].contains(name)) {
                    held = true;
                    break;
                }
        if (!held)
            for (Things& things : program)
                std::erase_if(things, [&addition](const auto& entry) { return owns(addition, entry.second); });
    }
}

// Each login's statement table that the file holds is expected as the program's model of them,
// under its own name.
void withLoginStatementTables(Description& program, const Description& file)
{
    static const QRegularExpression loginTable(QLatin1Char('^') + LoginStatementTablePrefix
                                               + QStringLiteral("[A-Z0-9_]+$"));
    static const QRegularExpression model(QStringLiteral("\\b") + LoginStatementTableModel + QStringLiteral("\\b"));
    for (const auto& held : file[TablesKind]) {
        const QString& table = held.first;
        if (program[TablesKind].contains(table) || !loginTable.match(table).hasMatch())
            continue;
        for (Things& things : program) {
            Things copies;
            for (const auto& [name, thing] : things)
                if (thing.relation == LoginStatementTableModel)
                    copies.emplace(QString(name).replace(model, table), Thing{table, thing.part, thing.values});
            things.merge(copies);
        }
    }
}

} // namespace

QString DifferenceFromProgramYear(db::Connection& connection, const QString& referencePath)
{
    Description program = programYear(connection.protocol(), referencePath);
    const Description file = describe(connection);
    withoutAdditionsNotHeld(program, file);
    withLoginStatementTables(program, file);
    for (std::size_t i = 0; i < kinds().size(); ++i)
        if (const QString difference = kindDifference(kinds()[i], file[i], program[i]); !difference.isEmpty())
            return difference;
    return {};
}
