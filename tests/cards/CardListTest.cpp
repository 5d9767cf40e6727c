#include "DepositFixture.h"

#include "cards/ui/TfrmMemberCardList.h"
#include "core/gui/MessageService.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/ui/MemberLogPager.h"
#include "core/tools/Exceptions.h"
#include "tests/testmain/FakeShopUser.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"
#include "core/widgets/FrozenColumns.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

namespace quellix::test {

namespace {

// Shop 12's member module with `count` cards on the stand-in server, and
// the list's services over it with every right.
struct CardListModule : DepositModule, ICardListScreens
{
    // Declared before services, because members are initialised in that order and services is
    // built from it.
    FakeShopUser user{12};
    CardListServices services{.member = *dm, .controller = *controller, .user = user};
    QStringList opened;

    // No card dialog yet: issuing a card has nothing to open.
    int ShowCardDialog(int, int, int, MemTable &, QWidget *) override { throw NotYetProvided(); }
    void ShowCardManage(int page, const QString &cardNo, QWidget *) override
    {
        // Records the page and card number together, such as "1:9001" for page 1 and card 9001.
        opened << QStringLiteral("%1:").arg(page) + cardNo;
    }
    void ShowAccountHistory(int cardId, QWidget *) override { opened << QStringLiteral("history:%1").arg(cardId); }

    explicit CardListModule(int count)
    {
        // This call has to come before the inserts, which need the tables it creates.
        dm->GetMemberCardTotalRecordsByLookUp(QString()); // the server makes its tables
        for (int i = 1; i <= count; ++i)
            server(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, Cent) VALUES (12, ?, 40)"),
                   {QStringLiteral("9%1").arg(i, 3, 10, QLatin1Char('0'))});
    }
    // Counts since the module was made, so tests take a reading first and compare against it.
    int pageLoads() const { return int(main->received(QStringLiteral("GetMemberCardByLookUp")).size()); }
};

} // namespace

TEST(CardList, PagesOfFifteenCards)
{
    struct Case
    {
        int cards, pages;
        const char *sizeLabel;
    };
    // 31 cards spill a single one onto a third page; 30 fill two pages exactly and must not
    // produce an empty third.
    for (const Case &c : {Case{31, 3, "页　每页最多记录数为15条 合计31条记录"}, Case{30, 2, "页　每页最多记录数为15条 合计30条记录"}}) {
        CardListModule m(c.cards);
        TfrmMemberCardList list(m.services, m);
        list.Prepare();
        MemberLogPager *pager = list.Pager();
        EXPECT_EQ(pager->PageLabel()->text(), QStringLiteral("共%1页  第").arg(c.pages));
        EXPECT_EQ(pager->SizeLabel()->text(), u(c.sizeLabel));
        EXPECT_EQ(pager->PageList()->count(), c.pages);
        EXPECT_EQ(list.Grid()->rowCount(), 15);
        shot(list, "CardList");
        pager->Click(MemberLogPager::Last);
        EXPECT_EQ(pager->CurrentPage(), c.pages);
        // The last page holds the remainder: 31 - 2 * 15 = 1 card, or 30 - 1 * 15 = 15.
        EXPECT_EQ(list.Grid()->rowCount(), c.cards - (c.pages - 1) * 15);
        // Past the last page and before the first nothing is read again.
        const int loads = m.pageLoads();
        pager->Click(MemberLogPager::Next);
        EXPECT_EQ(pager->CurrentPage(), c.pages);
        pager->Click(MemberLogPager::First);
        pager->Click(MemberLogPager::Prior);
        EXPECT_EQ(pager->CurrentPage(), 1);
        // Of the three clicks since the reading only First fetches a page; Next on the last page
        // and Prior on the first leave the count alone.
        EXPECT_EQ(m.pageLoads(), loads + 1) << c.cards;
    }
}

TEST(CardList, NoMatchingCardDisablesThePagesAndEmptiesTheGrid)
{
    CardListModule m(3);
    TfrmMemberCardList list(m.services, m);
    list.Prepare();
    EXPECT_EQ(list.Grid()->rowCount(), 3);
    // The shop, the card, its type and holder stay in view while the grid scrolls.
    auto *frozen = list.Grid()->findChild<FrozenColumns *>();
    ASSERT_NE(frozen, nullptr);
    ASSERT_NE(frozen->View(), nullptr);
    QStringList titles;
    // The frozen part is a second view over the same columns with the scrolling ones hidden, so
    // the columns still visible in it are the frozen ones.
    for (int c = 0; c < list.Grid()->columnCount(); ++c)
        if (!frozen->View()->isColumnHidden(c))
            titles << list.Grid()->horizontalHeaderItem(c)->text();
    ASSERT_EQ(titles.size(), 6) << titles.join('|').toStdString();
    EXPECT_EQ(titles.first(), u("所属店铺"));
    EXPECT_EQ(titles.last(), u("姓名"));
    // The seeded cards were given no type, so type 999 matches none of them.
    list.ChooseCardType(999);
    EXPECT_EQ(list.Filter(), QStringLiteral("CardTypeID=999"));
    EXPECT_EQ(list.Grid()->rowCount(), 0);
    for (int tag = 1; tag <= 4; ++tag)
        EXPECT_FALSE(list.Pager()->Button(tag)->isEnabled());
    EXPECT_EQ(list.Pager()->PageList()->count(), 0);
    // The history needs a card.
    MessageService::Script script;
    // With the grid empty there is no current card, and the command answers with a message.
    list.Run(TfrmMemberCardList::AccountHistory);
    EXPECT_EQ(script.texts(), QStringList{u("没有找到会员卡信息,请选择会员卡.")});
}

TEST(CardList, ModesShowTheirOwnBarsAndPickAnswersTheCard)
{
    CardListModule m(2);
    {
        // This constructor takes no screens object, since picking a card opens no other window.
        TfrmMemberCardList pick(m.services, TfrmMemberCardList::Use::PickCard);
        pick.Prepare();
        // Nothing is loaded in pick mode until the user searches.
        EXPECT_EQ(pick.Grid()->rowCount(), 0);
        EXPECT_TRUE(pick.Result().isEmpty());
        // The form is not shown in this test, so isVisible would be false for every bar.
        // isVisibleTo tells whether the bar would appear once the form does.
        EXPECT_FALSE(pick.MainMenu()->isVisibleTo(&pick));
        EXPECT_FALSE(pick.ToolBar()->isVisibleTo(&pick));
        pick.Find();
        ASSERT_EQ(pick.Grid()->rowCount(), 2);
        // Result is a list of name=value pairs describing the current card, here the first row.
        // Names are matched without regard to case: the text begins with "cardid=", yet the lookup
        // for CardID below finds it.
        EXPECT_EQ(Tvx_StrTools::GetParamValue(pick.Result(), QStringLiteral("CardNO")), QStringLiteral("9001"));
        EXPECT_TRUE(pick.Result().startsWith(QStringLiteral("cardid=")));
        EXPECT_EQ(Tvx_StrTools::GetParamValue(pick.Result(), QStringLiteral("CardID")).toInt(),
                  m.server(QStringLiteral("SELECT ID FROM SvrCards WHERE CardNO='9001'")).toInt());
    }
    TfrmMemberCardList points(m.services, TfrmMemberCardList::Use::EditPoints);
    // Title and bars are checked without Prepare, so the constructor alone must set them from the
    // mode.
    EXPECT_EQ(points.windowTitle(), u("会员卡积分修改"));
    EXPECT_TRUE(points.PointsBar()->isVisibleTo(&points));
    EXPECT_FALSE(points.ToolBar()->isVisibleTo(&points));
}

TEST(CardList, CardOperationsNeedTheirRightAndReloadThePage)
{
    CardListModule m(2);
    QList<int> granted{306};
    // The list of rights is captured by reference, so a right added later counts at once for the
    // list already built.
    m.user.rights = [&granted](int f) { return granted.contains(f) ? 1 : 0; };
    TfrmMemberCardList list(m.services, m);
    list.Prepare();
    MessageService::Script script;
    list.Run(TfrmMemberCardList::Withdrawal);
    // Withdrawal needs a right other than 306, the only one granted so far, so it is refused.
    EXPECT_EQ(script.texts(), QStringList{u("没有操作权限")});
    const int loads = m.pageLoads();
    list.Run(TfrmMemberCardList::Deposit);
    // The single entry shows that the deposit opened page 1 for the current card and that the
    // refused withdrawal opened nothing.
    EXPECT_EQ(m.opened, QStringList{QStringLiteral("1:9001")});
    EXPECT_EQ(m.pageLoads(), loads + 1);
    // Without a card dialog yet issuing says so.
    granted << 302;
    // With right 302 granted the command gets as far as ShowCardDialog, whose NotYetProvided
    // exception must end as a message and not escape from Run.
    list.Run(TfrmMemberCardList::NewMoneyCard);
    EXPECT_EQ(script.texts().last(), u("功能尚未提供"));
}

TEST(CardList, PointsAreEditedAndClearedOnTheShopsOwnCards)
{
    CardListModule m(2);
    TfrmMemberCardList list(m.services, TfrmMemberCardList::Use::EditPoints);
    list.Prepare();
    // Takes the place of the input window: it proposes ten points more than the current value, and
    // returning true accepts it, so 40 becomes 50.
    list.EditCardCent = [](int, const QString &, double current, const QString &, const QString &, double &newValue) {
        newValue = current + 10;
        return true;
    };
    MessageService::Script script;
    list.Run(TfrmMemberCardList::EditCent);
    // The list works on this same table, so its current record shows the edited card 9001 without
    // another query.
    MemTable &page = m.dm->dxMD_MemberCard;
    EXPECT_DOUBLE_EQ(page.asFloat(QStringLiteral("JF")), 50);
    // Only the question before clearing needs an answer; the two success messages are recorded
    // without one.
    script.answer(MessageService::Answer::Ok);
    list.Run(TfrmMemberCardList::ClearCent);
    EXPECT_DOUBLE_EQ(page.asFloat(QStringLiteral("JF")), 0);
    EXPECT_EQ(m.server(QStringLiteral("SELECT Cent FROM SvrCards WHERE CardNO='9001'")).toDouble(), 0);
    // Card 9002 keeps its 40 points, so clearing touched only the current card.
    EXPECT_EQ(m.server(QStringLiteral("SELECT Cent FROM SvrCards WHERE CardNO='9002'")).toDouble(), 40);
    EXPECT_EQ(script.texts(), (QStringList{u("积分修改成功!"), u("确定清除当前会员卡的积分吗?(卡号：9001)"), u("积分清除成功!")}));

    // A card of another shop that is not shared is refused.
    page.edit();
    // Only the local record is changed, to shop 15 while the user belongs to shop 12; the server's
    // row stays as it was. The check therefore goes by the loaded page.
    page.setValue(QStringLiteral("ShopID"), 15);
    page.setValue(QStringLiteral("CardProperty"), 11);
    page.post();
    script.clear();
    list.Run(TfrmMemberCardList::ClearCent);
    // The refusal is the only text, so it comes before the confirmation question.
    EXPECT_EQ(script.texts(), QStringList{u("该会员卡不是本店卡,并且没有共享")});
}

} // namespace quellix::test
