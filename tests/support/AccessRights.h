#pragma once
// Operators without the write right in a window.

#include "db/Connection.h"

#include <QString>

// Logs in a simple user whose access row for the main-menu item reads TYPE_ACCES 1 (may look,
// may not write), and commits that row.
void LogInReadOnly(db::Connection& connection, const QString& menuItem);

// The text DenyWrite shows.
inline const QString DeniedText = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
