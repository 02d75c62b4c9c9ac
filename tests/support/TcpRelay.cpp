/*
 * The relay runs on one thread, started by the constructor: a poll loop over a self-pipe, the
 * listening socket and both sockets of each relayed pair. Each accepted client gets a new
 * connection to the server port. Bytes read on one side are written whole to the other, and those
 * going to the server are counted. The destructor writes a byte into the pipe to end the loop,
 * joins the thread, then closes the listener and pipe. FreezeGuard runs its own thread, which
 * waits on a condition variable until the guard is destroyed or the limit passes.
 */
#include "support/TcpRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // With port 0, bind picks a free port, which the constructor reads back through getsockname.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool sendAll(int socket, const char* data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // kill the test program.
        const ssize_t sent = ::send(socket, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

struct Pair
{
    int client;
    int server;
};

} // namespace

FreezeGuard::FreezeGuard(std::chrono::seconds limit, const char* what)
{
    thread_ = std::thread([this, limit, what] {
        std::unique_lock lock(mutex_);
        // The predicate covers spurious wakeups and a destructor that set over_ before the wait
        // began; a false result means the limit passed.
        if (!done_.wait_for(lock, limit, [this] { return over_; })) {
            std::fprintf(stderr, "Frozen for %lld s: %s\n", static_cast<long long>(limit.count()), what);
            // _Exit ends the process at once, without running destructors or atexit handlers.
            std::_Exit(1);
        }
    });
}

FreezeGuard::~FreezeGuard()
{
    {
        const std::lock_guard lock(mutex_);
        // over_ changes under the mutex, so the waiting thread cannot miss it between checking it
        // and going to sleep.
        over_ = true;
    }
    done_.notify_one();
    thread_.join();
}

TcpRelay::TcpRelay()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe(wake_) != 0)
        throw std::runtime_error("relay: no listening socket");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay()
{
    const char stop = 0;
    // The byte wakes poll at once. If it cannot be written, join would wait forever, so the
    // program terminates instead.
    if (::write(wake_[1], &stop, 1) != 1)
        std::terminate();
    thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        ::close(fd);
}

QString TcpRelay::database(const QString& file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(file);
}

void TcpRelay::run()
{
    std::vector<Pair> pairs;
    char buffer[65536];
    for (;;) {
        // silent() is read once per round. While it holds, the pairs stay out of poll, so their
        // data waits unread in the kernel and their sockets stay open.
        const bool quiet = silent();
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (!quiet) {
            for (const Pair& p : pairs) {
                watched.push_back({p.client, POLLIN, 0});
                watched.push_back({p.server, POLLIN, 0});
            }
        }
        // A silent relay still looks now and then whether it is told to stop.
        if (::poll(watched.data(), watched.size(), quiet ? 50 : 20) < 0)
            continue;
        // Any event on the pipe ends the loop, whether or not the relay is silent.
        if (watched[0].revents)
            break;
        // New connections are still accepted while silent, each paired with a new connection to
        // the server.
        if (watched[1].revents & POLLIN) {
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(serverPort_);
            // If accept, socket or connect fails, both descriptors are closed and the client is
            // dropped.
            if (client >= 0 && server >= 0
                && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                pairs.push_back({client, server});
            } else {
                ::close(client);
                ::close(server);
            }
        }
        if (quiet)
            continue;
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (!watched[i].revents)
                continue;
            // watched holds the pipe and the listener, then the client and server of each pair in
            // order, so entries 2k+2 and 2k+3 belong to pairs[k]. A pair accepted in this round
            // was appended after watched was built and is not reached.
            Pair& p = pairs[(i - 2) / 2];
            if (p.client < 0) // closed by its other side in this round
                continue;
            const bool fromClient = watched[i].fd == p.client;
            const ssize_t got = ::recv(watched[i].fd, buffer, sizeof buffer, 0);
            // Zero bytes (an orderly close), a recv error or a failed send all lead to closing the
            // pair.
            if (got > 0 && sendAll(fromClient ? p.server : p.client, buffer, got)) {
                if (fromClient)
                    toServer_ += got;
                continue;
            }
            // A side closed: the other one learns it, as over a network.
            ::close(p.client);
            ::close(p.server);
            p.client = p.server = -1;
        }
        // Closed pairs are removed only after the scan, so the index arithmetic stays valid during
        // it.
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    for (const Pair& p : pairs) {
        ::close(p.client);
        ::close(p.server);
    }
}

} // namespace test
