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

    // Where the candidates come from; start-up implements it over the desk,
    // member and stock modules, tests over fixtures.
    class ISources
    {
    public:
        virtual ~ISources() = default;
        // The shop: the desk's reminder figure of a category, the business
        // clock, the shop's name.
        virtual int RemindFigure(int category) = 0;
        virtual QDateTime Now() = 0;
        virtual QString ShopName() = 0;
        // The members: birthdays, reminders due (rows with vhrRemindContent
        // and intMemberID), mobiles, and outstanding credit within the
        // shop's range (rows with Name, MobilePhone and MoneySurplus).
        virtual QDate BirthRemindDate() = 0;
        virtual QStringList BirthdayMobiles(const QDate &date) = 0;
        virtual void LoadMemberRemind(MemTable &reminders, const QDate &date) = 0;
        virtual QString MemberMobile(int memberId) = 0;
        virtual double CreditBegin() = 0;
        virtual double CreditEnd() = 0;
        virtual int CreditMemberCount(double begin, double end) = 0;
        virtual void CreditMembers(int firstRow, int pageSize, MemTable &members, double begin, double end) = 0;
        // The stock: the owner's alarm mobile and the products below their
        // limit (rows with vhrName, decTotalAmount and decLowerLimit, in order).
        virtual QString StockAlarmTel() = 0;
        virtual void LowStockProducts(MemTable &products) = 0;
    };

    TDM_SMSSendQueue(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, ISources &sources,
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
signals:
    // The send list should open by itself: the option is on, reminders wait
    // and it was not shown yet in this run (GUI thread).
    void AutoShowDue();

private:
    QString today();
    void buildBirthday(MemTable &table);
    void buildCustomerRemind(MemTable &table);
    void buildStockAlarm(MemTable &table);
    void buildMemberCredit(MemTable &table);
    void timerFired();

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    ISources &m_sources;
    MemTable dxMD_SMSSendQueue;
    bool m_autoShow = false;
    bool m_listOpen = false;
    int m_shownCount = 0;
    bool m_ready = false;
    QTimer m_timer;
};

} // namespace quellix
