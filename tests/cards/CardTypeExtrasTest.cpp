/*
 * Tests three helpers of the card-type screens: the date-range panel with its period arithmetic,
 * the discounts per card type and category, and the items mapped to card operations. The date
 * tests need no database and take their reference day from the test. The others run on the shop
 * database of CardTypeTest: they drive a dialog through its own methods and cells, then read the
 * table behind it with SQL, so shown text and stored row are checked apart. CardOptMapping builds
 * on CardTypeDiscounts to share its list of three card types, and the dialogs' row numbers follow
 * the order of that list.
 */
#include "CardTypeFixture.h"
#include "tests/testmain/FormDriving.h"

#include "cards/CardOptMappedItems.h"
#include "core/tools/DateRangePeriod.h"
#include "cards/UMemberCardTypeDiscountSet.h"
#include "cards/ui/Tfm_CardOptMappedItemSetting.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "cards/ui/TfrmMemberCardTypeDiscountSet.h"
#include "core/gui/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

namespace quellix::test {
namespace {

QDate isoDay(const char *text) { return QDate::fromString(QLatin1String(text), Qt::ISODate); }

// ---- the date-range panel ---------------------------------------------------

TEST(DateRangePeriod, PeriodsAndCaptionsAroundAReferenceDate)
{
    using P = DateRangePeriod;
    // Weeks run from Monday to Sunday, so the Sunday 2024-03-10 closes the week begun on 03-04
    // instead of opening a new one. A custom range whose two dates are equal gets the one-day
    // caption.
    const struct
    {
        P::Choice choice;
        const char *reference, *start, *end, *caption;
    } cases[] = {
        {P::Week, "2024-03-10", "2024-03-04", "2024-03-10", "(2024-03-04~2024-03-10)周"},   // a Sunday
        {P::Week, "2024-03-04", "2024-03-04", "2024-03-10", "(2024-03-04~2024-03-10)周"},   // a Monday
        {P::Quarter, "2024-02-15", "2024-01-01", "2024-03-31", "(2024-01-01~2024-03-31)季"},
        {P::Quarter, "2024-11-30", "2024-10-01", "2024-12-31", "(2024-10-01~2024-12-31)季"},
        {P::Month, "2024-02-15", "2024-02-01", "2024-02-29", "(2024-02-01~2024-02-29)月"},   // a leap February
        {P::Month, "2023-02-15", "2023-02-01", "2023-02-28", "(2023-02-01~2023-02-28)月"},
        {P::Year, "2024-07-09", "2024-01-01", "2024-12-31", "(2024-01-01~2024-12-31)年"},
        {P::Day, "2024-07-09", "2024-07-09", "2024-07-09", "(2024-07-09)日"},
        // "全部" and "自定义" keep the dates they were given.
        {P::All, "2024-07-09", "2020-01-01", "2020-01-05", "所有时间"},
        {P::Custom, "2024-07-09", "2024-05-01", "2024-05-01", "(2024-05-01)日"},
        {P::Custom, "2024-07-09", "2024-05-01", "2024-05-03", "(2024-05-01~2024-05-03)时间段"},
    };
    for (const auto &c : cases) {
        // Periods that are worked out start from 2000-01-01, so an Apply that left the dates alone
        // would fail. All and Custom start from the expected dates, because there Apply must
        // change nothing.
        QDate start = c.choice == P::All || c.choice == P::Custom ? isoDay(c.start) : QDate(2000, 1, 1);
        QDate end = c.choice == P::All || c.choice == P::Custom ? isoDay(c.end) : QDate(2000, 1, 1);
        P::Apply(c.choice, isoDay(c.reference), start, end);
        EXPECT_EQ(isoDay(c.start), start) << c.caption;
        EXPECT_EQ(isoDay(c.end), end) << c.caption;
        EXPECT_EQ(QString::fromUtf8(c.caption), P::Caption(c.choice, isoDay(c.reference), start, end));
    }
}

// The panel starts on "全部" with its pickers off; a choice moves the dates
// without counting as the user's edit; a typed date switches to "自定义".
TEST(DateRangePanel, ChoicesMoveTheDatesAndATypedDateMeansCustom)
{
    // The panel asks this function for today's date, which keeps the expected weeks fixed whatever
    // day the test runs.
    Tfrm_DateRangePanel panel([] { return isoDay("2024-03-10"); });
    int changes = 0;
    panel.OnChange = [&] { ++changes; };
    panel.InitRange();
    EXPECT_TRUE(panel.IsAllTime());
    EXPECT_EQ(QStringLiteral("所有时间"), panel.GetRangeCaption());
    EXPECT_FALSE(panel.StartDate()->isEnabled());
    EXPECT_FALSE(panel.EndDate()->isEnabled());
    EXPECT_FALSE(panel.RefDate()->isEnabled());
    EXPECT_EQ(0, changes);

    panel.Button(DateRangePeriod::Week)->click();
    EXPECT_EQ(DateRangePeriod::Week, panel.Choice());
    EXPECT_EQ(isoDay("2024-03-04"), panel.GetStartDate());
    EXPECT_EQ(isoDay("2024-03-10"), panel.GetEndDate());
    EXPECT_TRUE(panel.RefDate()->isEnabled());
    // Start and end both moved, yet the listener hears of one change: a choice reports once, not
    // once per picker.
    EXPECT_EQ(1, changes);

    // 2024-02-15 is a Thursday, so its week begins on Monday the 12th.
    panel.RefDate()->setDate(isoDay("2024-02-15"));   // the week follows the reference date
    EXPECT_EQ(isoDay("2024-02-12"), panel.GetStartDate());
    EXPECT_EQ(DateRangePeriod::Week, panel.Choice());
    EXPECT_EQ(2, changes);

    panel.StartDate()->setDate(isoDay("2024-05-01"));
    panel.EndDate()->setDate(isoDay("2024-05-01"));
    EXPECT_EQ(DateRangePeriod::Custom, panel.Choice());
    EXPECT_TRUE(panel.Button(DateRangePeriod::Custom)->isChecked());
    EXPECT_FALSE(panel.RefDate()->isEnabled());
    EXPECT_EQ(QStringLiteral("(2024-05-01)日"), panel.GetRangeCaption());
    // Two changes up to here plus one for each typed date. The switch to Custom adds none of its
    // own.
    EXPECT_EQ(4, changes);

    // A second call must not throw away the range the user has chosen by now.
    panel.InitRange();   // only once
    EXPECT_EQ(DateRangePeriod::Custom, panel.Choice());
    shot(panel, "date-range-panel");
}

// ---- card-type discounts ------------------------------------------------------

class CardTypeDiscounts : public CardTypeTest
{
protected:
    // Entry 0 is an ordinary type; -1 and -2 stand for the stored-value and count cards of other
    // shops. Tests pick types by position in this list, so its order matters.
    const QStringList cardTypes{QStringLiteral("intID=7;vhrCode=01;vhrName=金卡;intSaleType=1"),
                                QStringLiteral("intID=-1;vhrCode=;vhrName=异店的储值卡类型;intSaleType=1"),
                                QStringLiteral("intID=-2;vhrCode=;vhrName=异店的次卡类型;intSaleType=2")};

    // Gives an invalid QVariant when the pair has no discount, which the tests compare with
    // QVariant().
    QVariant stored(int cardTypeId, int category)
    {
        return db->scalar(QStringLiteral("select decDiscount from Member_CardTypeDiscountSet where intCardTypeID=? "
                                         "and intItemTypeID=?"),
                          {cardTypeId, category});
    }
    int storedRows() { return db->scalar(QStringLiteral("select count(*) from Member_CardTypeDiscountSet")).toInt(); }
};

TEST_F(CardTypeDiscounts, TypedDiscountsAreKeptInRangeAndAnEmptyCellDeletesTheRow)
{
    // A second category under parent 3, the services, marked as stopped. Parent 4 holds the goods
    // categories of the other tab.
    db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName, bitIsStoped) values (32, 3, '02', '停用', 1)"));
    UMemberCardTypeDiscountSet store(*db);
    TfrmMemberCardTypeDiscountSet dialog(store, cardTypes);
    EXPECT_EQ(QStringLiteral("记录数：3"), dialog.CountLabel()->text());
    EXPECT_EQ(QStringLiteral("卡类型－＞服务分类折扣设置"), dialog.Title()->text());
    ASSERT_EQ(1, dialog.CategoryGrid()->rowCount());   // a stopped category is not offered
    EXPECT_EQ(QStringLiteral("美发"), dialog.CategoryGrid()->item(0, 0)->text());

    // Text that is no number, or a value outside the range, becomes 1, meaning no discount: 0.005
    // turns into 1.00 and is not rounded up to 0.01, while 0.01 itself is kept. The order counts
    // too, since the empty text comes last and needs the row left by 0.01 to delete.
    const struct
    {
        const char *typed;
        QVariant expected;
        const char *shown;
    } cases[] = {
        {" 0.7 ", 0.7, "0.70"}, {"0", 1.0, "1.00"}, {"1.5", 1.0, "1.00"},  {"-0.2", 1.0, "1.00"},
        {"0.005", 1.0, "1.00"}, {"abc", 1.0, "1.00"}, {"0.01", 0.01, "0.01"}, {"", QVariant(), ""},
    };
    for (const auto &c : cases) {
        dialog.CategoryGrid()->item(0, 1)->setText(QString::fromUtf8(c.typed));   // as the grid posts it
        EXPECT_EQ(c.expected, stored(7, 31)) << c.typed;
        // Counting rows shows that each new value overwrites the old row instead of adding one,
        // and that the empty text removes the row rather than storing a null.
        EXPECT_EQ(c.expected.isValid() ? 1 : 0, storedRows()) << c.typed;
        EXPECT_EQ(QString::fromUtf8(c.shown), dialog.CategoryGrid()->item(0, 1)->text()) << c.typed;
    }

    // The pseudo types of other shops' cards hold discounts like any other,
    // each on its own tab's categories.
    dialog.SelectCardType(2);
    dialog.SelectTab(1);
    EXPECT_EQ(QStringLiteral("卡类型－＞商品分类折扣设置"), dialog.Title()->text());
    EXPECT_EQ(QStringLiteral("商品分类名称"), dialog.CategoryGrid()->horizontalHeaderItem(0)->text());
    dialog.SetDiscountText(0, QStringLiteral("0.9"));
    EXPECT_EQ(QVariant(0.9), stored(-2, 41));
    // The same category under type 7 stays without a discount, so the write went to the selected
    // type only.
    EXPECT_EQ(QVariant(), stored(7, 41));

    // "清除设置" asks first; "No" keeps the discount.
    dialog.CategoryGrid()->setCurrentCell(0, 1);
    // Answers are used up in the order given: the first ClearSetting gets No, the second Yes. The
    // script also records the questions asked.
    MessageService::Script script;
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
    dialog.ClearSetting();
    EXPECT_EQ(QVariant(0.9), stored(-2, 41));
    dialog.ClearSetting();
    EXPECT_EQ(QStringList(2, QStringLiteral("是否要清除设置?")), script.texts());
    // Type 7's row went with the empty cell earlier, so the cleared discount of -2 was the last
    // one in the table.
    EXPECT_EQ(0, storedRows());
    shot(dialog, "card-type-discount-set");
}

TEST_F(CardTypeDiscounts, LookUpAnswersTheLowestDiscountOfTheCardsTypeOnTheItemsCategory)
{
    db->exec(QStringLiteral("insert into Member_CardInfo (intID, intCardTypeID) values (900, 7)"));
    // Type 7 has two rows on category 31: the lower one, 0.856, wins over 0.9 and is rounded to
    // 0.86. Its row on 41 has a null discount, which counts as found with the value 0.
    for (const QVariantList &row : {QVariantList{7, 31, 0.856}, QVariantList{7, 31, 0.9}, QVariantList{7, 41, QVariant()},
                                    QVariantList{-1, 31, 0.6}})
        db->exec(QStringLiteral("insert into Member_CardTypeDiscountSet (intCardTypeID, intItemTypeID, decDiscount) "
                                "values (?, ?, ?)"),
                 row);
    UMemberCardTypeDiscountSet lookUp(*db);
    // A card type of 0 is looked up through the card, and a category of 0 through the item. Card
    // 900 with item 4 thus leads to type 7 and category 41.
    const struct
    {
        int cardType, card, item, category;
        bool found;
        double discount;
    } cases[] = {
        {7, 0, 0, 31, true, 0.86},    // the lowest of two, to cents
        {0, 900, 0, 31, true, 0.86},  // the card's own type
        {7, 0, 1, 0, true, 0.86},     // item 1 is in category 31
        {0, 900, 4, 0, true, 0},      // a row without a discount
        {-1, 0, 2, 0, true, 0.6},
        {-2, 0, 1, 0, false, 0},
        {0, 901, 1, 0, false, 0},     // no such card
    };
    for (const auto &c : cases) {
        // A value no lookup returns. The cases that find nothing expect 0, so the method has to
        // set its output even when it answers false.
        double discount = -5;
        EXPECT_EQ(c.found, lookUp.GetCardTypeItemDiscount(c.cardType, c.card, discount, c.item, c.category))
            << c.cardType << ' ' << c.card << ' ' << c.item;
        EXPECT_DOUBLE_EQ(c.discount, discount);
    }
}

// ---- card-operation mapped items -----------------------------------------------

class CardOptMapping : public CardTypeDiscounts
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first: it opens the way to the database rows added below and
        // installs a card-type list from the server, which the next line replaces with the fixed
        // three.
        CardTypeDiscounts::SetUp();
        neighbours.cardTypeParamList = [this] { return cardTypes; };
        // Item 5 has an empty code and sits in a category of its own, for the caption without a
        // code and for picks from outside the selected category.
        db->exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values (33, 3, '03', '美甲')"));
        db->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intProItemType, bitIsStop, intDataType) "
                                "values (5, '', '修甲', 33, 0, 0)"));
    }
    // The stored row of a card type as text, "-" for an empty column.
    QStringList row(int cardTypeId)
    {
        QSqlQuery q = db->query(QStringLiteral("select intAccountCate, intOpenCardItem, intDepositItem from "
                                               "CardType_CardOptMappedItem where intCardTypeID=?"),
                                {cardTypeId});
        // Stays empty when the type has no row, which sets a missing row apart from one whose
        // columns are null.
        QStringList values;
        if (q.next())
            for (int i = 0; i < 3; ++i)
                values << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
        return values;
    }
};

TEST_F(CardOptMapping, PicksWriteAtOnceAndARowWithoutItemsGoes)
{
    Tfm_CardOptMappedItemSetting dialog(services, 99);   // an unknown category: none chosen
    EXPECT_EQ(0, dialog.SelectedItemCate());
    EXPECT_EQ(1, dialog.PickEntries().size());
    EXPECT_EQ(QStringLiteral("* 不映射项目"), dialog.PickEntries().first().first);
    EXPECT_EQ(QStringLiteral("卡类型数：3"), dialog.CountLabel()->text());
    EXPECT_EQ(QStringLiteral("01:金卡"), dialog.Grid()->item(0, 1)->text());
    EXPECT_EQ(QStringLiteral("异店的储值卡类型"), dialog.Grid()->item(1, 1)->text());

    dialog.SelectItemCate(31);
    // The three items of category 31 plus the entry for no mapping, which comes first.
    ASSERT_EQ(4, dialog.PickEntries().size());
    EXPECT_EQ(QStringLiteral("001:剪发"), dialog.PickEntries().at(1).first);

    dialog.PickMappedItem(0, CardOptMappedItems::OpenCard, 1);
    EXPECT_EQ(QStringList({"-", "1", "-"}), row(7));   // any account category
    dialog.PickMappedItem(0, CardOptMappedItems::Deposit, 2);
    // The last argument is an item id, not a position in the list: item 5 belongs to category 33
    // while 31 is selected.
    dialog.PickMappedItem(1, CardOptMappedItems::Deposit, 5);
    EXPECT_EQ(QStringLiteral("001:剪发"), dialog.Grid()->item(0, 2)->text());
    EXPECT_EQ(QStringLiteral("002:烫发"), dialog.Grid()->item(0, 3)->text());
    EXPECT_EQ(QStringLiteral("修甲"), dialog.Grid()->item(1, 3)->text());   // a name without a code

    // Another category's list still shows the stored names.
    dialog.SelectItemCate(0);
    EXPECT_EQ(1, dialog.PickEntries().size());
    EXPECT_EQ(QStringLiteral("001:剪发"), dialog.Grid()->item(0, 2)->text());

    dialog.PickMappedItem(0, CardOptMappedItems::OpenCard, 0);
    // Taking a mapping back writes 0, while a column never picked stays null. The row survives
    // because the deposit item 2 is still set.
    EXPECT_EQ(QStringList({"-", "0", "2"}), row(7));
    EXPECT_TRUE(dialog.Grid()->item(0, 2)->text().isEmpty());
    dialog.PickMappedItem(0, CardOptMappedItems::Deposit, 0);
    // With neither item left the row is deleted; the row of type -1 keeps its deposit item and
    // must stay.
    EXPECT_TRUE(row(7).isEmpty());
    EXPECT_FALSE(row(-1).isEmpty());
    shot(dialog, "card-opt-mapped-item-setting");
}

TEST_F(CardOptMapping, TheCategoryComesBackAndClearingAllAsksFirst)
{
    CardOptMappedItems(*db).SetMappedItem(-2, CardOptMappedItems::OpenCard, 1);
    // Registered before the dialog opens, because the modal call further down does not return
    // until the dialog is closed.
    onNextModal<Tfm_CardOptMappedItemSetting>([](Tfm_CardOptMappedItemSetting *d) {
        EXPECT_EQ(31, d->SelectedItemCate());
        d->SelectItemCate(33);
        d->reject();
    });
    int category = 31;
    Tfm_CardOptMappedItemSetting::ShowCardOptMappedItemSetting(services, category);
    // The chosen category is handed back even though the dialog was rejected; the mappings were
    // written at each pick, so there is nothing for a cancel to undo.
    EXPECT_EQ(33, category);

    Tfm_CardOptMappedItemSetting dialog(services, category);
    MessageService::Script script;
    script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
    dialog.InitMappings();
    EXPECT_FALSE(row(-2).isEmpty());
    dialog.InitMappings();
    EXPECT_TRUE(row(-2).isEmpty());
    EXPECT_TRUE(dialog.Grid()->item(2, 2)->text().isEmpty());
    // The notice after clearing goes through the same script as the questions, so it is the last
    // text recorded.
    EXPECT_EQ(QStringLiteral("全部项目映射设置已被清除"), script.texts().last());
}

} // namespace
} // namespace quellix::test
