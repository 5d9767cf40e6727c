#pragma once

// The wallet trades and the deposit bills of a scale shop (ScaleShop.h), in
// proportion to its sale bills: one cash-paid sale bill in five paid by a
// wallet instead, Alipay and WeChat Pay in turn, and a deposit bill per
// thirty sale bills, paid in cash, by bank card or by either wallet. Each
// row has the form the program's own writers give it: a trade as the
// payment dialog records it and the bill's save links it to its pay line,
// a deposit as the deposit settlement writes it with its pay line. The
// trades are numbered as the chain server numbers them, in the order they
// were made, so FeedServerTrades gives the server the same trades the shop
// keeps.
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quellix::bench::scale::trades {

constexpr int kWalletEvery = 5;
constexpr int kDepositEvery = 30;
constexpr int kAlipay = 1;
constexpr int kWeChatPay = 2;
// The sale and deposit pay modes of the two wallets.
constexpr int kAlipayPayMode = 22;
constexpr int kWeChatPayMode = 23;
// Bill kinds a trade pays.
constexpr int kSaleBill = 1;
constexpr int kDepositBill = 2;

inline QString tradeNo(const QDateTime &at, int payKind, qint64 serverId)
{
    return at.toString(QStringLiteral("yyyyMMdd")) + (payKind == kAlipay ? QStringLiteral("2200") : QStringLiteral("4200"))
           + QStringLiteral("%1").arg(serverId, 8, 10, QLatin1Char('0'));
}

// A prepared statement of one connection, run once per set of values.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            report(sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt && m_ok; }
    Statement &bind(const QVariantList &values)
    {
        sqlite3_reset(m_stmt);
        for (int i = 0; i < values.size() && m_stmt; ++i) {
            const QVariant &v = values[i];
            if (v.isNull())
                sqlite3_bind_null(m_stmt, i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            else {
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text(m_stmt, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
        return *this;
    }
    // The next row, false at the end (and on a failure, which ok() tells).
    bool next()
    {
        if (!m_stmt)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            report(sqlite3_sql(m_stmt));
        return false;
    }
    void run()
    {
        while (next()) {
        }
    }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double real(int i) const { return sqlite3_column_double(m_stmt, i); }
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)));
    }
    qint64 lastId() const { return sqlite3_last_insert_rowid(m_db); }

private:
    void report(const char *sql)
    {
        if (m_ok)
            std::fprintf(stderr, "generator: %s: %s\n", sqlite3_errmsg(m_db), sql);
        m_ok = false;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = true;
};

// One trade as the shop keeps it: what it paid and when.
struct Trade
{
    QDateTime at;
    int payKind = kAlipay;
    double money = 0;
    int billCate = kSaleBill;
    QString billCode;
    qint64 payLine = 0;
};

// Writes the deposits and the trades into the shop `db` the generator has
// just filled with its sale bills, members and cards, in its transaction.
inline bool WriteTradesAndDeposits(sqlite3 *db)
{
    std::vector<Trade> trades;
    bool ok = true;
    // The wallet-paid sale bills: settled, kept, paid in cash by the
    // generator; their pay line takes the wallet's pay mode.
    {
        Statement bills(db, "select b.vhrBillCode, b.dtmCreateTime, d.intID, d.decPayMoney from Sale_Bill b join "
                            "Sale_BillPayDetails d on d.intBillID=b.intID and d.intType=1 where b.intIsAccount=1 and "
                            "b.intBackOut=0 and d.intPayMode=1 and b.intID % 5 = 2 order by b.intID");
        while (bills.next()) {
            Trade t;
            t.at = QDateTime::fromString(bills.text(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            t.payKind = trades.size() % 2 == 0 ? kAlipay : kWeChatPay;
            t.money = bills.real(3);
            t.billCode = bills.text(0);
            t.payLine = bills.integer(2);
            trades.push_back(t);
        }
        ok = ok && bills.ok();
        Statement mode(db, "update Sale_BillPayDetails set intPayMode=? where intID=?");
        for (const Trade &t : trades)
            mode.bind({t.payKind == kAlipay ? kAlipayPayMode : kWeChatPayMode, t.payLine}).run();
        ok = ok && mode.ok();
    }
    // The deposits, on the days of the sale bills, each on a card of the
    // mirror as the deposit window finds it.
    {
        QDate first, last;
        int sales = 0;
        {
            Statement span(db, "select min(dtmFillDate), max(dtmFillDate), count(*) from Sale_Bill");
            if (span.next()) {
                first = QDate::fromString(span.text(0).left(10), Qt::ISODate);
                last = QDate::fromString(span.text(1).left(10), Qt::ISODate);
                sales = int(span.integer(2));
            }
            ok = ok && span.ok();
        }
        const qint64 days = first.isValid() ? first.daysTo(last) + 1 : 0;
        const int perDay = days > 0 ? std::max(1, int(sales / kDepositEvery / days)) : 0;
        Statement card(db, "select c.vhrCardNo, t.vhrName, m.vhrName, c.intID from su_member_CardInfo c join "
                           "su_member_CardType t on t.intID=c.intCardTypeID join su_member_Info m on m.intID=c.intMemberID "
                           "where c.intID=?");
        Statement cards(db, "select count(*) from su_member_CardInfo");
        const qint64 cardCount = cards.next() ? cards.integer(0) : 0;
        Statement deposit(db, "insert into SaveMoneyBill (uGUID, vhrCode, intMemberCardID, vhrMemberCardNO, "
                              "vhrMemberCardType, vhrMemberName, intSaleType, decFUNDMoney, decAccountMoney, intTime, "
                              "decFundSurplus, decAccountSurplus, intTimeSurplus, decPresentMoney, decPresentCent, "
                              "intCreateManID, vhrCreateMan, dtmCreateTime, dtmBillDate, intStationID, intInStati) values "
                              "(?,?,?,?,?,?,1,?,?,0,?,?,0,?,?,1,'管理员',?,?,1,1)");
        Statement payLine(db, "insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intExtraID, "
                              "intPosOperateID, intCardDetailID, dtmPayTime, vhrGUID) values (2,?,?,?,0,null,null,?,?)");
        // Numbered on from the shop's last deposit bill, as the deposit
        // window numbers them: deposits written before keep theirs.
        Statement lastCode(db, "select ifnull(max(vhrCode),0) from SaveMoneyBill");
        int code = lastCode.next() ? int(lastCode.integer(0)) : 0;
        ok = ok && lastCode.ok();
        for (qint64 d = 0; d < days && cardCount > 0 && ok; ++d) {
            const QDate day = first.addDays(d);
            for (int k = 0; k < perDay; ++k) {
                ++code;
                // Through the shop's open hours, the first at opening.
                const QDateTime at(day, QTime(9, 0).addSecs(k * 36000 / perDay));
                const QString made = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                card.bind({1 + code % cardCount});
                if (!card.next())
                    continue;
                const double paid = 100 * (1 + code % 5), account = paid + 20;
                const QString billCode = QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
                deposit
                    .bind({QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), billCode, card.integer(3),
                           card.text(0), card.text(1), card.text(2), paid, account, paid * 3, account * 3, 20.0, 0.0, made,
                           day.toString(Qt::ISODate)})
                    .run();
                const qint64 billId = deposit.lastId();
                const int modes[] = {1, 6, kAlipayPayMode, kWeChatPayMode};
                const int mode = modes[code % 4];
                const QString guid = QUuid::createUuid().toString(QUuid::Id128).toUpper().left(16);
                payLine.bind({billId, mode, paid, made, guid}).run();
                if (mode == kAlipayPayMode || mode == kWeChatPayMode) {
                    Trade t;
                    t.at = at;
                    t.payKind = mode == kAlipayPayMode ? kAlipay : kWeChatPay;
                    t.money = paid;
                    t.billCate = kDepositBill;
                    t.billCode = billCode;
                    t.payLine = payLine.lastId();
                    trades.push_back(t);
                }
            }
        }
        ok = ok && card.ok() && cards.ok() && deposit.ok() && payLine.ok();
    }
    // The trades in the order they were made, each numbered by the server's
    // key: recorded paid by the payment dialog (its handle as the operator
    // mark) and linked to the pay line of its bill when the bill was saved.
    std::stable_sort(trades.begin(), trades.end(), [](const Trade &a, const Trade &b) { return a.at < b.at; });
    Statement trade(db, "insert into Alipay_TradeDetails (vhrTradeNo, dtmTradeTime, intNHID, decMoney, decReceiptMoney, "
                        "vhrBuyerLogonID, intStatus, intPayKind, intPayDetailID, intBillCate, vhrBillCode) values "
                        "(?,?,?,?,?,?,1,?,?,?,?)");
    for (std::size_t i = 0; i < trades.size() && ok; ++i) {
        const Trade &t = trades[i];
        const qint64 serverId = qint64(i) + 1;
        trade
            .bind({tradeNo(t.at, t.payKind, serverId), t.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), serverId, t.money,
                   t.money, t.payKind == kAlipay ? QStringLiteral("cus***@example.com") : QString(""), t.payKind,
                   t.payLine, t.billCate, t.billCode})
            .run();
    }
    return ok && trade.ok();
}

// Gives the chain server's wallet trades `server` (its SvrWalletTrades
// table made) the trades the shop `shopFile` keeps, as the server wrote
// them when it charged them for `chain`, in place of the chain's trades it
// held: each under the key its number carries.
inline bool FeedServerTrades(const QSqlDatabase &server, const QString &shopFile, const QString &chain)
{
    sqlite3 *shop = nullptr;
    if (sqlite3_open_v2(shopFile.toUtf8().constData(), &shop, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(shop);
        return false;
    }
    bool ok = true;
    {
        Statement local(shop, "select vhrTradeNo, intPayKind, decMoney, decReceiptMoney, vhrBuyerLogonID, dtmTradeTime "
                              "from Alipay_TradeDetails order by intID");
        QSqlDatabase db = server;
        ok = db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM SvrWalletTrades WHERE Chain=?"));
        q.addBindValue(chain);
        ok = ok && q.exec();
        QSqlQuery add(db);
        add.prepare(QStringLiteral("INSERT INTO SvrWalletTrades (ID, TradeNo, PayKind, Money, ReceiptMoney, BuyerLogonID, "
                                   "Status, TradeTime, Chain) VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)"));
        while (ok && local.next()) {
            const QString number = local.text(0);
            // The server keeps no buyer for a WeChat Pay trade.
            const QVariant buyer = local.integer(1) == kAlipay ? QVariant(local.text(4)) : QVariant(QMetaType::fromType<QString>());
            for (const QVariant &v : {QVariant(number.right(8).toLongLong()), QVariant(number), QVariant(local.integer(1)),
                                      QVariant(local.real(2)), QVariant(local.real(3)), buyer, QVariant(local.text(5)),
                                      QVariant(chain)})
                add.addBindValue(v);
            ok = add.exec();
        }
        ok = ok && local.ok() && db.commit();
        if (!ok)
            db.rollback();
    }
    sqlite3_close(shop);
    return ok;
}

} // namespace quellix::bench::scale::trades
