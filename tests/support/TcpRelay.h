#pragma once
// A network between the client library and the local Firebird server, for the tests of a server
// that is lost: a relay on 127.0.0.1 that passes every byte both ways until it is told to fall
// silent, then passes nothing more and keeps every socket open, as a server machine that no
// longer answers while nothing tells the workstation so.
//
//   test::TcpRelay relay;
//   connection.setDatabase(relay.database(file));  // "127.0.0.1/<port>:<file>"
//   relay.silenceAfter(4096);                      // once that many more bytes went to the server

#include "support/TestDatabase.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace test {

// A program frozen in a call that never returns cannot fail its test: while this guard lives,
// a wait longer than the given one ends the test program with the reason, instead of leaving it
// to hang until the test runner stops it.
class FreezeGuard
{
public:
    FreezeGuard(std::chrono::seconds limit, const char* what);
    ~FreezeGuard();
    FreezeGuard(const FreezeGuard&) = delete;
    FreezeGuard& operator=(const FreezeGuard&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

class TcpRelay
{
public:
    // Listens on a free port of 127.0.0.1; each connection is relayed to the tests' server.
    TcpRelay();
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return port_; }
    QString database(const QString& file) const;

    // Nothing passes any more, in either direction; the sockets stay open.
    void silence() { silentAfter_ = 0; }
    // Silent once `bytes` more bytes have gone from the clients to the server.
    void silenceAfter(std::int64_t bytes) { silentAfter_ = toServer_ + bytes; }
    bool silent() const { return toServer_ >= silentAfter_; }

private:
    void run();

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    const int serverPort_ = ServerPort();
    std::atomic<std::int64_t> toServer_{0};
    std::atomic<std::int64_t> silentAfter_{INT64_MAX};
    std::thread thread_;
};

} // namespace test
