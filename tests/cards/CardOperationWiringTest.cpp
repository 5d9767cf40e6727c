// The card-operation window's parts beyond the rules, through the real
// window: the deposit's commission split with the cashier's calculators,
// the mixed payment dialog, the card picker, the fingerprint search and the
// points page.
#include "tests/testmain/FakeSaleHost.h"
#include "CardOperationsFixture.h"

#include "cards/GiftCatalogue.h"
#include "cards/ui/CardBillPrinting.h"
#include "cards/ui/TFram_CentConvertGift.h"
#include "cards/ui/TfrmCardBillList.h"
#include "cards/ui/TfrmMemberCardManage.h"
#include "cards/ui/TfrmMemberCardSel.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbLock.h"
#include "data_access/PickList.h"
#include "core/tools/Tvx_StrTools.h"
#include "payment/ui/Tfm_CompositePaySet.h"
#include "platform/SimulatedReceiptPrinterPort.h"
#include "sale/ISaleStock.h"
#include "sale/TDM_Sale.h"
#include "sale/print/TDMBillPrint.h"
#include "tests/testmain/FormDriving.h"
#include "upload/UpLoadData.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using test::CardOperations;
using test::u;
using test::waitFor;

namespace {

// The cashier module over the shop's database, for its calculators only.
class NoStock : public ISaleStock
{
public:
    // Every call reports success, so no bill is refused for lack of stock, and no stock is kept.
    bool BookSaleBill(int, const QString &) override { return true; }
    bool HasEnoughStock(int, int, double) override { return true; }
    bool RevokeBillsByOPKey(const QString &) override { return true; }
};

// Adds the real cashier module, commission calculator and gift exchange to the card fixture. The
// order of the members matters: sale is built from lock, stock, upload and saleHost, and the
// calculator from sale. C++ destroys members in reverse order, so the users go before what they
// use; keep that order when adding members.
struct WiredCardOperations : CardOperations
{
    DbLock lock;
    NoStock stock;
    std::unique_ptr<UpLoadData> upload;
    test::FakeSaleHost saleHost;
    std::unique_ptr<TDM_Sale> sale;
    // No shop switch for the commission split.
    struct Gains : ICardOperateGainRules
    {
        GainLookUp LookUp() override { return {}; }
    } gains;
    std::unique_ptr<IGainMoneyCalculator> calculator;
    std::unique_ptr<GiftCatalogue> catalogue;
    std::unique_ptr<CentConvertGiftExchange> exchange;

    WiredCardOperations()
    {
        upload = std::make_unique<UpLoadData>(db->settings(), uploads);
        // Reads the fixture's clock at the time of the call, so a test can change it later. The
        // lambda captures this, so the fixture must not be copied or moved.
        saleHost.clock = [this] { return clock; };
        saleHost.userName = u("店长");
        sale = std::make_unique<TDM_Sale>(*db, *profile, lock, *dao, stock, *upload, saleHost);
    }

    // Creates the calculator, catalogue and exchange in the fixture and hands out raw pointers to
    // them. A second call replaces all three and leaves the pointers in the first result dangling,
    // so call it once per fixture. All rights are granted here, and canGiveJF and needPSWSafe are
    // off.
    CardOperationServices formServices()
    {
        CardOperationServices s{services()};
        s.stores = &stores;
        s.payModes = &settings;
        s.settings = &settings;
        // Shared by pointer, so a test can install pickCard or the fingerprint callbacks after
        // this call and the form still sees them.
        s.screens = &screens;
        settings.depositPayModes = [this](PickList &list) { dao->GetFundPayModeList(1, list, false, false); };
        settings.billPayModes = [this](PickList &list) { dao->GetFundPayModeList(2, list, false, false); };
        settings.hasRight = [](int) { return true; };
        settings.canGiveJF = false;
        settings.needPSWSafe = false;
        calculator = std::make_unique<CardOperateGainSplit::SaleCalculator<TDM_Sale>>(*sale);
        s.gainCalculator = calculator.get();
        s.gains = &gains;
        catalogue = std::make_unique<GiftCatalogue>(*db, *controller);
        exchange = std::make_unique<CentConvertGiftExchange>(*db, *controller, context);
        s.gifts = exchange.get();
        s.catalogue = catalogue.get();
        return s;
    }
    // Enters the number and password and runs the search handler directly. It does not report a
    // refusal; callers find out from the form's fields or from the script.
    void verify(TfrmMemberCardManage &form, const QString &cardNo)
    {
        form.CardNOEdit()->setText(cardNo);
        form.PasswordEdit()->setText(QStringLiteral("111"));
        form.btnFindCardNOClick();
    }
};

// QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
// emitted by hand to make the form react as it would to a click. The ASSERT leaves just this
// function: a missing mode fails the test, but the caller runs on.
void choosePayMode(TfrmMemberCardManage &form, int mode)
{
    QComboBox *combo = form.PayModeCombo();
    const int index = combo->findData(mode);
    ASSERT_GE(index, 0) << mode;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

TEST(CardOperationWiring, ADepositWithTwoEmployeesWritesTheirCommissionWithMoney)
{
    WiredCardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    const CardOperationServices s = m.formServices();
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    form.show();
    MessageService::Script script;
    ASSERT_NE(form.GainFrame(), nullptr);
    // The split is locked until a card is verified, and the finished deposit locks it again at the
    // end of the test.
    EXPECT_FALSE(form.GainFrame()->isEnabled());
    m.verify(form, QStringLiteral("8001"));
    ASSERT_TRUE(form.GainFrame()->isEnabled());
    ASSERT_EQ(form.GainFrame()->Roles().Roles().size(), 3);
    QTest::keyClicks(form.PaidEdit(), QStringLiteral("200"));
    // A rate for the first person, a fixed amount for the second.
    form.GainFrame()->ChooseEmployee(0, 41);
    form.GainFrame()->Roles().SetParam(0, MultiPersGainRoles::GainRate, 10);
    form.GainFrame()->Roles().SetParam(0, MultiPersGainRoles::TurnoverValue, 120);
    form.GainFrame()->ChooseEmployee(1, 42);
    form.GainFrame()->Roles().SetParam(1, MultiPersGainRoles::GainValue, 15);
    test::shot(form, "card-manage-deposit-gain");
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u("会员【张三】的【8001】号卡,本次成功存款【￥200.00】元")});
    // Commission rows refer to their operation record through intCORID. The deposit just made
    // wrote the newest record, so the highest intID is the key to look for.
    const int record = m.local(QStringLiteral("select max(intID) from Card_OperateRecords")).toInt();
    ASSERT_GT(record, 0);
    // The inner select puts employee 41 before 42 in the joined text. For 41 the rate of 10 is
    // applied to the deposit of 200 and gives 20.0; applied to the turnover of 120 it would give
    // 12. That turnover is stored as entered. For 42 the fixed 15 is stored and the turnover stays
    // 0.0.
    EXPECT_EQ(m.local(QStringLiteral("select group_concat(intEmployeeID || '/' || intGainType || '/' || intCardID || '/' "
                                     "|| decAmount || '/' || decGainMoney || '/' || decTurnoverMoney, '|') from "
                                     "(select * from Member_CardOperateGainDetails where intCORID=? order by intEmployeeID)"),
                      {record})
                  .toString(),
              QStringLiteral("41/2/%1/200.0/20.0/120.0|42/2/%1/200.0/15.0/0.0").arg(card));
    // Rows were written: the commission figures are recalculated.
    EXPECT_TRUE(m.backCalcs.join(QLatin1Char('|')).contains(QStringLiteral("task 1 0")));
    // The window waits for the next card with an empty split.
    EXPECT_FALSE(form.GainFrame()->isEnabled());
}

TEST(CardOperationWiring, TheMixedPaymentSplitsThePaidAmountInItsDialog)
{
    WiredCardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    const CardOperationServices s = m.formServices();
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    form.show();
    MessageService::Script script;
    m.verify(form, QStringLiteral("8001"));
    // Without a paid amount there is nothing to split.
    choosePayMode(form, 10000);
    EXPECT_EQ(script.texts(), QStringList{u("充值实收金额有误")});
    // The refused choice puts the combo back on its first entry, so the form does not stay in the
    // mixed mode without a split.
    EXPECT_EQ(form.PayModeCombo()->currentIndex(), 0);

    QTest::keyClicks(form.PaidEdit(), QStringLiteral("100"));
    QString refusal;
    QStringList shown;
    // Armed before the mode is chosen, because the dialog opens modally inside choosePayMode. The
    // amounts 60 and 40 add up to the paid 100. What the dialog shows and returns is copied to
    // outer variables and checked once it has closed; an empty refusal means that the amount was
    // accepted.
    test::onNextModal<Tfm_CompositePaySet>([&](Tfm_CompositePaySet *dialog) {
        for (const int mode : dialog->ShownModes())
            shown << QString::number(mode);
        dialog->SetAmount(1, 60);
        refusal = dialog->SetAmount(6, 40);
        test::shot(*dialog, "card-manage-mixed-pay");
        dialog->Confirm();
    });
    choosePayMode(form, 10000);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1")) && shown.contains(QStringLiteral("6"))) << shown.join(',').toStdString();
    // MixedText keeps the split as named values, PayMode_ followed by the mode number, and
    // GetParamValue reads one of them.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(form.MixedText(), QStringLiteral("PayMode_1")).toDouble(), 60);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(form.MixedText(), QStringLiteral("PayMode_6")).toDouble(), 40);
    EXPECT_TRUE(form.MixedEditButton()->isEnabled());

    // "修改" cancelled keeps the split.
    const QString kept = form.MixedText();
    test::onNextModal<Tfm_CompositePaySet>([](Tfm_CompositePaySet *dialog) { dialog->reject(); });
    QTest::mouseClick(form.MixedEditButton(), Qt::LeftButton);
    EXPECT_EQ(form.MixedText(), kept);

    // The deposit is booked with both pay lines.
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    // Compares the last text alone, since the script still holds the earlier refusal about the
    // paid amount.
    EXPECT_EQ(script.texts().last(), u("会员【张三】的【8001】号卡,本次成功存款【￥100.00】元"));
    EXPECT_EQ(m.local(QStringLiteral("select group_concat(intPayMode || '/' || decPayMoney, '|') from "
                                     "(select * from Sale_BillPayDetails order by intPayMode)"))
                  .toString(),
              QStringLiteral("1/60.0|6/40.0"));
    // The next card starts without a split.
    EXPECT_TRUE(form.MixedText().isEmpty());
}

TEST(CardOperationWiring, ThePickerPutsTheChosenNumberAndAsksItsPassword)
{
    WiredCardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    CardOperationServices s = m.formServices();
    // Answers at once without opening a window. Of the named values in the string, the form puts
    // CardNO into the number box.
    m.screens.pickCard = [](QWidget *) { return QStringLiteral("CardID=1;CardNO=8001;SaleType=1"); };
    TfrmMemberCardManage form(s, MemberCardManage::pgLoss);
    form.show();
    QTest::mouseClick(form.PickButton(), Qt::LeftButton);
    EXPECT_EQ(form.CardNOEdit()->text(), QStringLiteral("8001"));
    EXPECT_TRUE(waitFor([&] { return form.PasswordEdit()->hasFocus(); }));
    // The card itself is loaded by the password check.
    EXPECT_TRUE(form.CardValue(u("姓　　名")).isEmpty());
}

TEST(CardOperationWiring, AFingerLoadsTheMembersCardWithoutItsPassword)
{
    WiredCardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType);
    m.card(QStringLiteral("8002"), m.moneyType);
    const int lonely = m.addMember(u("李四"), QStringLiteral("13800000002"));
    // The callback captures this variable by reference, so assigning to it later changes whom the
    // next finger search finds, with the same services and form.
    int found = m.member;
    CardOperationServices s = m.formServices();
    m.screens.enrollEnabled = true;
    m.screens.canUseEnroll = true;
    m.screens.findMemberByFingerprint = [&found](QWidget *) { return found; };
    TfrmMemberCardManage form(s, MemberCardManage::pgLoss);
    form.show();
    MessageService::Script script;
    ASSERT_TRUE(form.EnrollButton()->isVisible());
    ASSERT_TRUE(form.EnrollButton()->isEnabled());

    // Two cards: the member's card picker chooses one.
    QString offered;
    test::onNextModal<TfrmMemberCardSel>([&](TfrmMemberCardSel *picker) {
        // The rows may arrive after the dialog is shown, so both are awaited before moving to the
        // last one. Its number is then noted instead of assumed, which keeps the test independent
        // of the order of the list.
        waitFor([&] { return picker->Cards.rowCount() == 2; });
        picker->Cards.last();
        offered = picker->Cards.value(QStringLiteral("CardNO")).toString();
        picker->Confirm();
    });
    QTest::mouseClick(form.EnrollButton(), Qt::LeftButton);
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
    EXPECT_EQ(form.CardNOEdit()->text(), offered);
    EXPECT_EQ(form.CardValue(u("姓　　名")), u("张三"));
    EXPECT_FALSE(form.PasswordEdit()->isEnabled());
    // The loss goes through without a password, once it is confirmed.
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    // The script was empty before, so this also proves the order: first the question, which takes
    // the queued Yes, then the result.
    EXPECT_EQ(script.texts(), (QStringList{u("是否确定要挂失会员卡【") + offered + u("】?"), u("操作成功")}));

    // A member without cards.
    found = lonely;
    QTest::mouseClick(form.EnrollButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts().last(), u("没有找到该顾客所属的会员卡"));
}

TEST(CardOperationWiring, ThePointsPageExchangesPointsForAGift)
{
    WiredCardOperations m;
    const int card = m.card(QStringLiteral("8001"), m.moneyType);
    // Gives the card 150 points. The gift costs 50 and 3 are in stock, so taking 2 costs 100 and
    // leaves 50 points and 1 gift.
    m.controller->CentOperate(1, card, QStringLiteral("8001"), u("张三"), u("金卡"), 150, 150);
    m.db->exec(QStringLiteral("insert into Gift (vhrName, decCentPrice, decTotalAmount) values (?, 50, 3)"), {u("毛巾")});
    const CardOperationServices s = m.formServices();
    TfrmMemberCardManage form(s, MemberCardManage::pgPoints);
    EXPECT_EQ(form.windowTitle(), u("会员卡管理-兑换积分"));
    form.show();
    MessageService::Script script;
    ASSERT_NE(form.GiftFrame(), nullptr);
    EXPECT_FALSE(form.GiftFrame()->isEnabled());
    m.verify(form, QStringLiteral("8001"));
    ASSERT_TRUE(form.GiftFrame()->isEnabled());
    ASSERT_EQ(form.GiftFrame()->GiftCombo()->count(), 1);
    form.GiftFrame()->GiftCombo()->setCurrentIndex(0);
    form.GiftFrame()->AmountEdit()->setValue(2);
    test::shot(form, "card-manage-points");
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u("操作成功")});
    // The points are read from the card server's table and the stock from the shop's own database,
    // so both sides of the exchange are checked.
    EXPECT_EQ(m.server(QStringLiteral("SELECT Cent FROM SvrCards WHERE ID=?"), {card}).toDouble(), 50);
    EXPECT_EQ(m.local(QStringLiteral("select decTotalAmount from Gift")).toDouble(), 1);
    EXPECT_FALSE(form.GiftFrame()->isEnabled());
}

namespace {

// The printing service over the shop's database, printing card bills into
// PDF files, read back as text.
struct PrintingCardOperations : WiredCardOperations, ICardBillPrinter
{
    SimulatedReceiptPrinterPort port;
    // Run parameters at their defaults, nothing logged, no extra pay modes.
    struct PrintHost final : TDMBillPrint::Host
    {
        QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
        void SetRunParam(const QString &, const QString &, const QString &) override {}
        void Log(const QString &) override {}
        QString PayModeName(int) override { return QString(); }
    } printHost;
    // Declared after port and printHost, which it is built from, so that it is destroyed before
    // them.
    std::unique_ptr<TDMBillPrint> printing;
    QTemporaryDir pdfs;
    QStringList printed;

    PrintingCardOperations()
    {
        printing = std::make_unique<TDMBillPrint>(*db, *profile, port, printHost);
        printing->LoadSettings();
    }
    // Prints through the real printer of the card bills into a PDF file.
    std::function<void(int, QPagedPaintDevice *)> toPdf(bool deposit)
    {
        const auto print = deposit ? &CardBillPrinting::PrintSaveMoneyBill : &CardBillPrinting::PrintWithdrawal;
        // The device passed in is ignored: whatever the caller chose, the bill goes into a PDF
        // file of its own. The lambda captures this, so it must not outlive the fixture.
        return [this, print](int billId, QPagedPaintDevice *) {
            // Numbered by the bills printed so far: bill0.pdf, then bill1.pdf. The names stay
            // distinct because the list grows after each print call.
            const QString file = pdfs.path() + QStringLiteral("/bill%1.pdf").arg(printed.size());
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            print(*printing, *dm, billId, &printer);
            printed << file;
        };
    }
    void PrintSaveMoneyBill(int billId, QPagedPaintDevice *device) override { toPdf(true)(billId, device); }
    void PrintWithdrawalBill(int recordId, QPagedPaintDevice *device) override { toPdf(false)(recordId, device); }
    // Runs the external pdftotext program, which must be on the path; the final dash sends its
    // text to standard output. With -layout the columns are padded with spaces, so spaces are
    // removed and a text searched for must contain none. Line breaks stay.
    static QString text(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Also taken when the program cannot be started. The text returned holds no digits, so the
        // callers' searches for numbers fail and print it as the reason.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("pdftotext failed");
        return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
    }
};

} // namespace

TEST(CardOperationWiring, ADepositPrintsItsBillWhenTheShopPrintsAtOnce)
{
    PrintingCardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    CardOperationServices s = m.formServices();
    // Direct prints as soon as the deposit is booked, so the success message is the one text
    // expected below.
    m.settings.saveMoneyPrintMode = int(CardBillPrinting::Direct);
    s.printer = &m;
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    form.show();
    MessageService::Script script;
    m.verify(form, QStringLiteral("8001"));
    QTest::keyClicks(form.PaidEdit(), QStringLiteral("200"));
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{u("会员【张三】的【8001】号卡,本次成功存款【￥200.00】元")});
    ASSERT_EQ(m.printed.size(), 1);
    const QString bill = PrintingCardOperations::text(m.printed[0]);
    EXPECT_TRUE(bill.contains(QStringLiteral("8001"))) << bill.toStdString();
    // The bill's code is assigned during the deposit, so it is read back from the single
    // SaveMoneyBill row instead of being written into the test.
    EXPECT_TRUE(bill.contains(m.local(QStringLiteral("select vhrCode from SaveMoneyBill")).toString())) << bill.toStdString();
}

TEST(CardOperationWiring, AWithdrawalAsksBeforePrintingAndTheListPrintsTheChosenBill)
{
    PrintingCardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    CardOperationServices s = m.formServices();
    m.settings.withdrawalPrintMode = int(CardBillPrinting::Ask);
    s.printer = &m;
    TfrmMemberCardManage form(s, MemberCardManage::pgWithdrawal);
    form.show();
    MessageService::Script script;
    m.verify(form, QStringLiteral("8001"));
    // The success message, then the question.
    script.answer(MessageService::Answer::Ok).answer(MessageService::Answer::No);
    QTest::keyClicks(form.AmountEdit(), QStringLiteral("60"));
    QTest::mouseClick(form.OperationButton(), Qt::LeftButton);
    EXPECT_TRUE(script.texts().contains(u("是否打印小票？"))) << script.texts().join('|').toStdString();
    EXPECT_TRUE(m.printed.isEmpty());

    // The withdrawal list prints the chosen record when asked to.
    TfrmCardBillList list(s, false);
    list.show();
    list.Query(QStringLiteral("8001"));
    ASSERT_EQ(list.Bills().rowCount(), 1);
    list.btnPrintClick();
    // The No above printed nothing, so this one file comes from the list's print button.
    ASSERT_EQ(m.printed.size(), 1);
    const QString bill = PrintingCardOperations::text(m.printed[0]);
    EXPECT_TRUE(bill.contains(QStringLiteral("60"))) << bill.toStdString();
}

TEST(CardOperationWiring, TheWholeDepositGoesThroughAlipayWithOneButton)
{
    WiredCardOperations m;
    m.card(QStringLiteral("8001"), m.moneyType, 300, 100);
    // Set before the services and the form are made, so that they find Alipay enabled from the
    // start. Nothing similar is set for Weixin, and its button stays hidden.
    m.runParams.insert(QStringLiteral("Alipay_CanRealPay"), QStringLiteral("1"));
    CardOperationServices s = m.formServices();
    // Replaces the list from the database with a fixed one, in which 22 is the mode expected in
    // the pay row at the end.
    m.settings.depositPayModes = [](PickList &list) {
        list.append(u("现金"), 1);
        list.append(u("支付宝(全单)"), 22);
        list.append(u("[混合方式]"), 10000);
    };
    QStringList taken;
    // Notes the kind and amount asked for and returns a result at once, so no real payment is
    // made.
    m.context.pay = [&taken](int kind, double amount) {
        taken << QStringLiteral("%1/%2").arg(kind).arg(amount);
        return QStringLiteral("T1");
    };
    TfrmMemberCardManage form(s, MemberCardManage::pgDeposit);
    form.show();
    MessageService::Script script;
    EXPECT_TRUE(form.AlipayAllButton()->isVisibleTo(&form));
    EXPECT_FALSE(form.WeixinAllButton()->isVisibleTo(&form));
    m.verify(form, QStringLiteral("8001"));
    QTest::keyClicks(form.PaidEdit(), QStringLiteral("200"));
    // One click both pays and books: no pay mode is chosen, and the operation button is not
    // pressed.
    QTest::mouseClick(form.AlipayAllButton(), Qt::LeftButton);
    // A single entry shows that the payment was asked for once and for the whole 200.
    EXPECT_EQ(taken, QStringList{QStringLiteral("1/200")});
    EXPECT_EQ(script.texts(), QStringList{u("会员【张三】的【8001】号卡,本次成功存款【￥200.00】元")});
    EXPECT_EQ(m.local(QStringLiteral("select intPayMode from Sale_BillPayDetails")).toInt(), 22);
}
