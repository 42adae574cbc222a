// The probe's request logic that needs no window: the Host-header address,
// the request text, the port and the received text. The window calls these;
// tests call them directly.
#ifndef CGI_REQUEST_H
#define CGI_REQUEST_H

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// One IPv4 address entry of a usable local interface. Addresses are held
// with the first dotted number in the most significant byte.
struct LocalInterface
{
    QString name;
    quint32 ip;
    quint32 netmask;
};

// Appends one record per IPv4 address of every valid interface that is up,
// running and not loopback, in the order the system gives them.
void collect_interfaces(QList<LocalInterface> &list);

// The address for the Host header: the first local address whose first three
// dotted numbers equal those of target, else target itself. The netmask is
// not consulted on purpose: boards sit on a /24 with the computer.
quint32 subnet_local_address(quint32 target);
quint32 subnet_local_address(quint32 target, const QList<LocalInterface> &list);

// The whole GET request for the CGI text as typed, ending in three CRLF pairs.
QString cgi_request_text(const QString &cgi, quint32 host_ip);

// The port as the port field gives it: base 10, 0 for no number, low 16 bits.
quint16 port_from_text(const QString &text);

// The most bytes one read of the answer takes from the socket. Each read is
// laid out as one paragraph of the receive pane on the GUI thread; this keeps
// every read short enough to leave the window responsive.
constexpr qint64 max_read_size = 16 * 1024;

// One read of the answer as text: UTF-8 up to the first zero byte.
QString received_text(const QByteArray &bytes);

// Names written on the debug output; nullptr where Qt's own debug output of
// the value is used instead.
const char *socket_state_name(QAbstractSocket::SocketState state);
const char *socket_error_name(QAbstractSocket::SocketError error);

#endif
