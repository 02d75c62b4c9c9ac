#pragma once
// This machine's name and IPv4 address, and the test that a server answers.

#include <QString>

namespace platform {

QString LocalHostName();
// The host name resolved to an IPv4 address in dotted decimal form; empty when it does not
// resolve.
QString LocalIPv4Address();

// One ICMP echo request through an unprivileged datagram ICMP socket, where the kernel allows
// such sockets to this process; otherwise a TCP connection to the Firebird port 3050. True
// when the address answers (a reply, an accepted connection) within timeoutMs.
bool EchoHost(const QString& address, int timeoutMs);

// The TCP half of EchoHost, on any port.
bool TcpAnswers(const QString& address, int port, int timeoutMs);

} // namespace platform
