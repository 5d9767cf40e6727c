#pragma once

#include "remote/SoapArg.h"
#include "remote/SoapEnvelope.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace quellix::test {

// A caller on another machine: each SOAP call goes over a connection of its
// own from a loopback address of its own (127.0.0.2 and up), so the server
// sees another network address. It keeps the cookies the server sets.
struct AddressCaller
{
    QString source;
    int port = 0;
    QMap<QByteArray, QByteArray> cookies;
    // How many segments the last exchange's connection had to send again
    // before its reply came (its connect included): a connection the
    // server's queue had no room for is retried by the system.
    mutable quint32 retransmits = 0;

    // Sends the request over a connection of its own from `source` and reads
    // the reply until the server closes it; why it could not, or empty.
    QString exchange(const QByteArray &request, QByteArray &reply) const
    {
        QTcpSocket socket;
        if (!socket.bind(QHostAddress(source)))
            return QStringLiteral("bind: ") + socket.errorString();
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (!socket.waitForConnected(10000))
            return QStringLiteral("connect: ") + socket.errorString();
        socket.write(request);
        retransmits = 0;
        bool counted = false;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000)) {
            // Read while the connection is still open: once the server
            // closes it the socket is gone.
            if (!counted) {
                tcp_info info{};
                socklen_t size = sizeof info;
                if (::getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0)
                    retransmits = info.tcpi_total_retrans;
                counted = true;
            }
            reply += socket.readAll();
        }
        reply += socket.readAll();
        return QString();
    }

    // A plain POST (sale data, picture commands): "<status code> <body>".
    QString post(const QString &pathAndQuery, const QByteArray &body)
    {
        const QByteArray request = "POST " + pathAndQuery.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body;
        QByteArray reply;
        if (const QString failed = exchange(request, reply); !failed.isEmpty())
            return failed;
        const qsizetype split = reply.indexOf("\r\n\r\n");
        if (split < 0)
            return QStringLiteral("no reply");
        return QString::fromUtf8(reply.left(split).split(' ').value(1)) + QLatin1Char(' ') + QString::fromUtf8(reply.mid(split + 4));
    }

    // The reply's result, or "fault: <fault string>", or "http: <status line>".
    QString call(const QString &path, const QString &operation, const QList<SoapArg> &args)
    {
        const QByteArray body = SoapEnvelope::request(QStringLiteral("http://tempuri.org/"), operation, args);
        QByteArray request = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \""
            + SoapEnvelope::soapAction(QStringLiteral("http://tempuri.org/"), operation).toUtf8()
            + "\"\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (!cookies.isEmpty()) {
            QByteArray line;
            for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
                line += (line.isEmpty() ? "" : "; ") + it.key() + '=' + it.value();
            request += "Cookie: " + line + "\r\n";
        }
        request += "\r\n" + body;

        QByteArray reply;
        if (const QString failed = exchange(request, reply); !failed.isEmpty())
            return failed;
        const qsizetype split = reply.indexOf("\r\n\r\n");
        if (split < 0)
            return QStringLiteral("http: no reply");
        const QList<QByteArray> headers = reply.left(split).split('\n');
        for (const QByteArray &header : headers) {
            if (!header.toLower().startsWith("set-cookie:"))
                continue;
            const QByteArray pair = header.mid(11).trimmed().split(';').value(0);
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                cookies[pair.left(eq).trimmed()] = pair.mid(eq + 1).trimmed();
        }
        if (!headers.value(0).contains(" 200 ") && !headers.value(0).contains(" 500 "))
            return QStringLiteral("http: ") + QString::fromUtf8(headers.value(0).trimmed());
        try {
            const SoapEnvelope::Reply parsed = SoapEnvelope::parse(reply.mid(split + 4), operation);
            return parsed.isFault ? QStringLiteral("fault: ") + parsed.faultString : parsed.result;
        } catch (const std::exception &) {
            return QStringLiteral("http: unreadable reply");
        }
    }
};

} // namespace quellix::test
