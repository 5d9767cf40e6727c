#pragma once

#include "core/data/MemTable.h"

#include <QDate>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

// The customers the desk reminds of, read from the shop's copy of the
// server's members and cards and from the local sale bills: cards with a
// low balance or few uses left, members not seen for a while, and the
// shop's customers ranked by spending. The desk's counts come from the same
// statements as the lists, so a count is what its list shows.
class MemberReminderLists
{
public:
    explicit MemberReminderLists(DbConnection &db) : m_db(db) {}
    MemberReminderLists(const MemberReminderLists &) = delete;
    MemberReminderLists &operator=(const MemberReminderLists &) = delete;

    // The lists over the connection given at construction.
    bool LoadBalanceCards(int mode, const QString &begin, const QString &end, MemTable &cards, QString &status)
    {
        return LoadBalanceCards(m_db, mode, begin, end, cards, status);
    }
    void LoadNoSaleMembers(const QDate &today, int begin, int end, MemTable &members)
    {
        LoadNoSaleMembers(m_db, today, begin, end, members);
    }
    void LoadRanking(bool allDates, const QDate &begin, const QDate &end, MemTable &rows,
                     const std::function<void(const QString &step)> &trace = {})
    {
        LoadRanking(m_db, allDates, begin, end, rows, trace);
    }

    // Every card with its member, card type and account balances: vhrCardNO,
    // vhrCardTypeName, vhrMemberName, vhrSex, vhrTel, vhrMobilePhone,
    // Balance, intTime, JF, intStatus, intSaleType.
    static QString MemberCardSql();

    // Mode 1 money cards by balance, mode 2 count cards by uses left, not in
    // state 1, with the bound typed: only `end` gives "at most end", both give
    // "from begin to end". An empty end loads nothing and answers false;
    // `status` is the line the window shows. A bound that is not a number
    // raises.
    static bool LoadBalanceCards(DbConnection &db, int mode, const QString &begin, const QString &end,
                                 MemTable &cards, QString &status);
    // The cards a reminder limit below 0 is unset and counts none.
    static int LowBalanceCardCount(DbConnection &db, int mode, double limit);

    // Members whose days without a visit (since the last settled bill, or
    // since they were recorded) lie in [begin, end]; -1 leaves a side open.
    static void LoadNoSaleMembers(DbConnection &db, const QDate &today, int begin, int end, MemTable &members);
    // The desk's count: the members past `minDays`; none while it is unset.
    static int NoSaleMemberCount(DbConnection &db, const QDate &today, int minDays);

    // The settled bills of identified buyers summed per buyer, highest total
    // first; walk-in guests are left out by name. Without dates, all bills.
    static void LoadRanking(DbConnection &db, bool allDates, const QDate &begin, const QDate &end, MemTable &rows,
                            const std::function<void(const QString &step)> &trace = {});

private:
    DbConnection &m_db;
    static QString noSaleSql(int begin, int end, QVariantList &params, const QDate &today);
};

} // namespace quellix
