#pragma once

#include "core/data/MemTable.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace quellix {

class DbConnection;
class TDM_Model_BasicData_SystemProfile;

// Today's reminder SMS by category, computed on demand from the reminder
// sources and today's log of what was sent (nothing is queued in advance):
// birthdays, customer reminders due today, the stock alarm to the owner's
// mobile and members' outstanding credit. It logs every reminder sent in
// SMS_SendQueue, counts what is still unsent for the desk, and opens the send
// list by itself once a run when the shop asks for it.
class TDM_SMSSendQueue : public QObject
{
    Q_OBJECT

public:
    // Reminder categories (TRemindCategory).
    enum Category { Birthday = 1, CustomerRemind = 2, CardBalance = 3, CardTimes = 4, LongAbsence = 5,
                    StockAlarm = 6, MemberCredit = 7 };

    // Where the candidates come from; start-up binds them to the member and
    // stock modules, tests to fixtures.
    struct Sources
    {
        std::function<int(int category)> RemindFigure;          // the desk's reminder figure
        std::function<QDateTime()> Now;                         // the business clock
        std::function<QString()> ShopName;
        std::function<QDate()> BirthRemindDate;
        std::function<QStringList(const QDate &date)> BirthdayMobiles;
        // Rows with vhrRemindContent and intMemberID, due on the date.
        std::function<void(MemTable &reminders, const QDate &date)> LoadMemberRemind;
        std::function<QString(int memberId)> MemberMobile;
        std::function<double()> CreditBegin;
        std::function<double()> CreditEnd;
        std::function<int(double begin, double end)> CreditMemberCount;
        // Rows with Name, MobilePhone and MoneySurplus.
        std::function<void(int firstRow, int pageSize, MemTable &members, double begin, double end)> CreditMembers;
        std::function<QString()> StockAlarmTel;
        // Rows with vhrName, decTotalAmount and decLowerLimit, in order.
        std::function<void(MemTable &products)> LowStockProducts;
    };

    TDM_SMSSendQueue(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, Sources sources,
                     QObject *parent = nullptr);

    void Init();
    bool Ready() const { return m_ready; }

    static QString GetCategoryName(int category);
    static void GetAutoCategories(QStringList &list);
    static void GetAutoCategoryNames(QStringList &list);
    // The columns of SMS_SendQueue as a memory table's fields.
    static void DefineQueueFields(MemTable &table);

    int CountSentToday(int category);
    void LoadSentToday(int category, MemTable &table);
    int GetUnsentCount(int category);
    int GetTotalUnsentCount();
    bool HasUnsent();
    void BuildCategoryList(int category, MemTable &table);
    int LogSentSMS(int id, int category, const QString &number, const QString &content, const QDateTime &sendTime);

    bool AutoShowSMSSendQueue() const { return m_autoShow; }
    void SetAutoShow(bool on);
    void ArmAutoShow();
    QTimer &Timer_AutoShowNeedSMSSendQueue() { return m_timer; }

    // The send list window's bookkeeping.
    bool ListOpen() const { return m_listOpen; }
    void SetListOpen(bool open) { m_listOpen = open; }
    int ShownCount() const { return m_shownCount; }
    void CountShown() { ++m_shownCount; }
    // Opens the send list when the option is on, reminders wait and it was
    // not shown yet in this run; start-up binds the window's routine.
    std::function<void()> OnAutoShow;

private:
    QString today();
    void buildBirthday(MemTable &table);
    void buildCustomerRemind(MemTable &table);
    void buildStockAlarm(MemTable &table);
    void buildMemberCredit(MemTable &table);
    void timerFired();

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    Sources m_sources;
    MemTable dxMD_SMSSendQueue;
    bool m_autoShow = false;
    bool m_listOpen = false;
    int m_shownCount = 0;
    bool m_ready = false;
    QTimer m_timer;
};

} // namespace quellix
