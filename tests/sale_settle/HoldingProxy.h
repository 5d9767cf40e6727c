#pragma once

// A proxy between shop processes and the chain's server that holds or drops
// the requests of one named call: held, a request reaches the server only
// when the test lets it go (or after a set time), long after the shop that
// sent it gave up; dropped, its connection is cut before it is forwarded.
// Every other request and every answer passes as it comes. It runs on a
// thread of its own, so a test whose thread blocks in a server call, or
// waits for a shop process, still has it forwarding.
//
// A call is named by its SOAP operation ("Member_AccountConsume") or, for
// the generic verb, "CommonRemoteCall/<verb>" (compared case-blind).
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace quellix::test {

class HoldingProxy
{
public:
    // Until released: a held request waits for release().
    static constexpr int kUntilReleased = 0;

    explicit HoldingProxy(const QString &upstreamUrl) : m_upstream(QUrl(upstreamUrl))
    {
        m_thread.start();
        m_pump = new Pump(*this);
        m_pump->moveToThread(&m_thread);
        QMetaObject::invokeMethod(m_pump, [this] { m_pump->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~HoldingProxy()
    {
        QMetaObject::invokeMethod(m_pump, [this] { delete m_pump; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    HoldingProxy(const HoldingProxy &) = delete;
    HoldingProxy &operator=(const HoldingProxy &) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The next `times` requests of `call` (whose text holds `containing`,
    // when given) are held `msec` (kUntilReleased: until release()), then
    // forwarded.
    void hold(const QString &call, int msec = kUntilReleased, int times = 1, const QString &containing = QString())
    {
        addRule(call, Rule{msec, times, false, containing});
    }
    // The next `times` requests of `call` (holding `containing`) are never
    // forwarded.
    void drop(const QString &call, int times = 1, const QString &containing = QString())
    {
        addRule(call, Rule{0, times, true, containing});
    }
    // Every request held until released goes on, in the order it came.
    void release()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_released = true;
        }
        QMetaObject::invokeMethod(m_pump, [this] { m_pump->releaseWaiting(); });
    }
    // Requests of `call` that reached the proxy, and those it forwarded.
    int seen(const QString &call) const
    {
        QMutexLocker lock(&m_mutex);
        return m_seen.value(call.toLower());
    }
    int forwarded(const QString &call) const
    {
        QMutexLocker lock(&m_mutex);
        return m_forwarded.value(call.toLower());
    }
    int heldNow() const
    {
        QMutexLocker lock(&m_mutex);
        return m_heldNow;
    }

private:
    struct Rule
    {
        int msec = 0;
        int times = 1;
        bool drop = false;
        QString containing;
    };
    struct Request
    {
        QByteArray bytes;
        QString call;
        Rule rule;
        bool ruled = false;
        bool delayed = false;
    };

    void addRule(const QString &call, const Rule &rule)
    {
        QMutexLocker lock(&m_mutex);
        m_rules[call.toLower()].append(rule);
        m_released = false;
    }
    // The rule of the next request of `call`, counted as seen.
    bool takeRule(const QString &call, const QByteArray &request, Rule &rule)
    {
        QMutexLocker lock(&m_mutex);
        ++m_seen[call];
        QList<Rule> &rules = m_rules[call];
        if (rules.isEmpty())
            return false;
        if (!rules.first().containing.isEmpty() && !QString::fromUtf8(request).contains(rules.first().containing))
            return false;
        rule = rules.first();
        if (--rules.first().times <= 0)
            rules.removeFirst();
        return true;
    }

    // One client connection and its own connection to the server: the
    // requests go on in the order they came.
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray pending;
        QList<Request> queue;
        bool waiting = false;
    };

    class Pump : public QObject
    {
    public:
        explicit Pump(HoldingProxy &owner) : m_owner(owner) {}
        ~Pump() override
        {
            for (const auto &link : m_links) {
                if (link->client)
                    link->client->abort();
                if (link->server)
                    link->server->abort();
            }
        }

        void listen()
        {
            m_listener = new QTcpServer(this);
            m_listener->listen(QHostAddress::LocalHost, 0);
            m_owner.m_port = m_listener->serverPort();
            connect(m_listener, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket *client = m_listener->nextPendingConnection())
                    accept(client);
            });
        }

    private:
        void accept(QTcpSocket *client)
        {
            auto link = std::make_shared<Link>();
            link->client = client;
            client->setParent(this);
            auto *server = new QTcpSocket(this);
            link->server = server;
            m_links.append(link);
            Link *l = link.get();
            connect(client, &QTcpSocket::readyRead, this, [this, l] {
                l->pending += l->client->readAll();
                split(*l);
                pump(*l);
            });
            connect(server, &QTcpSocket::connected, this, [this, l] { pump(*l); });
            connect(server, &QTcpSocket::readyRead, this, [l] {
                const QByteArray answer = l->server->readAll();
                // The shop that gave up hears nothing: the answer is lost.
                if (l->client && l->client->state() == QAbstractSocket::ConnectedState)
                    l->client->write(answer);
                else if (l->queue.isEmpty())
                    l->server->disconnectFromHost();
            });
            connect(server, &QTcpSocket::disconnected, this, [l] {
                if (l->client && l->queue.isEmpty())
                    l->client->disconnectFromHost();
            });
            // The request still held goes on after its shop went away.
            connect(client, &QTcpSocket::disconnected, this, [l] {
                if (l->queue.isEmpty() && l->server)
                    l->server->disconnectFromHost();
            });
            server->connectToHost(QHostAddress(m_owner.m_upstream.host()), quint16(m_owner.m_upstream.port()));
        }

        // Whole requests (headers and the body their length names) out of
        // what came.
        void split(Link &l)
        {
            for (;;) {
                const int end = l.pending.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = l.pending.left(end);
                static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
                const auto m = length.match(QString::fromLatin1(head));
                const int size = end + 4 + (m.hasMatch() ? m.captured(1).toInt() : 0);
                if (l.pending.size() < size)
                    return;
                Request r;
                r.bytes = l.pending.left(size);
                l.pending.remove(0, size);
                r.call = callOf(r.bytes);
                r.ruled = m_owner.takeRule(r.call, r.bytes, r.rule);
                l.queue.append(r);
            }
        }
        static QString callOf(const QByteArray &request)
        {
            static const QRegularExpression action(QStringLiteral("(?im)^soapaction:\\s*\"?([^\"\\r\\n]*)\"?"));
            static const QRegularExpression verb(QStringLiteral("<sCallName>([^<]*)</sCallName>"));
            const QString text = QString::fromUtf8(request);
            QString op = action.match(text).captured(1).trimmed();
            op = op.mid(op.lastIndexOf(QLatin1Char('/')) + 1);
            if (op.compare(QLatin1String("CommonRemoteCall"), Qt::CaseInsensitive) == 0)
                op += QLatin1Char('/') + verb.match(text).captured(1).trimmed();
            return op.toLower();
        }

        void pump(Link &l)
        {
            while (!l.waiting && !l.queue.isEmpty()) {
                if (!l.server)
                    return;
                // The server lets an idle connection go (a request held a
                // while leaves it idle): the request goes on a new one.
                if (l.server->state() == QAbstractSocket::UnconnectedState)
                    l.server->connectToHost(QHostAddress(m_owner.m_upstream.host()), quint16(m_owner.m_upstream.port()));
                if (l.server->state() != QAbstractSocket::ConnectedState)
                    return;
                Request &r = l.queue.first();
                if (r.ruled && r.rule.drop) {
                    l.queue.clear();
                    if (l.client)
                        l.client->abort();
                    l.server->abort();
                    return;
                }
                if (r.ruled && !r.delayed) {
                    {
                        QMutexLocker lock(&m_owner.m_mutex);
                        if (r.rule.msec == kUntilReleased && m_owner.m_released)
                            r.delayed = true;
                        else
                            ++m_owner.m_heldNow;
                    }
                    if (!r.delayed) {
                        if (r.rule.msec == kUntilReleased) {
                            // Until release() pumps again.
                            r.delayed = true;
                            l.waiting = true;
                            m_waitingForRelease.append(&l);
                            return;
                        }
                        r.delayed = true;
                        l.waiting = true;
                        QTimer::singleShot(r.rule.msec, this, [this, &l] {
                            {
                                QMutexLocker lock(&m_owner.m_mutex);
                                --m_owner.m_heldNow;
                            }
                            l.waiting = false;
                            pump(l);
                        });
                        return;
                    }
                }
                l.server->write(r.bytes);
                {
                    QMutexLocker lock(&m_owner.m_mutex);
                    ++m_owner.m_forwarded[r.call];
                }
                l.queue.removeFirst();
            }
        }

    public:
        // Called by release(): every link held until released goes on.
        void releaseWaiting()
        {
            const QList<Link *> waiting = std::exchange(m_waitingForRelease, {});
            for (Link *l : waiting) {
                {
                    QMutexLocker lock(&m_owner.m_mutex);
                    --m_owner.m_heldNow;
                }
                l->waiting = false;
                pump(*l);
            }
        }

    private:
        HoldingProxy &m_owner;
        QTcpServer *m_listener = nullptr;
        QList<std::shared_ptr<Link>> m_links;
        QList<Link *> m_waitingForRelease;
    };

    QUrl m_upstream;
    QThread m_thread;
    Pump *m_pump = nullptr;
    int m_port = 0;
    mutable QMutex m_mutex;
    QHash<QString, QList<Rule>> m_rules;
    QHash<QString, int> m_seen, m_forwarded;
    int m_heldNow = 0;
    bool m_released = false;
};

} // namespace quellix::test
