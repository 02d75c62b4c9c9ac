/*
 * Reads and writes the settings file's keys through the process-wide global state, derives folder
 * and database paths, and writes the regional values and the embedded server's configuration.
 * ReadParamSettings fills DbWorkDir, ServerAddress, DbPath, ExerciseYear and CurrentLogin, and
 * WriteParamSettings writes the same five keys back from them. DatabasePathRule combines such
 * folders with a file name such as YearDatabaseFileName gives. ExerciseYearRefusal reads the same
 * "EXER" key as ReadParamSettings, both as text and as an integer.
 */
#include "core/AppSettings.h"

#include "core/global.h"
#include "platform/IniFile.h"
#include "platform/PrivateFiles.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString Param = QStringLiteral("PARAM");
}

QString FirstUsableFolder(const QStringList& candidates)
{
    // Candidates are tried in order: an existing folder is taken as given, otherwise mkpath
    // creates it with any missing parents, and the first success wins.
    for (const QString& folder : candidates)
        if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
            return folder;
    return {};
}

QStringList TempFolderCandidates()
{
    return {QDir::tempPath() + QLatin1Char('/'), QStringLiteral("/var/tmp/")};
}

QString YearDatabaseFileName(std::int16_t year)
{
    return QStringLiteral("PELMORA_") + QString::number(year) + QStringLiteral(".DAT");
}

QString RootFolder(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    // The search starts at index 1 to skip the leading "/": for "/mnt/share/Data/" the next "/" is
    // at 4, so left(5) gives "/mnt/"; "/mnt" has none and gives "/".
    const qsizetype end = path.indexOf(QLatin1Char('/'), 1);
    if (end < 0)
        return QStringLiteral("/");
    return path.left(end + 1);
}

DatabaseLocation DatabasePathRule(bool networkMode, const QString& serverAddress, const QString& workDir,
                                  const QString& appDir, const QString& dataDir, const QString& fileName)
{
    // An empty work folder falls to the local rule even in network mode.
    if (networkMode && !workDir.isEmpty()) {
        const QString networkData = workDir + QStringLiteral("Data/");
        // With a server address the folder is not checked here; the path is the address, ":", the
        // work folder's "Data/" and the file name.
        if (!serverAddress.isEmpty())
            return {workDir, networkData, serverAddress + QLatin1Char(':') + networkData + fileName};
        const QString root = RootFolder(networkData);
        // Without an address the work folder's root folder must exist locally, otherwise the local
        // rule is used.
        if (!root.isEmpty() && QFileInfo(root).isDir())
            return {workDir, networkData, networkData + fileName};
    }
    return {appDir, dataDir, dataDir + fileName};
}

void ReadInstallSettings(const QString& settingsPath)
{
    const platform::IniFile ini(settingsPath);
    const QString install = QStringLiteral("INSTALL");
    // Only the value 1 turns network mode on; an absent key or any other value gives
    // single-workstation.
    global::NetworkMode = ini.ReadInteger(install, QStringLiteral("NETWORK"), 0) == 1;
    global::EstablishmentTitle = ini.ReadString(install, QStringLiteral("TITRE"), QString());
    global::Establishment.statut = global::EstablishmentTitle;
    global::Establishment.ville = ini.ReadString(install, QStringLiteral("VILLE"), QString());
}

QString ExerciseYearRefusal(const QString& settingsPath)
{
    const platform::IniFile ini(settingsPath);
    const QString key = QStringLiteral("EXER");
    // The text tells an absent or empty key apart, and the integer is tested against the range;
    // any non-empty text whose integer reading falls outside it is refused.
    const QString text = ini.ReadString(Param, key, QString());
    const int year = ini.ReadInteger(Param, key, 0);
    if (text.isEmpty() || (year >= FirstExerciseYear && year <= LastExerciseYear))
        return {};
    // One pass over the markers: the value as typed may hold "%".
    return QStringLiteral("La clé %1 de la section [%2] du fichier %3 vaut « %4 » : ce n'est pas un exercice de %5 à "
                          "%6.\rCorrigez ou supprimez cette clé.\rPelmora va s'arrêter.")
        .arg(key, Param, settingsPath, text, QString::number(FirstExerciseYear), QString::number(LastExerciseYear));
}

void ReadParamSettings(const QString& settingsPath)
{
    const platform::IniFile ini(settingsPath);
    global::DbWorkDir = ini.ReadString(Param, QStringLiteral("DB_WORKDIR"), QString());
    global::ServerAddress = ini.ReadString(Param, QStringLiteral("IP_ADR"), QString()).trimmed();
    global::DbPath = ini.ReadString(Param, QStringLiteral("DB_PATH"), QString());
    // An absent key gives the current date's year.
    global::ExerciseYear = static_cast<std::int16_t>(
        ini.ReadInteger(Param, QStringLiteral("EXER"), YearOfDate(QDate::currentDate())));
    global::CurrentLogin = ini.ReadString(Param, QStringLiteral("USERID"), QStringLiteral("MANAGER"));
}

QString ReadDbPassword(const QString& settingsPath)
{
    const QString password = platform::IniFile(settingsPath).ReadString(Param, QStringLiteral("DB_PASSWORD"), QString());
    // An absent or empty key returns the built-in password without checking the file's access.
    if (password.isEmpty())
        return global::BuiltInDbPassword;
    // A settings file reached through a link is closed where it lies.
    if (!platform::CloseToOthers(QFileInfo(settingsPath).canonicalFilePath()).isEmpty())
        ShowMessageBox("Le fichier " + settingsPath
                           + " contient le mot de passe de la base de données et les autres comptes de cette "
                             "machine y ont accès.\rRéservez-le à son propriétaire (chmod 600).",
                       MsgKind::Warning, mbOK);
    return password;
}

bool WriteParamSettings(const QString& settingsPath)
{
    platform::IniFile ini(settingsPath);
    // Each write is placed left of "&& written", so it is still attempted after an earlier
    // failure, and the result is false if any of the five failed.
    bool written = ini.WriteString(Param, QStringLiteral("DB_WORKDIR"), global::DbWorkDir);
    written = ini.WriteString(Param, QStringLiteral("IP_ADR"), global::ServerAddress) && written;
    written = ini.WriteString(Param, QStringLiteral("DB_PATH"), global::DbPath) && written;
    written = ini.WriteInteger(Param, QStringLiteral("EXER"), global::ExerciseYear) && written;
    return ini.WriteString(Param, QStringLiteral("USERID"), global::CurrentLogin) && written;
}

void WriteRegionalSettings()
{
    const QString key = QStringLiteral("Control Panel\\International\\");
    // The separators forced are "." for decimals, a space for the currency symbol and monetary
    // thousands, "/" for dates, and a dd/MM/yyyy short date.
    platform::WriteRegistryString(key, QStringLiteral("sDecimal"), QStringLiteral("."));
    platform::WriteRegistryString(key, QStringLiteral("sCurrency"), QStringLiteral(" "));
    platform::WriteRegistryString(key, QStringLiteral("sMonThousandSep"), QStringLiteral(" "));
    platform::WriteRegistryString(key, QStringLiteral("sDate"), QStringLiteral("/"));
    platform::WriteRegistryString(key, QStringLiteral("sShortDate"), QStringLiteral("dd/MM/yyyy"));
}

bool WriteEmbeddedServerConfig(const QString& appDir)
{
    platform::IniFile conf(appDir + QStringLiteral("firebird.conf"));
    const QString section = QStringLiteral("#FB");
    // "TempDirectories" is written only when "RootDirectory" was written, since && stops at the
    // first failure.
    return conf.WriteString(section, QStringLiteral("RootDirectory"), appDir)
           && conf.WriteString(section, QStringLiteral("TempDirectories"), appDir + QStringLiteral("Temp/"));
}
