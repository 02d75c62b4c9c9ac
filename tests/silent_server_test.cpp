// A server that takes the connection and never answers: the connection dialog's test and the
// start give it up within the bound, say in French which server does not answer and where to
// look, and a start that opened no year ends the program with a status that says so.

#include "app/Startup.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/global.h"
#include "db/Connection.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/RecordedMessages.h"
#include "support/TextFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Past the client's own bound, with room for a loaded machine; far below the minute it took.
constexpr qint64 GivenUpWithinMs = 25000;

// A port of 127.0.0.1 where the system takes every connection and nobody ever reads or answers.
class SilentPort
{
public:
    SilentPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(socket_, 8) == 0
            && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(socket_); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

class SilentServer : public RecordedMessages
{
protected:
    void SetUp() override
    {
        RecordedMessages::SetUp();
        ASSERT_NE(silent.port(), 0);
    }

    QString port() const { return QString::number(silent.port()); }
    QString address() const { return "127.0.0.1/" + port(); }

    SilentPort silent;
    QTemporaryDir appFolder;
};

TEST_F(SilentServer, TheConnectionTestGivesItUpAndNamesTheServer)
{
    global::IniFileName = "PELMORA.INI";
    const QString path = address() + ":/srv/pelmora/Data/PELMORA_2026.DAT";
    QElapsedTimer waited;
    waited.start();
    const QString refusal = TrialConnectionRefusal(db::RemoteProtocol, path, address());
    EXPECT_LT(waited.elapsed(), GivenUpWithinMs);
    EXPECT_TRUE(refusal.startsWith("Le serveur de base de données à l'adresse " + address()
                                   + " ne répond pas : vérifiez IP_ADR dans PELMORA.INI et que le port " + port()
                                   + " du serveur est ouvert.\rImpossible de se connecter à la base de données :\r"
                                     "Base de données : "
                                   + path + "\r"))
        << refusal.toStdString();
    EXPECT_TRUE(ConnectionFailureLine(db::ErrorKind::NoAnswer, "192.168.1.10")
                    .endsWith(" que le port 3050 du serveur est ouvert."));
}

// Last of this program: the end it asks for stays asked.
TEST_F(SilentServer, TheStartGivesItUpAndEndsWithAStatusThatSaysNoYearOpened)
{
    const QString app = appFolder.path() + "/";
    ASSERT_TRUE(WriteFileBytes(app + "pelmora", ""));
    const QByteArray settings = "[INSTALL]\nNETWORK=1\n[PARAM]\nDB_WORKDIR=/srv/pelmora/\nIP_ADR=" + address().toUtf8()
                                + "\n";
    ASSERT_TRUE(WriteFileBytes(app + "PELMORA.INI", settings));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(RunPelmora(app + "pelmora"), 1);
    EXPECT_LT(waited.elapsed(), GivenUpWithinMs);
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("Le serveur de base de données à l'adresse " + address()
                                    + " ne répond pas : vérifiez IP_ADR dans PELMORA.INI et que le port " + port()
                                    + " du serveur est ouvert.\r"))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith("\rImpossible de se connecter à la base de données !")) << shown[0].toStdString();
    EXPECT_EQ(ReadFileBytes(app + "PELMORA.INI"), settings) << "the settings are not written back";
}

} // namespace
