/*
 * Gathers the IPv4 addresses of the machine's usable interfaces and picks the one that shares the
 * target's first three dotted numbers, for use in the Host header. It also builds the raw GET
 * request text around the typed CGI text. collect_interfaces feeds the two-argument
 * subnet_local_address, and the one-argument form runs both on each call. The port parser, the
 * received-text decoder and the state and error name lookups stand alone and share no state.
 */
#include "cgi_request.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

void collect_interfaces(QList<LocalInterface> &list)
{
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        // Masking with both flags and comparing to both requires IsUp and IsRunning together, so
        // an interface that is up but not running is skipped.
        if (!iface.isValid() || (flags & QNetworkInterface::IsLoopBack) || (flags & wanted) != wanted)
            continue;
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // IPv6 entries give 0 here and are left out with the null ones.
            const quint32 ip = entry.ip().toIPv4Address();
            if (entry.ip().isNull() || ip == 0)
                continue;
            // Each IPv4 entry appends its own record, so an interface with two addresses gives two
            // records.
            list.append(LocalInterface{iface.name(), ip, entry.netmask().toIPv4Address()});
        }
    }
}

quint32 subnet_local_address(quint32 target, const QList<LocalInterface> &list)
{
    for (const LocalInterface &local : list) {
        if ((local.ip >> 8) == (target >> 8))
            return local.ip;
    }
    return target;
}

quint32 subnet_local_address(quint32 target)
{
    // The list is collected afresh on every call, so interfaces that change between requests are
    // seen.
    QList<LocalInterface> list;
    collect_interfaces(list);
    return subnet_local_address(target, list);
}

// Dotted form is written from the most significant byte down, so 0x0A000105 becomes 10.0.1.5.
QString cgi_request_text(const QString &cgi, quint32 host_ip)
{
    // Concatenated, not filled in with arg(): a "%2" typed in the CGI text
    // must reach the server as typed.
    const QString host = QString::number(host_ip >> 24) + QLatin1Char('.')
                         + QString::number((host_ip >> 16) & 0xff) + QLatin1Char('.')
                         + QString::number((host_ip >> 8) & 0xff) + QLatin1Char('.')
                         + QString::number(host_ip & 0xff);
    // cgi is not escaped, so any spaces or line breaks in it go into the request line exactly as
    // typed.
    return QLatin1String("GET /") + cgi + QLatin1String(" HTTP/1.1\r\n")
           + QLatin1String("Host: ") + host + QLatin1String("\r\n")
           + QLatin1String("User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:60.0) "
                           "Gecko/20100101 Firefox/60.0\r\n"
                           "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
                           "Accept-Language: zh-CN,zh;q=0.8,zh-TW;q=0.7,zh-HK;q=0.5,en-US;q=0.3,en;q=0.2\r\n"
                           "Accept-Encoding: gzip, deflate\r\n"
                           "Connection: keep-alive\r\n"
                           "Upgrade-Insecure-Requests: 1\r\n"
                           "\r\n"
                           "\r\n");
}

quint16 port_from_text(const QString &text)
{
    // toInt gives 0 for empty or non-numeric text, and the cast keeps the low 16 bits, so "65537"
    // becomes 1 and "-1" becomes 65535.
    return static_cast<quint16>(text.toInt(nullptr, 10));
}

QString received_text(const QByteArray &bytes)
{
    // Bytes after the first zero are dropped, so "ab\0cd" shows as "ab". With no zero byte, the
    // whole read is decoded.
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), end < 0 ? bytes.size() : end);
}

const char *socket_state_name(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState: return "UnconnectedState";
    case QAbstractSocket::HostLookupState: return "HostLookupState";
    case QAbstractSocket::ConnectingState: return "ConnectingState";
    case QAbstractSocket::ConnectedState: return "ConnectedState";
    case QAbstractSocket::BoundState: return "BoundState";
    case QAbstractSocket::ListeningState: return "ListeningState";
    case QAbstractSocket::ClosingState: return "ClosingState";
    }
    // Reached only for a value outside the seven named states; the caller then prints Qt's own
    // form.
    return nullptr;
}

const char *socket_error_name(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return "ConnectionRefusedError";
    case QAbstractSocket::RemoteHostClosedError: return "RemoteHostClosedError";
    case QAbstractSocket::HostNotFoundError: return "HostNotFoundError";
    // Only three errors are named; every other error returns nullptr.
    default: return nullptr;
    }
}
