#pragma once
// What the access layer shares about the Firebird client: the master interface, a status that
// throws, the translation of the client's failures into db::Error with the server's text, the
// bound on every wait for a server, and the program's SIGTERM and SIGINT kept from the client.

#include "db/Connection.h"

#include <firebird/Interface.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <signal.h>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
// The client's dispatcher, which hands each attachment to the provider its configuration names.
// It refuses every shutdown that the client's own signal handler asks for (see TermSignalKept):
// the program and its engine run on until the program ends by itself.
Firebird::IProvider* dispatcher();

// At the process's first attachment, made or refused, a creation too, the client puts in a
// handler of its own for SIGINT and SIGTERM, which calls the one it found and has a thread of the
// client shut the engine down and unload it, whatever the program does meanwhile: when the
// program ends on the same signal, that thread unloads the engine while the exit handlers run,
// and the process may crash. Made around an attachment, a TermSignalKept puts both handlers back
// as it found them, so that the client's never runs: the program ends by itself and shuts the
// engine down with db::EndClient. A signal taken during the attachment itself still reaches the
// client's handler; the dispatcher refuses the shutdown that handler asks for.
class TermSignalKept
{
public:
    TermSignalKept();
    ~TermSignalKept();
    TermSignalKept(const TermSignalKept&) = delete;
    TermSignalKept& operator=(const TermSignalKept&) = delete;

private:
    struct sigaction term_ = {};
    struct sigaction interrupt_ = {};
};

// The full text of a failure, every line of the status vector.
std::string errorText(Firebird::IStatus* status);
// Conflict when one of the failure's codes says that another transaction holds the rows;
// NoServer, UnknownHost, LoginRefused or Held when one says why an attachment could not be made;
// else ConnectionLost when one says that the attachment is gone (shutdown, network).
ErrorKind errorKind(Firebird::IStatus* status);

// The client library waits for a server's answer without any limit: a server machine that is
// lost, or a network that drops everything without closing the connection, leaves a call
// waiting for ever, and the program with it. The watchdog of a remote attachment bounds that
// wait: when a call through it has waited db::ResponseTimeout() for the server, a thread of its own
// aborts the attachment (the client closes its side of the connection; the server rolls back
// what the attachment held when it sees it closed), and the call fails as a lost connection.
// Calls may nest; each one that starts renews the bound.
class Watchdog
{
public:
    Watchdog() = default;
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The attachment whose calls are bounded, with a reference of the watchdog's own; null for
    // none (the embedded engine, in this process, needs no bound).
    void watch(Firebird::IAttachment* attachment);
    void enter();
    void leave();
    // Closes the client's side of the watched attachment now: nothing that follows waits for the
    // server any more.
    void abort();
    // The bound was passed since the attachment was given: it is aborted.
    bool fired() const { return fired_; }

    // A call watched for its whole duration.
    class Call
    {
    public:
        explicit Call(Watchdog* watchdog) : watchdog_(watchdog)
        {
            if (watchdog_)
                watchdog_->enter();
        }
        ~Call()
        {
            if (watchdog_)
                watchdog_->leave();
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        Watchdog* watchdog_;
    };

private:
    void run();
    void abortLocked();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    Firebird::IAttachment* attachment_ = nullptr;
    int depth_ = 0;
    std::chrono::steady_clock::time_point deadline_;
    std::atomic<bool> fired_{false};
    bool stop_ = false;
};

// A status that throws on failure; owned for its lifetime and reused call after call.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }
    // The calls through this status are bounded by the watchdog of their attachment.
    void watchWith(Watchdog* watchdog) { watchdog_ = watchdog; }

    // Runs f(status) and turns a client failure into db::Error.
    template <typename F>
    decltype(auto) call(F&& f)
    {
        const Watchdog::Call watched(watchdog_);
        try {
            return std::forward<F>(f)(&wrapper_);
        } catch (const Firebird::FbException& e) {
            if (watchdog_ && watchdog_->fired())
                throw Error(noAnswerText(e.getStatus()), ErrorKind::ConnectionLost);
            throw Error(errorText(e.getStatus()), errorKind(e.getStatus()));
        }
    }

private:
    // A call that failed because its wait was cut short: why, then the client's text.
    static std::string noAnswerText(Firebird::IStatus* status);

    Firebird::IStatus* raw_;
    Firebird::ThrowStatusWrapper wrapper_;
    Watchdog* watchdog_ = nullptr;
};

// Releases a reference-counted interface (or disposes of a disposable one) at the end of a scope.
template <typename T>
class Ref
{
public:
    explicit Ref(T* p = nullptr) : p_(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    void reset(T* p = nullptr)
    {
        if (p_) {
            if constexpr (requires(T* t) { t->release(); })
                p_->release();
            else
                p_->dispose();
        }
        p_ = p;
    }
    // The interface released itself (a successful detach, commit or free).
    void forget() { p_ = nullptr; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_;
};

} // namespace db::fb
