#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class DbConnection;
class DbLock;
class IBusinessDaySources;
class IDayPayModeRows;
class IUploadQueue;
class TDM_Model_BasicData_SystemProfile;

// The shop's business of each day as numbered figures in Business_Day, one
// group of one day at a time: takings by pay mode and guests (1), deposits
// and withdrawals (2), income and expense (3), credit repayments (4),
// customer returns (5) and the derived totals (6). The extra-pay-mode rows
// come from the back-calculation (SetPayModeRows).
class TDM_Business_Day : public QObject
{
    Q_OBJECT

public:
    TDM_Business_Day(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, DbLock &lock,
                     IBusinessDaySources &sources, IUploadQueue *upload, QObject *parent = nullptr);

    // A parameter string of "figure=value" entries of one group of the day.
    QString CalcGroup(int group, const QDate &day);
    void SaveDay(const QString &figures, const QDate &day);
    // Logs a failing group and leaves its figures as they were; answers the
    // failure's text, empty when the group was stored.
    QString RefreshGroup(int group, const QDate &day);
    // Under the database lock; what the queue's tasks 2-7 run.
    void RefreshQueuedGroup(int group, const QDate &day);
    // Every group of the day; answers the texts of the groups that failed
    // (each logged), so whoever asked for the day can be told.
    QStringList RefreshDay(const QDate &day);
    // Queues RefreshQueuedGroup on this module's (GUI) thread: the totals the
    // groups read live on the main connection.
    void PostQueuedGroup(int group, const QDate &day);

    bool AutoUpLoad() const { return m_autoUpload; }
    void SetAutoUpload(bool on);
    bool HadRows() const { return m_hadRows; }

    // The back-calculation, made after this module; none: no extra-pay-mode rows.
    void SetPayModeRows(IDayPayModeRows *rows) { m_payModeRows = rows; }
    std::function<void(const QString &)> Log;

private:
    QString group1(const QDate &day);

    IDayPayModeRows *m_payModeRows = nullptr;
    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    DbLock &m_lock;
    IBusinessDaySources &m_sources;
    IUploadQueue *m_upload;
    bool m_hadRows = false;
    bool m_autoUpload = false;
};

} // namespace quellix
