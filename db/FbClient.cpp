#include "db/FbClient.h"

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

Firebird::IProvider* dispatcher()
{
    static Firebird::IProvider* const p = master()->getDispatcher();
    return p;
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
                return ErrorKind::ConnectionLost;
            default:
                break;
            }
        }
        // A counted string takes two slots: its length and its address.
        item += type == isc_arg_cstring ? 2 : 1;
    }
    return ErrorKind::Other;
}

Status::Status() : raw_(master()->getStatus()), wrapper_(raw_) {}

Status::~Status()
{
    raw_->dispose();
}

} // namespace db::fb
