#pragma once

#include "core/data/MemTable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace quellix {

class DbConnection;
class ICloudTransferWait;

// The members a mass SMS may go to, chosen by conditions on the shop's copy
// of the server's members and cards and on the local sale bills; the
// confirmed choice is kept in Sel_Member for the number collector. Every
// value enters the statement as a bound parameter; a condition that is off
// adds nothing.
class MemberMobileFilter
{
public:
    // One member's conditions; an empty optional is "全部".
    struct Criteria
    {
        std::optional<int> sexCate;                 // 1 female, 2 male
        std::optional<int> hasCard;                 // 1 holds a card in state 0, 0 holds none
        struct Birthday { QString solar; QVariant lunar; };   // "MM-dd"; lunar null in a leap month
        std::optional<Birthday> birthday;
        struct Credit { int status = 0; double min = 0; std::optional<double> max; };
        std::optional<Credit> credit;
        struct Created { QDate before; QDate after; };
        std::optional<Created> created;
        std::optional<int> cardSaleType;            // 1 money, 2 count, 3 package
        std::optional<QList<int>> cardTypes;        // none ticked matches nobody
        std::optional<int> cardEmployeeId;
        struct LowBalance { double minMoney = 0; int minTime = 0; };
        std::optional<LowBalance> lowBalance;
        struct Cents { std::optional<double> min; std::optional<double> max; };
        std::optional<Cents> cents;
        struct Expiring { QDate start; QDate end; };   // [start, end)
        std::optional<Expiring> expiring;
        struct Service { int itemId = 0; QDate latest; QDate earliest; };
        std::optional<Service> service;
        std::optional<QDate> absentSince;           // no visit on or after
        struct Spending { QDate start; QDate end; double min = 0; std::optional<double> max; };
        std::optional<Spending> spending;
    };

    // The day a member's birthday is looked for: solar "MM-dd" and the
    // lunar month and day of it (null inside a leap lunar month).
    static Criteria::Birthday BirthdayOf(const QDate &day);
    // The recurring-service window: the latest bill with the item filled
    // from `days + range` days before today to `days` days before today.
    // Raises "天数数值有误" for days <= 0 or range < 0.
    static Criteria::Service ServiceWindow(int itemId, const QDate &today, int days, int range);
    // "尚未指定会员接受的服务项目" when no item is chosen.
    static void RequireItem(int itemId);

    // The statement and its values for the criteria.
    static QString Sql(const Criteria &criteria, QVariantList &params);
    static QList<MemField> ResultFields();

    explicit MemberMobileFilter(DbConnection &db);
    MemberMobileFilter(const MemberMobileFilter &) = delete;
    MemberMobileFilter &operator=(const MemberMobileFilter &) = delete;

    // The card types of the copy as "code:name" with their ids; sale kind 0
    // lists them all.
    QList<std::pair<QString, int>> CardTypes(int saleType);
    // The matching members, ordered by code, each ticked.
    void Run(const Criteria &criteria, MemTable &result);
    // The same on a worker with a connection of its own, behind the wait
    // dialog (shown after 2 seconds, with a stop button); raises
    // "处理出错: ..." or "处理被人工终止". A stopped query ends at its next
    // row and its rows are dropped. Without a wait dialog it runs here.
    void RunWaiting(const Criteria &criteria, MemTable &result, ICloudTransferWait *wait);
    // Empties Sel_Member and writes the ticked rows of the result in its order.
    void Confirm(const MemTable &result);
    // Mobile and telephone of every member Sel_Member holds.
    QList<std::pair<QString, QString>> SelectedNumbers();

private:
    struct Job;
    static void fillResult(MemTable &result, const QList<QVariantList> &rows);

    DbConnection &m_db;
};

} // namespace quellix
