#pragma once

#include "EntryLinesFixture.h"
#include "tests/testmain/TestText.h"

#include "core/gui/MessageService.h"
#include "cards/UMemberCardTypeDiscountSet.h"
#include "chain_accounts/IMirrorTableDownload.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_RemoteSvr.h"
#include "sale/SaleSettings.h"
#include "sale/SaleSettlement.h"
#include "sale/ui/SaleBillServices.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TFram_SaleBillSide.h"
#include "sale/ui/TFram_SaleBillTitle.h"
#include "sale/ui/TfrmSaleBill.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QTest>

#include <memory>

namespace quellix::test {

// The fields of a member card as the member service answers a look-up.
inline void defineCardFields(MemTable &t)
{
    t.close();
    t.clearFields();
    for (const char *name : {"CardNO", "MemberCode", "MemberName", "Sex", "Tel", "MobilePhone", "CardTypeName", "ShopName",
                             "StatusReason", "Remark", "MainImage"})
        t.addField(QLatin1String(name), FieldType::String, 50);
    for (const char *name : {"ID", "MemberID", "CardTypeID", "SaleType", "Status", "ShopID", "CardProperty",
                             "ShopUnknownCardType", "Time", "Time2"})
        t.addField(QLatin1String(name), FieldType::Integer);
    for (const char *name : {"MoneySurplus", "Credit", "Balance", "Balance2", "JF", "JFRate", "Discount", "GainMoneyRote",
                             "MoneyAccountBalance"})
        t.addField(QLatin1String(name), FieldType::Float);
    t.addField(QStringLiteral("LiftTerminateTime"), FieldType::DateTime);
    t.open();
}

// A mirror that downloads nothing.
class NoMirrorDownload : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int) override {}
};

// The cashier window over the test shop: its services answer from what the
// test puts here (run parameters, cards, the administrator's answer) and
// record what the window asked (log lines, administrator rights).
class CashierWindowTest : public EntryLinesTest
{
protected:
    void SetUp() override
    {
        EntryLinesTest::SetUp();
        if (HasFatalFailure())
            return;
        m_offlineAccounts = std::make_unique<Tdm_AccountMgr>(m_offline, *m_dao, m_noMirror);
        settlement = makeSettlement(*m_offlineAccounts);
        m_cardTypeDiscounts = std::make_unique<UMemberCardTypeDiscountSet>(db());
        // Saving does not go on to settle unless a test asks for it.
        m_sale->SetFlag(SaleSettings::AfterSaveBillQueryNowPay, false);
    }
    void TearDown() override
    {
        form.reset();
        settlement.reset();
        m_offlineAccounts.reset();
        m_cardTypeDiscounts.reset();
        EntryLinesTest::TearDown();
    }

    // The settlement over the test shop, booking cards through `accounts`.
    std::unique_ptr<SaleSettlement> makeSettlement(Tdm_AccountMgr &accounts)
    {
        SaleSettlement::Context c{db(), *m_sale, m_stock, m_sys->DBLock(), *m_dao, accounts};
        c.host = &m_settleHost;
        return std::make_unique<SaleSettlement>(c);
    }

    // The system, shell and member module as the test shop answers them.
    class Cashier final : public ICashierSystem, public ICashierShell, public ICashierMembers
    {
    public:
        explicit Cashier(CashierWindowTest &t) : t(t) {}
        QString RunParam(const QString &name, const QString &defaultValue) override
        {
            return t.params.value(name, defaultValue);
        }
        QDateTime Now() override { return t.m_now; }
        QDate BusinessDate() override { return t.m_now.date(); }
        int ShopID() override { return 10001; }
        int UserID() override { return t.m_userId; }
        QString UserName() override { return t.m_userName; }
        bool SystemFlag(int row) override { return t.systemFlags.contains(row); }
        bool HasRight(const QString &right) override { return t.rights.contains(right); }
        void Log(const QString &text) override { t.log << text; }
        void SecurityLog(const QString &text) override { t.log << text; }

        bool AdminCheck(const QString &right, QWidget *) override
        {
            t.adminAsked << right;
            return t.adminAnswer;
        }
        bool AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check,
                             QWidget *parent) override
        {
            t.passwordAsked << cardId;
            if (t.askCardPassword)
                return t.askCardPassword(memberId, cardId, check, parent);
            return check(t.typedPassword);
        }
        QString RunFunction(int) override { throw NotYetProvided(); }
        void WaitShow(const QString &) override {}
        void WaitClose() override {}
        bool HasHelp() override { return false; }
        void ShowHelp(QWidget *) override {}

        int MemberSetting(int row) override { return t.memberSettings.value(row, 0); }
        void LoadCardByCardNO(const QString &number, MemTable &out) override
        {
            if (t.loadCard)
                return t.loadCard(number, out);
            defineCardFields(out);
            for (const QVariantMap &c : t.cards) {
                if (c.value(QStringLiteral("CardNO")).toString() != number)
                    continue;
                out.append();
                for (auto it = c.begin(); it != c.end(); ++it)
                    out.setValue(it.key(), it.value());
                out.post();
            }
            out.first();
        }
        void LoadCardByID(int, MemTable &out) override { defineCardFields(out); }
        bool CheckCardPassword(int cardId, const QString &password, const QString &where) override
        {
            t.passwordChecks << where;
            if (t.checkCardPassword)
                return t.checkCardPassword(cardId, password, where);
            return password == QStringLiteral("111");
        }
        QString CardPasswordRefusal(int cardId) override { return t.cardPasswordRefusal ? t.cardPasswordRefusal(cardId) : QString(); }
        QString MemberImageFile(const QString &) override { throw NotYetProvided(); }

    private:
        CashierWindowTest &t;
    };

    // The member and card windows a test does not open: each says so; a
    // test overrides the one it drives.
    class NoMemberForms : public ICashierMemberForms
    {
    public:
        QString PickMemberCard(QWidget *) override { throw NotYetProvided(); }
        std::optional<CashierCustomer> PickCustomer(QWidget *) override { throw NotYetProvided(); }
        QString ChooseMemberCard(int, int &, QWidget *) override { throw NotYetProvided(); }
        int ExecuteNewCard(const QString &, int, int, QWidget *) override { throw NotYetProvided(); }
        void ShowCardInfo(int, int, QWidget *) override { throw NotYetProvided(); }
        void ShowCardAccountHistory(int, QWidget *) override { throw NotYetProvided(); }
        void ShowMemberExtraRecords(int, QWidget *) override { throw NotYetProvided(); }
        void ShowSaleLog(const QString &, const QString &, QWidget *) override { throw NotYetProvided(); }
    };

    // The windows, devices and remote calls a test does not drive: each
    // answers "none", and a command that would need more says so.
    class Elsewhere final : public NoMemberForms,
                            public ICashierRemote,
                            public ICashierQRCode,
                            public ICashierFingerprint,
                            public ICashierItems,
                            public ICashierVisualCard,
                            public ICashierPayForms,
                            public ICashierReceipts
    {
    public:
        QDomDocument RemoteCall(const QString &, const QString &) override { throw NotYetProvided(); }
        void RemoteCallAsync(const QString &, const QString &) override { throw NotYetProvided(); }

        QString ScanQRCode(QWidget *) override { throw NotYetProvided(); }
        QString QRCodeKey() override { return QString(); }
        void ReleaseQRReader() override {}
        bool ConfirmTicket(const QString &, QWidget *) override { throw NotYetProvided(); }

        bool EnrollEnabled() override { return false; }
        bool CanUseEnroll() override { return false; }
        int FingerprintMember(QWidget *) override { throw NotYetProvided(); }

        int PickItem(int, QWidget *) override { throw NotYetProvided(); }
        bool IsItemNotForSale(int) override { return false; }

        bool Enabled() override { return false; }
        QString ReadCardNO() override { throw NotYetProvided(); }
        bool CardIn() override { throw NotYetProvided(); }
        bool CardOut() override { throw NotYetProvided(); }
        bool Erase() override { throw NotYetProvided(); }
        bool CleanHead() override { throw NotYetProvided(); }
        void PrintBill(int, QWidget *) override { throw NotYetProvided(); }

        std::optional<QStringList> CardSpecifyPay(int, bool &, bool, int, const QStringList &, QWidget *) override
        {
            throw NotYetProvided();
        }

        // Nothing is printed after a settlement unless a test asks.
        int AfterSettlePrintMode() override { return 2; }
        void OpenCashDrawer() override { throw NotYetProvided(); }
        QString SaleReceiptRefusal(int) override { throw NotYetProvided(); }
        void PrintSaleReceipt(int) override { throw NotYetProvided(); }
        void RenderSaleReceipt(int, QPagedPaintDevice &) override { throw NotYetProvided(); }
    };

    SaleBillServices services()
    {
        return {.sale = *m_sale,
                .dao = *m_dao,
                .stock = m_stock,
                .settlement = *settlement,
                .system = m_cashier,
                .shell = m_cashier,
                .members = m_cashier,
                .memberForms = *memberForms,
                .remote = m_elsewhere,
                .qrCode = m_elsewhere,
                .fingerprint = m_elsewhere,
                .items = m_elsewhere,
                .visualCard = *visualCard,
                .payForms = m_elsewhere,
                .receipts = m_elsewhere,
                .cardTypeDiscounts = m_cardTypeDiscounts.get()};
    }

    TfrmSaleBill &open(bool newStyle = true, int billId = 0)
    {
        form = std::make_unique<TfrmSaleBill>(services(), newStyle, billId);
        form->resize(1024, 768);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        if (billId == 0)
            EXPECT_TRUE(waitFor([this] { return form->CashierState() == TfrmSaleBill::Opened; }));
        return *form;
    }

    // A money card of this shop with 500 on it.
    void addCard(const QString &number, int id, int saleKind = 1, double discount = 0.9)
    {
        cards.append({{QStringLiteral("ID"), id},
                      {QStringLiteral("CardNO"), number},
                      {QStringLiteral("MemberID"), 40 + id},
                      {QStringLiteral("MemberCode"), QStringLiteral("M%1").arg(id)},
                      {QStringLiteral("MemberName"), QStringLiteral("会员%1").arg(id)},
                      {QStringLiteral("Sex"), QStringLiteral("男")},
                      {QStringLiteral("MobilePhone"), QStringLiteral("1390000000%1").arg(id)},
                      {QStringLiteral("CardTypeID"), 3},
                      {QStringLiteral("CardTypeName"), QStringLiteral("金卡")},
                      {QStringLiteral("SaleType"), saleKind},
                      {QStringLiteral("Status"), 0},
                      {QStringLiteral("ShopID"), 10001},
                      {QStringLiteral("ShopName"), QStringLiteral("本店")},
                      {QStringLiteral("Balance"), 500.0},
                      {QStringLiteral("Balance2"), 500.0},
                      {QStringLiteral("MoneyAccountBalance"), 500.0},
                      {QStringLiteral("Credit"), 0.0},
                      {QStringLiteral("MoneySurplus"), 0.0},
                      {QStringLiteral("Discount"), discount},
                      {QStringLiteral("JFRate"), 5.0},
                      {QStringLiteral("Time"), 0},
                      {QStringLiteral("Time2"), 0}});
    }

    QHash<QString, QString> params;
    QHash<int, int> memberSettings;
    // The system profile switches that are on, by row.
    QSet<int> systemFlags;
    QStringList rights;
    QStringList adminAsked;
    bool adminAnswer = true;
    QStringList log;
    // The settlement's clock, name and log lines from the fields above.
    struct SettleHost : Host
    {
        CashierWindowTest &w;
        explicit SettleHost(CashierWindowTest &w) : Host(w), w(w) {}
        void Log(const QString &line) override { w.log << line; }
    } m_settleHost{*this};
    QList<QVariantMap> cards;
    QList<int> passwordAsked;
    QString typedPassword = QStringLiteral("111");
    // The shared card password's hash; empty: none is set.
    // Where the cashier's card password checks said they were made; the
    // member layer's check and the password prompt a test puts in place.
    QStringList passwordChecks;
    std::function<bool(int cardId, const QString &password, const QString &where)> checkCardPassword;
    // Why a card's password may not be asked (none unless a test sets it).
    std::function<QString(int cardId)> cardPasswordRefusal;
    std::function<bool(int memberId, int cardId, const std::function<bool(const QString &)> &check, QWidget *parent)>
        askCardPassword;
    // Card look-ups in place of `cards`, when set.
    std::function<void(const QString &number, MemTable &out)> loadCard;
    Cashier m_cashier{*this};
    Elsewhere m_elsewhere;
    // The visual-card printer the window is opened with; a test may put its own.
    ICashierVisualCard *visualCard = &m_elsewhere;
    // The member windows the window is opened with; a test may put its own.
    ICashierMemberForms *memberForms = &m_elsewhere;
    std::unique_ptr<UMemberCardTypeDiscountSet> m_cardTypeDiscounts;
    // The card-account client of a shop whose server is never reached:
    // the window's tests book no card unless they build their own.
    Tdm_RemoteSvr m_offline;
    NoMirrorDownload m_noMirror;
    std::unique_ptr<Tdm_AccountMgr> m_offlineAccounts;
    std::unique_ptr<SaleSettlement> settlement;
    std::unique_ptr<TfrmSaleBill> form;
};

} // namespace quellix::test
