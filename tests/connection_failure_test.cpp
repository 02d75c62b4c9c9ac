// A connection that fails at once, for a reason the client names: nobody listening at the
// address, a host name that is not known, SYSDBA's password refused. The connection dialog's test
// and the start say in French what failed and where to look, above the client's own text.

#include "app/Startup.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/Connection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/RecordedMessages.h"
#include "support/TestDatabase.h"
#include "support/TextFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Refused = "pas-celui-du-serveur";

// A port of 127.0.0.1 that was free a moment ago: nobody listens on it.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

QString CannotConnect(const QString& path)
{
    return "Impossible de se connecter à la base de données :\rBase de données : " + path;
}

class ConnectionFailure : public RecordedMessages
{
protected:
    void SetUp() override
    {
        RecordedMessages::SetUp();
        test::ensureServer();
        global::IniFileName = "PELMORA.INI";
    }

    void TearDown() override
    {
        RecordedMessages::TearDown();
        global::DbPassword = global::BuiltInDbPassword;
    }

    // A networked installation whose settings give DB_PASSWORD a password the server refuses,
    // and these "PARAM" keys.
    bool install(const QByteArray& param)
    {
        const QString settings = appFolder.path() + "/PELMORA.INI";
        const QByteArray text = "[INSTALL]\nNETWORK=1\n[PARAM]\n" + param + "DB_PASSWORD=" + Refused.toUtf8() + "\n";
        return WriteFileBytes(program(), "") && WriteFileBytes(settings, text)
               && QFile::setPermissions(settings, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString program() const { return appFolder.path() + "/pelmora"; }

    QTemporaryDir appFolder;
};

TEST_F(ConnectionFailure, TheConnectionTestSaysWhatFailedAndWhereToLook)
{
    const int port = FreePort();
    ASSERT_NE(port, 0);
    const test::TestDatabase database(test::Engine::Server);
    global::DbPassword = test::DbPassword;
    ASSERT_EQ(TrialConnectionRefusal(db::RemoteProtocol, database.database(), "127.0.0.1"), "");

    struct Case
    {
        QString address;
        QString path;
        QString password;
        QString line;
        QString clientText;
    };
    const QString noServer = "127.0.0.1/" + QString::number(port);
    // A name the system's resolver refuses by itself (an empty label), without asking any name
    // server: nothing leaves this machine.
    const QString noHost = "pelmora..nowhere";
    const Case cases[] = {
        {noServer, noServer + ":/srv/pelmora/Data/PELMORA_2026.DAT", test::DbPassword,
         "Aucun serveur de base de données n'écoute à l'adresse 127.0.0.1 (port " + QString::number(port)
             + ") : vérifiez IP_ADR dans PELMORA.INI, que le serveur Firebird est démarré et que son port est ouvert.",
         "Failed to establish a connection."},
        {noHost, noHost + ":/srv/pelmora/Data/PELMORA_2026.DAT", test::DbPassword,
         "L'adresse du serveur de base de données pelmora..nowhere est introuvable : vérifiez IP_ADR dans PELMORA.INI.",
         "Failed to locate host machine."},
        {"127.0.0.1", database.database(), Refused,
         "Le serveur de base de données a refusé le mot de passe de SYSDBA : vérifiez DB_PASSWORD dans PELMORA.INI.",
         "Your user name and password are not defined."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        global::DbPassword = c.password;
        const QString refusal = TrialConnectionRefusal(db::RemoteProtocol, c.path, c.address);
        const QString start = c.line + "\r" + CannotConnect(c.path) + "\r";
        EXPECT_TRUE(refusal.startsWith(start)) << refusal.toStdString();
        EXPECT_TRUE(refusal.mid(start.size()).contains(c.clientText)) << refusal.toStdString();
    }
    // A failure the client does not explain keeps the dialog's own text alone.
    global::DbPassword = test::DbPassword;
    const QString missing = "127.0.0.1:" + database.folder() + "ABSENT.DAT";
    EXPECT_EQ(TrialConnectionRefusal(db::RemoteProtocol, missing, "127.0.0.1"), CannotConnect(missing));
}

// The server on this machine, where the start creates the year's database when it is missing,
// refuses the password: the start goes on without a database, as after any failed creation.
TEST_F(ConnectionFailure, TheCreationAtStartSaysThatThePasswordWasRefused)
{
    QTemporaryDir work;
    ASSERT_TRUE(install("DB_WORKDIR=" + work.path().toUtf8() + "/\nIP_ADR=\n"));
    EXPECT_FALSE(OpenYearDatabaseUnattended(program(), [this](const QString& text) { shown << text; }));
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("Le serveur de base de données a refusé le mot de passe de SYSDBA : vérifiez "
                                    "DB_PASSWORD dans PELMORA.INI.\rYour user name and password are not defined."))
        << shown[0].toStdString();
}

// A workstation whose DB_PASSWORD is not the site server's. Last of this program: the end it asks
// for stays asked.
TEST_F(ConnectionFailure, TheStartSaysThatThePasswordWasRefused)
{
    // The port named, the address is never taken for this machine's own.
    ASSERT_TRUE(install("DB_WORKDIR=/srv/pelmora/\nIP_ADR=127.0.0.1/" + QByteArray::number(test::ServerPort()) + "\n"));
    EXPECT_EQ(RunPelmora(program()), 1);
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("Le serveur de base de données a refusé le mot de passe de SYSDBA : vérifiez "
                                    "DB_PASSWORD dans PELMORA.INI.\rYour user name and password are not defined."))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith("\rImpossible de se connecter à la base de données !")) << shown[0].toStdString();
}

} // namespace
