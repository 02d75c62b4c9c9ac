#pragma once
// What the access layer shares about the Firebird client: the master interface, a status that
// throws, and the translation of the client's failures into db::Error with the server's text.

#include "db/Connection.h"

#include <firebird/Interface.h>

#include <string>
#include <utility>

namespace db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
// The client's dispatcher, which hands each attachment to the provider its configuration names.
Firebird::IProvider* dispatcher();

// The full text of a failure, every line of the status vector.
std::string errorText(Firebird::IStatus* status);
// Conflict when one of the failure's codes says that another transaction holds the rows;
// ConnectionLost when one says that the attachment is gone (shutdown, network).
ErrorKind errorKind(Firebird::IStatus* status);

// A status that throws on failure; owned for its lifetime and reused call after call.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* get() { return &wrapper_; }

    // Runs f(status) and turns a client failure into db::Error.
    template <typename F>
    decltype(auto) call(F&& f)
    {
        try {
            return std::forward<F>(f)(&wrapper_);
        } catch (const Firebird::FbException& e) {
            throw Error(errorText(e.getStatus()), errorKind(e.getStatus()));
        }
    }

private:
    Firebird::IStatus* raw_;
    Firebird::ThrowStatusWrapper wrapper_;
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
