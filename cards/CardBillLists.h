#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quellix {

class DbConnection;
struct MemField;
class MemTable;
class TDM_Member;

// The local deposit bills and withdrawal records of a card, as the two bill
// lists show them, and the deposit bill written afterwards for money that is
// already on the card.
class CardBillLists
{
public:
    CardBillLists(DbConnection &db, TDM_Member &member, std::function<QString(int payMode)> payModeName);

    // The deposit bills of a card ordered by number, each with its pay mode
    // (several pay lines: 10000) and that mode's name.
    int LoadSaveMoneyBills(int cardId, MemTable &rows);
    int LoadWithdrawals(int cardId, MemTable &rows);
    static QList<MemField> SaveMoneyBillFields();
    static QList<MemField> WithdrawalFields();
    // "打印账单": the refusal, empty when the bill may be printed.
    static QString PrintRefusal(int printMode, bool hasBill, bool deposits);

    // What the dialog that adds a deposit bill holds.
    struct AddedBill
    {
        int cardId = 0;
        int memberId = 0;
        QString cardNo, cardTypeName, memberName;
        int saleType = 0;
        double timeMoney = 0, timeRate = 0;
        std::optional<QDateTime> billTime;
        double fundSurplus = 0, accountSurplus = 0;
        int timeSurplus = 0;
        int accountDetailId = 0;
        double paid = 0, credited = 0;
        int payMode = 1;
    };
    // True when the bill was written; the message either way.
    bool AddBill(const AddedBill &bill, QString &message);

private:
    DbConnection &m_db;
    TDM_Member &m_member;
    std::function<QString(int)> m_payModeName;
};

} // namespace quellix
