#pragma once
// What the main window's creation and close read and write, without a window: the folders,
// the installation settings, the "PARAM" keys of the application settings file, the regional
// values, the embedded server's configuration and the database path rule.

#include <QString>
#include <QStringList>

#include <cstdint>

// The first folder that exists or can be created, as given; empty when there is none.
QString FirstUsableFolder(const QStringList& candidates);
// The system's temporary folder, then /var/tmp, each ending with "/".
QStringList TempFolderCandidates();

// "PELMORA_" + year + ".DAT".
QString YearDatabaseFileName(std::int16_t year);

// The root folder of a path: its first folder below "/" ("/mnt/" for "/mnt/share/Data/"),
// "/" for a path right under it; empty for a relative path.
QString RootFolder(const QString& path);

struct DatabaseLocation
{
    QString workDir, dataDir, path;
};
// Networked with a work folder: the work folder's "Data/", prefixed with the server address
// and ":" when there is one; without an address the work folder's root folder must exist.
// Every other case is the local rule: the application folder and its "Data/".
DatabaseLocation DatabasePathRule(bool networkMode, const QString& serverAddress, const QString& workDir,
                                  const QString& appDir, const QString& dataDir, const QString& fileName);

// Section "INSTALL" of the settings file: "NETWORK" (1 networked, else single-workstation),
// "TITRE" and "VILLE", into NetworkMode, EstablishmentTitle and Establishment.
void ReadInstallSettings(const QString& settingsPath);

// The financial years the program opens: those the change of year offers.
inline constexpr int FirstExerciseYear = 1900;
inline constexpr int LastExerciseYear = 3000;

// Why the start cannot go on with the "PARAM" key "EXER": it holds something other than a year
// from FirstExerciseYear to LastExerciseYear, which would name, create and open a database of
// no real year. Empty when the key is absent or empty (this calendar year is taken) or holds
// such a year.
QString ExerciseYearRefusal(const QString& settingsPath);

// The five "PARAM" keys: "DB_WORKDIR", "IP_ADR" (trimmed), "DB_PATH", "EXER" (default this
// calendar year) and "USERID" (default "MANAGER").
void ReadParamSettings(const QString& settingsPath);
// The password of the program's database account: "DB_PASSWORD" of "PARAM" when the settings
// give one (a site's own, which only the person who installs writes), else the built-in one.
// A settings file holding it is kept from the other accounts of this machine: what they may do
// with it is taken away, and when that cannot be done the operator is warned.
QString ReadDbPassword(const QString& settingsPath);
// Writes them back from the process-wide state; false when the file cannot be written.
bool WriteParamSettings(const QString& settingsPath);

// The current user's regional values forced at every start.
void WriteRegionalSettings();

// "firebird.conf" in the application folder, section "#FB": "RootDirectory" and
// "TempDirectories" (the application folder's "Temp/"); the file's other lines are kept.
bool WriteEmbeddedServerConfig(const QString& appDir);
