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

    explicit TDM_Notify(QObject *parent = nullptr);

    // --- Slots start-up binds -----------------------------------------------------
    // Takes the oldest pending server message; false when none is left.
    std::function<bool(ServerMessage &message)> PopMessageFromSvr;
    // Shows the viewer modally over the inbox.
    std::function<void(TDM_Notify &inbox)> OnShow;
    std::function<QDateTime()> LocalNow;     // the computer's clock
    // What SaveAccessSettings reads and where it writes.
    std::function<AccessSettings()> CurrentAccessSettings;
    std::function<void(const AccessSettings &)> WriteAccessSettings;   // config.ini [Online]
    std::function<void(bool useProxy)> SetProxySwitch;                  // SMS client and online purchase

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

    MemTable m_messages;
    bool m_mainActive = false;
    bool m_showing = false;
    int m_readCount = 0;
};

} // namespace quellix
