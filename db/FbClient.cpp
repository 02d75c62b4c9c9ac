#include "db/FbClient.h"

#include <algorithm>
#include <vector>

namespace db::fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* const u = master()->getUtilInterface();
    return u;
}

namespace {

// A non-zero answer to the confirmation refuses the shutdown.
int refuseSignalShutdown(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

Firebird::IProvider* dispatcher()
{
    static Firebird::IProvider* const p = [] {
        ISC_STATUS_ARRAY vector;
        fb_shutdown_callback(vector, refuseSignalShutdown, fb_shut_confirmation, nullptr);
        return master()->getDispatcher();
    }();
    return p;
}

TermSignalKept::TermSignalKept()
{
    ::sigaction(SIGTERM, nullptr, &term_);
    ::sigaction(SIGINT, nullptr, &interrupt_);
}

TermSignalKept::~TermSignalKept()
{
    ::sigaction(SIGTERM, &term_, nullptr);
    ::sigaction(SIGINT, &interrupt_, nullptr);
}

std::string errorText(Firebird::IStatus* status)
{
    std::vector<char> buffer(4096);
    unsigned length = util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status);
    }
    std::string text(buffer.data(), length < buffer.size() ? length : buffer.size() - 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

ErrorKind errorKind(Firebird::IStatus* status)
{
    ErrorKind kind = ErrorKind::Other;
    const ISC_STATUS* item = status->getErrors();
    while (*item != isc_arg_end) {
        const ISC_STATUS type = *item++;
        if (type == isc_arg_gds) {
            switch (*item) {
            case isc_lock_conflict:
            case isc_lock_timeout:
            case isc_update_conflict:
            case isc_deadlock:
                return ErrorKind::Conflict;
            // Why an attachment could not be made: the client says it below the network failure.
            case isc_net_connect_err:
                return ErrorKind::NoServer;
            case isc_net_lookup_err:
                return ErrorKind::UnknownHost;
            case isc_login:
                return ErrorKind::LoginRefused;
            case isc_already_opened:
                return ErrorKind::Held;
            // The attachment is gone: the server or the database was shut down, or the network
            // between them failed. Nothing more can go through it.
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_net_server_shutdown:
            case isc_conn_lost:
            case isc_lost_db_connection:
            case isc_shutdown:
            case isc_att_shutdown:
                kind = ErrorKind::ConnectionLost;
                break;
            default:
                break;
            }
        }
        // A counted string takes two slots: its length and its address.
        item += type == isc_arg_cstring ? 2 : 1;
    }
    return kind;
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    watch(nullptr);
}

void Watchdog::watch(Firebird::IAttachment* attachment)
{
    const std::lock_guard lock(mutex_);
    if (attachment_)
        attachment_->release();
    attachment_ = attachment;
    fired_ = false;
    if (!attachment_)
        return;
    attachment_->addRef();
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
}

void Watchdog::enter()
{
    const std::lock_guard lock(mutex_);
    ++depth_;
    deadline_ = std::chrono::steady_clock::now() + ResponseTimeout();
}

void Watchdog::leave()
{
    // Waits for an abort under way: the call that returns finds the attachment closed.
    const std::lock_guard lock(mutex_);
    --depth_;
}

void Watchdog::abort()
{
    const std::lock_guard lock(mutex_);
    abortLocked();
}

void Watchdog::abortLocked()
{
    if (!attachment_)
        return;
    Status status;
    try {
        status.call([this](auto* s) { attachment_->cancelOperation(s, fb_cancel_abort); });
    } catch (const Error&) {
        // Already closed: nothing waits on it any more.
    }
}

void Watchdog::run()
{
    // The thread looks in once a second at the most, so that a call needs no wake-up: a call
    // that starts meanwhile is found in time, whatever bound it was given.
    constexpr std::chrono::milliseconds Tick(1000);
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const auto now = std::chrono::steady_clock::now();
        const bool waiting = depth_ > 0 && attachment_ && !fired_;
        if (waiting && now >= deadline_) {
            fired_ = true;
            abortLocked();
            continue;
        }
        wake_.wait_until(lock, waiting ? std::min(deadline_, now + Tick) : now + Tick);
    }
}

Status::Status() : raw_(master()->getStatus()), wrapper_(raw_) {}

Status::~Status()
{
    raw_->dispose();
}

std::string Status::noAnswerText(Firebird::IStatus* status)
{
    return "Le serveur ne répond plus depuis " + std::to_string(ResponseSeconds()) + " secondes.\n"
           + errorText(status);
}

} // namespace db::fb
