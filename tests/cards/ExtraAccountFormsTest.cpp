/*
 * Drives the two extra-account dialogs as a user would, by clicking buttons, setting grid cells
 * and choosing from combo boxes, then reads the result from the widgets. One dialog edits the
 * account categories with their allowed and forbidden rules, the other the prices and discounts of
 * the items those rules admit. A MessageService::Script collects the messages and supplies the
 * answers to questions, so it has to exist before the step that raises them. Some tests also look
 * at the commands sent or at the price table, to see what went beyond the screen.
 */
#include "CardTypeFixture.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include "cards/ui/Tfm_CardExtraAccountCateSetting.h"
#include "cards/ui/Tfm_ExtraAccountCateItemPriceSetting.h"
#include "core/gui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace quellix::test {

namespace {

// The editors over shop 12: services 剪发, 烫发 and 护理套餐 (美发) and the
// product 洗发水 (洗护).
class ExtraAccountForms : public CardTypeTest
{
protected:
    void SetUp() override
    {
        CardTypeTest::SetUp();
        // Turns item 4 into a product, so that the products side has an entry.
        db->exec(QStringLiteral("update ProductItem set intDataType=1 where intID=4"));
    }
    // Setting the text makes the grid report a changed item, which runs the dialog's checks
    // without a cell editor. The cell must already hold an item.
    static void typeInto(QTableWidget *grid, int row, int column, const QString &text)
    {
        grid->item(row, column)->setText(text);
    }
    static QStringList ruleTexts(const Tfm_CardExtraAccountCateSetting::RulePanel &panel)
    {
        QStringList out;
        for (int row = 0; row < panel.grid->rowCount(); ++row)
            out << panel.grid->item(row, 1)->text();
        return out;
    }
    // A missing text fails the test here, but ASSERT_GE returns only from this helper; the calling
    // test goes on with the old choice.
    static void choose(QComboBox *box, const QString &text)
    {
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        box->setCurrentIndex(at);
    }
};

} // namespace

TEST_F(ExtraAccountForms, ANewCategoryIsSavedWithEveryItemAllowed)
{
    Tfm_CardExtraAccountCateSetting dlg(services);
    QTableWidget *grid = dlg.CateGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), u("[卡积分账户]"));
    EXPECT_EQ(grid->item(1, 1)->text(), u("[卡赠送账户]"));
    EXPECT_FALSE(dlg.SaveButton()->isEnabled());
    EXPECT_TRUE(dlg.DisableButton()->isEnabled());

    QTest::mouseClick(dlg.AddButton(), Qt::LeftButton);
    ASSERT_EQ(grid->rowCount(), 3);
    // "00" stands in the code column until the category is saved; the saved row shows "03" further
    // down.
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("00"));
    EXPECT_TRUE(dlg.SaveButton()->isEnabled());
    // Rules can be added only once the category is saved, so the button stays off during the edit.
    EXPECT_FALSE(dlg.Allowed().add->isEnabled());
    MessageService::Script script;
    // Days on a category that is not fund-once-only are refused and cleared.
    typeInto(grid, 2, 4, QStringLiteral("30"));
    EXPECT_EQ(script.texts(), QStringList{u("只有设置为只能充一次的账户才能设置有效天数")});
    EXPECT_TRUE(grid->item(2, 4)->text().isEmpty());
    // Fund once only: an expiry date, then days that clear it.
    grid->item(2, 3)->setCheckState(Qt::Checked);
    typeInto(grid, 2, 5, QStringLiteral("27-01-31"));
    EXPECT_EQ(grid->item(2, 5)->text(), QStringLiteral("27-01-31"));
    typeInto(grid, 2, 4, QStringLiteral("30"));
    EXPECT_TRUE(grid->item(2, 5)->text().isEmpty());
    // A blank name is refused and the row stays in edit.
    QTest::mouseClick(dlg.SaveButton(), Qt::LeftButton);
    // The script keeps earlier messages, so the newest one is the last.
    EXPECT_EQ(script.texts().last(), u("尚未设置账户种类的名称"));
    EXPECT_TRUE(dlg.Editing());
    typeInto(grid, 2, 1, u("美容金"));
    QTest::mouseClick(dlg.SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.Editing());
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("03"));
    EXPECT_EQ(grid->item(2, 4)->text(), QStringLiteral("30"));
    // Saving must leave the new row current, because the rule lists and buttons checked next
    // follow the current row.
    EXPECT_EQ(grid->currentRow(), 2);
    // The test has added no rule yet: saving a new category itself brings the rule that allows
    // every item.
    EXPECT_EQ(ruleTexts(dlg.Allowed()), QStringList{u("<全部项目>")});
    EXPECT_TRUE(ruleTexts(dlg.Forbidden()).isEmpty());
    EXPECT_TRUE(dlg.Allowed().add->isEnabled());
    EXPECT_TRUE(dlg.PriceButton()->isEnabled());
    dlg.show();
    shot(dlg, "extra_account_categories");

    // The forbidden side has no "<全部项目>"; a rule is added once.
    EXPECT_EQ(dlg.Forbidden().choice->findText(u("<全部项目>")), -1);
    choose(dlg.Forbidden().choice, u("<全部产品项目>"));
    QTest::mouseClick(dlg.Forbidden().add, Qt::LeftButton);
    QTest::mouseClick(dlg.Forbidden().add, Qt::LeftButton);
    EXPECT_EQ(ruleTexts(dlg.Forbidden()), QStringList{u("<全部产品项目>")});
    // A category's own items, code and name.
    choose(dlg.Allowed().category, u("服务) 美发"));
    EXPECT_EQ(dlg.Allowed().choice->itemText(0), u("001:剪发"));
    // The answer is set before the click, since clearing asks for confirmation while the click is
    // being handled.
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(dlg.Forbidden().clear, Qt::LeftButton);
    EXPECT_EQ(script.texts().last(), u("确定要清除全部已指定的不可消费项目 ?"));
    EXPECT_TRUE(ruleTexts(dlg.Forbidden()).isEmpty());
    EXPECT_FALSE(dlg.Forbidden().clear->isEnabled());

    // Moving to a reserved category shows its own (empty) lists.
    grid->setCurrentCell(0, 1);
    EXPECT_TRUE(ruleTexts(dlg.Allowed()).isEmpty());
}

TEST_F(ExtraAccountForms, ReservedCategoriesAreNotChanged)
{
    Tfm_CardExtraAccountCateSetting dlg(services);
    QTableWidget *grid = dlg.CateGrid();
    grid->setCurrentCell(0, 1);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(dlg.DisableButton(), Qt::LeftButton);
    // The question comes first and the refusal only after Yes, so both texts are expected in this
    // order.
    EXPECT_EQ(script.texts(), (QStringList{u("确定设置当前账户种类为禁用状态 ?"), u("本账户种类不能被修改")}));
    EXPECT_EQ(grid->item(0, 6)->text(), u("启用"));
    // An edit of a reserved category is dropped with its refusal.
    typeInto(grid, 0, 1, u("积分"));
    // Typing into a reserved row does start an edit; the refusal comes on saving, which also ends
    // the edit and puts the old name back.
    EXPECT_TRUE(dlg.Editing());
    QTest::mouseClick(dlg.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(script.texts().last(), u("本账户种类是系统保留的账户种类不能修改"));
    EXPECT_FALSE(dlg.Editing());
    EXPECT_EQ(grid->item(0, 1)->text(), u("[卡积分账户]"));
    // The entries of sent begin with the command name. None may be an update, so the dialog
    // refused the edit before calling the server.
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(),
                             [](const QString &s) { return s.startsWith(QStringLiteral("shop_cardextraaccountcate_update")); }));
}

TEST_F(ExtraAccountForms, DisabledCategoriesShowOnlyWhenAsked)
{
    Tfm_CardExtraAccountCateSetting dlg(services);
    QTest::mouseClick(dlg.AddButton(), Qt::LeftButton);
    typeInto(dlg.CateGrid(), 2, 1, u("储值金"));
    QTest::mouseClick(dlg.SaveButton(), Qt::LeftButton);
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    QTest::mouseClick(dlg.DisableButton(), Qt::LeftButton);
    // The disabled row leaves the grid at once, as the box for disabled categories is not ticked.
    EXPECT_EQ(dlg.CateGrid()->rowCount(), 2);
    dlg.ShowDisabledBox()->setChecked(true);
    ASSERT_EQ(dlg.CateGrid()->rowCount(), 3);
    EXPECT_EQ(dlg.CateGrid()->item(2, 6)->text(), u("禁用"));
    // Buttons follow the current row: a disabled category can be enabled, but neither disabled
    // again nor given prices.
    dlg.CateGrid()->setCurrentCell(2, 1);
    EXPECT_TRUE(dlg.EnableButton()->isEnabled());
    EXPECT_FALSE(dlg.DisableButton()->isEnabled());
    EXPECT_FALSE(dlg.PriceButton()->isEnabled());
}

TEST_F(ExtraAccountForms, ThePriceEditorListsWhatTheCategoryMayPayFor)
{
    // The rules are stored before the dialog is made, so its first listing already follows them:
    // services are allowed, item 3 is taken off, and items 1 and 2 remain.
    ExtraAccountCateItems items(*db);
    items.AddRule(5, ExtraAccountCateItems::Allowed, ExtraAccountCateItems::DataType, 1);
    items.AddRule(5, ExtraAccountCateItems::Forbidden, ExtraAccountCateItems::OneItem, 3);
    db->exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, decPrice) values (1, 1, 1, 35)"));
    Tfm_ExtraAccountCateItemPriceSetting dlg(services, 5, u("美容金"));
    EXPECT_EQ(dlg.windowTitle(), u("账户种类‘美容金’可消费项目价格与折扣设定"));
    EXPECT_EQ(dlg.ItemCategoryLabel()->text(), u("服务项目分类"));
    QTableWidget *grid = dlg.Grid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 2)->text(), u("剪发"));
    EXPECT_EQ(grid->item(0, 1)->text(), u("美发"));
    // Item 1 has no price in this account yet, so the price column shows the 35 of its price
    // category.
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("35"));
    EXPECT_EQ(grid->item(1, 2)->text(), u("烫发"));
    dlg.show();
    shot(dlg, "extra_account_prices");

    MessageService::Script script;
    struct Case
    {
        int column;
        const char *typed;
        const char *price, *discount, *refusal;
    };
    // Each entry starts from the state the last one left. The refused -1 leaves 35 and the refused
    // 100.5 leaves the 0 typed before it. Discount 100 removes that 0, so the price column falls
    // back to 35, and 28.5 then removes the discount.
    for (const Case &c : {Case{4, "-1", "35", "", "价格不能小于 0"}, Case{4, "0", "0", "", ""}, Case{5, "100.5", "0", "", "折扣数值必须在 0~100 之间"},
                          Case{5, "100", "35", "100", ""}, Case{4, "28.5", "28.5", "", ""}, Case{4, "", "35", "", ""}}) {
        // Cleared each time so that the joined texts hold only the messages of this entry.
        script.clear();
        typeInto(grid, 0, c.column, QString::fromUtf8(c.typed));
        EXPECT_EQ(grid->item(0, 4)->text(), QString::fromUtf8(c.price)) << c.typed;
        EXPECT_EQ(grid->item(0, 5)->text(), QString::fromUtf8(c.discount)) << c.typed;
        EXPECT_EQ(script.texts().join(QString()), u(c.refusal)) << c.typed;
    }
    // No product is allowed: the products' tab is empty and its grid disabled.
    dlg.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(dlg.ItemCategoryLabel()->text(), u("产品项目分类"));
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_FALSE(grid->isEnabled());

    // Every price of the category goes at once.
    dlg.Tabs()->setCurrentIndex(0);
    // One discount and one price are stored under two different price categories, so the count of
    // 0 below proves that ClearAll is not limited to the one selected.
    typeInto(grid, 1, 5, QStringLiteral("90"));
    dlg.PriceCateBox()->setCurrentIndex(1);
    typeInto(grid, 1, 4, QStringLiteral("66"));
    script.clear();
    script.answer(MessageService::Answer::Yes);
    dlg.ClearAll();
    EXPECT_EQ(script.texts(), (QStringList{u("确定清除本账户种类当前设置的价格或折扣吗 ?"), u("清理操作完成")}));
    QSqlQuery n = db->query(QStringLiteral("select count(*) from Card_ExtraAccountCateItemPrice"));
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.value(0).toInt(), 0);
}

} // namespace quellix::test
