// The cashier of the shipped program as a salon meets it: the demo home as
// scripts/run makes it, the stand-in server as a process of its own, the
// cashier opened from the menu. A remark typed into a bill reopened from
// the side list is kept through the save question; a customer chosen from
// the member list is the bill's buyer, saved and listed; the server status
// screen, left open, reads the server's going away.
#include "tests/road/RoadProgram.h"

#include "app/ShellModules.h"
#include "members/ui/TfrmMemberList.h"
#include "remoteui/Tfm_SvrAccessStatus.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TFram_SaleBillList.h"
#include "sale/ui/TFram_SaleBillSide.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

class CashierEditsRoad : public road::RoadProgram
{
protected:
    QVariant stored(int billId, const QString &field)
    {
        return local(QStringLiteral("select ") + field + QStringLiteral(" from Sale_Bill where intID=?"), {billId});
    }
    // Runs `work` in the cashier opened from the menu (function 508).
    void inCashier(const std::function<void(TfrmSaleBill *)> &work)
    {
        onNextModal<TfrmSaleBill>([&](TfrmSaleBill *form) {
            const auto closeForm = qScopeGuard([form] {
                if (form->isVisible())
                    form->close();
            });
            ASSERT_TRUE(QTest::qWaitFor([form] { return form->CashierState() == TfrmSaleBill::Opened; }, 15000));
            work(form);
        });
        QString message;
        modules.shell->systemWin().RunFunction(508, message);
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    }
    // The bill picked from the side list with a double-click on its row.
    static void openFromSideList(TfrmSaleBill *form, int billId)
    {
        TFram_SaleBillList *list = form->Side().Fram_SaleBillList1;
        const MemTable &rows = list->Rows();
        int row = -1;
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.valueAt(r, rows.fieldIndex(QStringLiteral("intID"))).toInt() == billId)
                row = r;
        ASSERT_GE(row, 0) << "the side list does not show the bill: " << rows.rowCount() << " rows, from "
                          << list->FromDate()->date().toString(Qt::ISODate).toStdString() << " to "
                          << list->ToDate()->date().toString(Qt::ISODate).toStdString();
        QTableView *grid = list->Grid();
        const QModelIndex at = grid->model()->index(row, 1);
        grid->scrollTo(at);
        const QPoint centre = grid->visualRect(at).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->BillID() == billId; }, 15000));
    }
};

} // namespace

TEST_F(CashierEditsRoad, ARemarkTypedIntoAReopenedBillIsKeptAndAChosenCustomerIsTheBuyer)
{
    MessageService::Script script;
    const int wash = itemId(QStringLiteral("001"));
    ASSERT_GT(wash, 0);
    // A customer of the shop, as the member list keeps him.
    MemTable &members = modules.members->member().dxMD_Member;
    if (!members.isActive())
        members.open();
    members.append();
    members.setValue(QStringLiteral("Code"), QStringLiteral("0009"));
    members.setValue(QStringLiteral("Name"), QStringLiteral("李娜"));
    members.setValue(QStringLiteral("Sex"), QStringLiteral("女"));
    members.setValue(QStringLiteral("MobilePhone"), QStringLiteral("13800000009"));
    members.post();
    const int member = modules.members->member().InsertMember(members, nullptr);
    ASSERT_GT(member, 0) << script.texts().join('|').toStdString();

    int billId = 0;
    inCashier([&](TfrmSaleBill *form) {
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        // Saved, told so, and not settled yet when the shop offers it.
        script.answer(Answer::Ok).answer(Answer::No);
        ASSERT_TRUE(form->mnuSaveClick()) << script.texts().join('|').toStdString();
        billId = form->BillID();
    });
    ASSERT_GT(billId, 0) << script.texts().join('|').toStdString();
    const QString code = stored(billId, QStringLiteral("vhrBillCode")).toString();
    ASSERT_FALSE(code.isEmpty());

    // The cashier opens again: the bill stands in the side list; reopened
    // there, a remark typed and left with Tab is asked about on "退出".
    inCashier([&](TfrmSaleBill *form) {
        openFromSideList(form, billId);
        QLineEdit *remark = form->Header().vhrRemark;
        remark->setFocus();
        QTest::keyClicks(remark, QStringLiteral("tabbed"));
        QTest::keyClick(remark, Qt::Key_Tab);
        shot(*form, "road-cashier-remark-typed");
        script.clear();
        script.answer(Answer::Yes).answer(Answer::Ok).answer(Answer::No);
        form->Action(QStringLiteral("退出(&C)"))->trigger();
        EXPECT_FALSE(form->isVisible());
    });
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_EQ(script.shown().first().text, QStringLiteral("是否保存当前单据[") + code + QStringLiteral("]？"));
    EXPECT_EQ(stored(billId, QStringLiteral("vhrRemark")).toString(), QStringLiteral("tabbed"));

    // "选择顾客...": the member list, found and picked from.
    int customerBill = 0;
    inCashier([&](TfrmSaleBill *form) {
        form->ItemFrame()->AddItem(wash);
        QApplication::processEvents();
        onNextModal<TfrmMemberList>([&](TfrmMemberList *list) {
            list->Find();
            QTableWidget *grid = list->Grid();
            int row = -1;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 1) && grid->item(r, 1)->text() == QStringLiteral("李娜"))
                    row = r;
            ASSERT_GE(row, 0) << "the member list does not show the customer";
            grid->setCurrentCell(row, 1);
            // A double-click on the customer picks him.
            const QPoint centre = grid->visualItemRect(grid->item(row, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        });
        form->Header().btnChooseCustomer->click();
        EXPECT_EQ(form->Header().vhrBuyerCode->text(), QStringLiteral("0009"));
        EXPECT_EQ(form->Header().vhrBuyerName->text(), QStringLiteral("李娜"));
        EXPECT_EQ(form->Header().vhrBuyerTel->text(), QStringLiteral("13800000009"));
        shot(*form, "road-cashier-chosen-customer");
        script.answer(Answer::Ok).answer(Answer::No);
        ASSERT_TRUE(form->mnuSaveClick()) << script.texts().join('|').toStdString();
        customerBill = form->BillID();
        TFram_SaleBillList *list = form->Side().Fram_SaleBillList1;
        list->Reload();
        const MemTable &rows = list->Rows();
        bool listed = false;
        for (int r = 0; r < rows.rowCount(); ++r)
            listed = listed
                || (rows.valueAt(r, rows.fieldIndex(QStringLiteral("intID"))).toInt() == customerBill
                    && rows.valueAt(r, rows.fieldIndex(QStringLiteral("vhrBuyerName"))).toString() == QStringLiteral("李娜"));
        EXPECT_TRUE(listed);
    });
    ASSERT_GT(customerBill, 0);
    EXPECT_EQ(stored(customerBill, QStringLiteral("intBuyerID")).toInt(), member);
    EXPECT_EQ(stored(customerBill, QStringLiteral("vhrBuyerName")).toString(), QStringLiteral("李娜"));
    EXPECT_EQ(stored(customerBill, QStringLiteral("vhrBuyerCode")).toString(), QStringLiteral("0009"));
    EXPECT_EQ(stored(customerBill, QStringLiteral("vhrBuyerTel")).toString(), QStringLiteral("13800000009"));
}

TEST_F(CashierEditsRoad, TheServerStatusScreenReadsTheServerGoingAway)
{
    QString seen;
    onNextModal<Tfm_SvrAccessStatus>([&](Tfm_SvrAccessStatus *screen) {
        const auto closeScreen = qScopeGuard([screen] { screen->accept(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->Panel_MainSvrStatus->text() == QStringLiteral("可访问"); }, 15000));
        server->stop();
        // Left open, the screen reads it within a few of its refreshes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->Panel_MainSvrStatus->text() == QStringLiteral("无法访问"); }, 10000))
            << screen->Panel_MainSvrStatus->text().toStdString();
        seen = screen->Panel_MainSvrStatus->text();
        shot(*screen, "road-server-status-gone");
    });
    QString message;
    modules.shell->systemWin().RunFunction(902, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(seen, QStringLiteral("无法访问"));
}
