#pragma once

// The modules a cashier settlement runs through, built over one database
// file and one card-account client: the stock, the sale data module, the
// upload queue, the payment with the card hooks and the settlement. The test
// and the helper process it kills build the same graph.
#include "tests/testmain/FakeSaleHost.h"
#include "tests/testmain/FakeStockOperator.h"
#include "chain_accounts/IMirrorTableDownload.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IDaoCommon.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "payment/BillMultiPay.h"
#include "payment/CardAccountHooks.h"
#include "tests/payment/FakeCardBookings.h"
#include "tests/payment/ItemFrameStub.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/ISaleStock.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "stock/TDM_Material.h"
#include "upload/UpLoadData.h"

#include <functional>
#include <memory>

namespace quellix::test {

inline QDateTime settleNow()
{
    return {QDate(2026, 12, 14), QTime(10, 0)};
}

class SettleCommon : public IDaoCommon
{
public:
    QDateTime GetNow() override { return settleNow(); }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    int GetCurrentOptPersID() override { return 7; }
    int GetCurrentStationID() override { return 3; }
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return m_payModes; }
    void LogText(const QString &text) override { logged << text; }
    // The lines that are written whatever the logging switch says.
    void LogRecord(const QString &text) override { recorded << text; }
    QStringList logged;
    QStringList recorded;

private:
    MemTable m_payModes;
};

class SettleUploads : public IUploadQueue
{
public:
    void Enqueue(const QString &, const QString &, int, int, bool) override {}
};

class SettleMirror : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int) override {}
};

// The real stock, which can be told to fail after it wrote its bills.
class SettleStock : public ISaleStock
{
public:
    explicit SettleStock(TDM_Material &material) : m_material(material) {}
    bool BookSaleBill(int billId, const QString &billGuid) override
    {
        const bool booked = m_material.BookSaleBill(billId, billGuid);
        if (failBooking)
            throw Exception(QStringLiteral("结算失败,出库未完成!"));
        return booked;
    }
    bool HasEnoughStock(int billKind, int productId, double quantity) override
    {
        return m_material.HasEnoughStock(billKind, productId, quantity);
    }
    bool RevokeBillsByOPKey(const QString &billCode) override { return m_material.RevokeBillsByOPKey(billCode); }
    bool failBooking = false;

private:
    TDM_Material &m_material;
};

// The numbers a code rule hands out: one above the highest in use.
inline QString nextSettleCode(DbConnection &db, const QString &maxCodeSql)
{
    const QString max = db.scalar(maxCodeSql).toString();
    return QStringLiteral("%1").arg(max.right(6).toInt() + 1, 6, 10, QLatin1Char('0'));
}

struct SettleGraph
{
    // Points the bound card earns per 100 of money paid.
    static constexpr double kPointsPer100 = 10;

    // `batched`: the card's money goes in one batch, as the cashier sends it.
    SettleGraph(DbConnection &connection, Tdm_RemoteSvr &remote, bool batched = false)
        : db(connection), profile(connection)
    {
        dao = std::make_unique<Tdm_DAO>(db, common, uploads);
        accounts = std::make_unique<Tdm_AccountMgr>(remote, *dao, mirror);
        stockKeeper.clock = [this] {
            if (OnStockClock)
                OnStockClock();
            return settleNow();
        };
        stockKeeper.userId = 7;
        stockKeeper.userName = QStringLiteral("收银员");
        stockKeeper.shopName = QStringLiteral("一号店");
        stockKeeper.makeNewCode = [this](const QString &sql, const QString &) { return nextSettleCode(db, sql); };
        material = std::make_unique<TDM_Material>(db, profile, stockKeeper);
        material->LoadSettings();
        stock = std::make_unique<SettleStock>(*material);
        upload = std::make_unique<UpLoadData>(db.settings(), uploads);
        saleHost.clock = [this] {
            if (OnSaleClock)
                OnSaleClock();
            return settleNow();
        };
        saleHost.userId = 7;
        saleHost.userName = QStringLiteral("收银员");
        saleHost.shopId = 12;
        saleHost.stationId = 3;
        saleHost.makeNewCode = [this](const QString &sql, const QString &) { return nextSettleCode(db, sql); };
        saleHost.onRecalc = [this](int type, int, const QDateTime &, const QDateTime &) {
            if (OnRecalc)
                OnRecalc();
            recalcs << type;
        };
        sale = std::make_unique<TDM_Sale>(db, profile, lock, *dao, *stock, *upload, saleHost);
        sale->LoadSettings();
        SaleSettlement::Context c{db, *sale, *stock, lock, *dao, *accounts};
        settleHost.clock = [] { return settleNow(); };
        settleHost.userName = QStringLiteral("收银员");
        settleHost.onLog = [this](const QString &line) {
            logged << line;
            if (OnSettleLog)
                OnSettleLog(line);
        };
        c.host = &settleHost;
        c.remote = &remote;
        settlement = std::make_unique<SaleSettlement>(std::move(c));
        pay = std::make_unique<BillMultiPay>(db, [] { return settleNow(); });
        CardAccountHooks::Settings points;
        points.pointsRatio = [this](int card) { return card == boundCard ? kPointsPer100 : 0.0; };
        bookings = std::make_unique<CardAccountHooks>(*pay, *accounts, points);
        bookings->Connect();
        // Else line by line: each card effect is a booking of its own, the
        // harder case for a settlement cut short.
        if (!batched) {
            lineByLine = std::make_unique<FakeCardBookings>(bookings.get());
            lineByLine->byBatch = false;
            pay->SetCardBookings(lineByLine.get());
        } else {
            // Below the journal: the batch is written down before this is
            // called and its answer after it returns.
            lineByLine = std::make_unique<FakeCardBookings>(bookings.get());
            lineByLine->batchCardPay = [this](bool trial, QStringList &items) {
                if (!trial && OnBatchSend)
                    OnBatchSend();
                bookings->BatchCardPay(trial, items);
                if (!trial && OnBatchAnswered)
                    OnBatchAnswered();
            };
            pay->SetCardBookings(lineByLine.get());
        }
        cards.memberCreditInfo = [this](int member) { return CardAccountHooks::MemberCreditInfo(*accounts, member); };
        pay->SetCardLookUp(&cards);
        cards.cardInfo = [](int card) { return std::optional<PayCardInfo>(payCard(QStringLiteral("C%1").arg(card), 10000)); };
        settlement->JournalBookings(*pay);
        pay->totals().shouldPayQuantity = 1;
        pay->totals().centRate = 1;
    }

    // A bill of `cardMoney` from the money card and `cash` in cash.
    void mixedPayment(int card, double cardMoney, double cash)
    {
        boundCard = card;
        pay->SetMoneyCard(card);
        pay->ResetLines();
        pay->totals().shouldPayMoney = cardMoney + cash;
        const int money = pay->AddLine(pmMoneyCard);
        pay->SetLineMoneyCard(money, card, false);
        if (!pay->TypeAmount(money, cardMoney).posted)
            throw Exception(QStringLiteral("card line refused"));
        const int cashLine = pay->AddLine(pmCash);
        if (!pay->TypeAmount(cashLine, cash).posted)
            throw Exception(QStringLiteral("cash line refused"));
        if (!pay->IsFullyPaid())
            throw Exception(QStringLiteral("not fully paid"));
    }
    // One line of a payment: a money card's money (its card), the bound
    // card's points (worth `amount` of money), cash, a member's credit
    // (`card` is the member), uses of a count card (`amount` uses), or uses
    // of a card's time item, alone or in a package (`account`), by count
    // settle.
    struct PayPart
    {
        int payMode = pmCash;
        int card = 0;
        double amount = 0;
        // A count-settle part's time item; last, so {mode, card, amount}
        // reads as the cashier types it.
        int account = 0;
    };
    // A bill paid by the parts, as the cashier types them, `card` bound to
    // it: it earns the points and its points pay. A count-settle part pays
    // the bill's next service line (`billId`'s entries in their order).
    void plannedPayment(int card, const QList<PayPart> &parts, int billId = 0)
    {
        boundCard = card;
        // The look-up shows each card with more money and points than any
        // bill takes: the server says whether they are there.
        cards.cardInfo = [](int id) {
            PayCardInfo info = payCard(QStringLiteral("C%1").arg(id), 100000);
            info.cardID = id;
            info.surplusMoney = 100000;
            info.centSurplus = 100000;
            return std::optional<PayCardInfo>(info);
        };
        pay->SetMoneyCard(card);
        pay->ResetLines();
        const auto byUses = [](const PayPart &p) { return p.payMode == pmOldCountCard || p.payMode == pmCountSettle; };
        double total = 0;
        int uses = 0;
        pay->totals().boundCountCard = 0;
        for (const PayPart &p : parts) {
            if (!byUses(p))
                total += p.amount;
            if (p.payMode == pmOldCountCard) {
                uses += int(p.amount);
                pay->totals().boundCountCard = p.card;
            }
        }
        pay->totals().shouldPayMoney = total;
        pay->totals().shouldPayTimeOld = uses;
        QList<int> services;
        if (billId > 0) {
            QSqlQuery q = db.query(QStringLiteral("select intID from Sale_BillEntry where intBillID=? and intItemType=1 order by intID"),
                                   {billId});
            while (q.next())
                services << q.value(0).toInt();
        }
        pay->paidItems().clear();
        for (const PayPart &p : parts) {
            const int line = pay->AddLine(p.payMode);
            if (p.payMode == pmMoneyCard || p.payMode == pmPoints)
                pay->SetLineMoneyCard(line, p.card, false);
            // A member's credit: `card` names the member.
            if (p.payMode == pmMemberCredit)
                pay->SetLineCreditMember(line, p.card, false);
            if (p.payMode == pmOldCountCard) {
                // The look-up shows more uses than any bill takes: the
                // server says whether they are there, never fewer taken.
                pay->lines()[line].timeCardID = p.card;
                pay->lines()[line].cardSurplusTime = 100000;
                const PayTyping typed = pay->TypeTimes(line, int(p.amount));
                if (!typed.posted)
                    throw Exception(QStringLiteral("pay line %1 refused: %2").arg(p.payMode).arg(typed.message));
                continue;
            }
            if (p.payMode == pmCountSettle) {
                PayLine &settle = pay->lines()[line];
                settle.availableCardID = p.card;
                PaidItem item;
                item.id = int(pay->paidItems().size()) + 1;
                item.payDetailID = settle.id;
                item.itemDetailID = services.value(int(pay->paidItems().size()), int(pay->paidItems().size()) + 1);
                item.accountID = p.account;
                item.payTime = p.amount;
                pay->paidItems().append(item);
                continue;
            }
            const PayTyping typed = pay->TypeAmount(line, p.amount);
            if (!typed.posted)
                throw Exception(QStringLiteral("pay line %1 refused: %2").arg(p.payMode).arg(typed.message));
        }
        if (!pay->paidItems().isEmpty()) {
            items.resolve = [](int detail) { return detail; };
            pay->SetBillItems(&items);
        }
        if (!pay->IsFullyPaid())
            throw Exception(QStringLiteral("not fully paid"));
    }
    BillMultiPay &apply() { return *pay; }

    DbConnection &db;
    TDM_Model_BasicData_SystemProfile profile;
    SettleCommon common;
    SettleUploads uploads;
    SettleMirror mirror;
    DbLock lock{[this](const QString &line) {
        if (OnLockLog)
            OnLockLog(line);
    }};
    std::unique_ptr<Tdm_DAO> dao;
    std::unique_ptr<Tdm_AccountMgr> accounts;
    FakeStockOperator stockKeeper;
    std::unique_ptr<TDM_Material> material;
    std::unique_ptr<SettleStock> stock;
    std::unique_ptr<UpLoadData> upload;
    FakeSaleHost saleHost;
    // The settlement's own: its clock does not run the sale clock's hook.
    FakeSaleHost settleHost;
    std::unique_ptr<TDM_Sale> sale;
    std::unique_ptr<SaleSettlement> settlement;
    std::unique_ptr<BillMultiPay> pay;
    std::unique_ptr<CardAccountHooks> bookings;
    std::unique_ptr<FakeCardBookings> lineByLine;
    FakePayCardLookUp cards;
    // The bill's items a count settle pays, kept as the payment marks them.
    ItemFrameStub items;
    int boundCard = 0;
    QStringList logged;
    QList<int> recalcs;
    // Where a test (or the helper) steps in: the stock's clock (read while it
    // books), the sale module's clock (read when it marks the bill settled)
    // and the recalculation queue (after the commit).
    std::function<void()> OnStockClock;
    std::function<void()> OnSaleClock;
    std::function<void()> OnRecalc;
    // Batched only: the batch about to be sent (already journaled) and its
    // answer just read (not yet journaled).
    std::function<void()> OnBatchSend;
    std::function<void()> OnBatchAnswered;
    // Every acquire and release of the database lock, with its tag, and
    // every line the settlement logs.
    std::function<void(const QString &line)> OnLockLog;
    std::function<void(const QString &line)> OnSettleLog;
};

} // namespace quellix::test
