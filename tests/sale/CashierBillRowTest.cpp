// The cashier window over what the bill row holds: a header edit of a bill
// reopened from the side list is kept or asked about however the window is
// left, the customer chosen from the member list is the bill's buyer, the
// side list stands filled from the start, and the old style's count card is
// offered the uses it holds and refuses more.
#include "CashierWindowFixture.h"

#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/ui/TFram_SaleBillList.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "tests/testmain/FormDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

// The member list as the cashier's "选择顾客..." meets it: the customer a
// test puts here is the one picked.
class PickedCustomer final : public ICashierMemberForms
{
public:
    std::optional<CashierCustomer> PickCustomer(QWidget *) override { return next; }
    QString PickMemberCard(QWidget *) override { throw NotYetProvided(); }
    QString ChooseMemberCard(int, int &, QWidget *) override { throw NotYetProvided(); }
    int ExecuteNewCard(const QString &, int, int, QWidget *) override { throw NotYetProvided(); }
    void ShowCardInfo(int, int, QWidget *) override { throw NotYetProvided(); }
    void ShowCardAccountHistory(int, QWidget *) override { throw NotYetProvided(); }
    void ShowMemberExtraRecords(int, QWidget *) override { throw NotYetProvided(); }
    void ShowSaleLog(const QString &, const QString &, QWidget *) override { throw NotYetProvided(); }
    std::optional<CashierCustomer> next;
};

class CashierBillRow : public CashierWindowTest
{
protected:
    void SetUp() override
    {
        CashierWindowTest::SetUp();
        memberForms = &m_picked;
    }
    QString header(const char *field) { return m_sale->ADOQ_Bill().value(QLatin1String(field)).toString(); }
    QVariant stored(int billId, const QString &field)
    {
        return cell(QStringLiteral("select ") + field + QStringLiteral(" from Sale_Bill where intID=?"), {billId});
    }
    // A saved bill of one wash, left shown in a fresh window with a new
    // bill open; answers its id.
    int savedBill()
    {
        open();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        MessageService::Script quiet;
        EXPECT_TRUE(form->mnuSaveClick()) << quiet.texts().join('|').toStdString();
        const int id = form->BillID();
        form.reset();
        open();
        return id;
    }
    // The bill is picked from the side list as the cashier does: a
    // double-click on its row.
    void reopenFromList(int billId)
    {
        TFram_SaleBillList *list = form->Side().Fram_SaleBillList1;
        QTableView *grid = list->Grid();
        int row = -1;
        for (int r = 0; r < list->Rows().rowCount(); ++r)
            if (list->Rows().valueAt(r, list->Rows().fieldIndex(QStringLiteral("intID"))).toInt() == billId)
                row = r;
        ASSERT_GE(row, 0) << "the bill is not in the side list";
        const QModelIndex at = grid->model()->index(row, grid->model()->columnCount() > 1 ? 1 : 0);
        grid->scrollTo(at);
        grid->setCurrentIndex(at);
        const QPoint centre = grid->visualRect(at).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(waitFor([&] { return form->BillID() == billId; }))
            << "viewport " << grid->viewport()->width() << "x" << grid->viewport()->height() << " cell at "
            << grid->visualRect(at).x() << "," << grid->visualRect(at).y() << " current " << form->BillID();
        ASSERT_EQ(form->CashierState(), TfrmSaleBill::Idle);
    }

    PickedCustomer m_picked;
};

// A change of a saved bill's header, whichever field and however the
// window is left (its title bar or "退出"), asks to save the bill; Yes
// keeps the change in the database, No leaves it as it was. A bill only
// looked at is left without a question.
TEST_F(CashierBillRow, AHeaderEditOfASavedBillIsKeptOrAskedAbout)
{
    const int id = savedBill();
    const QString code = stored(id, QStringLiteral("vhrBillCode")).toString();
    ASSERT_FALSE(code.isEmpty());
    const auto typeInto = [this](QLineEdit *TFram_SaleBillHeader::*edit, const QString &text) {
        return [this, edit, text] {
            QLineEdit *field = form->Header().*edit;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Tab);
        };
    };
    const auto leaveByTitleBar = [this] { form->close(); };
    const auto leaveByExit = [this] { form->Action(QStringLiteral("退出(&C)"))->trigger(); };
    struct Case
    {
        const char *name;
        std::function<void()> edit;
        std::function<void()> leave;
        QList<Answer> answers;
        QString field;
        QString kept;   // the field's text in the database afterwards
    };
    const QList<Case> cases = {
        {"nothing changed", [] {}, leaveByTitleBar, {}, QStringLiteral("vhrRemark"), QString()},
        {"remark, title bar, no", typeInto(&TFram_SaleBillHeader::vhrRemark, QStringLiteral("tabbed")), leaveByTitleBar,
         {Answer::No}, QStringLiteral("vhrRemark"), QString()},
        {"remark, title bar, yes", typeInto(&TFram_SaleBillHeader::vhrRemark, QStringLiteral("tabbed")), leaveByTitleBar,
         {Answer::Yes}, QStringLiteral("vhrRemark"), QStringLiteral("tabbed")},
        {"remark again, exit, yes", typeInto(&TFram_SaleBillHeader::vhrRemark, QStringLiteral("again")), leaveByExit,
         {Answer::Yes}, QStringLiteral("vhrRemark"), QStringLiteral("again")},
        {"phone, exit, yes", typeInto(&TFram_SaleBillHeader::vhrBuyerTel, QStringLiteral("13900000009")), leaveByExit,
         {Answer::Yes}, QStringLiteral("vhrBuyerTel"), QStringLiteral("13900000009")},
        {"customer chosen, title bar, yes",
         [this] {
             m_picked.next = CashierCustomer{7, true, QStringLiteral("0007"), QStringLiteral("李娜"), QStringLiteral("女"),
                                             QString(), QStringLiteral("8765432")};
             form->Header().btnChooseCustomer->click();
         },
         leaveByTitleBar, {Answer::Yes}, QStringLiteral("vhrBuyerName"), QStringLiteral("李娜")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        open();
        reopenFromList(id);
        if (HasFatalFailure())
            return;
        c.edit();
        MessageService::Script script;
        for (Answer a : c.answers)
            script.answer(a);
        c.leave();
        EXPECT_FALSE(form->isVisible()) << script.texts().join('|').toStdString();
        const QStringList asked = c.answers.isEmpty()
                                      ? QStringList()
                                      : QStringList{QStringLiteral("是否保存当前单据[") + code + QStringLiteral("]？")};
        QStringList questions;
        for (const MessageService::Shown &s : script.shown())
            if (s.kind == MessageService::Kind::Question)
                questions << s.text;
        EXPECT_EQ(questions, asked);
        EXPECT_EQ(stored(id, c.field).toString(), c.kept);
    }
}

// A name pasted into the buyer-name box is one line of at most twenty
// characters: an emoji at the end is kept whole (never half a character), one
// past the twentieth goes whole, and a pasted line break is dropped.
TEST_F(CashierBillRow, ThePastedBuyerNameIsOneLineOfWholeCharacters)
{
    struct Case { QString pasted, kept; } cases[] = {
        {QString(19, QChar(0x7F8E)) + QStringLiteral("😀"), QString(19, QChar(0x7F8E)) + QStringLiteral("😀")},
        {QString(19, QChar(0x7F8E)) + QStringLiteral("😀😀"), QString(19, QChar(0x7F8E)) + QStringLiteral("😀")},
        {QStringLiteral("李\r\n娜\n"), QStringLiteral("李娜")},
    };
    for (const auto &c : cases) {
        open();
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        QLineEdit *name = form->Header().vhrBuyerName;
        ASSERT_FALSE(name->isReadOnly());
        name->setFocus();
        name->clear();
        QGuiApplication::clipboard()->setText(c.pasted);
        name->paste();
        EXPECT_EQ(name->text(), c.kept);
        MessageService::Script script;
        ASSERT_TRUE(form->mnuSaveClick()) << script.texts().join('|').toStdString();
        const QString stored = cell(QStringLiteral("select vhrBuyerName from Sale_Bill where intID=?"), {form->BillID()}).toString();
        EXPECT_EQ(stored, c.kept);
        EXPECT_FALSE(stored.contains(QChar(0xFFFD)));
        form->close();
    }
}

// "选择顾客...": the member picked is the bill's buyer without a card, shown
// with his code, name and phone, saved so and listed by his name; one the
// list no longer holds leaves the buyer blank, never a walk-in's name over a
// member's id.
TEST_F(CashierBillRow, TheChosenCustomerIsShownSavedAndListed)
{
    open();
    form->ItemFrame()->AddItem(wash);
    QApplication::processEvents();
    m_picked.next = CashierCustomer{7, true, QStringLiteral("0007"), QStringLiteral("李娜"), QStringLiteral("女"),
                                    QStringLiteral(" "), QStringLiteral("8765432")};
    form->Header().btnChooseCustomer->click();
    TFram_SaleBillHeader &h = form->Header();
    EXPECT_EQ(h.DBCBXEh_BuyerType->currentText(), QStringLiteral("4-无卡顾客"));
    EXPECT_EQ(h.vhrBuyerCode->text(), QStringLiteral("0007"));
    EXPECT_EQ(h.vhrBuyerName->text(), QStringLiteral("李娜"));
    // A blank mobile gives way to the other number.
    EXPECT_EQ(h.vhrBuyerTel->text(), QStringLiteral("8765432"));
    EXPECT_TRUE(h.vhrBuyerName->isReadOnly());
    shot(*form, "cashier-chosen-customer");
    MessageService::Script script;
    ASSERT_TRUE(form->mnuSaveClick()) << script.texts().join('|').toStdString();
    const int id = form->BillID();
    QSqlQuery q = db().query(QStringLiteral("select intBuyerType, intBuyerID, vhrBuyerCode, vhrBuyerName, vhrBuyerTel, "
                                            "intBuyerSex from Sale_Bill where intID=?"),
                             {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toInt(), 7);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("0007"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("李娜"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("8765432"));
    EXPECT_EQ(q.value(5).toInt(), 1);
    TFram_SaleBillList *list = form->Side().Fram_SaleBillList1;
    list->Reload();
    const MemTable &rows = list->Rows();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.valueAt(0, rows.fieldIndex(QStringLiteral("vhrBuyerName"))).toString(), QStringLiteral("李娜"));
    EXPECT_EQ(rows.valueAt(0, rows.fieldIndex(QStringLiteral("vhrBuyerCode"))).toString(), QStringLiteral("0007"));

    // A new bill: the customer picked is no longer in the list.
    form->mnuNewClick();
    form->ItemFrame()->AddItem(wash);
    m_picked.next = CashierCustomer{8, false, {}, {}, {}, {}, {}};
    form->Header().btnChooseCustomer->click();
    EXPECT_EQ(header("intBuyerID"), QStringLiteral("0"));
    EXPECT_TRUE(header("vhrBuyerName").isEmpty());
    EXPECT_TRUE(h.vhrBuyerName->text().isEmpty());
}

// The side list holds the day's open bills as soon as the cashier opens,
// and its hand-tag option is the shop's, kept when switched.
TEST_F(CashierBillRow, TheSideListIsFilledWhenTheCashierOpens)
{
    const int id = savedBill();
    TFram_SaleBillList *list = form->Side().Fram_SaleBillList1;
    ASSERT_EQ(list->Rows().rowCount(), 1);
    EXPECT_EQ(list->Rows().valueAt(0, list->Rows().fieldIndex(QStringLiteral("intID"))).toInt(), id);
    EXPECT_FALSE(list->HandTagOption()->isChecked());
    list->HandTagOption()->click();
    EXPECT_TRUE(m_sale->GetFindBillByRotateCards());
    form.reset();
    open();
    EXPECT_TRUE(form->Side().Fram_SaleBillList1->HandTagOption()->isChecked());
    EXPECT_EQ(form->Side().Fram_SaleBillList1->Rows().rowCount(), 1);
}

// On a 1024x768 screen the commission slots of the current line stand
// whole beside the lines: every column shown, with its title, inside the
// grid, none cut at its edge.
TEST_F(CashierBillRow, TheCommissionSlotsStandWholeOnACommonScreen)
{
    open();
    form->ItemFrame()->AddItem(wash);
    form->ItemFrame()->SetCurrentLine(0);
    QApplication::processEvents();
    QTableView *slotGrid = form->ItemFrame()->SlotGrid();
    QHeaderView *titles = slotGrid->horizontalHeader();
    for (int c = 0; c < titles->count(); ++c) {
        if (titles->isSectionHidden(c))
            continue;
        const QString title = slotGrid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(titles->sectionViewportPosition(c) + titles->sectionSize(c), slotGrid->viewport()->width())
            << title.toStdString();
        EXPECT_GE(titles->sectionSize(c), titles->sectionSizeHint(c)) << title.toStdString();
    }
}

// The old style with a count card holding 10 uses and 100 of money: the
// uses field is offered the uses the bill's services want, not the money;
// more uses than the card holds are refused in words that say so and the
// field keeps what it had.
TEST_F(CashierBillRow, AnOldStyleCountCardIsOfferedItsUsesAndRefusesMore)
{
    addCard(QStringLiteral("8002"), 2, 2);
    cards.last()[QStringLiteral("Time")] = 10;
    cards.last()[QStringLiteral("Time2")] = 10;
    cards.last()[QStringLiteral("Balance")] = 100.0;
    cards.last()[QStringLiteral("Balance2")] = 100.0;
    open(false);
    TFram_SaleOldEntry *frame = form->OldEntryFrame();
    frame->SetActivePage(SaleOldEntryLines::ServicePage);
    frame->ItemPicked(wash);
    QApplication::processEvents();
    {
        MessageService::Script quiet;
        ASSERT_TRUE(form->BindCardByNumber(QStringLiteral("8002"), false)) << quiet.texts().join('|').toStdString();
    }
    MemTable &bill = m_sale->ADOQ_Bill();
    ASSERT_EQ(bill.asInteger(QStringLiteral("intAccountType")), 4);
    QDoubleSpinBox *uses = frame->Edit_ReceiveMoney;
    EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), 1);
    EXPECT_EQ(uses->value(), 1);
    // Nine uses left after this bill, shown at once.
    EXPECT_EQ(frame->Edit_GiveMoney->value(), 9);
    EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 1);
    EXPECT_EQ(form->PayModel().NonPayTimeOld(), 0);
    shot(*form, "cashier-old-style-count-card-offered");

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const char *typed : {"20", "11"}) {
        SCOPED_TRACE(typed);
        MessageService::Script script;
        uses->setFocus();
        ASSERT_TRUE(waitFor([&] { return uses->hasFocus(); }));
        uses->selectAll();
        QTest::keyClicks(uses, QString::fromLatin1(typed));
        QTest::keyClick(uses, Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1) << script.texts().join('|').toStdString();
        EXPECT_EQ(script.shown().first().kind, MessageService::Kind::Warning);
        EXPECT_EQ(script.shown().first().text, QStringLiteral("会员卡的可用次数不足,请充值!"));
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), 1);
        EXPECT_EQ(uses->value(), 1);
        EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 1);
        EXPECT_TRUE(uses->hasFocus());
    }
    // All ten are taken.
    MessageService::Script script;
    uses->selectAll();
    QTest::keyClicks(uses, QStringLiteral("10"));
    QTest::keyClick(uses, Qt::Key_Tab);
    EXPECT_TRUE(script.shown().isEmpty()) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), 10);
    EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decGiveMoney")), 0);
}

// The old style with a count card bound before the services are added: the
// uses asked follow the services as they come (two services, two uses); a
// card holding fewer is asked for them all and the pay bar leaves its uses
// unfilled.
TEST_F(CashierBillRow, AnOldStyleCountCardsOfferFollowsTheServices)
{
    const struct { int held; double offered; int unpaid; } cases[] = {{10, 2, 0}, {1, 2, 2}};
    int number = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        const QString card = QStringLiteral("800%1").arg(number);
        addCard(card, number++, 2);
        cards.last()[QStringLiteral("Time")] = c.held;
        cards.last()[QStringLiteral("Time2")] = c.held;
        open(false);
        TFram_SaleOldEntry *frame = form->OldEntryFrame();
        frame->SetActivePage(SaleOldEntryLines::ServicePage);
        {
            MessageService::Script quiet;
            ASSERT_TRUE(form->BindCardByNumber(card, false)) << quiet.texts().join('|').toStdString();
        }
        MemTable &bill = m_sale->ADOQ_Bill();
        ASSERT_EQ(bill.asInteger(QStringLiteral("intAccountType")), 4);
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), 1);
        frame->ItemPicked(wash);
        frame->ItemPicked(wash);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), c.offered);
        EXPECT_EQ(frame->Edit_ReceiveMoney->value(), c.offered);
        EXPECT_EQ(frame->Edit_GiveMoney->value(), c.held - c.offered);
        EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, c.offered);
        EXPECT_EQ(form->PayModel().NonPayTimeOld(), c.unpaid);
        if (c.held == 10)
            shot(*form, "cashier-old-style-count-card-follows");
        MessageService::Script leave;
        leave.answer(MessageService::Answer::No);
        form->close();
    }
}

// The old style with a count card short of the bill's uses: a card of 3
// uses bound, then 洗剪吹 and 烫发 with 烫发's 次数 typed as 3 in the grid,
// so the bill takes 4. The uses asked are 4, the card's uses are not filled
// in the pay bar, and the settlement refuses: the bill stays unsettled with
// no payment written. A card holding the 4 is filled and nothing is unpaid.
TEST_F(CashierBillRow, AnOldStyleCountCardShortOfTheBillsUsesIsNeverSettledWithUsesUnpaid)
{
    const struct { int held; int unpaid; } cases[] = {{3, 4}, {4, 0}};
    int number = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        const QString card = QStringLiteral("80%1").arg(number);
        addCard(card, number++, 2);
        cards.last()[QStringLiteral("Time")] = c.held;
        cards.last()[QStringLiteral("Time2")] = c.held;
        open(false);
        TFram_SaleOldEntry *frame = form->OldEntryFrame();
        frame->SetActivePage(SaleOldEntryLines::ServicePage);
        {
            MessageService::Script quiet;
            ASSERT_TRUE(form->BindCardByNumber(card, false)) << quiet.texts().join('|').toStdString();
        }
        frame->ItemPicked(wash);
        frame->ItemPicked(perm);
        QApplication::processEvents();
        // 烫发's 次数 typed in the grid as the cashier does.
        QTableView *grid = frame->DBGE_ServiceEntry;
        int usesColumn = -1;
        for (int col = 0; col < grid->model()->columnCount(); ++col)
            if (grid->model()->headerData(col, Qt::Horizontal).toString() == QStringLiteral("次数"))
                usesColumn = col;
        ASSERT_GE(usesColumn, 0);
        int permRow = -1;
        MemTable &lines = frame->Lines().Lines(SaleOldEntryLines::ServicePage);
        for (int row = 0; row < lines.rowCount(); ++row)
            if (lines.valueAt(row, lines.fieldIndex(QStringLiteral("intItemID"))).toInt() == perm)
                permRow = row;
        ASSERT_GE(permRow, 0);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        const QModelIndex at = grid->model()->index(permRow, usesColumn);
        grid->setFocus();
        grid->setCurrentIndex(at);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(waitFor([&] { return grid->isPersistentEditorOpen(at) || grid->indexWidget(at)
                                             || (QApplication::focusWidget() && QApplication::focusWidget() != grid); }));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("3"));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return lines.valueAt(permRow, lines.fieldIndex(QStringLiteral("decAmount"))).toDouble() == 3; }));
        // Leaving the grid works the bill out as the cashier's Tab does.
        frame->Edit_ReceiveMoney->setFocus();
        QApplication::processEvents();
        MemTable &bill = m_sale->ADOQ_Bill();
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), 4);
        EXPECT_EQ(frame->Edit_ReceiveMoney->value(), 4);
        EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 4);
        EXPECT_EQ(form->PayModel().NonPayTimeOld(), c.unpaid);
        ASSERT_FALSE(form->PayModel().lines().isEmpty());
        EXPECT_EQ(form->PayModel().lines().first().payTimeOld, 4 - c.unpaid);
        EXPECT_LE(form->PayModel().lines().first().payTimeOld, c.held);
        if (c.unpaid == 0) {
            MessageService::Script leave;
            leave.answer(MessageService::Answer::No);
            form->close();
            continue;
        }
        shot(*form, "cashier-old-style-count-card-short");
        MessageService::Script script;
        script.answer(MessageService::Answer::No);
        form->mnuAccountClick();
        const int id = form->BillID();
        ASSERT_GT(id, 0) << script.texts().join('|').toStdString();
        EXPECT_TRUE(script.texts().contains(QStringLiteral("账单应收款未结清!"))
                    || script.texts().contains(QStringLiteral("会员卡的可用次数不足,请充值!")))
            << script.texts().join('|').toStdString();
        EXPECT_EQ(stored(id, QStringLiteral("intIsAccount")).toInt(), 0);
        EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id}), 0);
        // The uses shown stay what the bill takes.
        EXPECT_EQ(frame->Edit_ReceiveMoney->value(), 4);
        MessageService::Script leave;
        leave.answer(MessageService::Answer::No);
        form->close();
    }
}

} // namespace

namespace {

// The new style with a count card: the uses due are the service lines'
// uses, at least one, never the card's money; a card short of them is
// refused whole at the settlement and books nothing, one holding them pays
// them.
TEST_F(CashierBillRow, ANewStyleCountCardIsAskedTheBillsUsesAndRefusedWholeWhenShort)
{
    const struct { int held; bool settles; } cases[] = {{1, false}, {3, true}};
    int number = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        const QString card = QStringLiteral("80%1").arg(number);
        addCard(card, number++, 2);
        cards.last()[QStringLiteral("Time")] = c.held;
        cards.last()[QStringLiteral("Time2")] = c.held;
        cards.last()[QStringLiteral("Balance2")] = 10.0;
        open();
        {
            MessageService::Script quiet;
            ASSERT_TRUE(form->BindCardByNumber(card, false)) << quiet.texts().join('|').toStdString();
        }
        // Bound before any line: one use, not the card's ¥10.
        EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 1);
        form->ItemFrame()->AddItem(wash);
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        EXPECT_EQ(form->PayModel().totals().shouldPayTimeOld, 2);
        EXPECT_EQ(form->PayModel().IsFullyPaid(), c.settles);
        ASSERT_FALSE(form->PayModel().lines().isEmpty());
        EXPECT_EQ(form->PayModel().lines().first().payTimeOld, c.settles ? 2 : 0);
        if (!c.settles) {
            // The card's bookings are the road's (a real server); here the
            // refusal comes before any.
            MessageService::Script script;
            form->mnuAccountClick();
            const int id = form->BillID();
            ASSERT_GT(id, 0) << script.texts().join('|').toStdString();
            EXPECT_EQ(stored(id, QStringLiteral("intIsAccount")).toInt(), 0);
            EXPECT_TRUE(script.texts().contains(QStringLiteral("账单应收款未结清!"))
                        || script.texts().contains(QStringLiteral("会员卡的可用次数不足,请充值!")))
                << script.texts().join('|').toStdString();
            EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id}), 0);
        }
        MessageService::Script leave;
        leave.answer(MessageService::Answer::No);
        form->close();
    }
}

// The old style's first bill of the shop, saved with two services and
// deleted: its lines and totals leave the screen with it.
TEST_F(CashierBillRow, DeletingTheShopsFirstSavedOldStyleBillEmptiesItsLines)
{
    open(false);
    TFram_SaleOldEntry *frame = form->OldEntryFrame();
    frame->SetActivePage(SaleOldEntryLines::ServicePage);
    frame->ItemPicked(wash);
    frame->ItemPicked(perm);
    QApplication::processEvents();
    {
        MessageService::Script save;
        save.answer(MessageService::Answer::Ok).answer(MessageService::Answer::No);
        ASSERT_TRUE(form->mnuSaveClick()) << save.texts().join('|').toStdString();
    }
    const int id = form->BillID();
    ASSERT_GT(id, 0);
    ASSERT_EQ(count(QStringLiteral("Sale_Bill")), 1);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    form->mnuDelClick();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("单据删除成功！"))) << script.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 0);
    SaleOldEntryLines &lines = frame->Lines();
    for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
        const MemTable &rows = lines.Lines(page);
        for (int row = 0; rows.isActive() && row < rows.rowCount(); ++row)
            EXPECT_TRUE(lines.IsBlankLine(page, row)) << page << ":" << row;
    }
    EXPECT_DOUBLE_EQ(lines.QuantityTotal(), 0);
    const QString footer = frame->FooterTexts(SaleOldEntryLines::ServicePage).join('|');
    EXPECT_FALSE(footer.contains(QLatin1Char('2')) || footer.contains(QStringLiteral("100"))) << footer.toStdString();
    shot(*form, "cashier-old-style-first-bill-deleted");
}

} // namespace
