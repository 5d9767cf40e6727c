// Deposits, withdrawals, time-item moves, member-credit repayments and the
// package accounts of sale bills. Each booking the server made is followed by
// the shop's own record; when that record fails the booking is voided on the
// server, or, where the server offers no void, kept as a repair row and the
// user is told so.
#include "AccountXmlWriter.h"
#include "AccountMgrTexts.h"
#include "Tdm_AccountMgr.h"

#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "members/BookingOutcome.h"
#include "members/DepositCreditKey.h"
#include "remote/TServerRefusalException.h"
#include "remote/Tdm_RemoteSvr.h"
#include "core/tools/Money.h"

#include <QSet>
#include <QUuid>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace quellix {

using namespace AccountMgrTexts;

namespace {

constexpr int kMemberCredit = 10;

// A booking's run key goes as one more parameter, and only when there is
// one: a request without a key is the one an older server reads alike.
// FindOnly asks after the key's booking and books nothing.
void setKey(QString &params, const QString &bookingKey, bool findOnly)
{
    if (bookingKey.isEmpty())
        return;
    set(params, "BookingKey", bookingKey);
    if (findOnly)
        set(params, "FindOnly", QStringLiteral("1"));
}

} // namespace

void Tdm_AccountMgr::RebindAfterBooking(int cardId)
{
    // Only the old style keeps balances in the bound data.
    if (cardId != 0 && cardId == m_boundCardId && m_timeItems) {
        ReleaseBoundCard(cardId);
        BindCard(cardId);
    }
}

void Tdm_AccountMgr::AccountsFund(int cardId, const QString &billCode, QStringList &fundLines, const QString &bookingKey,
                                  bool findOnly)
{
    for (int i = int(fundLines.size()) - 1; i >= 0; --i)
        if (fundLines.at(i).startsWith(QLatin1Char('#')))
            fundLines.removeAt(i);
    withPrefix("服务端卡账户充值操作失败：", [&] {
        AccountXmlWriter data(QStringLiteral("Data"), QStringLiteral("GB2312"));
        data.start(QStringLiteral("FundItems"));
        double total = 0;
        for (const QString &line : std::as_const(fundLines)) {
            data.start(QStringLiteral("FundItem"));
            data.attr(QStringLiteral("ID"), get(line, "ID"));
            if (!get(line, "AccountCate").isEmpty())
                data.attr(QStringLiteral("AccountCate"), get(line, "AccountCate"));
            data.attr(QStringLiteral("ItemID"), get(line, "ItemID"));
            data.attr(QStringLiteral("FundTime"), get(line, "FundTime"));
            data.attr(QStringLiteral("FundMoney"), get(line, "FundMoney"));
            data.attr(QStringLiteral("Money"), get(line, "Money"));
            for (const char *optional : {"ACateID", "PackageItemID", "LifeLimitDate", "PackageLifeLimitDate"})
                if (!get(line, optional).isEmpty())
                    data.attr(QString::fromLatin1(optional), get(line, optional));
            data.end();
            total += get(line, "FundMoney").toDouble();
        }
        QString params;
        set(params, "CardID", QString::number(cardId));
        set(params, "BillCode", billCode);
        set(params, "Data", data.finish());
        setKey(params, bookingKey, findOnly);
        const QDomDocument reply = CallBooking(QStringLiteral("Card_AccountsFund_2"), params, true, billCode, QString(),
                                               cardId, 0, total);
        QStringList lines;
        const QDomElement items = reply.documentElement().firstChildElement(QStringLiteral("FundItems"));
        for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            QString line;
            set(line, "ID", attr(e, "ID"));
            set(line, "ItemID", attr(e, "ItemID"));
            set(line, "FundTime", attr(e, "FundTime"));
            set(line, "FundMoney", attr(e, "FundMoney"));
            set(line, "Money", attr(e, "Money"));
            set(line, "AccountDetailID", attr(e, "DetailID"));
            if (e.hasAttribute(QStringLiteral("AccountID")))
                set(line, "AccountID", attr(e, "AccountID"));
            if (e.hasAttribute(QStringLiteral("PackageID")))
                set(line, "PackageID", attr(e, "PackageID"));
            lines << line;
        }
        fundLines = lines;
    });
}

int Tdm_AccountMgr::MoneyAccountFund(int cardId, const QString &billCode, double accountMoney, double fundMoney,
                                     const QString &bookingKey, bool findOnly)
{
    const int detailId = withPrefix("会员卡储值账户存款失败：", [&] {
        QString params;
        set(params, "CardID", QString::number(cardId));
        set(params, "BillCode", billCode);
        set(params, "AccountMoney", Number(accountMoney));
        set(params, "FundMoney", Number(fundMoney));
        setKey(params, bookingKey, findOnly);
        const QDomDocument reply = CallBooking(QStringLiteral("Card_MoneyAccountFund"), params, true, billCode, QString(),
                                               cardId, 0, fundMoney);
        return attr(reply.documentElement(), "DetailID").toInt();
    });
    RebindAfterBooking(cardId);
    return detailId;
}

int Tdm_AccountMgr::MoneyAccountWithdrawal(int cardId, const QString &billCode, double money, const QString &bookingKey,
                                           bool findOnly)
{
    const int detailId = withPrefix("服务器请求失败：", [&] {
        QString params;
        set(params, "CardID", QString::number(cardId));
        set(params, "BillCode", billCode);
        set(params, "Money", Number(money));
        setKey(params, bookingKey, findOnly);
        const QDomDocument reply = CallBooking(QStringLiteral("Card_MoneyAccountWithdrawal"), params, true, billCode,
                                               QString(), cardId, 0, money);
        return attr(reply.documentElement(), "DetailID").toInt();
    });
    RebindAfterBooking(cardId);
    return detailId;
}

void Tdm_AccountMgr::TimeItemsTimeChange(int cardId, const QStringList &changeLines, const QString &bookingKey,
                                         bool findOnly)
{
    withPrefix("在服务端执行请求失败: ", [&] {
        AccountXmlWriter data(QStringLiteral("Data"), QStringLiteral("GB2312"));
        data.start(QStringLiteral("ChangeItems"));
        for (const QString &line : changeLines) {
            data.start(QStringLiteral("ChangeItem"));
            const QString package = get(line, "PackageID");
            data.attr(QStringLiteral("PackageID"), package.isEmpty() ? QStringLiteral("0") : package);
            data.attr(QStringLiteral("ItemID"), get(line, "ItemID"));
            data.attr(QStringLiteral("ItemGUID"), get(line, "ItemGUID"));
            data.attr(QStringLiteral("Time"), get(line, "Time"));
            data.attr(QStringLiteral("AccountMoney"), get(line, "AccountMoney"));
            data.end();
        }
        QString params;
        set(params, "CardID", QString::number(cardId));
        set(params, "Data", data.finish());
        setKey(params, bookingKey, findOnly);
        CallBooking(QStringLiteral("Card_TimeItemsTimeChange_2"), params, true, QString(), QString(), cardId, 0, 0);
    });
    RebindAfterBooking(cardId);
}

namespace {

// The value a move's lines take out of the money account (a move back into
// it counts below zero), as the journal keeps it to name the move.
double moveMoney(const QStringList &changeLines)
{
    double money = 0;
    for (const QString &line : changeLines)
        money += get(line, "AccountMoney").toDouble();
    return money;
}

} // namespace

void Tdm_AccountMgr::MoveTimeItems(int cardId, const QStringList &changeLines)
{
    DbConnection &db = m_dao.Connection();
    const QString lines = changeLines.join(QLatin1Char('\n'));
    // The run's key is journalled before the call. The same move of the same
    // card whose outcome is unknown is the one tried again, as told: it goes
    // under its own key, and the server answers what it moved.
    QString bookingKey;
    {
        DbTransaction tx(db);
        bookingKey = db.scalar(QStringLiteral("select vhrBookingKey from Card_TimeItemsChangeJournal where intCardID=? and"
                                              " vhrChangeLines=? and ifnull(vhrBookingKey,'')<>'' order by intID limit 1"),
                               {cardId, lines})
                         .toString();
        if (bookingKey.isEmpty()) {
            bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
            db.exec(QStringLiteral("insert into Card_TimeItemsChangeJournal (intCardID, vhrChangeLines, decMoney, vhrBookingKey,"
                                   " dtmCreateTime) values (?,?,?,?,?)"),
                    {cardId, lines, moveMoney(changeLines), bookingKey, m_dao.Common().GetNow()});
        }
        tx.commit();
    }
    try {
        JournaledByCaller journalled(*this);
        TimeItemsTimeChange(cardId, changeLines, bookingKey);
    } catch (const TServerRefusalException &) {
        db.exec(QStringLiteral("delete from Card_TimeItemsChangeJournal where vhrBookingKey=?"), {bookingKey});
        throw;
    } catch (const std::exception &e) {
        // No answer: the uses may have moved. The row keeps the key.
        throw Exception(text("项目计次账户与储值账户间的调整结果未知：%1\n这次调整可能已在服务器上完成。请在网络恢复后重新打开"
                             "“通卡账户剩余 & 计次余次调整”查看；调整没有完成时，以相同的项目、次数和金额再次调整：本机会向服务器"
                             "核对这次调整，不会重复调整。")
                            .arg(messageOf(e)));
    }
    db.exec(QStringLiteral("delete from Card_TimeItemsChangeJournal where vhrBookingKey=?"), {bookingKey});
}

QStringList Tdm_AccountMgr::ResolveOpenTimeItemMoves()
{
    QStringList texts;
    struct Row
    {
        int card;
        QString lines, key;
        double money;
    };
    QList<Row> rows;
    {
        QSqlQuery q = m_dao.Connection().query(
            QStringLiteral("select intCardID, vhrChangeLines, vhrBookingKey, ifnull(decMoney,0) from Card_TimeItemsChangeJournal"
                           " where ifnull(vhrBookingKey,'')<>'' order by intID"));
        while (q.next())
            rows << Row{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()};
    }
    for (const Row &r : std::as_const(rows)) {
        bool moved = true;
        try {
            JournaledByCaller journalled(*this);
            TimeItemsTimeChange(r.card, r.lines.split(QLatin1Char('\n')), r.key, true);
        } catch (const TServerRefusalException &e) {
            if (!e.message().contains(text("没有该笔记账")))
                continue; // refused for another reason: asked again at the next start
            moved = false;
        } catch (const std::exception &) {
            continue; // the server cannot say now: asked again at the next start
        }
        m_dao.Connection().exec(QStringLiteral("delete from Card_TimeItemsChangeJournal where vhrBookingKey=?"), {r.key});
        texts << (moved ? text("结果未知的项目计次账户与储值账户间的调整(金额 %1元)已在服务器上完成。")
                        : text("结果未知的项目计次账户与储值账户间的调整(金额 %1元)没有在服务器上完成，卡上的账户没有变动。"))
                     .arg(QString::number(r.money, 'f', 2));
    }
    return texts;
}

void Tdm_AccountMgr::WithdrawalAndCreditBack(int cardId, const QString &withdrawalBillCode, double money,
                                             double &fundBalance, double &moneyBalance, int &withdrawalId,
                                             const QString &bookingKey)
{
    QString backCode;
    m_dao.GetNewCreditRepayBillCode(backCode);
    const QDate billDate = m_dao.Common().GetBusinessDate(m_dao.Common().GetNow());
    QString params;
    set(params, "CardID", QString::number(cardId));
    set(params, "Money", Number(money));
    set(params, "WithdrawalBillCode", withdrawalBillCode);
    set(params, "BackCreditBillCode", backCode);
    if (!bookingKey.isEmpty())
        set(params, "BookingKey", bookingKey);
    QDomDocument reply;
    {
        // Keyed, the caller's journal row holds the outcome: no repair row.
        std::optional<JournaledByCaller> journalled;
        if (!bookingKey.isEmpty())
            journalled.emplace(*this);
        reply = CallBooking(QStringLiteral("membercredit_withdrawalandcreditback"), params, true, withdrawalBillCode,
                            QString(), cardId, 0, money);
    }
    const QDomElement root = reply.documentElement();
    withdrawalId = attr(root, "WithdrawalID").toInt();
    moneyBalance = Money::fromText(attr(root, "MoneyBalance"));
    fundBalance = Money::fromText(attr(root, "FundBalance"));
    const int memberId = attr(root, "MemberID").toInt();
    const int backId = attr(root, "BackCreditID").toInt();
    // Sent again under its key, the pair may have its repayment bill here
    // already (its withdrawal record was what failed).
    if (!bookingKey.isEmpty() && backId > 0
        && m_dao.Connection()
                   .scalar(QStringLiteral("select count(*) from Sale_BillPayDetails where intType=3 and intExtraID=? and"
                                          " intCardID=?"),
                           {backId, memberId}, 0)
                   .toInt()
               > 0) {
        RebindAfterBooking(cardId);
        return;
    }
    try {
        m_dao.AddCreditRepayBill(memberId, backCode, QDateTime(billDate, QTime(0, 0)), money, 1, backId, 0, QString());
    } catch (const std::exception &e) {
        // The server offers no void of this pair: the shop keeps a repair
        // row and the user learns that the money did move.
        QString serverData;
        set(serverData, "WithdrawalID", attr(root, "WithdrawalID"));
        set(serverData, "BackCreditID", attr(root, "BackCreditID"));
        set(serverData, "BackCreditBillCode", backCode);
        KeepRepair(QStringLiteral("membercredit_withdrawalandcreditback"), withdrawalBillCode, QString(), cardId, memberId,
                   money, serverData, messageOf(e));
        throw Exception(text("会员卡取款还挂账已在服务端完成，但本地还款单保存失败，已记录待处理：") + messageOf(e));
    }
    RebindAfterBooking(cardId);
}

void Tdm_AccountMgr::BlankOut(const QList<int> &detailIds, const QList<int> &packageIds, const QString &bookingKey,
                              const QList<int> &accountIds)
{
    AccountXmlWriter data(QStringLiteral("Data"), QStringLiteral("utf-8"));
    data.attr(QStringLiteral("Has"), QStringLiteral("1"));
    data.start(QStringLiteral("AccountDetails"));
    for (int id : detailIds) {
        // Each detail goes with the key of the run that booked it.
        data.start(QStringLiteral("DetailID"));
        if (!bookingKey.isEmpty())
            data.attr(QStringLiteral("BookingKey"), bookingKey);
        data.text(QString::number(id));
        data.end();
    }
    data.end();
    data.start(QStringLiteral("InvalidPackageSet"));
    for (int id : packageIds)
        data.textElement(QStringLiteral("PackageID"), QString::number(id));
    data.end();
    if (!accountIds.isEmpty()) {
        data.start(QStringLiteral("InvalidAccountSet"));
        for (int id : accountIds)
            data.textElement(QStringLiteral("AccountID"), QString::number(id));
        data.end();
    }
    QString params;
    set(params, "Data", data.finish());
    Call(QStringLiteral("card_billpackageblankout"), params);
}

void Tdm_AccountMgr::VoidFundDetails(const QList<int> &detailIds, const QString &bookingKey)
{
    if (!detailIds.isEmpty())
        BlankOut(detailIds, {}, bookingKey);
}

void Tdm_AccountMgr::BlankOutBillPackages(int saleBillId)
{
    const QString key = m_dao.BillPackagesKey(saleBillId);
    // What was written back here: the details, packages and accounts.
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(QStringLiteral("Data"), QStringLiteral("utf-8"));
    m_dao.GetBillInvalidItems(saleBillId, doc.documentElement());
    if (key.isEmpty() && attr(doc.documentElement(), "Has").trimmed() != QLatin1String("1"))
        return;
    QList<int> details, packages, accounts;
    const QDomElement root = doc.documentElement();
    const auto ids = [&](const char *set, QList<int> &into) {
        for (QDomElement e = root.firstChildElement(QString::fromLatin1(set)).firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            into << e.text().toInt();
    };
    ids("AccountDetails", details);
    ids("InvalidPackageSet", packages);
    ids("InvalidAccountSet", accounts);
    if (key.isEmpty()) {
        // Sent without a key (by an earlier version): taken back by the
        // ids written back, as then.
        BlankOut(details, packages, QString(), accounts);
        return;
    }
    // Sent under the bill's key: what the key holds is taken back, naming
    // the key, whether or not its answer was written back here.
    if (m_dao.BillPackagesOpen(saleBillId)) {
        int cardId = 0;
        QString billCode;
        QStringList lines;
        m_dao.GetBillPackageItems(saleBillId, cardId, lines, billCode);
        if (cardId > 0 && !lines.isEmpty()) {
            // Asked after, the server books nothing and closes a key that
            // holds nothing, so a request still on its way books nothing.
            try {
                AccountsFund(cardId, billCode, lines, key, true);
            } catch (const TServerRefusalException &e) {
                if (!e.message().contains(text("没有该笔记账")))
                    throw;
                lines.clear();
            }
            details.clear();
            for (const QString &line : std::as_const(lines)) {
                if (const int d = get(line, "AccountDetailID").toInt(); d > 0)
                    details << d;
                if (const int p = get(line, "PackageID").toInt(); p > 0 && !packages.contains(p))
                    packages << p;
            }
        }
    }
    if (details.isEmpty() && packages.isEmpty() && accounts.isEmpty())
        return;
    try {
        BlankOut(details, packages, key, accounts);
    } catch (const TServerRefusalException &e) {
        // The server takes back all or none: one of them cancelled already
        // means an earlier void (whose answer was lost) took them all.
        if (!e.message().contains(text("已经撤销")))
            throw;
    }
}

int Tdm_AccountMgr::MemberCreditBackMoney(int memberId, const QString &billCode, const QString &payText,
                                          int posOperateId, int payMode, double money, const QDate &billDate)
{
    m_memberCreditCache.remove(memberId);
    DbConnection &db = m_dao.Connection();
    // The run's number and key are journalled before the call. A repayment
    // of the same member, amount and way of paying whose outcome is unknown
    // is the one the cashier tries again, as told: it goes under its own
    // number and key.
    QString code = billCode;
    QString bookingKey;
    QDate date = billDate;
    {
        DbTransaction tx(db);
        QSqlQuery open = db.query(QStringLiteral("select vhrBillCode, vhrBookingKey, dtmBillDate from Member_CreditRepayJournal"
                                                 " where intMemberID=? and abs(decMoney-?)<0.005 and intPayMode=? and"
                                                 " ifnull(vhrPayModeText,'')=? order by intID limit 1"),
                                  {memberId, money, payMode, payText});
        if (open.next()) {
            code = open.value(0).toString();
            bookingKey = open.value(1).toString();
            date = open.value(2).toDate();
            open.finish();
        } else {
            open.finish();
            // A number held by a repayment without its bill is not given again.
            if (db.scalar(QStringLiteral("select count(*) from Member_CreditRepayJournal where vhrBillCode=?"), {code}).toInt() > 0) {
                const QString last = db.scalar(QStringLiteral("select max(c) from (select max(vhrBillCode) as c from"
                                                               " Member_CreditAccountBackMoneyRecords union all select"
                                                               " max(vhrBillCode) from Member_CreditRepayJournal)"))
                                         .toString();
                code = Tvx_StrTools::IntToZeroPadStr(last.toLongLong() + 1, int(std::max<qsizetype>(6, last.size())));
            }
            bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
            db.exec(QStringLiteral("insert into Member_CreditRepayJournal (vhrBillCode, intMemberID, decMoney, intPayMode,"
                                   " vhrPayModeText, dtmBillDate, vhrBookingKey, vhrNote, dtmCreateTime) values"
                                   " (?,?,?,?,?,?,?,?,?)"),
                    {code, memberId, money, payMode, payText, billDate, bookingKey, text("正在向服务器提交挂账还款"),
                     m_dao.Common().GetNow()});
        }
        tx.commit();
    }
    int detailId = 0;
    try {
        detailId = m_remote.MemberCredit_AccountBackMoney(memberId, money, code, bookingKey);
    } catch (const std::exception &e) {
        if (BookingOutcomeUnknown(e))
            throw Exception(text("挂账还款的结果未知(单据号 %1)：%2\n这笔还款可能已在服务器上记账，请勿退还顾客的付款。"
                                 "请在网络恢复后为该会员以相同的金额和付款方式再次还款：本机会向服务器核对这笔还款，不会重复记账。")
                                .arg(code, messageOf(e)));
        db.exec(QStringLiteral("delete from Member_CreditRepayJournal where vhrBillCode=?"), {code});
        throw;
    }
    try {
        return writeRepayBill(memberId, code, date, money, payMode, detailId, posOperateId, payText);
    } catch (const std::exception &e) {
        // The row stays with its key: the same repayment again, once the
        // fault is mended, writes the bill without booking again.
        throw Exception(text("挂账还款已在服务端完成(单据号 %1)，但本地还款单保存失败：%2\n请在问题排除后为该会员以相同的金额和付款方式"
                             "再次还款：本机会向服务器核对这笔还款，不会重复记账。")
                            .arg(code, messageOf(e)));
    }
}

int Tdm_AccountMgr::writeRepayBill(int memberId, const QString &code, const QDate &billDate, double money, int payMode,
                                   int detailId, int posOperateId, const QString &payText)
{
    DbConnection &db = m_dao.Connection();
    DbTransaction tx(db);
    const int billId = m_dao.AddCreditRepayBill(memberId, code, QDateTime(billDate, QTime(0, 0)), money, payMode, detailId,
                                                posOperateId, payText);
    db.exec(QStringLiteral("delete from Member_CreditRepayJournal where vhrBillCode=?"), {code});
    tx.commit();
    return billId;
}

QStringList Tdm_AccountMgr::ResolveOpenRepayments()
{
    QStringList texts;
    struct Row
    {
        QString code, key, payText;
        int member, payMode;
        double money;
        QDate date;
    };
    QList<Row> rows;
    {
        QSqlQuery q = m_dao.Connection().query(
            QStringLiteral("select vhrBillCode, vhrBookingKey, ifnull(vhrPayModeText,''), intMemberID, intPayMode, decMoney,"
                           " dtmBillDate from Member_CreditRepayJournal where ifnull(vhrBookingKey,'')<>'' order by intID"));
        while (q.next())
            rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                        q.value(4).toInt(), q.value(5).toDouble(), q.value(6).toDate()};
    }
    for (const Row &r : std::as_const(rows)) {
        int detailId = 0;
        try {
            detailId = m_remote.MemberCredit_AccountBackMoney(r.member, r.money, r.code, r.key, true);
        } catch (const std::exception &e) {
            if (BookingOutcomeUnknown(e) || !messageOf(e).contains(text("没有该笔记账")))
                continue; // the server cannot say now: asked again at the next start
            m_dao.Connection().exec(QStringLiteral("delete from Member_CreditRepayJournal where vhrBillCode=?"), {r.code});
            texts << text("结果未知的挂账还款(单据号 %1，%2元)没有在服务器上记账，会员的挂账欠款没有减少。")
                         .arg(r.code, QString::number(r.money, 'f', 2));
            continue;
        }
        try {
            writeRepayBill(r.member, r.code, r.date, r.money, r.payMode, detailId, 0, r.payText);
        } catch (const std::exception &e) {
            texts << text("结果未知的挂账还款(单据号 %1)已在服务器上记账，但本机的还款单未能保存：%2").arg(r.code, messageOf(e));
            continue;
        }
        texts << text("结果未知的挂账还款(单据号 %1，%2元)已在服务器上记账，本机已补记这张还款单。")
                     .arg(r.code, QString::number(r.money, 'f', 2));
    }
    return texts;
}

QString Tdm_AccountMgr::depositLineCreditKey(int billId, int creditDetailId)
{
    // A credit the line was changed to afterwards has its own key; the
    // deposit's own credit part is under the deposit run's credit key.
    QSqlQuery q = m_dao.Connection().query(
        QStringLiteral("select ifnull(max(vhrCreditBookingKey),''), ifnull(max(vhrBookingKey),'') from Sale_BillPayDetails"
                       " where intType=2 and intBillID=? and intCardDetailID=?"),
        {billId, creditDetailId});
    if (!q.next())
        return {};
    const QString changed = q.value(0).toString();
    return !changed.isEmpty() ? changed : DepositCreditKey(q.value(1).toString());
}

void Tdm_AccountMgr::ChangeDepositPayMode(int payLineId, int oldPayMode, int newPayMode, double money,
                                          int oldCardDetailId, int memberId, const QString &billCode)
{
    // The same mode again changes nothing: cancelling the credit and storing
    // no detail would leave the deposit paid by credit that no longer exists.
    if (oldPayMode == newPayMode)
        return;
    DbConnection &db = m_dao.Connection();
    if (oldPayMode == kMemberCredit) {
        // The shop's row changes first, inside a transaction that is kept
        // only when the server cancelled the credit.
        // A credit the deposit's run booked goes back under its key.
        const QString bookingKey = depositLineCreditKey(payLineId, oldCardDetailId);
        DbTransaction tx(db);
        m_dao.SetDepositPayMode(payLineId, newPayMode, 0);
        db.exec(QStringLiteral("update Sale_BillPayDetails set vhrCreditBookingKey=null where intType=2 and intBillID=?"),
                {payLineId});
        MemberCreditConsumeCancel(oldCardDetailId, bookingKey);
        try {
            tx.commit();
        } catch (const std::exception &e) {
            QString serverData;
            set(serverData, "CancelledCreditDetailID", QString::number(oldCardDetailId));
            KeepRepair(QStringLiteral("MemberCredit_ConsumeCancel"), billCode, QString(), 0, memberId, money, serverData,
                       messageOf(e));
            throw Exception(text("会员挂账已在服务端撤销，但本地付款方式未能保存，已记录待处理：") + messageOf(e));
        }
        return;
    }
    if (newPayMode == kMemberCredit) {
        // The change's own key, written on the line before the credit is
        // sent: a change whose answer never came is the one the cashier
        // makes again, under the same key, and the next start asks after it.
        QString bookingKey = db.scalar(QStringLiteral("select ifnull(max(vhrCreditBookingKey),'') from Sale_BillPayDetails"
                                                      " where intType=2 and intBillID=? and intPayMode<>?"),
                                       {payLineId, kMemberCredit}, QString())
                                 .toString();
        if (bookingKey.isEmpty()) {
            bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".1");
            db.exec(QStringLiteral("update Sale_BillPayDetails set vhrCreditBookingKey=?, intCreditChangeMemberID=?,"
                                   " decCreditChangeMoney=?, vhrCreditChangeBillCode=? where intType=2 and intBillID=?"),
                    {bookingKey, memberId, money, billCode, payLineId});
        }
        m_memberCreditCache.remove(memberId);
        double fund = 0;
        int detailId = 0;
        try {
            detailId = m_remote.MemberCredit_GenerateConsumeDetail(memberId, money, billCode, false, fund, bookingKey);
        } catch (const std::exception &e) {
            if (BookingOutcomeUnknown(e))
                throw Exception(text("会员挂账的结果未知(单据号 %1)：%2\n这笔挂账可能已在服务器上记账。请在网络恢复后再次把这笔付款改为"
                                     "会员挂账：本机会向服务器核对，不会重复记账；本机也会在下次启动时核对。")
                                    .arg(billCode, messageOf(e)));
            db.exec(QStringLiteral("update Sale_BillPayDetails set vhrCreditBookingKey=null where intType=2 and intBillID=?"),
                    {payLineId});
            throw;
        }
        try {
            m_dao.SetDepositPayMode(payLineId, newPayMode, detailId);
        } catch (const std::exception &e) {
            // The credit stands under the line's key: the same change again,
            // or the next start, writes it here without booking again.
            throw Exception(text("会员挂账已在服务端记账(单据号 %1)，但本地付款方式未能保存：%2\n本机会在下次启动时补记，"
                                 "不会重复记账。")
                                .arg(billCode, messageOf(e)));
        }
        return;
    }
    m_dao.SetDepositPayMode(payLineId, newPayMode, 0);
}

QStringList Tdm_AccountMgr::ResolveOpenDepositCreditChanges()
{
    QStringList texts;
    struct Row
    {
        int bill, member;
        double money;
        QString code, key;
    };
    QList<Row> rows;
    {
        QSqlQuery q = m_dao.Connection().query(
            QStringLiteral("select intBillID, max(ifnull(intCreditChangeMemberID,0)), max(ifnull(decCreditChangeMoney,0)),"
                           " max(ifnull(vhrCreditChangeBillCode,'')), max(vhrCreditBookingKey) from Sale_BillPayDetails"
                           " where intType=2 and ifnull(vhrCreditBookingKey,'')<>'' and intPayMode<>?"
                           " group by intBillID order by intBillID"),
            {kMemberCredit});
        while (q.next())
            rows << Row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toString(),
                        q.value(4).toString()};
    }
    for (const Row &r : std::as_const(rows)) {
        int detailId = 0;
        double fund = 0;
        try {
            detailId = m_remote.MemberCredit_GenerateConsumeDetail(r.member, r.money, r.code, false, fund, r.key, QString(),
                                                                   true);
        } catch (const std::exception &e) {
            if (BookingOutcomeUnknown(e) || !messageOf(e).contains(text("没有该笔记账")))
                continue; // the server cannot say now: asked again at the next start
            m_dao.Connection().exec(
                QStringLiteral("update Sale_BillPayDetails set vhrCreditBookingKey=null where intType=2 and intBillID=?"),
                {r.bill});
            texts << text("充值单【%1】结果未知的改为会员挂账没有在服务器上记账，付款方式没有改变。").arg(r.code);
            continue;
        }
        try {
            m_dao.SetDepositPayMode(r.bill, kMemberCredit, detailId);
        } catch (const std::exception &e) {
            texts << text("充值单【%1】改为会员挂账已在服务器上记账，但本机的付款方式未能保存：%2").arg(r.code, messageOf(e));
            continue;
        }
        texts << text("充值单【%1】结果未知的改为会员挂账(%2元)已在服务器上记账，本机已补记。")
                     .arg(r.code, QString::number(r.money, 'f', 2));
    }
    return texts;
}

void Tdm_AccountMgr::FundBillPackages(int saleBillId)
{
    // The settling run's key, written with the settled mark: sent again
    // under it, the packages are answered with their first booking. A bill
    // settled without one gets its own before anything is sent.
    QString bookingKey = m_dao.BillPackagesKey(saleBillId);
    // A package the server refused, or one that cannot be sent, is not
    // sent again at the next start.
    const auto dropKey = [&] {
        try {
            m_dao.ClearBillPackagesKey(saleBillId);
        } catch (const std::exception &e) {
            LogText(text("账单套餐的记账标识未能清除：") + messageOf(e));
        }
    };
    int cardId = 0;
    QString billCode;
    QStringList lines;
    try {
        m_dao.GetBillPackageItems(saleBillId, cardId, lines, billCode);
    } catch (const std::exception &) {
        if (!bookingKey.isEmpty())
            dropKey();
        throw;
    }
    if (cardId <= 0 || lines.isEmpty() || !m_dao.BillPackagesOpen(saleBillId))
        return;
    if (bookingKey.isEmpty()) {
        bookingKey = QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".0");
        m_dao.KeyBillPackages(saleBillId, bookingKey);
    }
    try {
        // The bill's key holds the outcome: no repair row.
        const JournaledByCaller journalled(*this);
        AccountsFund(cardId, billCode, lines, bookingKey);
    } catch (const std::exception &e) {
        if (BookingRefused(e)) {
            dropKey();
            throw;
        }
        throw Exception(text("会员卡充套餐的结果未知：%1\n这些套餐可能已在服务器上充值：本机会在下次启动时向服务器核对并补记，"
                             "不会重复充值；作废本账单会撤销服务器上已充的套餐。")
                            .arg(messageOf(e)));
    }
    try {
        m_dao.SetPackageItemAccounts(saleBillId, lines);
    } catch (const std::exception &e) {
        // The server holds them under the bill's key: the next start writes
        // them back (sent again, they are answered with what was booked),
        // or the bill's void takes them back.
        throw Exception(text("会员卡的套餐已在服务端充值，但本地记录保存失败：%1\n本机会在下次启动时补记，不会重复充值；"
                             "作废本账单会撤销服务器上的套餐。")
                            .arg(messageOf(e)));
    }
}

QStringList Tdm_AccountMgr::ResolveOpenBillPackages(const std::function<bool(int billId)> &busy)
{
    QStringList texts;
    for (const int billId : m_dao.BillsWithOpenPackages()) {
        if (busy && busy(billId))
            continue;
        QString billCode;
        {
            QSqlQuery q = m_dao.Connection().query(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {billId});
            if (q.next())
                billCode = q.value(0).toString();
        }
        try {
            FundBillPackages(billId);
        } catch (const std::exception &e) {
            if (!BookingRefused(e) && !m_dao.BillPackagesKey(billId).isEmpty())
                continue; // the server cannot say now: asked again later
            texts << text("账单【%1】结果未知的会员卡套餐没有在服务器上充值：%2").arg(billCode, messageOf(e));
            continue;
        }
        texts << text("账单【%1】结果未知的会员卡套餐已在服务器上充值，本机已补记。").arg(billCode);
    }
    return texts;
}

void Tdm_AccountMgr::CancelDepositDetails(int billId, const QList<int> &details)
{
    QSqlQuery bill = m_dao.Connection().query(
        QStringLiteral("select ifnull(intSaleType,0), ifnull(vhrCode,'') from SaveMoneyBill where intID=?"), {billId});
    const bool package = bill.next() && bill.value(0).toInt() == 3;
    const QString billCode = package ? QString() : bill.value(1).toString();
    bill.finish();
    const auto alreadyCancelled = [](const Exception &e) { return e.message().contains(QStringLiteral("已经撤销")); };
    QList<int> cardDetails = details;
    if (package) {
        // A package deposit booked under its run's key is voided naming the
        // key, its details all or none (a refusal that one was cancelled
        // already means the earlier void took them all); its member credit
        // goes back with the ledger's cancel below.
        const QString key = m_dao.Connection()
                                .scalar(QStringLiteral("select ifnull(max(vhrBookingKey),'') from Sale_BillPayDetails where"
                                                       " intType=2 and intBillID=?"),
                                        {billId}, QString())
                                .toString();
        QList<int> keyed;
        cardDetails.clear();
        for (const int id : details)
            (id > 0 && !key.isEmpty() ? keyed : cardDetails) << id;
        if (!keyed.isEmpty()) {
            try {
                BlankOut(keyed, {}, key);
            } catch (const TServerRefusalException &e) {
                if (!alreadyCancelled(e))
                    throw;
            }
        }
    }
    // Each detail the ledger takes back, with the key it was booked under
    // (empty for none), at the same place.
    QStringList ledger, ledgerKeys;
    // Every line of a deposit paid several ways names its deposit: each
    // detail is taken back once.
    QSet<int> seen;
    for (const int id : std::as_const(cardDetails)) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // A package card's deposit, the member credit and a deposit the
        // mirror's replay booked are the ledger's; a money or count card's
        // deposit made online is the single deposit verb's own detail.
        // The replay booked it under its call's key (none for a call an
        // earlier version queued): it goes back under that key.
        QString replayKey;
        bool replayed = false;
        if (id > 0 && !package) {
            QSqlQuery call = m_dao.Connection().query(QStringLiteral("select ifnull(vhrBookingKey,'') from"
                                                                     " su_LocalReduCallRecords where intDetailID=? and"
                                                                     " intAction in (3,10) and dtmCompleteTime is not null"
                                                                     " and vhrBillCode=? order by intID desc limit 1"),
                                                      {id, billCode});
            replayed = call.next();
            replayKey = replayed ? call.value(0).toString() : QString();
        }
        if (id < 0 && !package) {
            // The member credit the deposit was paid with: booked under the
            // credit key of the deposit's run, it is taken back under that
            // key, the id alone may be another's on a restored server. One
            // an earlier version booked has none and goes with the ledger's.
            const QString creditKey = depositLineCreditKey(billId, -id);
            if (!creditKey.isEmpty()) {
                try {
                    MemberCreditConsumeCancel(-id, creditKey);
                } catch (const Exception &e) {
                    if (!alreadyCancelled(e))
                        throw;
                }
                continue;
            }
        }
        if (package || id < 0 || replayed) {
            ledger << QString::number(id);
            ledgerKeys << replayKey;
            continue;
        }
        // A deposit booked under its run's key is cancelled under it: on a
        // server restored from an older copy the id alone may be another
        // card's deposit.
        const QString key = m_dao.Connection()
                                .scalar(QStringLiteral("select ifnull(max(vhrBookingKey),'') from Sale_BillPayDetails where"
                                                       " intType=2 and intBillID=? and intExtraID=?"),
                                        {billId, id}, QString())
                                .toString();
        try {
            m_remote.Member_AccountConsumeCancel(id, key);
        } catch (const Exception &e) {
            if (!alreadyCancelled(e))
                throw;
        }
    }
    if (ledger.isEmpty())
        return;
    const auto cancelLedger = [&](const QStringList &ids, const QStringList &keys) {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DetailIDSet"), ids.join(QLatin1Char(',')));
        if (std::any_of(keys.begin(), keys.end(), [](const QString &k) { return !k.isEmpty(); }))
            Tvx_StrTools::SetParamValue(params, QStringLiteral("BookingKeySet"), keys.join(QLatin1Char(',')));
        m_remote.CommonRemoteCall(QStringLiteral("card_accountdetailbatchcancel"), params);
    };
    try {
        cancelLedger(ledger, ledgerKeys);
    } catch (const TServerRefusalException &e) {
        // The server gives back all of them or none: one of them given back
        // before (an earlier void whose answer was lost) refuses the lot,
        // and each is then sent on its own, so those that stand go back.
        if (!alreadyCancelled(e))
            throw;
        if (ledger.size() > 1)
            for (qsizetype at = 0; at < ledger.size(); ++at) {
                try {
                    cancelLedger({ledger.at(at)}, {ledgerKeys.at(at)});
                } catch (const TServerRefusalException &one) {
                    if (!alreadyCancelled(one))
                        throw;
                }
            }
    }
}

} // namespace quellix
