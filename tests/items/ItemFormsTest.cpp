// The item list and pickers, the item editor, the package dialog and the
// price editor, driven offscreen over a temporary database.
#include "tests/testmain/FormDriving.h"
#include "items/ItemStores.h"
#include "ItemsFixture.h"
#include "FakeItemServer.h"
#include "tests/testmain/FakeRunContext.h"
#include "tests/testmain/FakeShopUser.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "items/IProductStock.h"
#include "items/ItemPriceStore.h"
#include "items/PackageInnerItemsStore.h"
#include "items/ui/ItemsForms.h"
#include "items/ui/TFram_ProductTypeTree.h"
#include "items/ui/TFram_SvrItemOperate.h"
#include "items/ui/Tfm_ItemPriceSetting.h"
#include "items/ui/Tfm_PackageInnerItemsSetting.h"
#include "items/ui/TfrmProductItemEdit.h"
#include "items/ui/TfrmProductItemList.h"
#include "core/widgets/FrozenColumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

// Looks a column up by the field name the model keeps in its headers under Qt::UserRole + 1, so a
// test does not depend on column order or on the translated title. If no header carries the name,
// col stays -1 and the cells read as empty text: a misspelt field over three rows gives three
// empty strings, so the comparison fails instead of crashing.
QStringList column(QTableView *view, const QString &field)
{
    auto *model = view->model();
    int col = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole + 1).toString() == field)
            col = c;
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, col).data().toString();
    return texts;
}

} // namespace

// Shared set-up for the form tests. The forms get their collaborators through m_services, which
// holds plain pointers to the other members, so a form must not outlive the fixture; the tests
// keep their forms as locals for that reason. Tests steer the fakes through m_refused and m_run
// and read m_queuedItems back.
class ItemFormsTest : public ItemsTest
{
protected:
    // The base set-up has to run first: the database, the dao and the base data whose addresses
    // are taken below come from it.
    void SetUp() override
    {
        ItemsTest::SetUp();
        m_stores = std::make_unique<ItemStores>(db());
        m_services.stores = m_stores.get();
        m_services.dao = m_dao.get();
        m_services.baseData = m_baseData.get();
        m_services.uploads = &m_uploads;
        m_services.runContext = &m_run;
        // The lambda reads m_refused at the time of the call, so a test can take a right away or
        // give it back while a form is already open. With 104 in the list, right 104 answers 0 and
        // the others answer 1.
        m_user.rights = [this](int id) { return m_refused.contains(id) ? 0 : 1; };
        m_services.user = &m_user;
        // The stock module is not part of these tests: its rebuild is not there yet.
        m_services.stock = &m_pendingStock;
        m_server.WireInto(m_services);
        m_server.queueItem = [this](int id) { m_queuedItems << id; };
        // Three card types, each packed into one parameter string with its id and name. The price
        // grid makes a column for each, so the column count checked in the price test depends on
        // the length of this list, and the order here is the order of the columns.
        m_server.cardTypeList = [] {
            QStringList list;
            for (const auto &[id, name] : {std::pair{7, text("金卡")}, std::pair{-1, text("异店的储值卡类型")},
                                           std::pair{-2, text("异店的次卡类型")}}) {
                QString params;
                Tvx_StrTools::SetParamValue(params, QStringLiteral("intID"), QString::number(id));
                Tvx_StrTools::SetParamValue(params, QStringLiteral("vhrName"), name);
                list << params;
            }
            return list;
        };
        // Answers whatever verb is called with success and no data rows, so the package dialog
        // sees no extra account categories.
        m_server.remoteCall = [](const QString &, const QString &) {
            return Tvx_XMLTools::ParseXml(QStringLiteral("<Result Succeed='true' Cause=''/>"));
        };
    }

    std::unique_ptr<ItemStores> m_stores;
    ItemsServices m_services;
    FakeRunContext m_run;
    FakeShopUser m_user;
    FakeItemServer m_server;
    // Throws as the real service does while it is not provided, which lets a test check that the
    // list turns the exception into a message.
    struct PendingStock : IProductStock
    {
        void RebuildProductStock(int) override { throw NotYetProvided(); }
    } m_pendingStock;
    // Ids in the order they were queued, repeats included, so a test can tell one queueing from
    // two.
    QList<int> m_queuedItems;
    QList<int> m_refused;
};

TEST_F(ItemFormsTest, QuickFindWithAQuoteAndAPercentSignThroughTheKeyField)
{
    // The names are picked so that a key taken as a pattern gives a different result. "0%" as a
    // wildcard would also match "1000次", which holds a 0 with text after it; taken literally it
    // matches only "折扣100%".
    item(0, QStringLiteral("0001"), text("王's 洗发"));
    item(0, QStringLiteral("0002"), text("折扣100%"));
    item(0, QStringLiteral("0003"), text("1000次"));
    TfrmProductItemList form(m_services);
    form.Prepare(0, TfrmProductItemList::pkList);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), text("服务项目"));
    EXPECT_FALSE(form.pnlFind->isVisible());
    EXPECT_EQ(column(form.grdItems, QStringLiteral("vhrCode")), (QStringList{"0001", "0002", "0003"}));
    // Code, name, short code and category stay in view while the grid scrolls.
    auto *frozen = form.grdItems->findChild<FrozenColumns *>();
    // Asserted rather than expected, because the pointers are dereferenced right below.
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(frozen->View(), nullptr);
    QStringList frozenTitles;
    // The frozen view keeps the column numbers of the grid and hides what it does not show, so the
    // titles are read from the grid's model and filtered by what is hidden in the frozen view.
    for (int c = 0; c < form.grdItems->model()->columnCount(); ++c)
        if (!frozen->View()->isColumnHidden(c))
            frozenTitles << form.grdItems->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(frozenTitles, (QStringList{text("编码"), text("名称"), text("简码"), text("分类")}));
    form.actFind->trigger();
    ASSERT_TRUE(form.pnlFind->isVisible());
    // Real key strokes, with no Return after them: the list has to narrow while the user types.
    QTest::keyClicks(form.edtKey->lineEdit(), QStringLiteral("'s"));
    EXPECT_EQ(column(form.grdItems, QStringLiteral("vhrCode")), QStringList{"0001"});
    // Emptied first, since the next key strokes would otherwise be added behind "'s".
    form.edtKey->lineEdit()->clear();
    QTest::keyClicks(form.edtKey->lineEdit(), QStringLiteral("0%"));
    EXPECT_EQ(column(form.grdItems, QStringLiteral("vhrCode")), QStringList{"0002"});
    // Return in the key field hands the focus to the grid, the first half of the keyboard path
    // that the picker test below follows to its end.
    QTest::keyClick(form.edtKey->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(form.grdItems->hasFocus());
    shot(form, "TfrmProductItemList");
    // A category click replaces the quick find.
    form.frmTree->SelectFirst();
    // All three rows are back although "0%" was the last key typed, so the find condition is gone
    // and not combined with the category.
    EXPECT_EQ(form.List().rowCount(), 3);
    EXPECT_TRUE(form.grdItems->isColumnHidden(9));  // stock only for products
}

TEST_F(ItemFormsTest, SinglePickerRefusesAStoppedItemAndExitReturnsNothing)
{
    item(0, QStringLiteral("0001"), text("剪发"));
    // The fourth argument marks the item as stopped, so this one stays out of the normal list.
    item(0, QStringLiteral("0002"), text("旧项目"), true);
    MessageService::Script script;
    {
        TfrmProductItemList form(m_services);
        form.Prepare(0, TfrmProductItemList::pkSingle);
        EXPECT_FALSE(form.actNew->isVisible());
        EXPECT_FALSE(form.actRenumber->isVisible());
        EXPECT_FALSE(form.btnSelectAll->isVisible());
        // Switches the list to the stopped items instead of adding them to the others, so the one
        // stopped item becomes the current row that ConfirmReturn then refuses.
        form.actShowStopped->trigger();
        form.ConfirmReturn();
        EXPECT_EQ(script.texts(), QStringList{text("该项目已经停用!")});
        EXPECT_FALSE(form.Picked());
    }
    // Has to be set before PickItem, which runs the dialog modally and does not come back until
    // something closes it.
    onNextModal<TfrmProductItemList>([](TfrmProductItemList *f) { f->btnExit->click(); });
    // Starts at a value PickItem would not return. Reading 0 afterwards shows that leaving by Exit
    // resets the caller's variable, so no old id can be mistaken for a choice.
    int id = -1;
    EXPECT_FALSE(TfrmProductItemList::PickItem(m_services, 0, id));
    EXPECT_EQ(id, 0);
    // No row is clicked first: Confirm takes the row that is current when the picker opens, here
    // the one item still in use.
    onNextModal<TfrmProductItemList>([](TfrmProductItemList *f) { f->btnConfirm->click(); });
    EXPECT_TRUE(TfrmProductItemList::PickItem(m_services, 0, id));
    EXPECT_GT(id, 0);
}

// The picker as its hint says: typed into the key field as it opens, the
// short code narrows the list; Return goes into the grid and Return there
// picks the row. The key strokes go wherever the focus is, as a cashier's do.
TEST_F(ItemFormsTest, ThePickerPicksByKeyboardAsItsHintSays)
{
    item(0, QStringLiteral("0001"), text("剪发"), false, 0, QString(), QStringLiteral("JF"));
    // The wanted item sits between the two others, so neither the first nor the last row, picked
    // by default, could pass for the right answer.
    const int wanted = item(0, QStringLiteral("0002"), text("烫发"), false, 0, QString(), QStringLiteral("TF"));
    item(0, QStringLiteral("0003"), text("染发"), false, 0, QString(), QStringLiteral("RF"));
    MessageService::Script script;
    QStringList shownRows;
    QString firstFocus;
    onNextModal<TfrmProductItemList>([&](TfrmProductItemList *f) {
        // Key strokes need an active window; before that there may be no focus widget to send them
        // to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Kept only for the failure messages below, where it tells which widget had the focus when
        // the picker opened.
        firstFocus = QString::fromLatin1(focus->metaObject()->className());
        QTest::keyClicks(focus, QStringLiteral("TF"));
        shownRows = column(f->grdItems, QStringLiteral("vhrCode"));
        // The focus widget is asked for again before each Return, because the first one moves the
        // focus from the key field to the grid and the second must arrive there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        // If the key strokes did not close the picker, it is rejected here, so PickItem returns
        // false and the test fails instead of waiting for ever.
        if (f->isVisible())
            f->reject();
    });
    int id = -1;
    EXPECT_TRUE(TfrmProductItemList::PickItem(m_services, 0, id)) << firstFocus.toStdString();
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("0002")}) << firstFocus.toStdString();
    EXPECT_EQ(id, wanted);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
}

TEST_F(ItemFormsTest, MultiPickerClosesOnTheFirstChoiceUnlessMultiSelectIsOn)
{
    const int a = item(1, QStringLiteral("0001"), text("洗发水"));
    const int b = item(1, QStringLiteral("0002"), text("护发素"));
    QList<int> taken;
    MessageService::Script script;
    {
        TfrmProductItemList form(m_services);
        // The callback stands for the caller that takes each chosen item; its result decides
        // between the success and the failure message. A refused item still closes the picker
        // while multi-select is off.
        form.Prepare(1, TfrmProductItemList::pkMulti, [&](int id) { taken << id; return false; });
        form.show();
        EXPECT_TRUE(form.chkMultiSelect->isVisible());
        EXPECT_FALSE(form.chkMultiSelect->isChecked());
        form.ChooseRow();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(script.texts(), QStringList{text("选择失败.")});
    }
    // Emptied between the two halves, so that the second comparison covers just the messages of
    // the second form.
    script.clear();
    {
        TfrmProductItemList form(m_services);
        form.Prepare(1, TfrmProductItemList::pkMulti, [&](int id) { taken << id; return true; });
        form.show();
        form.chkMultiSelect->click();
        form.ChooseRow();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(script.texts(), QStringList{text("选择成功.")});
        // Hands all listed rows to the callback and then closes the picker, even with multi-select
        // on, unlike ChooseRow above.
        form.SelectAll();
        EXPECT_FALSE(form.isVisible());
    }
    // The first a comes from the refused choice, the second from ChooseRow in the second form, and
    // the last a and b from SelectAll.
    EXPECT_EQ(taken, (QList<int>{a, a, a, b}));
    TfrmProductItemList again(m_services);
    again.Prepare(1, TfrmProductItemList::pkMulti, {});
    EXPECT_TRUE(again.chkMultiSelect->isChecked());  // setting 411 remembered
    again.edtKey->setEditText(QStringLiteral("nothing like it"));
    // The key matches no item, which leaves an empty list; SelectAll must then return without
    // reaching for the callback, and none was given to this form.
    again.QuickFind();
    taken.clear();
    again.SelectAll();  // an empty list calls nothing
    EXPECT_TRUE(taken.isEmpty());
}

// Stopping a product that holds stock says how much it holds before it
// asks; Cancel leaves it in use, and a product without stock is asked the
// plain question.
TEST_F(ItemFormsTest, StoppingAProductThatHoldsStockWarnsFirst)
{
    const int held = item(1, QStringLiteral("0001"), text("洗发水"));
    const int empty = item(1, QStringLiteral("0002"), text("护发素"));
    // The amounts are written before the form loads its list, so the form starts out with the
    // stock it is to warn about.
    db().exec(QStringLiteral("update ProductItem set decTotalAmount=12.5 where intID=?"), {held});
    db().exec(QStringLiteral("update ProductItem set decTotalAmount=0 where intID=?"), {empty});
    TfrmProductItemList form(m_services);
    form.Prepare(1, TfrmProductItemList::pkList);
    ASSERT_EQ(form.List().rowCount(), 2);
    // Reads the flag from the table and not from the form, so the checks are about what was
    // stored.
    const auto stopped = [this](int id) {
        return db().scalar(QStringLiteral("select bitIsStop from ProductItem where intID=?"), {id}).toInt() != 0;
    };
    MessageService::Script script;
    // The answer is laid down before the command runs, because the question is asked and answered
    // inside trigger().
    script.answer(MessageService::Answer::Cancel);
    form.List().first();
    ASSERT_EQ(form.CurrentItemId(), held);
    form.actStop->trigger();
    EXPECT_EQ(script.texts(), QStringList{text("该产品还有库存 12.5,停用后将不能再选用,确定停用该项目吗?")});
    EXPECT_FALSE(stopped(held));
    script.clear();
    script.answer(MessageService::Answer::Ok);
    // Cancel left the list as it was, so the same product is still current and can be stopped
    // without being selected again.
    form.actStop->trigger();
    EXPECT_TRUE(stopped(held));
    // The stopped product drops out of the list and the remaining one becomes current. The test
    // relies on that, as it moves to no other row before the next stop.
    ASSERT_EQ(form.List().rowCount(), 1);
    ASSERT_EQ(form.CurrentItemId(), empty);
    script.clear();
    script.answer(MessageService::Answer::Ok);
    form.actStop->trigger();
    EXPECT_EQ(script.texts(), QStringList{text("确定停用该项目吗?")});
    EXPECT_TRUE(stopped(empty));
}

TEST_F(ItemFormsTest, ListCommandsNeedTheRightAndRenumberSaysSo)
{
    // With this rule the service codes come out as four digits, starting at 0001; the renumbering
    // at the end of the test needs it.
    codeRule(text("服务项目编码"), text("无"), QStringLiteral("1"), QStringLiteral("4"));
    const int id = item(0, QStringLiteral("X1"), text("剪发"));
    MessageService::Script script;
    TfrmProductItemList form(m_services);
    form.Prepare(0, TfrmProductItemList::pkList);
    // One refused right blocks both commands. The two equal messages also show that stopping gives
    // up before it asks its question.
    m_refused << 104;
    form.actNew->trigger();
    form.actStop->trigger();
    EXPECT_EQ(script.texts(), (QStringList{text("没有操作权限"), text("没有操作权限")}));
    m_refused.clear();
    script.clear();
    script.answer(MessageService::Answer::Ok);
    form.actStop->trigger();
    EXPECT_EQ(script.texts().value(0), text("确定停用该项目吗?"));
    EXPECT_EQ(form.List().rowCount(), 0);
    // The list now holds the stopped items, and the same action turns from stopping into enabling.
    form.actShowStopped->trigger();
    EXPECT_EQ(form.actStop->text(), text("启用"));
    script.clear();
    // The only service is stopped by now and still gets its new code: renumbering does not depend
    // on whether an item is in use.
    form.actRenumber->trigger();
    EXPECT_EQ(script.texts(), QStringList{text("操作成功")});
    EXPECT_EQ(db().scalar(QStringLiteral("select vhrCode from ProductItem where intID=?"), {id}).toString(),
              QStringLiteral("0001"));
    // Queued once by the stop and once by the renumbering.
    EXPECT_EQ(m_queuedItems, (QList<int>{id, id}));
    script.clear();
    TfrmProductItemList products(m_services);
    products.Prepare(1, TfrmProductItemList::pkList);
    EXPECT_TRUE(products.actStockAll->isVisible());
    // Added after the form was prepared, so the category has to be selected again before the row
    // appears and can be the current one.
    item(1, QStringLiteral("0001"), text("洗发水"));
    products.frmTree->SelectFirst();
    // PendingStock throws here; the form must catch it and show its text, not let it leave the
    // action.
    products.actStockCurrent->trigger();
    EXPECT_EQ(script.texts(), QStringList{text("功能尚未提供")});
}

TEST_F(ItemFormsTest, EditorAppliesANewServiceWithStepsAndStartsTheNext)
{
    codeRule(text("服务项目编码"), text("无"), QStringLiteral("1"), QStringLiteral("4"));
    MessageService::Script script;
    TfrmProductItemEdit editor(m_services);
    editor.setWindowTitle(text("服务项目"));
    editor.Prepare(0, TfrmProductItemEdit::stNew, 0, 0);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The proposed code for an empty table.
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("0001"));
    EXPECT_FALSE(editor.pnlProduct->isVisible());
    EXPECT_TRUE(editor.grpSteps->isVisible());
    // Setting the text from code sends no key event, so the short code is still to be worked out.
    // The End key after it supplies one without changing the name.
    editor.edtName->setText(text("剪发"));
    QTest::keyClick(editor.edtName, Qt::Key_End);  // the short code follows every key
    EXPECT_EQ(editor.edtShortCode->text(), QStringLiteral("jf"));
    editor.frmSteps->btnAppend->click();
    // The steps are changed through the table behind the grid. Edit and post have to enclose the
    // changes, and they must come before Apply, which writes the steps along with the item.
    MemTable &steps = editor.frmSteps->Steps();
    steps.edit();
    steps.setValue(QStringLiteral("vhrName"), text("洗"));
    steps.setValue(QStringLiteral("decRate"), 60.0);
    steps.post();
    shot(editor, "TfrmProductItemEdit");
    editor.btnApply->click();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    const int saved = db().scalar(QStringLiteral("select intID from ProductItem where vhrCode='0001'")).toInt();
    // Asserted, because the id goes into the next query.
    ASSERT_GT(saved, 0);
    // The step got its number 01 when it was appended; the test set only the name and the rate.
    EXPECT_EQ(count(QStringLiteral("SvrItemOperate"), QStringLiteral("intItemID=%1 and vhrCode='01'").arg(saved)), 1);
    EXPECT_EQ(m_queuedItems, QList<int>{saved});
    // After Apply the editor stands on a fresh item with the next code and an empty name, ready
    // for another entry.
    EXPECT_EQ(editor.edtCode->text(), QStringLiteral("0002"));
    EXPECT_TRUE(editor.edtName->text().isEmpty());
    // The same name again is refused.
    editor.edtName->setText(text("剪发"));
    // "剪发" was stored by the Apply above, so this item is a duplicate by name although its code is
    // new.
    editor.btnOK->click();
    EXPECT_EQ(script.texts(), QStringList{text("服务项目名称已经存在,不能重复")});

    // "定制套内项目" needs the run parameter; a new item asks to be saved first.
    script.clear();
    editor.btnPackage->click();
    EXPECT_EQ(script.texts(), QStringList{text("要使用该功能需要在“系统运行参数-会员”中设置启用套餐卡新特性参数")});
    // Set while the editor is open: the parameter is looked up at the click, not when the editor
    // is made.
    m_run.params[QStringLiteral("EnableACNewStyle")] = QStringLiteral("true");
    script.clear();
    script.answer(MessageService::Answer::No);
    editor.btnPackage->click();
    EXPECT_EQ(script.texts(), QStringList{text("新增项目需要保存之后才能设置套内项目，保存项目吗 ?")});
    // After No the new item remains unsaved, so the item stored by Apply is still the only one.
    EXPECT_EQ(count(QStringLiteral("ProductItem")), 1);
}

TEST_F(ItemFormsTest, EditorStoresAProductsNotForSaleFlag)
{
    const int id = item(1, QStringLiteral("0001"), text("洗发水"));
    // Both values go to the same item, first set and then cleared. The second round shows that
    // unticking writes 0 over the 1 already stored.
    for (bool notSell : {true, false}) {
        TfrmProductItemEdit editor(m_services);
        editor.Prepare(1, TfrmProductItemEdit::stEdit, id, 0);
        // The editor is not shown in this test, so isVisible would be false for anything in it.
        // isVisibleTo tells whether the steps would appear if the editor were shown.
        EXPECT_FALSE(editor.grpSteps->isVisibleTo(&editor));
        editor.chkNotSell->setChecked(notSell);
        ASSERT_TRUE(editor.Save());
        // Compared as text, so that an empty database value, which reads as an empty string,
        // cannot pass for 0.
        EXPECT_EQ(db().scalar(QStringLiteral("select intNotSell from ProductItem where intID=?"), {id}).toString(),
                  notSell ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(ItemFormsTest, PackageDialogAddsRowsAndSavesOnClosing)
{
    const int package = item(0, QStringLiteral("0001"), text("套餐"));
    const int cut = item(0, QStringLiteral("0002"), text("剪发"));
    MessageService::Script script;
    {
        Tfm_PackageInnerItemsSetting dialog(m_services);
        dialog.Load(package);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.cbCategory->itemText(0), text("[全部能用于计次的项目]"));
        EXPECT_FALSE(dialog.btnDelete->isEnabled());
        // Selected by the id stored with the entry, which leaves the test independent of the order
        // in the box.
        dialog.cbItem->setCurrentIndex(dialog.cbItem->findData(cut));
        dialog.btnAdd->click();
        dialog.EditCell(0, Tfm_PackageInnerItemsSetting::colMoney, QStringLiteral("100"));
        // Money and count give the unit price: 100 / 4 = 25. The received amount stays at the full
        // 100, as a new row counts in whole, and the days show dashes because no time limit is
        // set.
        dialog.EditCell(0, Tfm_PackageInnerItemsSetting::colAmount, QStringLiteral("4"));
        EXPECT_EQ(dialog.grdItems->item(0, Tfm_PackageInnerItemsSetting::colPrice)->text(), QStringLiteral("25"));
        EXPECT_EQ(dialog.grdItems->item(0, Tfm_PackageInnerItemsSetting::colReceived)->text(), QStringLiteral("100"));
        EXPECT_EQ(dialog.grdItems->item(0, Tfm_PackageInnerItemsSetting::colDays)->text(), QStringLiteral("---"));
        // The second category holds the account top-ups, which fill the item box anew.
        dialog.cbCategory->setCurrentIndex(1);
        EXPECT_EQ(dialog.cbItem->itemText(0), text("[卡金账户充值]"));
        dialog.btnAdd->click();
        // A top-up has no number of uses, so its amount cell shows dashes.
        EXPECT_EQ(dialog.grdItems->item(1, Tfm_PackageInnerItemsSetting::colAmount)->text(), QStringLiteral("---"));
        // This account takes no time limit: the edit is answered with a message and is not a
        // change to be saved.
        dialog.EditCell(1, Tfm_PackageInnerItemsSetting::colDays, QStringLiteral("5"));
        EXPECT_EQ(script.texts(), QStringList{text("当前套内项目不能进行有效时限限制")});
        // Needed before closing, because a top-up without money is refused when the package is
        // saved.
        dialog.EditCell(1, Tfm_PackageInnerItemsSetting::colMoney, QStringLiteral("200"));
        shot(dialog, "Tfm_PackageInnerItemsSetting");
        script.clear();
        // The dialog holds unsaved rows, so reject() asks first. Yes stores them on the way out,
        // and the count below finds both the item and the top-up.
        script.answer(MessageService::Answer::Yes);
        dialog.reject();
        EXPECT_EQ(script.texts(), QStringList{text("保存所做的修改吗 ?")});
    }
    EXPECT_EQ(count(QStringLiteral("Item_PackageInnerItems"), QStringLiteral("intParentItemID=%1").arg(package)), 2);
    EXPECT_EQ(m_queuedItems, QList<int>{cut});  // no server key yet

    // Closing with no change asks nothing.
    script.clear();
    // Loads the two stored rows; loading must not count as a change, or reject() would ask here as
    // well.
    Tfm_PackageInnerItemsSetting again(m_services);
    again.Load(package);
    again.reject();
    EXPECT_TRUE(script.texts().isEmpty());
}

TEST_F(ItemFormsTest, PriceGridRoundTripWithACardTypeColumnPerType)
{
    const int id = item(0, QStringLiteral("0001"), text("剪发"));
    // The item's own sale price is the value the price column falls back on while no price is
    // stored for the category.
    db().exec(QStringLiteral("update ProductItem set decOutPrice=50 where intID=?"), {id});
    {
        Tfm_ItemPriceSetting form(m_services, false);
        form.Build();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // One column for each card type set up in SetUp, behind the fixed ones. Column 6 is the
        // first of them, the gold card.
        ASSERT_EQ(form.grdPrices->columnCount(), Tfm_ItemPriceSetting::colFirstCardType + 3);
        EXPECT_EQ(form.grdPrices->horizontalHeaderItem(6)->text(), text("项目价格\n会员卡类型价\n金卡"));
        EXPECT_EQ(form.ComboBox_PriceCate->count(), 10);
        ASSERT_EQ(form.grdPrices->rowCount(), 1);
        EXPECT_EQ(form.grdPrices->item(0, Tfm_ItemPriceSetting::colName)->text(), text("0001:剪发"));
        EXPECT_EQ(form.grdPrices->item(0, Tfm_ItemPriceSetting::colPrice)->text(), QStringLiteral("50"));
        // Grey marks a price that is inherited and not stored: the 50 comes from the item itself.
        EXPECT_EQ(form.grdPrices->item(0, Tfm_ItemPriceSetting::colPrice)->foreground().color(), QColor(0xAA, 0xAA, 0xAA));
        // Typing into the cells stores them.
        form.grdPrices->item(0, Tfm_ItemPriceSetting::colMemberPrice)->setText(QStringLiteral("40"));
        EXPECT_EQ(form.grdPrices->item(0, 6)->text(), QStringLiteral("40"));  // inherited, grey
        // The card type gets a price of its own, which from now on goes before the inherited
        // member price.
        form.grdPrices->item(0, 6)->setText(QStringLiteral("35"));
        form.grdPrices->item(0, Tfm_ItemPriceSetting::colPrice)->setText(QString());  // inherited: nothing stored
        shot(form, "Tfm_ItemPriceSetting");
        // Prices are kept per category, so the second category shows no member price although the
        // first has 40.
        form.ComboBox_PriceCate->setCurrentIndex(1);
        EXPECT_TRUE(form.grdPrices->item(0, Tfm_ItemPriceSetting::colMemberPrice)->text().isEmpty());
    }
    // The member price and the gold card price. The emptied sale price left no row behind.
    EXPECT_EQ(count(QStringLiteral("Item_PriceSet")), 2);
    Tfm_ItemPriceSetting again(m_services, false);
    again.Build();
    EXPECT_EQ(again.grdPrices->item(0, Tfm_ItemPriceSetting::colMemberPrice)->text(), QStringLiteral("40"));
    EXPECT_EQ(again.grdPrices->item(0, 6)->text(), QStringLiteral("35"));
    // The second card type has no price of its own and shows the member price of 40 after
    // reloading too, while column 6 keeps its 35.
    EXPECT_EQ(again.grdPrices->item(0, 7)->text(), QStringLiteral("40"));
    MessageService::Script script;
    // Raising is the expected outcome, so getting past the call counts as a failure. Another
    // exception type would not be caught here and would also fail the test.
    try {
        again.Synchronise();
        ADD_FAILURE() << "synchronising without the right";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), text("当前操作者没有获得该操作的权限"));
    }
}

TEST_F(ItemFormsTest, RenamingACategoryThroughTheRealDialog)
{
    Tfm_ItemPriceSetting form(m_services, true);
    form.Build();
    // The index starts at 0 and the categories at 1, so index 2 is category 3, as currentData
    // confirms below.
    form.ComboBox_PriceCate->setCurrentIndex(2);
    // The handler must be in place before the button is clicked, because the click does not return
    // until the dialog closes.
    onNextModal<Tfm_ItemPriceSetting_ChangeCateName>([](Tfm_ItemPriceSetting_ChangeCateName *d) {
        d->edtName->setText(QStringLiteral("周末价"));
        d->btnOK->click();
    });
    form.btnChangeCateName->click();
    EXPECT_EQ(form.ComboBox_PriceCate->currentText(), QStringLiteral("周末价"));
    EXPECT_EQ(form.ComboBox_PriceCate->currentData().toInt(), 3);
    // A handler serves one dialog, so the second opening needs its own. An empty name brings back
    // the default name of the category.
    onNextModal<Tfm_ItemPriceSetting_ChangeCateName>([](Tfm_ItemPriceSetting_ChangeCateName *d) {
        d->edtName->clear();
        d->btnOK->click();
    });
    form.btnChangeCateName->click();
    EXPECT_EQ(form.ComboBox_PriceCate->currentText(), text("备用价格-2"));
}
