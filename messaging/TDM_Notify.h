#pragma once

#include "core/data/MemTable.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

namespace quellix {

// The inbox of short messages for the user, kept only in memory: what the
// server sends to the shop and what modules raise locally. While it holds
// messages and the main window is active it opens the viewer, which pages
// through them and marks them read. It also saves the server-access settings
// when the remote module reports them changed.
class TDM_Notify : public QObject
{
    Q_OBJECT

public:
    // One pending server message as the remote module hands it over.
    struct ServerMessage
    {
        QString text;
        QDateTime time;
        QString from;
        int category = 0;
    };
    // The server-access settings the remote module reports.
    struct AccessSettings
    {
        bool allowMainSvr = true;
        bool allowReduSvr = true;
        bool useProxy = false;
        QString proxy;
        QString proxyUserName;
        QString proxyPassword;
    };

    // What the inbox takes from the rest of the program; start-up implements
    // it once over the push module, the main window, the remote module and
    // config.ini.
    class IHost
    {
    public:
        virtual ~IHost() = default;
        // Takes the oldest pending server message; false when none is left.
        virtual bool PopMessageFromSvr(ServerMessage &message) = 0;
        // Shows the viewer modally over the inbox.
        virtual void ShowViewer(TDM_Notify &inbox) = 0;
        // The computer's clock, which stamps local messages.
        virtual QDateTime LocalNow() = 0;
        // What SaveAccessSettings reads, where it writes them (config.ini
        // [Online]) and who takes the proxy switch (the SMS client and the
        // online purchase).
        virtual AccessSettings CurrentAccessSettings() = 0;
        virtual void WriteAccessSettings(const AccessSettings &settings) = 0;
        virtual void SetProxySwitch(bool useProxy) = 0;
    };

    explicit TDM_Notify(IHost &host, QObject *parent = nullptr);

    // --- Inbox ---------------------------------------------------------------------
    void FetchServerMessages();
    void AddMessage(const QString &text);
    void SetMainFormActive(bool active);
    bool MainFormActive() const { return m_mainActive; }
    int GetCount() const;
    int GetUnreadCount() const;
    QString GetCounterText() const;
    void RemoveReadMessage(bool keep);
    void MoveFirst();
    void MovePrior();
    void MoveNext();
    void ShowIfPending();
    bool Showing() const { return m_showing; }
    void SaveAccessSettings();

    MemTable &dmd_NotifyMsg() { return m_messages; }
    QString CurrentMessage() const;

signals:
    // The current message changed (the viewer rewrites its label).
    void CurrentChanged();

private:
    void append(const QString &text, const QDateTime &time, const QString &from, int category);
    void browse(const std::function<void()> &move, bool always);

    IHost &m_host;

    MemTable m_messages;
    bool m_mainActive = false;
    bool m_showing = false;
    int m_readCount = 0;
};

} // namespace quellix
