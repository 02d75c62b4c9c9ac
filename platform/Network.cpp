/*
 * Resolves host names to their first IPv4 address and tests whether a host answers, first with an
 * ICMP echo when the kernel grants a datagram ICMP socket, else with a non-blocking TCP connect.
 * Both tests wait through waitFor, which works to a deadline and recomputes the time left before
 * each poll, so an interrupted wait resumes with the remainder rather than the full time-out. Each
 * socket lives in a Descriptor, so every return path closes it.
 */
#include "platform/Network.h"

#include "platform/Descriptor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The text the echo request carries.
constexpr char EchoData[] = "Test de la Connexion (Ping) par un Send Echo (ICMP) !";
constexpr int FirebirdPort = 3050;

// Only IPv4 is asked for, and only the first address found is kept; the list is freed once that
// address has been copied out.
std::optional<sockaddr_in> resolve(const QString& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    sockaddr_in address;
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    return address;
}

using Clock = std::chrono::steady_clock;

// Zero once the deadline has passed, never negative: poll would wait without end on a negative
// time-out.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the events on the socket until the deadline; false on time-out or failure.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return true;
        // A signal (EINTR) loops back with the time still left; a time-out or any other failure
        // ends the wait.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Nothing when the kernel refuses datagram ICMP sockets to this process.
std::optional<bool> icmpEcho(const sockaddr_in& target, int timeoutMs)
{
    const Descriptor s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!s.valid())
        return std::nullopt;
    constexpr std::uint16_t sequence = 1;
    unsigned char packet[sizeof(icmphdr) + sizeof EchoData - 1] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(sequence);
    std::memcpy(packet, &header, sizeof header);
    std::memcpy(packet + sizeof header, EchoData, sizeof EchoData - 1);
    // The kernel fills in the identifier and the checksum of a datagram ICMP socket.
    if (::sendto(s.fd(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0)
        return false;
    // A failed send gives false, not nothing, so EchoHost then does not fall back to TCP.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char reply[sizeof packet + 64];
    while (waitFor(s.fd(), POLLIN, deadline)) {
        const ssize_t n = ::recv(s.fd(), reply, sizeof reply, 0);
        if (n < 0 && errno != EINTR)
            return false;
        // Replies on this socket start with the ICMP header; shorter ones, and a recv interrupted
        // by a signal (n of -1), are skipped and the wait goes on.
        if (n < static_cast<ssize_t>(sizeof(icmphdr)))
            continue;
        icmphdr answer;
        std::memcpy(&answer, reply, sizeof answer);
        // Only a reply carrying this request's sequence counts; any other is read and ignored
        // until the deadline.
        if (answer.type == ICMP_ECHOREPLY && ntohs(answer.un.echo.sequence) == sequence)
            return true;
    }
    return false;
}

bool tcpAnswers(sockaddr_in target, int port, int timeoutMs)
{
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    const Descriptor s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.valid())
        return false;
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return true;
    // A non-blocking connect usually returns EINPROGRESS; writability then marks its end, and
    // SO_ERROR tells whether it succeeded (0) or failed.
    if (errno != EINPROGRESS)
        return false;
    if (!waitFor(s.fd(), POLLOUT, Clock::now() + std::chrono::milliseconds(timeoutMs)))
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    return error == 0;
}

} // namespace

QString LocalHostName()
{
    // One byte is kept back so that the name stays terminated even when gethostname truncates it.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString LocalIPv4Address()
{
    const QString host = LocalHostName();
    if (host.isEmpty())
        return {};
    const auto address = resolve(host);
    if (!address)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

bool EchoHost(const QString& address, int timeoutMs)
{
    const auto target = resolve(address);
    if (!target)
        return false;
    // Nothing only when the ICMP socket was refused; an echo sent but unanswered gives false
    // without the TCP try.
    if (const auto echoed = icmpEcho(*target, timeoutMs))
        return *echoed;
    return tcpAnswers(*target, FirebirdPort, timeoutMs);
}

bool TcpAnswers(const QString& address, int port, int timeoutMs)
{
    const auto target = resolve(address);
    return target && tcpAnswers(*target, port, timeoutMs);
}

} // namespace platform
