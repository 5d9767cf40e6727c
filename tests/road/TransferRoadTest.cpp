// A transfer's roads through the program as scripts/run ships it: a bill
// sent from the menu to a branch of the chain, and a transfer step cut short
// settled once the program's transfers start.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "app/RemoteModules.h"
#include "app/TransferModules.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "shell/TdmSystemWin.h"
#include "stock/TDM_Material.h"
#include "stock/transfers/AllotJournal.h"
#include "stock/transfers/MaterialAllotStock.h"
#include "stock/transfers/ui/Tfm_store_AllotBillDetails.h"
#include "stock/transfers/ui/Tfm_store_ProductAllotHistory.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;
using road::RoadProgram;

class TransferRoad : public RoadProgram
{
};

} // namespace

// A transfer's road from the menu: the demo shop is the head shop of a chain
// with one branch; the transfer history (435) opens from the menu, its new
// bill sends shampoo to the branch, and the stock leaves the shop while the
// server holds the bill waiting for the branch.
TEST_F(TransferRoad, ATransferBillIsSentFromTheMenu)
{
    {
        ServerStore store(m_home + QStringLiteral("server"));
        ShopSession::addAccount(store, QStringLiteral("branch1"), QStringLiteral("branch-pw"));
        store.setValue(QStringLiteral("Shop.branch1.HeadShop"), modules.sys->WebUserName());
        store.setValue(QStringLiteral("Shop.branch1.Name"), QStringLiteral("分店一"));
    }
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(shampoo, 0);
    // The shop's products are known to the chain under their global keys.
    db().exec(QStringLiteral("update ProductItem set vhrGlobalCode='G101' where intID=?"), {shampoo});
    db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, 9101)"),
              {shampoo});
    MessageService::Script script;
    bool sent = false;
    onNextModal<Tfm_store_ProductAllotHistory>([&](Tfm_store_ProductAllotHistory *history) {
        const auto close = qScopeGuard([history] { history->reject(); });
        shot(*history, "transfer-history");
        QPushButton *add = nullptr;
        for (QPushButton *b : history->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("新增产品调拨"))
                add = b;
        ASSERT_NE(add, nullptr);
        onNextModal<Tfm_store_AllotBillDetails>([&](Tfm_store_AllotBillDetails *form) {
            const auto closeBill = qScopeGuard([form] {
                if (form->isVisible())
                    form->reject();
            });
            shot(*form, "transfer-bill");
            const int branch = form->DestShops()->findText(QStringLiteral("分店一"));
            ASSERT_GE(branch, 0);
            form->DestShops()->setCurrentIndex(branch);
            form->Categories()->setCurrentIndex(0);
            form->Products()->setCurrentIndex(form->Products()->findText(QStringLiteral("101:洗发水")));
            emit form->Products()->activated(form->Products()->currentIndex());
            form->AmountEdit()->setValue(2);
            form->AddButton()->click();
            ASSERT_EQ(form->Lines()->rowCount(), 1) << script.texts().join('|').toStdString();
            script.answer(Answer::Yes);
            form->ActionButton()->click();
            sent = form->Result() > 0;
        });
        add->click();
    });
    QString message;
    modules.shell->systemWin().RunFunction(435, message);
    EXPECT_TRUE(sent) << script.texts().join('|').toStdString();
    EXPECT_TRUE(script.texts().contains(QStringLiteral("本次调拨操作完成"))) << script.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 18);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_Bill where intBillType=9")).toInt(), 1);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_AllotJournal")).toInt(), 0);
}

// A commit cut short before the server heard of it (its stock bill booked,
// its journal row written) is settled once the transfers start again: the
// server holds no such bill, so the goods go back into stock.
TEST_F(TransferRoad, ATransferCutShortIsSettledWhenTheTransfersStart)
{
    const int shampoo = itemId(QStringLiteral("101"));
    ASSERT_GT(shampoo, 0);
    MaterialAllotStock stock(modules.stock->material());
    AllotStockLine line;
    line.productId = shampoo;
    line.amount = 1;
    line.price = 10;
    line.money = 10;
    {
        DbTransaction tx(db());
        ASSERT_TRUE(stock.BookAllotOut(QStringLiteral("DB-CUT-1"), QString(), false, {line}, QString()));
        AllotJournal(db(), [] { return QDateTime::currentDateTime(); })
            .Add(AllotJournal::CommitOut, QStringLiteral("DB-CUT-1"), 0, 0, QDate::currentDate());
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 19);
    TransferModules restarted(*modules.sys, *modules.dao, modules.remoteModules->remote(), modules.remoteModules->processingWait(), *modules.stock, *modules.sale,
                              modules.shell->systemWin());
    EXPECT_TRUE(QTest::qWaitFor([&] { return local(QStringLiteral("select count(*) from Material_AllotJournal")).toInt() == 0; },
                                20000));
    EXPECT_DOUBLE_EQ(local(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {shampoo}).toDouble(), 20);
    EXPECT_EQ(local(QStringLiteral("select count(*) from Material_Bill where vhrOPKey='DB-CUT-1' and intBackOut=0")).toInt(), 0);
}
