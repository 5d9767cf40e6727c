/*
 * Exchanges a card's points for a gift in two places that share no transaction: the points on the
 * server, the exchange row and the stock in the local database. SetCard comes first, then
 * ChooseGift and SetAmount, then Convert. Convert writes a journal row with a booking key, has the
 * points deducted under that key, and then replaces the journal row with the exchange. What
 * happens to the journal row after a failure depends on whether the server's answer is known.
 */
#include "CentConvertGiftExchange.h"

#include "chain_accounts/AccountMgrTexts.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "members/TMemberController.h"

#include <QUuid>

namespace quellix {

namespace {
constexpr int kCentForGift = 2; // points change kind "积分换礼品"
}

CentConvertGiftExchange::CentConvertGiftExchange(DbConnection &db, TMemberController &controller,
                                                 ICentConvertContext &context)
    : m_db(db), m_controller(controller), m_context(context)
{
}

// Everything is cleared before the id is checked, so no gift, amount or balance of the previous
// card can carry over.
void CentConvertGiftExchange::SetCard(int cardId, const QString &cardNo, double centBalance,
                                      const QString &cardTypeName, const QString &memberName)
{
    m_cardId = 0;
    m_started = false;
    m_giftId = 0;
    m_stock = m_unitPrice = m_amount = m_totalCent = 0;
    m_cardNo.clear();
    m_cardTypeName.clear();
    m_memberName.clear();
    m_balance = 0;
    if (cardId <= 0)
        return;
    m_cardId = cardId;
    m_cardNo = cardNo;
    m_balance = centBalance;
    m_cardTypeName = cardTypeName;
    m_memberName = memberName;
    m_started = true;
}

// The first gift sets an amount of 1, while a later gift keeps the amount already entered. With a
// price of 50 and a balance of 120, amount 1 costs 50 and gives no balance warning.
QStringList CentConvertGiftExchange::ChooseGift(int giftId)
{
    QStringList warnings;
    m_giftId = giftId;
    if (giftId <= 0)
        return warnings;
    double price = 0, stock = 0;
    m_controller.GetGiftInfo(giftId, price, stock);
    m_stock = stock;
    m_unitPrice = price;
    if (m_amount == 0)
        m_amount = 1;
    m_totalCent = CentOf(m_amount, m_unitPrice);
    if (m_stock <= 0 || m_stock < m_amount)
        warnings << StockShortText();
    if (m_totalCent > m_balance)
        warnings << BalanceShortText();
    return warnings;
}

// Nothing is refused here. At a price of 50, amount 3 costs 150, and a balance of 120 is refused
// later by Convert. An amount of 0 or below costs 0.
void CentConvertGiftExchange::SetAmount(double amount)
{
    m_amount = amount;
    m_totalCent = CentOf(m_amount, m_unitPrice);
}

bool CentConvertGiftExchange::Convert()
{
    if (!m_started)
        return false;
    if (m_giftId <= 0)
        throw Exception(QStringLiteral("请选择礼品"));
    if (m_amount <= 0)
        throw Exception(QStringLiteral("兑换数量必须大于0"));
    // The stock may have moved since the gift was chosen (another desk).
    double price = 0, stock = 0;
    m_controller.GetGiftInfo(m_giftId, price, stock);
    m_stock = stock;
    if (stock <= 0 || m_amount > stock)
        throw Exception(StockShortText());
    // The price just read replaces the one from ChooseGift, so the cost is worked out again before
    // it is compared with the balance.
    m_unitPrice = price;
    m_totalCent = CentOf(m_amount, m_unitPrice);
    if (m_totalCent > m_balance)
        throw Exception(BalanceShortText());
    const double centLeft = m_balance - m_totalCent;
    // The key is committed to the journal before the server is asked, so it survives even if the
    // program ends during the call.
    const QString key = OpenRun();
    int detailId = 0;
    try {
        detailId = m_controller.CentOperate(kCentForGift, m_cardId, m_cardNo, m_memberName, m_cardTypeName, m_totalCent,
                                            centLeft, key);
    } catch (const std::exception &e) {
        // Without an answer the points may have been taken: the row stays,
        // and the same exchange again asks under its key.
        if (TMemberController::OutcomeUnknown(e))
            throw Exception(UnknownText(AccountMgrTexts::messageOf(e)));
        // The outcome is known to be a failure here, so the key has nothing left to ask about.
        DropRun(key);
        throw;
    }
    // No detail id means nothing was booked. The exchange stays started and can be tried again.
    if (detailId < 1) {
        DropRun(key);
        return false;
    }
    try {
        KeepExchange(centLeft, key);
    } catch (const Exception &) {
        // The points left the card on the server: give them back rather
        // than leave a card short of points with no exchange to show. The
        // row goes once they are back; else it keeps their key.
        m_context.CancelCentDeduct(detailId, key);
        DropRun(key);
        throw;
    }
    m_balance = centLeft;
    // A second Convert returns false until SetCard starts a new exchange, so a repeated click
    // cannot book twice.
    m_started = false;
    return true;
}

QString CentConvertGiftExchange::OpenRun()
{
    DbTransaction tx(m_db);
    // Amount and points are doubles, so they match within a tolerance: 100.004 points finds a row
    // with 100, 100.01 does not. If several rows match, the oldest supplies the key.
    QString key = m_db.scalar(QStringLiteral("select vhrBookingKey from CentConvertGiftJournal where intMemberCardID=? and"
                                             " intGiftID=? and abs(decAmount-?)<0.00005 and abs(decTotalCent-?)<0.005"
                                             " order by intID limit 1"),
                              {m_cardId, m_giftId, m_amount, m_totalCent})
                      .toString();
    if (key.isEmpty()) {
        // Id128 writes the UUID as 32 hex digits without braces or dashes, which makes a key of 34
        // characters with the suffix.
        key = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
        m_db.exec(QStringLiteral("insert into CentConvertGiftJournal (intMemberCardID, intGiftID, decAmount, decTotalCent,"
                                 " vhrBookingKey, vhrCreateMan, dtmCreateTime) values (?,?,?,?,?,?,?)"),
                  {m_cardId, m_giftId, m_amount, m_totalCent, key, m_context.UserName(), m_context.Now()});
    }
    tx.commit();
    return key;
}

void CentConvertGiftExchange::DropRun(const QString &bookingKey)
{
    m_db.exec(QStringLiteral("delete from CentConvertGiftJournal where vhrBookingKey=?"), {bookingKey});
}

// Removing the journal row, adding the exchange and lowering the stock commit together. The
// journal row therefore disappears only when the exchange is really kept.
void CentConvertGiftExchange::KeepExchange(double centLeft, const QString &bookingKey)
{
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from CentConvertGiftJournal where vhrBookingKey=?"), {bookingKey});
    m_db.exec(QStringLiteral("insert into CentConvertGift (intMemberCardID, vhrMemberCardNO, vhrMemberName,"
                                " vhrMemberCardType, intGiftID, decCentPrice, decAmount, decTotalCent, decCentSurplus,"
                                " dtmCreateTime, intCreateManID, vhrCreateMan) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {m_cardId, m_cardNo, m_memberName, m_cardTypeName, m_giftId, m_unitPrice, m_amount, m_totalCent,
                  centLeft, m_context.Now(), m_context.UserID(), m_context.UserName()});
    m_controller.DecGiftAmount(m_giftId, m_amount);
    tx.commit();
}

} // namespace quellix
