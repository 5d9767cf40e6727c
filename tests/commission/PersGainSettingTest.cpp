/*
 * Checks how commission and performance rules per item are listed, inherited, edited and reset.
 * The fixture inserts items, steps and operations, ItemGainRows turns them into one row per item
 * and operation, and the window shows these rows beside a list of owners, which are jobs or
 * employees. Choosing an owner fills the value columns with its own rules or, in grey, with
 * inherited ones. A typed value goes straight to the database, so many checks query the tables
 * after an edit. Tests that need existing rules store them through ItemGainRuleSaver before the
 * window loads.
 */
#include "commission/ItemGainRows.h"
#include "commission/ui/Tfm_PersGainSetting.h"
#include "core/gui/MessageService.h"
#include "tests/commission/RulesFixture.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>

namespace quellix::test {
namespace {

using Rows = ItemGainRows;
using Form = Tfm_PersGainSetting;

// Items with their own steps, with the operations of their category's kind,
// without any operation, a stopped one and a product.
class PersGainSettingTest : public CommissionRulesTest
{
protected:
    // The base class goes first, since it creates the jobs and employees. Afterwards each parent
    // is inserted before its children, which need its id.
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        // Parent 3 keeps the category apart from the jobs, which the base fixture files in the
        // same table under parent 2.
        m_category = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, bitIsStoped) values "
                                           "(3, '01', ?, 0)"),
                            {u("烫染")});
        // The kind links the two operations below to the category, so its id is needed in three
        // more inserts.
        const int kind = insert(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values ('1', ?)"),
                                {u("烫发流程")});
        // The shares of 60 here and 40 in the next insert come back in the tests as the
        // operations' own rates.
        m_curl = insert(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName, decRate) "
                                       "values (?, '01', ?, 60)"),
                        {kind, u("上卷")});
        m_fix = insert(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName, decRate) "
                                      "values (?, '02', ?, 40)"),
                       {kind, u("定型")});
        // Without this link the items of the category would have no operations to fall back on.
        insert(QStringLiteral("insert into ItemCate_DefaultOperate (intCateID, intOperateKindID) values (?, ?)"),
               {m_category, kind});
        m_cut = item(QStringLiteral("A01"), u("剪发"), QStringLiteral("JF"));
        m_wash = step(m_cut, QStringLiteral("01"), u("洗"), 30);
        m_trim = step(m_cut, QStringLiteral("02"), u("剪"), 70);
        // Has a category but no steps of its own, so its rows come from the category's kind.
        m_perm = item(QStringLiteral("A02"), u("烫发"), QStringLiteral("TF"), 0, m_category);
        // Same category as the item above, but with its own step, which shows which of the two
        // sources wins.
        m_dye = item(QStringLiteral("A03"), u("染发"), QStringLiteral("RF"), 0, m_category);
        m_dyeStep = step(m_dye, QStringLiteral("01"), u("上色"), 100);
        m_plain = item(QStringLiteral("A04"), u("护理"), QStringLiteral("HL"));
        // Its code sorts before the others, so if stopped items were listed, each expected row
        // would shift by one.
        item(QStringLiteral("A00"), u("停用项目"), QStringLiteral("TY"), 0, 0, true);
        m_product = item(QStringLiteral("P01"), u("洗发水"), QStringLiteral("XFS"), 1);
    }
    // Returns the new id. Data type 0 is a service and 1 a product; category 0 leaves the item
    // without one.
    int item(const QString &code, const QString &name, const QString &shortCode, int dataType = 0, int category = 0,
             bool stopped = false)
    {
        return insert(QStringLiteral("insert into ProductItem (vhrCode, vhrName, vhrShortCode, intDataType, "
                                     "intProItemType, bitIsStop) values (?, ?, ?, ?, ?, ?)"),
                      {code, name, shortCode, dataType, category, stopped ? 1 : 0});
    }
    // Adds a step that belongs to this one item, unlike the operations of a kind, which a whole
    // category shares.
    int step(int itemId, const QString &code, const QString &name, double rate)
    {
        return insert(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate) values (?, ?, "
                                     "?, ?)"),
                      {itemId, code, name, rate});
    }
    // Finds the first row of an item only, because the rows of its later steps have a blank code.
    // Returns -1 when the code is not listed; callers use the result unchecked, so the code must
    // be on the current tab and pass the filter.
    int gridRowOf(const Form &form, const QString &code) const
    {
        for (int r = 0; r < form.grdItems->rowCount(); ++r)
            if (form.grdItems->item(r, 0)->text() == code)
                return r;
        return -1;
    }
    // Looks the owner up by the id kept in the first column's user data, so the tests do not
    // depend on the order of the list. Returns -1 if the owner is not listed.
    static int ownerRow(const Form &form, int id)
    {
        for (int r = 0; r < form.grdOwners->rowCount(); ++r)
            if (form.grdOwners->item(r, 0)->data(Qt::UserRole).toInt() == id)
                return r;
        return -1;
    }
    // Reads rows from top to bottom, hidden ones included: a filter passes these tests only by
    // removing rows, not by hiding them.
    static QStringList column(const QTableWidget *grid, int c)
    {
        QStringList texts;
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << grid->item(r, c)->text();
        return texts;
    }

    int m_category = 0, m_curl = 0, m_fix = 0, m_cut = 0, m_wash = 0, m_trim = 0, m_perm = 0, m_dye = 0,
        m_dyeStep = 0, m_plain = 0, m_product = 0;
};

// An item's own steps go into operateId and a kind's operations into operateId2; the field not
// used stays 0.
TEST_F(PersGainSettingTest, ItemsAreListedByTheirOwnStepsElseTheirKindsOperationsAndLaterStepsHideTheCode)
{
    const QList<Rows::Row> rows = Rows::Load(db());
    const struct
    {
        QString shownCode, shownName;
        int itemId, operateId, operateId2, dataType;
    } expected[] = {
        {QStringLiteral("A01"), u("剪发 -> 洗"), m_cut, m_wash, 0, 0},
        {QString(), u("   -> 剪"), m_cut, m_trim, 0, 0},
        {QStringLiteral("A02"), u("烫发 -> 上卷"), m_perm, 0, m_curl, 0},
        {QString(), u("   -> 定型"), m_perm, 0, m_fix, 0},
        // its own step wins over its category's kind
        {QStringLiteral("A03"), u("染发 -> 上色"), m_dye, m_dyeStep, 0, 0},
        {QStringLiteral("A04"), u("护理"), m_plain, 0, 0, 0},
        {QStringLiteral("P01"), u("洗发水"), m_product, 0, 0, 1},
    };
    // Stops the test on a wrong number of rows, before the loop indexes into them.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto &e = expected[i];
        EXPECT_EQ(rows[i].shownCode, e.shownCode);
        EXPECT_EQ(rows[i].shownName, e.shownName);
        EXPECT_EQ(rows[i].itemId, e.itemId);
        EXPECT_EQ(rows[i].operateId, e.operateId);
        EXPECT_EQ(rows[i].operateId2, e.operateId2);
        EXPECT_EQ(rows[i].dataType, e.dataType);
        EXPECT_EQ(rows[i].cellRow.operateId2, e.operateId2);
    }
    // Row 3 is the second operation of A02. It keeps the id of the item's first operation,
    // although its own is m_fix.
    EXPECT_EQ(rows[3].firstOperateId, m_curl);
    // The share comes from the operation the row stands for: 40, not the 60 of the first.
    EXPECT_DOUBLE_EQ(rows[3].operateRate.toDouble(), 40);
}

// The column id is its position counted from one, and the position alone decides the bill kind,
// the customer and the unit.
TEST_F(PersGainSettingTest, ValueColumnsComeFourPerBillKindAndMode)
{
    // Within a block of four come the walk-in rate, walk-in fixed, designated rate and designated
    // fixed amount. Commission blocks precede performance blocks; with distMember each has one
    // block for other bills and one for card bills. Id 11 is thus 8 commission columns plus 3:
    // performance, not by card, designated rate.
    const struct
    {
        bool distMember;
        int count;
        int id;
        QString title;
    } cases[] = {
        {false, 8, 1, u("非指定客|提成率 %")},       {false, 8, 4, u("指定客|固定提成")},
        {false, 8, 5, u("非指定客|业绩率 %")},       {true, 16, 6, u("划卡|非指定客|固定提成")},
        {true, 16, 11, u("非划卡|指定客|业绩率 %")}, {true, 16, 16, u("划卡|指定客|固定业绩")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QList<Rows::ValueColumn> columns = Rows::Columns(c.distMember);
        ASSERT_EQ(columns.size(), c.count);
        EXPECT_EQ(columns[c.id - 1].id, c.id);
        EXPECT_EQ(Rows::Title(columns[c.id - 1], c.distMember), c.title);
    }
}

// A value is looked for at the owner itself, then at the job for an employee, and last at the
// default.
TEST_F(PersGainSettingTest, TheWindowShowsInheritedValuesInGreyAndStoresATypedValueAtOnce)
{
    ItemGainRuleSaver saver(db(), *m_dao);
    // One key for both rules, so that the default and the job compete for the same item.
    const ItemGainRuleSaver::Key plain{m_plain, 0, 0, 1, 0};
    saver.SaveGain({false, -1}, plain, false, true, 12, false); // the default's walk-in rate
    saver.SaveGain({false, m_job}, plain, false, false, 5, false); // the job's walk-in fixed
    // Has the job but has already left, so the employee page must not list this person.
    employee(QStringLiteral("004"), u("已离职"), 2, false, m_job);

    // hasDefault adds the default as an owner ahead of the jobs.
    Form::Options options;
    options.hasDefault = true;
    Form form(stores(), options, {});
    form.Load(0);
    form.resize(1200, 640);
    form.show();
    // Load(0) opens the window on commission, which is mode 1.
    EXPECT_EQ(form.Mode(), 1);
    EXPECT_EQ(column(form.grdOwners, 1), (QStringList{u("[缺省提成设置]"), u("发型师"), u("助理")}));
    EXPECT_FALSE(form.cmbCardType->isVisible());
    // Blank codes are second steps. The stopped A00 is missing, and so is the product P01, which
    // has its own tab.
    EXPECT_EQ(column(form.grdItems, 0),
              (QStringList{QStringLiteral("A01"), QString(), QStringLiteral("A02"), QString(), QStringLiteral("A03"),
                           QStringLiteral("A04")}));

    const int row = gridRowOf(form, QStringLiteral("A04"));
    const int walkInRate = Form::FirstValueColumn, walkInFixed = Form::FirstValueColumn + 1;
    // The job's fixed amount blanks the rate column instead of inheriting it.
    form.grdOwners->setCurrentCell(ownerRow(form, m_job), 0);
    // The job has only a fixed 5. Showing the default's 12 % beside it would suggest that both
    // apply, so the rate stays empty.
    EXPECT_EQ(form.grdItems->item(row, walkInFixed)->text(), QStringLiteral("5"));
    EXPECT_TRUE(form.grdItems->item(row, walkInRate)->text().isEmpty());
    form.grdOwners->setCurrentCell(ownerRow(form, m_otherJob), 0);
    // The assistant job has no rule for this item, so the default's 12 appears, in the grey that
    // marks inherited values.
    EXPECT_EQ(form.grdItems->item(row, walkInRate)->text(), QStringLiteral("12"));
    EXPECT_EQ(form.grdItems->item(row, walkInRate)->foreground().color(), QColor(170, 170, 170));
    shot(form, "pers-gain-jobs");

    // A designated rate typed for the other job is stored and shown plainly.
    form.grdItems->item(row, Form::FirstValueColumn + 2)->setText(QStringLiteral("8"));
    // Queried right after the edit, with no save step in between. The designated value has its own
    // column and type, apart from the walk-in ones.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decGainValue_A from GainItemJob where intJobID=? and intItemID=? "
                                           "and intGainType_A=19"),
                            {m_otherJob, m_plain})
                         .toDouble(),
                     8);
    EXPECT_EQ(form.grdItems->item(row, Form::FirstValueColumn + 2)->text(), QStringLiteral("8"));
    EXPECT_NE(form.grdItems->item(row, Form::FirstValueColumn + 2)->foreground().color(), QColor(170, 170, 170));

    {
        // The braces end this script before the next one begins, so each sees only its own
        // message.
        MessageService::Script script;
        // Just past the upper end of 100, to show that the figure is not rounded into the range
        // first.
        form.grdItems->item(row, Form::FirstValueColumn)->setText(QStringLiteral("100.01"));
        EXPECT_EQ(script.texts(), QStringList{u("设置的“提成率”应在0~100%之间")});
    }
    // Letters in a rate cell are refused in the editor's words.
    {
        MessageService::Script script;
        form.grdItems->item(row, Form::FirstValueColumn)->setText(QStringLiteral("abc"));
        EXPECT_EQ(script.texts(), QStringList{u("设置的提成参数数值有误")});
    }
    // One row each for the default, the first job and the other job; the two refused entries added
    // none.
    EXPECT_EQ(count("GainItemJob"), 3);
    // After a refusal the cell goes back to the inherited 12 and does not turn blank.
    EXPECT_EQ(form.grdItems->item(row, walkInRate)->text(), QStringLiteral("12"));

    // The employee page lists those who have not left; Ann inherits her job's.
    form.tabPage->setCurrentIndex(1);
    EXPECT_EQ(column(form.grdOwners, 1), (QStringList{u("王芳"), u("李波"), u("陈艺")}));
    EXPECT_FALSE(form.chkSync->isVisible());
    // Row 0 is the employee with the lowest code, who belongs to the job with the fixed 5.
    form.grdOwners->setCurrentCell(0, 0);
    EXPECT_EQ(form.grdItems->item(row, walkInFixed)->text(), QStringLiteral("5"));
    EXPECT_EQ(form.grdItems->item(row, walkInFixed)->foreground().color(), QColor(170, 170, 170));
    shot(form, "pers-gain-employees");
}

// Here the columns depend on the options, the mode and the tab, so the test switches them one
// after another.
TEST_F(PersGainSettingTest, ModeTabsFiltersAndSwitchesDecideWhatIsShown)
{
    Form::Options options;
    options.distMember = true;
    options.distCardType = true;
    options.turnoverFromOperate = true;
    // The second card type has no code, so its entry in the list is the bare name, without the
    // colon.
    Form form(stores(), options,
              {u("intID=7;vhrCode=01;vhrName=金卡;intSaleType=1"), u("intID=-1;vhrCode=;vhrName=异店卡;intSaleType=1")});
    // Load(2) opens the window on performance, where the test above began with commission.
    form.Load(2);
    form.show();
    EXPECT_TRUE(form.rbTurnover->isChecked());
    // distMember doubles the eight value columns to sixteen.
    EXPECT_EQ(form.grdItems->columnCount(), Form::FirstValueColumn + 16);
    EXPECT_TRUE(form.cmbCardType->isVisible());
    EXPECT_EQ(form.cmbCardType->itemText(1), u("01:金卡"));
    EXPECT_EQ(form.cmbCardType->itemText(2), u("异店卡"));
    // hasDefault is not set here, so the list starts with the jobs.
    EXPECT_EQ(column(form.grdOwners, 1), (QStringList{u("发型师"), u("助理")}));

    // Captures the form by reference, so later calls see the columns as they are after a change of
    // mode.
    auto shown = [&form](int c) { return !form.grdItems->isColumnHidden(c); };
    // Performance: no cost; the performance columns.
    EXPECT_FALSE(shown(Form::FirstCostColumn));
    EXPECT_FALSE(shown(Form::FirstValueColumn));
    // Offset 8 is the first performance column, after the eight for commission.
    EXPECT_TRUE(shown(Form::FirstValueColumn + 8));
    // Without a rule the operation's share shows, inherited.
    const int perm = gridRowOf(form, QStringLiteral("A02"));
    // The row found for A02 is its first operation, whose share is 60. The user data of the cell
    // marks the figure as inherited, since no rule was stored.
    EXPECT_EQ(form.grdItems->item(perm, Form::FirstValueColumn + 8)->text(), QStringLiteral("60"));
    EXPECT_TRUE(form.grdItems->item(perm, Form::FirstValueColumn + 8)->data(Qt::UserRole).toBool());

    form.rbGain->click();
    EXPECT_EQ(form.Mode(), 1);
    EXPECT_TRUE(shown(Form::FirstCostColumn));
    EXPECT_FALSE(shown(Form::FirstCostColumn + 2)); // cost does not tell card bills apart
    EXPECT_TRUE(shown(Form::FirstValueColumn + 7));
    EXPECT_FALSE(shown(Form::FirstValueColumn + 8));

    // A lower-case letter finds the short code TF. Both operations of that item stay, the second
    // with its blank code.
    form.edtPinyin->setText(QStringLiteral("t"));
    EXPECT_EQ(column(form.grdItems, 0), (QStringList{QStringLiteral("A02"), QString()}));
    // Emptied before the tab changes, so that the product list is checked without a filter.
    form.edtPinyin->clear();
    form.tabItems->setCurrentIndex(1);
    EXPECT_EQ(column(form.grdItems, 0), QStringList{QStringLiteral("P01")});
    EXPECT_EQ(form.cmbCategory->itemText(0), u("00000.全部"));
}

// Reading only must hold in the entry method too, and a reset touches only the kind of rule it is
// meant for.
TEST_F(PersGainSettingTest, ReadOnlyEditsNothingAndInitialisingAsksFirst)
{
    ItemGainRuleSaver saver(db(), *m_dao);
    // One rule of each kind for the same job and item. They lie in separate tables, so each reset
    // can be checked against the other.
    saver.SaveGain({false, m_job}, {m_plain, 0, 0, 1, 0}, false, true, 10, false);
    saver.SaveTurnover({false, m_job}, {m_plain, 0, 0, 1, 0}, false, true, 50, false);
    Form form(stores(), {}, {});
    form.Load(1);
    form.SetReadOnly(true);
    EXPECT_EQ(form.grdItems->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(form.actInitialiseGains->isEnabled());
    // Calls the entry method directly, past the grid's edit triggers: the value must be refused
    // even where no editor is involved.
    form.EnterValue(gridRowOf(form, QStringLiteral("A04")), Form::FirstValueColumn, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decGainValue from GainItemJob")).toDouble(), 10);

    form.SetReadOnly(false);
    MessageService::Script script;
    // The answer is given before the click, because the question is asked while the click is being
    // handled.
    script.answer(MessageService::Answer::No);
    form.mnuInitialiseGainsClick();
    // A No leaves the stored rule alone.
    EXPECT_EQ(count("GainItemJob"), 1);
    script.answer(MessageService::Answer::Yes);
    form.mnuInitialiseGainsClick();
    EXPECT_EQ(count("GainItemJob"), 0);
    // Resetting the commission leaves the performance rule in place until its own command runs
    // below.
    EXPECT_EQ(count("Item_JobTurnover"), 1);
    EXPECT_EQ(script.texts().last(), u("项目提成设置初始化完成 !"));
    script.answer(MessageService::Answer::Yes);
    form.mnuInitialiseTurnoverClick();
    EXPECT_EQ(count("Item_JobTurnover"), 0);
    EXPECT_EQ(script.texts().last(), u("项目业绩设置初始化完成 !"));
}

} // namespace
} // namespace quellix::test
