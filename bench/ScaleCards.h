#pragma once

// The member cards' history of a scale shop (ScaleShop.h), in proportion to
// its sale bills so a larger shop holds more days of it over the same
// members' share and employees: card types of the three sale kinds (money,
// counted items, package), card issues and deposits with their operation
// records and two employees' commission on each, each deposit's pay lines
// (one in five mixed), sales paid from money cards or with counted cards'
// items, withdrawals, credit sales paid partly on the
// member's credit and the members' credit repayments with their pay lines
// and the deposit on the member's credit account, each row as the card and
// cashier windows' own writers leave it in the shop's local tables.
#include <QDate>
#include <QString>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <map>

namespace quellix::bench::scale::cards {

// Which bills of the day a card operation goes with: a card issue every
// fifty bills, a deposit every twenty, a withdrawal, a credit sale and a
// credit repayment every hundred.
inline bool issueAt(int b) { return b % 50 == 10; }
inline bool depositAt(int b) { return b % 20 == 5; }
inline bool withdrawalAt(int b) { return b % 100 == 30; }
inline bool creditSaleAt(int b) { return b % 100 == 71; }
inline bool repaymentAt(int b) { return b % 100 == 90; }
// Card types of every fifth number hold counted items, of every seventh a
// package; the others money.
inline int saleTypeOf(int cardType) { return cardType % 5 == 0 ? 2 : cardType % 7 == 0 ? 3 : 1; }
inline QString cardTypeName(int cardType) { return QStringLiteral("卡类%1").arg(cardType); }
inline QString memberName(int m) { return QStringLiteral("会员%1").arg(m); }

// `w` is the generator's writer; the sale bills, the members and their
// cards are written before. `dayOf(b)` and `timeOf(b)` are bill b's
// business day and its creation time; `settled(b)` whether the bill was
// settled and kept, `cardOf(b)` the card it paid with (0 none).
template <class W, class DayOf, class TimeOf, class Settled, class CardOf>
void writeHistory(W &w, int bills, int members, const QString &cardNoPrefix, DayOf dayOf, TimeOf timeOf,
                  Settled settled, CardOf cardOf)
{
    w.insert("update su_member_CardType set intSaleType=case when intID%5=0 then 2 when intID%7=0 then 3 else 1 end");
    w.insert("update su_member_CardInfo set intSaleType=(select t.intSaleType from su_member_CardType t where "
             "t.intID=su_member_CardInfo.intCardTypeID)");
    // A bill paid by card pays from a money card's account, or uses a
    // counted card's items (the generator's card pay lines).
    w.insert("update Sale_BillPayDetails set intPayMode=2 where intType=1 and intPayMode=4 and intCardID in "
             "(select intID from su_member_CardInfo where intSaleType=1)");
    const auto cardNo = [&cardNoPrefix](int m) { return cardNoPrefix + QStringLiteral("%1").arg(m, 8, 10, QLatin1Char('0')); };
    const auto guid = [] { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); };
    int operation = 0, deposit = 0, withdrawal = 0, repayment = 0;
    std::map<int, int> creditAccounts;
    int creditDetails = 0;
    // Two employees share each operation's commission, 5% each.
    const auto gains = [&w](int record, int kind, int b, int m, int type, double money, const QString &day,
                            const QString &no) {
        for (int k = 0; k < 2; ++k)
            w.insert("insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID, intMapItemID, "
                     "intRoleID, intRoleID2, vhrRole, intCardID, vhrCardNo, vhrCardTypeName, decAmount, decGainRate, "
                     "decGainValue, decCostRate, decCostValue, decTurnoverRate, decTurnoverValue, decRate, "
                     "bitBeforeCostGain, decGainMoney, decTurnoverMoney, dtmTime) "
                     "values (?,?,?,null,null,null,null,?,?,?,?,5,null,null,null,null,null,null,0,?,?,?)",
                     record, kind, 1001 + (b + 7 * k) % 60, m, no, cardTypeName(type), money, money * 0.05,
                     money / 2, day);
    };
    for (int b = 1; b <= bills && w.ok(); ++b) {
        const QDate day = dayOf(b);
        const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
        const QString at = dayText + QLatin1Char(' ') + timeOf(b).addSecs(60).toString(QStringLiteral("HH:mm:ss"));
        const int m = 1 + (b * 7) % members;
        const int type = 1 + m % 20;
        const QString no = cardNo(m);
        if (issueAt(b)) {
            const double money = 500;
            w.insert("insert into Card_OperateRecords (intType, intCardID, vhrCardNo, vhrCardType, decMoney, dtmTime, "
                     "dtmBillDate, intCreatePersID, intStationID, intBillID) values (1,?,?,?,?,?,?,1,1,null)",
                     m, no, cardTypeName(type), money, at, dayText);
            gains(++operation, 1, b, m, type, money, dayText, no);
        }
        if (depositAt(b)) {
            ++deposit;
            const int saleType = saleTypeOf(type);
            const double paid = 200, account = saleType == 2 ? 0.0 : 220.0;
            const int times = saleType == 2 ? 10 : 0;
            // Deposit and withdrawal numbers are six digits, as the card
            // window numbers them.
            const QString code = QStringLiteral("%1").arg(deposit, 6, 10, QLatin1Char('0'));
            w.insert("insert into SaveMoneyBill (uGUID, vhrCode, intMemberCardID, vhrMemberCardNO, vhrMemberCardType, "
                     "vhrMemberName, intSaleType, decFUNDMoney, decAccountMoney, intTime, decFundSurplus, "
                     "decAccountSurplus, intTimeSurplus, decPresentMoney, decPresentCent, intCreateManID, "
                     "vhrCreateMan, dtmCreateTime, dtmBillDate, intStationID, intInStati) values "
                     "(?,?,?,?,?,?,?,?,?,?,400,440,?,20,0,1,'管理员',?,?,1,1)",
                     guid(), code, m, no, cardTypeName(type), memberName(m), saleType, paid, account, times,
                     times * 2, at, dayText);
            // Cash, bank card or free, a line with its own sixteen-digit
            // number; one in five paid half in cash and half by bank card,
            // a line per mode without one.
            if (deposit % 5 == 0) {
                for (const int mode : {1, 6})
                    w.insert("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID, "
                             "intCardDetailID, dtmPayTime) values (2,?,?,?,0,null,?)",
                             deposit, mode, paid / 2, at);
            } else {
                w.insert("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID, "
                         "intPosOperateID, intCardDetailID, dtmPayTime, vhrGUID) values (2,?,?,?,0,null,null,?,?)",
                         deposit, deposit % 3 == 0 ? 6 : deposit % 3 == 1 ? 1 : 8, paid, at,
                         QUuid::createUuid().toString(QUuid::Id128).toUpper().left(16));
            }
            w.insert("insert into Card_OperateRecords (intType, intCardID, vhrCardNo, vhrCardType, decMoney, dtmTime, "
                     "dtmBillDate, intCreatePersID, intStationID, intBillID) values (2,?,?,?,?,?,?,1,1,?)",
                     m, no, cardTypeName(type), paid, at, dayText, deposit);
            gains(++operation, 2, b, m, type, paid, dayText, no);
        }
        if (withdrawalAt(b)) {
            ++withdrawal;
            w.insert("insert into Card_WithdrawalRecords (vhrBillCode, intCardID, decMoney, dtmTime, uGUID, vhrCardNO, "
                     "vhrCardType, vhrMemberName, intSaleType, decFundSurplus, decAccountSurplus, intTimeSurplus, "
                     "dtmBillDate, intStationID, intCreateManID, vhrCreateMan, intInStati) "
                     "values (?,?,50,?,?,?,?,?,?,150,250,0,?,1,1,'管理员',1)",
                     QStringLiteral("%1").arg(withdrawal, 6, 10, QLatin1Char('0')), m, at, guid(), no,
                     cardTypeName(type), memberName(m), saleTypeOf(type), dayText);
        }
        // A sale paid 100 on the member's credit, the rest of its one pay
        // line in cash.
        if (creditSaleAt(b) && settled(b) && cardOf(b) == 0) {
            w.insert("update Sale_BillPayDetails set decPayMoney=decPayMoney-100 where intBillID=? and intType=1", b);
            w.insert("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, dtmPayTime, "
                     "intCardID) values (1,?,10,100,?,?)",
                     b, at, m);
        }
        if (repaymentAt(b)) {
            ++repayment;
            const QString code = QStringLiteral("%1").arg(repayment, 6, 10, QLatin1Char('0'));
            w.insert("insert into Member_CreditAccountBackMoneyRecords (vhrBillCode, dtmBillDate, uGUID, dtmCreateTime, "
                     "intCreateManID, intInStati, intStationID) values (?,?,?,?,1,1,1)",
                     code, dayText + QStringLiteral(" 00:00:00"), guid(), at);
            // The repayment goes on the member's local credit account,
            // made at its first repayment.
            int &account = creditAccounts[m];
            if (account == 0) {
                account = int(creditAccounts.size());
                w.insert("insert into Member_Account (intID, intType, intMemberID, vhrMemberCardNO) "
                         "values (?,2,?,'MemberCredit')",
                         account, m);
                w.insert("update Member_Info set intMemberCreditAccountID=? where intID=?", account, m);
            }
            w.insert("insert into Member_AccountDetail (intAccountID, intDataType, vhrOPType, vhrOPKey, intProperty, "
                     "decAccountMoney, decSurplus, intAccountTime, intTimeSurplus, decFundMoney, dtmOPDateTime, vhrOPMan) "
                     "values (?,1,'账户充值',?,1,80,80,null,null,80,?,'-')",
                     account, code, at);
            ++creditDetails;
            w.insert("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, dtmPayTime, intCardID, "
                     "intExtraID, intPosOperateID) values (3,?,?,80,?,?,?,null)",
                     repayment, repayment % 2 ? 1 : 6, at, m, creditDetails);
        }
    }
}

} // namespace quellix::bench::scale::cards
