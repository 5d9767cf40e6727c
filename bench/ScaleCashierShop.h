#pragma once

// The cashier over a scale shop (ScaleShop.h): the open of the day's bills,
// a save, a settlement and a void through the cashier's own path (the real
// stock, the card money booked on a server, the settlement journal), the
// receipt's data of a settled bill with a bill merged into it, the merge
// dialog's candidates, the cashier bill audit of the last day and what a
// card deposit and a credit repayment book in the shop, each run
// through the program's own modules. The benchmarks and the statement growth
// test run the same operations, so what one measures the other counts. Every
// write happens in one transaction rolled back when the shop closes, so the
// kept shops stay as generated.
#include "BenchSaleStubs.h"
#include "BenchSettleBill.h"
#include "ScaleShop.h"
#include "tests/testmain/FakeSaleHost.h"
#include "core/common/IBackCalcQueue.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/Tdm_DAO.h"
#include "platform/SimulatedReceiptPrinterPort.h"
#include "reports/business/BillTrialSheet.h"
#include "reports/business/IBillAuditHost.h"
#include "sale/SaleBillList.h"
#include "sale/SaleUnionBills.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "upload/UpLoadData.h"

#include <memory>
#include <vector>

namespace quellix::bench::scale {

class CashierShop
{
public:
    // Over the kept database `file` of `bills` bills; settlements book their
    // card money on `remote`, to `card` (StartSettleRemote).
    CashierShop(const QString &file, int bills, Tdm_RemoteSvr &remote, int card)
        : m_bills(bills), m_card(card), m_settings{file}, m_common(QDateTime(lastDay(bills), QTime(18, 0))),
          m_now(lastDay(bills), QTime(18, 0))
    {
        // Programs that run at once wait for each other's write transaction,
        // held for a run's length.
        m_settings.busyTimeoutMs = 10 * 60 * 1000;
        m_db = &DbConnection::forCurrentThread(m_settings);
        m_dao = std::make_unique<Tdm_DAO>(*m_db, m_common, m_queue);
        m_profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*m_db);
        m_upload = std::make_unique<UpLoadData>(m_settings, m_queue);
        m_saleHost.clock = [this] { return m_now; };
        m_saleHost.userName = QStringLiteral("管理员");
        m_saleHost.shopId = kShopId;
        DbConnection *d = m_db;
        m_saleHost.makeNewCode = [d](const QString &sql, const QString &) {
            return QStringLiteral("%1").arg(d->scalar(sql).toLongLong() + 1, 8, 10, QLatin1Char('0'));
        };
        m_db->begin();
        m_graph = std::make_unique<test::SettleGraph>(*m_db, remote, true);
        StockProductOne(*m_db, *m_graph);
        m_sale = std::make_unique<TDM_Sale>(*m_db, *m_profile, m_lock, *m_dao, *m_graph->stock, *m_upload, m_saleHost);
        m_sale->LoadSettings();
        m_print = std::make_unique<TDMBillPrint>(*m_db, *m_profile, m_printerPort, m_printHost);
        m_unionBills = m_sale->MakeUnionBills();
        m_audit = std::make_unique<BillTrialSheet>(*m_db, *m_dao, m_lock, m_backCalc, m_auditHost, nullptr);
        m_list = std::make_unique<SaleBillList>(*m_db);
    }
    ~CashierShop()
    {
        m_db->rollback();
        m_list.reset();
        m_audit.reset();
        m_unionBills.reset();
        m_print.reset();
        m_sale.reset();
        m_graph.reset();
        m_upload.reset();
        m_profile.reset();
        m_dao.reset();
        DbConnection::dropForCurrentThread(m_settings.databaseFile);
    }
    CashierShop(const CashierShop &) = delete;
    CashierShop &operator=(const CashierShop &) = delete;

    DbConnection &db() { return *m_db; }
    // The settings its connection was opened with: another module over the
    // same file opened with other settings would replace the connection.
    const DbSettings &settings() const { return m_settings; }
    TDM_Sale &sale() { return *m_sale; }
    QDateTime now() const { return m_now; }

    // The cashier's open: today's open bills and their count, the last bill,
    // a new bill with its numbers and its date checked. Answers the bills
    // listed.
    int Open()
    {
        SaleBillList::Filter today;
        today.from = today.to = m_now.date();
        today.state = SaleBillList::Open;
        m_list->Count(today);
        m_list->Load(today, m_rows);
        m_sale->LastBill();
        m_sale->NewBill();
        m_sale->NextBillCode();
        m_sale->NextAddCode(m_now.date());
        QString refusal;
        m_sale->CheckBillDate(refusal, m_now.date());
        return m_rows.rowCount();
    }

    // A new bill of three lines, each with its serving employee, saved;
    // answers its id.
    int Save()
    {
        m_sale->NewBill();
        TDM_Sale::SaveInput input;
        input.saleTotal = 264;
        input.discountTotal = 264;
        input.saveEntries = [this](int billId) {
            for (int l = 0; l < 3; ++l) {
                m_db->exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemName, "
                                          "decAmount, decPrice, decTotal, decDiscountTotal) values (?, 1, ?, '项目', 1, 88, 88, 88)"),
                           {billId, 1 + l});
                const int lineId = int(m_db->lastInsertId());
                m_sale->InsertEntryEmployee(billId, lineId, 1001 + l, QStringLiteral("E%1").arg(l + 1),
                                            QStringLiteral("员工%1").arg(l + 1));
            }
        };
        m_sale->SaveBill(input);
        return m_sale->CurrentBillID();
    }
    // A saved bill marked settled, so the merge dialog's candidates stay the
    // generator's open bills, not as many as a run happened to save.
    void MarkSettled(int bill)
    {
        m_db->exec(QStringLiteral("update Sale_Bill set intIsAccount=1, dtmAccountTime=? where intID=?"),
                   {m_now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), bill});
    }

    // A bill of two services and a product paid 60 from the money card and
    // 40 in cash, ready to settle.
    SaleSettlement::BillRef BillToSettle()
    {
        QString code;
        const int id = NewSettleBill(*m_db, m_card, m_settleBills, code);
        m_graph->mixedPayment(m_card, 60, 40);
        return {id, code, SettleBillGuid(*m_db, id), test::settleNow().date(), false};
    }
    // Settling as the cashier does: the stock booked, the card money booked
    // on the server and journaled, the pay rows and the settled mark
    // written, the upload listed.
    bool Settle(const SaleSettlement::BillRef &bill) { return m_graph->settlement->SettleCore(bill, m_graph->apply()); }
    // Voiding a settled bill: the stock taken back, the card bookings
    // cancelled on the server and journaled, the bill backed out with its pay
    // rows removed.
    void Void(const SaleSettlement::BillRef &bill) { m_graph->settlement->VoidBill(bill, m_graph->apply()); }

    // The newest settled bill that has a bill merged into it.
    int MergedParent() const
    {
        int b = m_bills - kOpenToday;
        while (b > 1 && !mergedIntoPrevious(b))
            --b;
        return b - 1;
    }
    // The receipt's data of that bill and the bill merged into it, as the
    // cashier prints it after a settlement; answers its lines.
    qsizetype ReceiptLines() { return m_print->LoadSaleReceipt(MergedParent()).lines.size(); }
    // The merge dialog's candidate bills, all of them and those of the last
    // day; answers all of them.
    qsizetype MergeCandidates()
    {
        const qsizetype all = m_unionBills->Candidates(m_bills, false).size();
        m_unionBills->Candidates(m_bills, true);
        return all;
    }
    // What a card deposit and a member's credit repayment book in the shop
    // once the server has taken them, through the data access object as
    // the card window books them: the deposit's pay line, its operation
    // record and two employees' commission on it; the repayment's number,
    // its bill with its pay line and the deposit on the member's local
    // credit account. Answers the repayment bill's id.
    int CardBookings()
    {
        const int members = std::max(10, m_bills / 10);
        const int deposit = int(m_db->scalar(QStringLiteral("select max(intID) from SaveMoneyBill")).toInt());
        m_dao->AddFundPayDetails(deposit, 1, 200, 0, 0, QString(), 0);
        const int card = 1 + m_bills % members;
        const int record = m_dao->AddCardOperateRecord(card, 2, cardNo(card), cards::cardTypeName(1 + card % 20), 200, deposit);
        for (int k = 0; k < 2; ++k) {
            Tdm_DAO::CardOperateGain gain;
            gain.recordId = record;
            gain.gainKind = 2;
            gain.employeeId = 1001 + k;
            gain.cardId = card;
            gain.cardNo = cardNo(card);
            gain.cardTypeName = cards::cardTypeName(1 + card % 20);
            gain.amount = 200;
            gain.gainRate = 5;
            gain.gainMoney = 10;
            gain.turnoverMoney = 100;
            m_dao->AddCardOperateGain(gain);
        }
        // A member who has repaid before, so the credit account is there.
        const int member = 1 + (90 * 7) % members;
        QString code;
        m_dao->GetNewCreditRepayBillCode(code);
        return m_dao->AddCreditRepayBill(member, code, QDateTime(m_now.date(), QTime(0, 0)), 80, 1, 0, 0, QString());
    }
    // The cashier bill audit ("收银帐单审核") the manager's window opens.
    BillTrialSheet &audit() { return *m_audit; }
    // The cashier bill audit of the shop's last day; answers its lines.
    qsizetype AuditDayLines() { return m_audit->LoadDay(m_now.date().toString(QStringLiteral("yyyy-MM-dd"))).lines.size(); }

private:
    // What the receipt and the bill audit take from the rest of the
    // program: no run parameters, no log, no back-calculation, no
    // commission rules.
    struct PrintHost : TDMBillPrint::Host
    {
        QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
        void SetRunParam(const QString &, const QString &, const QString &) override {}
        void Log(const QString &) override {}
        QString PayModeName(int) override { return QString(); }
    };
    struct AuditHost : IBillAuditHost
    {
        Rules ReadRules(int, int, int, int, bool, int, int) override { return {}; }
        std::vector<double> CalcLineGains(int, const LineMoney &, const std::vector<GainInput> &persons) override
        {
            return std::vector<double>(persons.size(), 0.0);
        }
        DefaultBases Defaults() override { return {}; }
        void RebuildDay(DayTable, const QDate &) override {}
    };
    struct NoBackCalc : IBackCalcQueue
    {
        void AddQueueTask(int, int, const QDateTime &, const QDateTime &) override {}
        void QueueBillRecalc(int, int) override {}
        void RunQueueNow(int) override {}
    };

    int m_bills;
    int m_card;
    int m_settleBills = 0;
    DbSettings m_settings;
    BenchCommon m_common;
    QDateTime m_now;
    DbConnection *m_db = nullptr;
    NoQueue m_queue;
    DbLock m_lock;
    std::unique_ptr<Tdm_DAO> m_dao;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> m_profile;
    std::unique_ptr<UpLoadData> m_upload;
    test::FakeSaleHost m_saleHost;
    // The cashier's settlement path: the real stock, the sale module, the
    // payment with its card bookings on the server, the settlement and its
    // journal.
    std::unique_ptr<test::SettleGraph> m_graph;
    std::unique_ptr<TDM_Sale> m_sale;
    SimulatedReceiptPrinterPort m_printerPort;
    PrintHost m_printHost;
    std::unique_ptr<TDMBillPrint> m_print;
    std::unique_ptr<SaleUnionBills> m_unionBills;
    AuditHost m_auditHost;
    NoBackCalc m_backCalc;
    std::unique_ptr<BillTrialSheet> m_audit;
    std::unique_ptr<SaleBillList> m_list;
    MemTable m_rows;
};

} // namespace quellix::bench::scale
