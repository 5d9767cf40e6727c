#include "MemberFormsFixture.h"
#include "tests/testmain/FormDriving.h"

#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/ui/MemberLogPager.h"
#include "members/ui/TFram_FindByLookUp.h"
#include "members/ui/TfrmMemberList.h"
#include "core/widgets/FrozenColumns.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace quellix::test {
namespace {

// ---- the look-up bar -------------------------------------------------------

struct LookUpCase
{
    // Members or MemberCards; it decides which fields the index below counts through.
    int kind;
    bool allShopsAllowed;
    bool allShopsTicked;
    int field;
    const char *value;
    // Entries parted by semicolons. Only the names given here are compared; an empty string asks
    // for an empty look-up.
    const char *expected;
};

TEST(FindByLookUp, TurnsFieldAndValueIntoTheLookUp)
{
    // Index 2 of the member fields is the customer name, so 王 becomes membername=王. For cards, an
    // empty value still gives a look-up when all shops are allowed, because the state of the box
    // is an entry of its own: 1 ticked, 0 not.
    const LookUpCase cases[] = {
        {TFram_FindByLookUp::Members, true, true, 2, "王", "membername=王"},   // members never carry the box
        {TFram_FindByLookUp::Members, false, false, 0, "", ""},                // an empty value: no look-up
        {TFram_FindByLookUp::MemberCards, true, true, 0, "", "multipleshoprange=1"},
        {TFram_FindByLookUp::MemberCards, true, false, 0, "A01", "multipleshoprange=0;cardno=A01"},
        {TFram_FindByLookUp::MemberCards, false, true, 7, "P9", "parentcardno=P9"},
    };
    for (const LookUpCase &c : cases) {
        TFram_FindByLookUp bar;
        // Fields and kind come before the index and the value: the bar gives no look-up without
        // this set-up, as the next test shows.
        bar.SetFields();
        bar.Init(c.kind, c.allShopsAllowed);
        bar.AllShopsBox()->setChecked(c.allShopsTicked);
        bar.SetFieldIndex(c.field);
        bar.ValueEdit()->setText(QString::fromUtf8(c.value));
        QString expected = QString::fromUtf8(c.expected);
        const QString lookUp = bar.GetLookUp();
        for (const QString &entry : expected.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            EXPECT_EQ(entry.section(QLatin1Char('='), 1), Tvx_StrTools::GetParamValue(lookUp, name))
                << c.kind << " " << name.toStdString();
        }
        if (expected.isEmpty())
            EXPECT_TRUE(lookUp.isEmpty()) << lookUp.toStdString();
        EXPECT_EQ(lookUp, bar.LastLookUp());
        // The bar is wider, 335 against 251, only for cards with all shops allowed.
        EXPECT_EQ(c.kind == TFram_FindByLookUp::MemberCards && c.allShopsAllowed ? 335 : 251, bar.width());
    }
}

TEST(FindByLookUp, NotReadyGivesNoLookUpAndEnterMovesOn)
{
    TFram_FindByLookUp bar;
    // A value is there, so the empty look-up comes from the missing set-up.
    bar.ValueEdit()->setText(QStringLiteral("x"));
    EXPECT_TRUE(bar.GetLookUp().isEmpty());
    bar.SetFields();
    bar.Init(TFram_FindByLookUp::Members);
    // The parentheses round the braces keep the macro from splitting the list at its commas.
    EXPECT_EQ(QStringList({QStringLiteral("拼音简码"), QStringLiteral("顾客编码"), QStringLiteral("顾客姓名"),
                           QStringLiteral("移动电话")}),
              [&] {
                  QStringList items;
                  for (int i = 0; i < bar.FieldCombo()->count(); ++i)
                      items << bar.FieldCombo()->itemText(i);
                  return items;
              }());
    int finds = 0;
    bar.OnFind = [&] { ++finds; };
    QTest::keyClick(bar.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(1, finds);
}

// ---- the customer list -------------------------------------------------------

class MemberList : public MemberForms
{
protected:
    // Adds local settings, rights by function number and a user id to the base set-up.
    void SetUp() override
    {
        MemberForms::SetUp();
        useLocalSettingsAndRights();
        host.userID = [] { return QStringLiteral("2"); };
    }
    void addMembers(int count, const QString &name = QStringLiteral("王"))
    {
        // Codes are padded to four digits, so by default the first customer is 0001 with the name
        // 王1.
        for (int i = 1; i <= count; ++i)
            addMember(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), name + QString::number(i));
    }
    // Counts the look-up requests the server received, which shows whether a click on the pager
    // really loaded a page.
    int pageLoads() const { return int(m->main->received(QStringLiteral("GetMemberByLookUp")).size()); }
};

TEST_F(MemberList, ThirtyOneMembersGiveThreePagesOfFifteen)
{
    // 31 customers at 15 a page make 15, 15 and 1, hence three pages with one row on the last.
    addMembers(31);
    TfrmMemberList list(s, TfrmMemberList::Manage);
    list.Prepare();
    MemberLogPager *pager = list.Pager();
    EXPECT_EQ(3, pager->PageCount());
    EXPECT_EQ(QStringLiteral("共3页  第"), pager->PageLabel()->text());
    EXPECT_EQ(QStringLiteral("页　每页最多记录数为15条 合计31条记录"), pager->SizeLabel()->text());
    EXPECT_EQ(15, list.Grid()->rowCount());
    EXPECT_EQ(1, pageLoads());
    EXPECT_TRUE(m->waits.contains(QStringLiteral("show:正在组织数据，请稍等... ...")));

    pager->Click(MemberLogPager::Prior);   // on page 1: nothing loads
    EXPECT_EQ(1, pageLoads());
    pager->Click(MemberLogPager::Last);
    EXPECT_EQ(3, pager->CurrentPage());
    EXPECT_EQ(1, list.Grid()->rowCount());
    pager->Click(MemberLogPager::Next);    // on the last page: nothing loads
    EXPECT_EQ(2, pageLoads());
    pager->Click(MemberLogPager::Prior);
    EXPECT_EQ(2, pager->CurrentPage());
    EXPECT_EQ(15, list.Grid()->rowCount());
    // The first row of page 2 is (2 - 1) * 15 = 15, counted from 0.
    EXPECT_EQ(QStringLiteral("15"), m->sentArg(QStringLiteral("GetMemberByLookUp"), QStringLiteral("limitfirstrow")));
    // Code, name, sex, birthday and its calendar stay in view while the grid scrolls.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Scrolled to the far right, the grid itself can move its first columns out of sight; the
    // separate frozen view has to go on showing them.
    list.Grid()->horizontalScrollBar()->setValue(list.Grid()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    auto *frozen = list.Grid()->findChild<FrozenColumns *>();
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(frozen->View(), nullptr);
    QStringList titles;
    for (int c = 0; c < list.Grid()->columnCount(); ++c)
        if (!frozen->View()->isColumnHidden(c))
            titles << list.Grid()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("顾客编码"), QStringLiteral("顾客姓名"), QStringLiteral("性别"),
                                   QStringLiteral("生日"), QStringLiteral("农历")}));
    EXPECT_TRUE(frozen->View()->isVisible());
    // Equal header heights keep the rows of both views level.
    EXPECT_EQ(frozen->View()->horizontalHeader()->height(), list.Grid()->horizontalHeader()->height());
    test::shot(list, "member-list");
}

TEST_F(MemberList, EnterSearchesStoresTheFieldAndANoMatchEmptiesTheList)
{
    addMembers(3);
    {
        // The scope ends the first list before the stored field is read and a second list is
        // opened on it.
        TfrmMemberList list(s, TfrmMemberList::Manage);
        list.Prepare();
        EXPECT_EQ(3, list.Grid()->rowCount());
        list.LookUp()->SetFieldText(QStringLiteral("顾客姓名"));
        list.LookUp()->ValueEdit()->setText(QStringLiteral("没有此人"));
        QTest::keyClick(list.LookUp()->ValueEdit(), Qt::Key_Return);
        EXPECT_EQ(0, list.Grid()->rowCount());
        EXPECT_EQ(0, m->dm->dxMD_Member.rowCount());
        // With no rows there is no page to go to, so the four pager buttons are off.
        for (int tag = 1; tag <= 4; ++tag)
            EXPECT_FALSE(list.Pager()->Button(tag)->isEnabled());
    }
    EXPECT_EQ(QStringLiteral("顾客姓名"), m->dm->GetLastMemberFindItem());
    TfrmMemberList again(s, TfrmMemberList::Manage);
    again.Prepare();
    EXPECT_EQ(QStringLiteral("顾客姓名"), again.LookUp()->GetFieldText());
}

TEST_F(MemberList, SelectModeLoadsNothingAndEscReturnsNothing)
{
    addMembers(2);
    // The grid shows the page table as the last list left it.
    test::onNextModal<TfrmMemberList>([this](TfrmMemberList *list) {
        EXPECT_EQ(m->dm->dxMD_Member.rowCount(), list->Grid()->rowCount());
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(0, TfrmMemberList::SelectMemberID(s));
    EXPECT_EQ(0, pageLoads());

    // Without a right on the list the picker offers no menu and no tool bar.
    rights[301] = 0;
    test::onNextModal<TfrmMemberList>([](TfrmMemberList *list) {
        EXPECT_TRUE(list->MainMenu()->actions().isEmpty());
        EXPECT_FALSE(list->ToolBar()->isVisible());
        list->reject();
    });
    EXPECT_EQ(0, TfrmMemberList::SelectMemberID(s));
}

TEST_F(MemberList, SelectModeReturnsTheChosenCustomer)
{
    const int id = addMember(QStringLiteral("0007"), QStringLiteral("张三"));
    TfrmMemberList list(s, TfrmMemberList::Select);
    list.Prepare();
    list.LookUp()->SetFieldText(QStringLiteral("顾客姓名"));
    list.LookUp()->ValueEdit()->setText(QStringLiteral("张三"));
    list.Find();
    // Result describes the chosen row, so the search has to leave exactly the one customer.
    ASSERT_EQ(1, list.Grid()->rowCount());
    const QString result = list.Result();
    EXPECT_EQ(QString::number(id), Tvx_StrTools::GetParamValue(result, QStringLiteral("MemberID")));
    EXPECT_EQ(QStringLiteral("0007"), Tvx_StrTools::GetParamValue(result, QStringLiteral("MemberCode")));
    EXPECT_EQ(QStringLiteral("张三"), Tvx_StrTools::GetParamValue(result, QStringLiteral("MemberName")));
}

struct DeleteCase
{
    // A negative surplus means the customer owes money. Even -0.4 blocks the deletion, so it isn't
    // rounded to 0 first.
    double moneySurplus;
    int cardCount;
    const char *refusal;   // empty: deleted
};

TEST_F(MemberList, DeletesOnlyCustomersWithoutCardsOrCredit)
{
    const DeleteCase cases[] = {
        {-0.4, 0, "不能删除,该顾客有挂账"},
        {0, 1, "不能删除,该顾客已办理会员卡"},
        {0, 0, ""},
    };
    for (const DeleteCase &c : cases) {
        const int id = addMember(QStringLiteral("0100"), QStringLiteral("赵六"));
        TfrmMemberList list(s, TfrmMemberList::Manage);
        list.Prepare();
        MemTable &page = m->dm->dxMD_Member;
        ASSERT_TRUE(page.locate(QStringLiteral("ID"), id));
        // Only the page row is changed, not the server's, so the refusal is decided from what the
        // list holds.
        page.edit();
        page.setValue(QStringLiteral("MoneySurplus"), c.moneySurplus);
        page.setValue(QStringLiteral("CardCount"), c.cardCount);
        page.post();
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        list.Button(QStringLiteral("btnDelete"))->click();
        const bool refused = *c.refusal != 0;
        if (refused) {
            // A refusal comes before the confirmation: the scripted Yes stays unused and the
            // question isn't among the texts.
            EXPECT_EQ(QStringList{QString::fromUtf8(c.refusal)}, script.texts());
            EXPECT_TRUE(server(QStringLiteral("SELECT 1 FROM SvrMembers WHERE ID=?"), {id}).isValid());
            // The cases share code 0100, so a customer whose deletion was refused is removed from
            // the server by hand.
            server(QStringLiteral("DELETE FROM SvrMembers WHERE ID=?"), {id});
        } else {
            EXPECT_EQ(QStringList({QStringLiteral("是否确定要删除顾客：赵六 0100"), QStringLiteral("删除成功")}),
                      script.texts());
            EXPECT_FALSE(page.locate(QStringLiteral("ID"), id));
        }
    }
}

TEST_F(MemberList, RightsGuardNewAndDelete)
{
    addMembers(1);
    rights[326] = 0;
    rights[324] = 0;
    TfrmMemberList list(s, TfrmMemberList::Manage);
    list.Prepare();
    int editorOpened = 0;
    // Counts openings and returns 0, as a cancelled editor does. Without the right it must not be
    // called at all.
    list.ShowEditor = [&](int, bool, MemTable *) { return ++editorOpened, 0; };
    MessageService::Script script;
    list.Button(QStringLiteral("btnAdd"))->click();
    list.Button(QStringLiteral("btnDelete"))->click();
    EXPECT_EQ(QStringList({QStringLiteral("没有操作权限"), QStringLiteral("没有操作权限")}), script.texts());
    EXPECT_EQ(0, editorOpened);
}

TEST_F(MemberList, AnEditedCustomerIsCopiedIntoThePage)
{
    addMembers(2);
    // Without this right the edit button still works, but opens the editor read-only.
    rights[323] = 0;
    TfrmMemberList list(s, TfrmMemberList::Manage);
    list.Prepare();
    m->dm->dxMD_Member.first();
    const int id = m->dm->dxMD_Member.asInteger(QStringLiteral("ID"));
    bool openedReadOnly = false;
    // Acts as a saved edit: it puts one row into the caller's table and returns the id.
    list.ShowEditor = [&](int memberId, bool readOnly, MemTable *out) {
        openedReadOnly = readOnly;
        out->emptyTable();
        out->append();
        out->setValue(QStringLiteral("ID"), memberId);
        out->setValue(QStringLiteral("ShopID"), 12);
        out->setValue(QStringLiteral("Name"), QStringLiteral("改名"));
        out->post();
        return memberId;
    };
    list.Button(QStringLiteral("btnEdit"))->click();
    EXPECT_TRUE(openedReadOnly);
    // Still two rows: the edited one was overwritten, not appended.
    EXPECT_EQ(2, m->dm->dxMD_Member.rowCount());
    ASSERT_TRUE(m->dm->dxMD_Member.locate(QStringLiteral("ID"), id));
    EXPECT_EQ(QStringLiteral("改名"), m->dm->dxMD_Member.asString(QStringLiteral("Name")));
}

// The editor knows nothing of the customer's cards: the row edited keeps
// its card count, on the page and in the grid.
TEST_F(MemberList, AnEditedCustomerKeepsItsCardCount)
{
    addMembers(1);
    TfrmMemberList list(s, TfrmMemberList::Manage);
    list.Prepare();
    MemTable &page = m->dm->dxMD_Member;
    page.first();
    page.edit();
    page.setValue(QStringLiteral("CardCount"), 2);
    page.post();
    list.ShowEditor = [&](int memberId, bool, MemTable *out) {
        out->emptyTable();
        out->append();
        // The row handed back sets no CardCount, so copying it whole over the page row would lose
        // the 2.
        out->setValue(QStringLiteral("ID"), memberId);
        out->setValue(QStringLiteral("ShopID"), 12);
        out->setValue(QStringLiteral("Name"), QStringLiteral("改名"));
        out->post();
        return memberId;
    };
    list.Button(QStringLiteral("btnEdit"))->click();
    page.first();
    EXPECT_EQ(QStringLiteral("改名"), page.asString(QStringLiteral("Name")));
    EXPECT_EQ(2, page.asInteger(QStringLiteral("CardCount")));
    QTableWidget *grid = list.Grid();
    int column = -1;
    // The column is found by its title, so the test doesn't depend on the column order; a title
    // not found leaves -1, which stops the test below.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c)->text() == QStringLiteral("办卡数"))
            column = c;
    ASSERT_GE(column, 0);
    ASSERT_NE(grid->item(0, column), nullptr);
    EXPECT_EQ(QStringLiteral("2"), grid->item(0, column)->text());
}

} // namespace
} // namespace quellix::test
