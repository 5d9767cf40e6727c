// The code-tree editor, its row editor and frames, and the operation-kind
// and calculation-mode editors, driven offscreen over a temporary database.
#include "tests/testmain/FormDriving.h"
#include "ItemsFixture.h"
#include "tests/testmain/FakeRunContext.h"

#include "core/gui/MessageService.h"
#include "core/gui/UPublicKWGui.h"
#include "core/tools/PYIndexUnit.h"
#include "data_access/PickList.h"
#include "items/ItemGainCalcModeStore.h"
#include "items/ItemOperateKindStore.h"
#include "items/ui/ItemDefaultsPanel.h"
#include "items/ui/TFram_BaseDataTree.h"
#include "items/ui/TFram_ProductTypeTree.h"
#include "items/ui/TfrmBaseData.h"
#include "items/ui/TfrmBaseDataEdit.h"
#include "items/ui/Tfm_ItemGainCalcModeSetting.h"
#include "items/ui/Tfm_ItemOperateKindSetting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace quellix;
using namespace quellix::test;

// Adds a small list of units whose totals the editor's counters can be checked against.
class TreeEditorTest : public ItemsTest
{
protected:
    // The fourth argument disables an entry, which makes three active and two disabled ones, five
    // in all.
    void units()
    {
        entry(6, QStringLiteral("00601"), text("瓶"), false, 1);
        entry(6, QStringLiteral("00602"), text("支"), false, 2);
        entry(6, QStringLiteral("00603"), text("盒"), false, 3);
        entry(6, QStringLiteral("00604"), text("箱"), true);
        entry(6, QStringLiteral("00605"), text("袋"), true);
    }
};

TEST_F(TreeEditorTest, ShowsTheListsTopRowEntriesAndCounts)
{
    // The rows must be in the database before the form is built and shown, as the checks read what
    // it loaded.
    units();
    TfrmBaseData form(*m_store, text("单位"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "TfrmBaseData");
    EXPECT_EQ(form.windowTitle(), text("单位"));
    QTreeWidgetItem *top = form.TopNode();
    // The lines below dereference the top node, so a missing one has to end the test here.
    ASSERT_NE(top, nullptr);
    // A node shows its code in brackets before the name; the top row of list 6 carries the code
    // 006 and its entries 00601 and up.
    EXPECT_EQ(top->text(0), text("〖006〗单位"));
    ASSERT_EQ(top->childCount(), 3);
    EXPECT_EQ(top->child(0)->text(0), text("〖00601〗瓶"));
    EXPECT_EQ(form.lvDetails->topLevelItemCount(), 3);
    EXPECT_EQ(form.lvDetails->topLevelItem(0)->text(3), text("否"));
    EXPECT_EQ(form.pnlKind->text(), text("单位"));
    // The total counts the disabled entries too, although the tree shows only the three active
    // ones.
    EXPECT_EQ(form.pnlAll->text(), text("共：5 个"));
    EXPECT_EQ(form.pnlActive->text(), text("启用：3 个"));
    EXPECT_EQ(form.pnlStopped->text(), text("禁用：2 个"));

    // Showing the disabled ones shows only them; the command then enables.
    form.actShowStopped->trigger();
    EXPECT_EQ(form.actStop->text(), text("启用"));
    EXPECT_EQ(form.TopNode()->childCount(), 2);
    ASSERT_EQ(form.lvDetails->topLevelItemCount(), 2);
    // The list command works on the selected row; without a selection it would only ask for one.
    form.lvDetails->setCurrentItem(form.lvDetails->topLevelItem(0));
    form.actListStop->trigger();
    // Enabling one of the two disabled entries moves it across, 3 + 1 = 4 active, while the total
    // stays 5.
    EXPECT_EQ(form.pnlActive->text(), text("启用：4 个"));
    EXPECT_EQ(form.pnlAll->text(), text("共：5 个"));

    // Clicking an entry node empties the list; the top node lists again.
    form.actShowStopped->trigger();
    // Emits the tree's signal directly, so the handler runs without a mouse position having to be
    // worked out.
    form.tvTree->itemClicked(form.TopNode()->child(0), 0);
    EXPECT_EQ(form.lvDetails->topLevelItemCount(), 0);
    form.tvTree->itemClicked(form.TopNode(), 0);
    // Four rows and not three, because the entry enabled above is now among the active ones.
    EXPECT_EQ(form.lvDetails->topLevelItemCount(), 4);
    form.SetViewStyle(0);
    EXPECT_EQ(form.lvIcons->count(), 4);
    shot(form, "TfrmBaseData-icons");
}

TEST_F(TreeEditorTest, AListWithoutItsTopRowStaysEmptyAndAnEmptyCaptionIsRefused)
{
    // Collects message texts for both forms below, so the final check also shows that the first
    // form said nothing.
    MessageService::Script script;
    {
        TfrmBaseData form(*m_store, text("没有的列表"));
        form.show();
        // The caption chooses the list; with no top row of that name the form still opens, but
        // without a tree and without counts.
        EXPECT_EQ(form.tvTree->topLevelItemCount(), 0);
        EXPECT_EQ(form.pnlKind->text(), text("没有的列表"));
        EXPECT_TRUE(form.pnlAll->text().isEmpty());
        form.actNew->trigger();  // nothing to add to: no dialog
        EXPECT_TRUE(script.texts().isEmpty());
    }
    TfrmBaseData form(*m_store, QString());
    form.show();
    // An empty caption is answered with a message as the form is shown, and it is the only one in
    // the whole test.
    EXPECT_EQ(script.texts(), QStringList{text("未传入参数！")});
}

TEST_F(TreeEditorTest, PropertiesRefuseSystemRowsAndMissingSelections)
{
    units();
    MessageService::Script script;
    TfrmBaseData form(*m_store, text("单位"));
    form.show();
    // Four commands follow and each must give exactly one message, in this order: no node
    // selected, the top node as a system row, then the list without a selection for properties and
    // for the stop command.
    form.tvTree->setCurrentItem(nullptr);
    form.actProperties->trigger();
    form.tvTree->setCurrentItem(form.TopNode());
    form.actProperties->trigger();
    form.lvDetails->clearSelection();
    form.actListProperties->trigger();
    form.actListStop->trigger();
    EXPECT_EQ(script.texts(), (QStringList{text("请选择项目节点！"), text("该项目节点是系统数据，不能修改！"),
                                           text("请选择项目！"), text("请选择项目！")}));
}

TEST_F(TreeEditorTest, NewEntryThroughTheRowEditorGetsTheNextCodeAndIsQueued)
{
    // With 00301 taken, the editor has to propose 00302.
    entry(3, QStringLiteral("00301"), text("剪发"));
    TfrmBaseData form(*m_store, text("服务项目分类"));
    form.show();
    QString proposed;
    QString shortCode;
    // Registered before the action is triggered, because the trigger does not return until the
    // modal dialog is closed, which the click on OK does from inside this callback.
    onNextModal<TfrmBaseDataEdit>([&](TfrmBaseDataEdit *dialog) {
        shot(*dialog, "TfrmBaseDataEdit");
        // Read before the typing starts, so it is the code the editor proposed by itself. The
        // characters then go in as key events carrying their text, since they have no key code of
        // their own.
        proposed = dialog->edtCode->text();
        // Typed as a person types it, character by character.
        for (const QChar c : text("烫发"))
            QTest::sendKeyEvent(QTest::Click, dialog->edtName, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Copied into a local while the dialog is still open, because the comparison comes after
        // it has closed.
        shortCode = dialog->edtShortCode->text();
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    form.actNew->trigger();
    EXPECT_EQ(proposed, QStringLiteral("00302"));
    EXPECT_EQ(shortCode, PYIndexUnit::GetPYIndexStr(text("烫发")));
    // Without this check the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(shortCode.isEmpty());
    ASSERT_EQ(form.TopNode()->childCount(), 2);
    EXPECT_EQ(form.TopNode()->child(1)->text(0), text("〖00302〗烫发"));
    // The size is asserted first because the next line reads element 0; one saved entry means one
    // queued upload.
    ASSERT_EQ(m_uploads.entries().size(), 1);
    EXPECT_EQ(m_uploads.entries()[0].tag, QStringLiteral("item_category"));
    // The new row hangs under list 3, is active and has received a guid of 16 characters.
    EXPECT_EQ(count(QStringLiteral("BaseData"), QStringLiteral("intParentID=3 and intType=2 and bitIsStoped=0 "
                                                               "and length(uGUID)=16")),
              1);
}

TEST_F(TreeEditorTest, RowEditorChecksInTurnAndApplyStartsTheNextEntry)
{
    entry(1, QStringLiteral("00101"), text("前台"));
    MessageService::Script script;
    TfrmBaseDataEdit dialog(*m_store, text("部门信息"));
    // Starts a new entry in list 1 under the parent code 001; as 00101 exists, the proposed code
    // is 00102.
    dialog.StartNew(1, QStringLiteral("001"));
    EXPECT_EQ(dialog.edtCode->text(), QStringLiteral("00102"));
    // The proposed code is free, so it is the empty name that stops this first attempt.
    EXPECT_FALSE(dialog.Save());
    dialog.edtName->setText(text("后台"));
    // The blanks around the code must not hide the duplicate: it is still recognised as the 00101
    // already stored.
    dialog.edtCode->setText(QStringLiteral(" 00101 "));
    EXPECT_FALSE(dialog.Save());
    dialog.edtCode->clear();
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(script.texts(), (QStringList{text("名称不能为空！"), text("编码已被使用，请重新输入未使用的编码！"),
                                           text("编码不能为空！")}));
    dialog.edtCode->setText(QStringLiteral("00102"));
    // Stores 00102 and stays open for another entry, so the code moves on to 00103 and the name is
    // cleared. SavedAny remembers that something was stored.
    dialog.btnApplyClick();
    EXPECT_EQ(dialog.State(), TfrmBaseDataEdit::NewOpen);
    EXPECT_EQ(dialog.edtCode->text(), QStringLiteral("00103"));
    EXPECT_TRUE(dialog.edtName->text().isEmpty());
    EXPECT_TRUE(dialog.SavedAny());
    // Enter in an empty name stays; in a filled one it moves on.
    dialog.show();
    dialog.activateWindow();
    // A widget reports focus only while its window is active, so the focus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.edtName->setFocus();
    QTest::keyClick(dialog.edtName, Qt::Key_Return);
    EXPECT_TRUE(dialog.edtName->hasFocus());
    dialog.edtName->setText(QStringLiteral("x"));
    QTest::keyClick(dialog.edtName, Qt::Key_Return);
    EXPECT_TRUE(dialog.edtShortCode->hasFocus());
}

TEST_F(TreeEditorTest, ReadOnlyAddsNothingAndTheRowEditorStoresNothing)
{
    units();
    TfrmBaseData form(*m_store, text("单位"));
    form.SetReadOnly(true);
    form.show();
    EXPECT_FALSE(form.actNew->isEnabled());
    EXPECT_FALSE(form.tbNew->isEnabled());
    EXPECT_FALSE(form.actListStop->isEnabled());
    // Called directly, past the disabled action, to show that the method itself refuses and
    // answers -1.
    EXPECT_EQ(form.NewRow(6, QStringLiteral("006")), -1);
    TfrmBaseDataEdit dialog(*m_store, text("单位"));
    // The row editor has a read-only switch of its own and is set here separately from the form.
    dialog.SetReadOnly(true);
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    EXPECT_TRUE(dialog.edtName->isReadOnly());
}

TEST_F(TreeEditorTest, FramesAnswerNothingUntilLoaded)
{
    const int a = entry(3, QStringLiteral("00301"), text("剪发"));
    // A disabled category, which the frame must leave out: the top node gets one child below, not
    // two.
    entry(3, QStringLiteral("00302"), text("停用"), true);
    TFram_ProductTypeTree types(*m_store);
    int clicks = 0;
    types.OnClick = [&](QObject *) { ++clicks; };
    // Before Init there is no selection, and the accessors answer 0 and an empty filter.
    EXPECT_EQ(types.SelectedCategoryId(), 0);
    EXPECT_TRUE(types.FilterText().isEmpty());
    types.Init(0);
    ASSERT_EQ(types.tvTree->topLevelItem(0)->childCount(), 1);
    // Selects the top node, which reports a click but stands for no category, so the id remains 0.
    types.SelectFirst();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(types.SelectedCategoryId(), 0);
    types.tvTree->setCurrentItem(types.tvTree->topLevelItem(0)->child(0));
    EXPECT_EQ(types.SelectedCategoryId(), a);
    // The filter carries the database id and not the code: for an id of 12 it reads ItemType=12.
    EXPECT_EQ(types.FilterText(), QStringLiteral("ItemType=%1").arg(a));

    TFram_BaseDataTree tree(*m_store);
    int changes = 0;
    tree.OnChange = [&](QObject *, QTreeWidgetItem *) { ++changes; };
    EXPECT_EQ(tree.SelectedNodeData(), 0);
    tree.LoadTree(3);
    // This frame shows the bare name, unlike the editor, which puts the code in brackets before
    // it.
    EXPECT_EQ(tree.tvTree->topLevelItem(0)->text(0), text("服务项目分类"));
    tree.tvTree->setCurrentItem(tree.tvTree->topLevelItem(0)->child(0));
    EXPECT_EQ(tree.SelectedNodeData(), a);
    // Loading the tree and then selecting one child add up to a single change report.
    EXPECT_EQ(changes, 1);
}

// ---- operation kinds and calculation modes ------------------------------------------

TEST_F(ItemsTest, OperationKindEditorAddsKindsAndOperationsAndSetsDefaults)
{
    // Two items share one category, so that one can follow the category's default while the other
    // overrides it.
    const int cate = entry(3, QStringLiteral("00301"), text("剪发"));
    const int follows = item(0, QStringLiteral("S01"), text("短发"), false, cate);
    const int none = item(0, QStringLiteral("S02"), text("长发"), false, cate);
    db().exec(QStringLiteral("insert into Employee_WorkRole (vhrCode, vhrName, intDel) values ('01', ?, 0)"), {text("主理")});
    ItemOperateKindStore store(db(), *m_dao);
    PickList cats, roles;
    m_dao->GetItemCategoryList(cats, 3, true);
    m_dao->GetWorkRoleList(roles);
    MessageService::Script script;
    Tfm_ItemOperateKindSetting form(store, cats, {}, roles, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), text("定制项目缺省操作(角色)种类"));
    EXPECT_EQ(form.Edit_OperateKindCode->text(), QStringLiteral("001"));
    // Operations belong to a kind, so none can be added while there is no kind.
    EXPECT_FALSE(form.Btn_Operate_Append->isEnabled());

    form.Edit_OperateKindName->setText(text("标准"));
    QTest::mouseClick(form.Btn_AppendOperateKind, Qt::LeftButton);
    // The new kind becomes the current one, shown as code and name, and the code field moves on to
    // 002.
    EXPECT_EQ(form.ComboBox_OperateKind->currentText(), text("001.标准"));
    EXPECT_EQ(form.Edit_OperateKindCode->text(), QStringLiteral("002"));

    // The button has two roles. This first click opens a new operation, proposes code 01 and turns
    // the caption into the one for saving; the next clicks try to save.
    QTest::mouseClick(form.Btn_Operate_Append, Qt::LeftButton);
    EXPECT_EQ(form.Btn_Operate_Append->text(), text("保存修改"));
    EXPECT_EQ(form.edtOpCode->text(), QStringLiteral("01"));
    EXPECT_FALSE(form.Btn_Operate_Delete->isEnabled());
    form.edtOpName->setText(text("洗"));
    // Just above the upper limit of 100, so the save is refused and the entry stays open for the
    // corrected 40.
    form.edtOpRate->setText(QStringLiteral("100.01"));
    QTest::mouseClick(form.Btn_Operate_Append, Qt::LeftButton);
    form.edtOpRate->setText(QStringLiteral("40"));
    // Index 1 picks the only role there is, as the grid text below confirms.
    form.DBComboBoxEh_WorkRole->setCurrentIndex(1);
    QTest::mouseClick(form.Btn_Operate_Append, Qt::LeftButton);
    // One message for two attempts to save: the rate of 100.01 was refused and the rate of 40 was
    // accepted.
    EXPECT_EQ(script.texts(), QStringList{text("操作率数值必须在0~100之间")});
    ASSERT_EQ(form.DBGridEh_Operate->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh_Operate->item(0, 4)->text(), text("01:主理"));
    EXPECT_EQ(form.Btn_Operate_Append->text(), text("新增操作"));

    // The category gets the kind; one item says explicitly none, the other follows in grey.
    form.panel->ChooseInRow(0, text("001.标准"));
    // Tab 1 lists the items, with S01 in row 0 and S02 in row 1.
    form.panel->SetTab(1);
    ASSERT_EQ(form.panel->grid->rowCount(), 2);
    form.panel->ChooseInRow(1, text("无缺省操作种类"));
    EXPECT_TRUE(form.panel->CellInherited(0));
    EXPECT_EQ(form.panel->CellText(0), text("001.标准"));
    EXPECT_EQ(form.panel->CellText(1), text("无缺省操作种类"));
    EXPECT_EQ(db().scalar(QStringLiteral("select intOperateKindID from Item_DefaultOperate where intItemID=?"), {none}).toInt(), 0);
    // An item that follows its category has no row of its own; its greyed text comes from the
    // category's choice.
    EXPECT_EQ(count(QStringLiteral("Item_DefaultOperate"), QStringLiteral("intItemID=%1").arg(follows)), 0);
    EXPECT_EQ(form.panel->lblCount->text(), text("记录数：2"));
    shot(form, "Tfm_ItemOperateKindSetting");

    // The answer has to be waiting before the click, because the question is asked while the click
    // is being handled.
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(form.Btn_DeleteCurrOperateKind, Qt::LeftButton);
    EXPECT_EQ(count(QStringLiteral("Item_OperateKind")), 0);
    // Deleting the kind takes its operations with it.
    EXPECT_EQ(count(QStringLiteral("Item_OperateDetails")), 0);
    EXPECT_FALSE(form.Btn_DeleteCurrOperateKind->isEnabled());
}

TEST_F(ItemsTest, OperationKindEditorReadOnlyRefusesWithItsTexts)
{
    ItemOperateKindStore store(db(), *m_dao);
    // Gives the list one kind, so the count at the end can show that nothing was added.
    store.AppendKind(text("标准"), false);
    MessageService::Script script;
    bool follow = true;
    onNextModal<Tfm_ItemOperateKindSetting>([&](Tfm_ItemOperateKindSetting *form) {
        EXPECT_EQ(form->windowTitle(), text("定制项目缺省操作(角色)种类(仅查看)"));
        EXPECT_TRUE(form->CheckBox_ItemInheritedCate->isChecked());
        // Filled in so that the refusal can only concern the permission and not an empty name.
        form->Edit_OperateKindName->setText(text("新的"));
        QTest::mouseClick(form->Btn_AppendOperateKind, Qt::LeftButton);
        QTest::mouseClick(form->Btn_Operate_Append, Qt::LeftButton);
        form->InitialiseDefaultsClick();
        // The inheritance switch still works in read-only mode. ShowSetting hands its state back
        // through follow, even though the dialog is closed with reject.
        form->CheckBox_ItemInheritedCate->setChecked(false);
        form->reject();
    });
    Tfm_ItemOperateKindSetting::ShowSetting(store, {}, {}, {}, true, follow);
    EXPECT_FALSE(follow);
    // One text for each of the three refused commands, in the order in which they were tried.
    EXPECT_EQ(script.texts(), (QStringList{text("不能新增操作种类，可能是没有操作权限"), text("不能新增操作，可能是没有操作权限"),
                                           text("不能进行该操作，可能是没有操作权限")}));
    EXPECT_EQ(count(QStringLiteral("Item_OperateKind")), 1);
}

TEST_F(ItemsTest, CalculationModeEditorShowsANewModesDefaultsAndStoresItsSwitches)
{
    entry(3, QStringLiteral("00301"), text("剪发"));
    ItemGainCalcModeStore store(db(), *m_dao);
    PickList cats;
    m_dao->GetItemCategoryList(cats, 3, true);
    // Takes the place of the program's parameters, where the inheritance switch is stored at the
    // end of the test.
    FakeRunContext params;
    Tfm_ItemGainCalcModeSetting form(store, cats, {}, &params, false);
    form.show();
    EXPECT_EQ(form.windowTitle(), text("定制项目缺审提成(或业绩)计算模式"));
    // No mode yet: nothing to set, and the grid cannot be edited.
    EXPECT_FALSE(form.grpParams->isEnabled());
    // The one category gives one row, and the next line reads the cell in it.
    ASSERT_EQ(form.panel->grid->rowCount(), 1);
    EXPECT_FALSE(form.panel->grid->cellWidget(0, 2)->isEnabled());

    form.edtNewName->setText(text("标准"));
    QTest::mouseClick(form.btnAppendMode, Qt::LeftButton);
    EXPECT_EQ(form.cbMode->currentText(), text("001.标准"));
    EXPECT_TRUE(form.grpParams->isEnabled());
    EXPECT_TRUE(form.panel->grid->cellWidget(0, 2)->isEnabled());
    EXPECT_TRUE(form.rbCalcGainCate1->isChecked());
    EXPECT_TRUE(form.chkBeforeCostGainInCost->isChecked());
    // A new mode starts with the same base for gain, cost and turnover.
    for (QComboBox *box : {form.cbGainCalcBaseMode, form.cbCostCalcBaseMode, form.cbTurnoverCalcBaseMode})
        EXPECT_EQ(box->currentText(), text("项目(产品)折后额"));
    EXPECT_EQ(form.cbGainFactorMode->currentText(), text("在计算出提成后起作用"));
    EXPECT_FALSE(form.btnSaveParams->isEnabled());
    shot(form, "Tfm_ItemGainCalcModeSetting");

    form.rbCalcGainCate2->setChecked(true);
    form.cbTurnoverCalcBaseMode->setCurrentIndex(2);
    // Saving becomes possible only after a change and is locked again once the change is stored.
    EXPECT_TRUE(form.btnSaveParams->isEnabled());
    QTest::mouseClick(form.btnSaveParams, Qt::LeftButton);
    EXPECT_FALSE(form.btnSaveParams->isEnabled());
    // Both values are joined in SQL so one query checks them. The combo box stores a code and not
    // its index: position 2 is written as 5.
    EXPECT_EQ(db().scalar(QStringLiteral("select intCalcGainCate || ',' || intTurnoverCalcBaseMode from Empl_ItemGainCalcMode"))
                  .toString(),
              QStringLiteral("2,5"));
    // Left unsaved on purpose: cancelling must bring back the stored state, in which this switch
    // is off.
    form.chkFixGainNotMultiAmount->setChecked(true);
    QTest::mouseClick(form.btnCancelParams, Qt::LeftButton);
    EXPECT_FALSE(form.chkFixGainNotMultiAmount->isChecked());

    // Uses click and not setChecked, because only a click emits the clicked signal. The switch is
    // written to the parameters at once, without a save button.
    form.panel->chkInherit->click();
    EXPECT_EQ(params.params.value(QStringLiteral("GainCalcMode_ItemInheritedCate")), QStringLiteral("1"));
    // The text begins with a blank here, unlike the count in the operation kind editor.
    EXPECT_EQ(form.panel->lblCount->text(), text(" 记录数：1"));
}
