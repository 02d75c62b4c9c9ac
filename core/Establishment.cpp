/*
 * Fills global::Establishment from the first FDOS row: a table pairing field-member pointers with
 * column names drives one reader lambda. The title is set from EstablishmentTitle, and the town
 * and stamp are read only for TownAndStamp::FromRecord, so with Kept they keep their earlier
 * values.
 */
#include "core/Establishment.h"

#include "core/global.h"
#include "db/Query.h"

#include <utility>

void ReadEstablishment(db::Connection& connection, TownAndStamp townAndStamp)
{
    using namespace global;
    db::Query fdos(connection);
    fdos.setSql(QStringLiteral("SELECT * FROM FDOS"));
    fdos.open();
    const std::pair<QString EstablishmentFields::*, const char*> columns[] = {
        {&EstablishmentFields::activite, "ACTIVITE"}, {&EstablishmentFields::capital, "CAPITAL"},
        {&EstablishmentFields::rc, "RC"},             {&EstablishmentFields::rib, "RIB"},
        {&EstablishmentFields::mf, "MF"},             {&EstablishmentFields::ai, "AI"},
        {&EstablishmentFields::nis, "NIS"},           {&EstablishmentFields::adr, "ADR"},
        {&EstablishmentFields::tel, "TEL"},           {&EstablishmentFields::fax, "FAX"},
        {&EstablishmentFields::email, "EMAIL"},       {&EstablishmentFields::web, "WEB"},
    };
    const auto read = [&fdos](QString EstablishmentFields::*field, const char* column) {
        // eof right after open means the table has no row; each field is then emptied instead of
        // keeping an old value.
        Establishment.*field = fdos.eof() ? QString() : fdos.field(QString::fromLatin1(column)).asString();
    };
    Establishment.statut = EstablishmentTitle;
    for (const auto& [field, column] : columns)
        read(field, column);
    if (townAndStamp == TownAndStamp::FromRecord) {
        read(&EstablishmentFields::ville, "VILLE");
        read(&EstablishmentFields::timbre, "TIMBRE");
    }
}
