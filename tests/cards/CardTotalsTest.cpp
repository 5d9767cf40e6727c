/*
 * Tests the card totals windows and the pieces they share: the card type tree, the type
 * statistics, the cards opened in a date range, the times left per item, and the grid that shows
 * them. The card type tests put rows into the test server's tables and read back what the windows
 * show. The two fetching dialogs instead go through a replaced waiting call, which records the
 * request and hands back the reply, error text and outcome the test has set. A fetched result
 * belongs to the range or date it was asked for, so changing that empties the grid and allows a
 * new fetch.
 */
#include "CardTypeFixture.h"
#include "ReplyRecordSet.h"
#include "tests/testmain/FormDriving.h"

#include "cards/ui/CardTotalsGrid.h"
#include "cards/ui/TFram_CardTypeTree.h"
#include "cards/ui/Tfm_AvailableCardTimeBalanceTotal.h"
#include "cards/ui/Tfm_CardTypeCreateCardTotal.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "cards/ui/TfrmRB_CardTypeSum.h"
#include "core/gui/MessageService.h"
#include "tests/remote/RaisedText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QPushButton>
#include <QTreeWidget>

namespace quellix::test {
namespace {

// The totals' replies carry the record-set format's version.
QString replyRecordSet(const QStringList &fields, const QList<QStringList> &rows)
{
    return ReplyRecordSet(fields, rows, QStringLiteral("1.1"));
}

// Wraps the content in a successful server reply. It is inserted as markup without escaping, so it
// must be well-formed XML itself.
QDomDocument succeededReply(const QString &inner)
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Result Succeed=\"True\" Cause=\"\">%1</Result>").arg(inner));
    return doc;
}

// Fixture with a fixed business date and a scripted waiting call. Tests set reply, outcome and
// failure before a fetch and look at waited afterwards.
class CardTotals : public CardTypeTest
{
protected:
    struct Waited
    {
        QString verb, params, waitText;
    };
    // The requests in the order they were made; a test reads the last one to check the parameters
    // just sent.
    QList<Waited> waited;
    // What the waiting call returns: 1 lets the dialog use the reply, 2 makes it report the
    // failure text, and 3 makes it report that the user stopped the call.
    int outcome = 1;
    QDomDocument reply;
    QString failure;

    void SetUp() override
    {
        CardTypeTest::SetUp();
        // The dialogs take their starting dates from this day, and the statistics show context.now
        // as the time they were made.
        neighbours.businessDate = QDate(2024, 3, 10);
        context.now = QDateTime(QDate(2024, 3, 10), QTime(9, 30));
        // Reads the members at the time of the call, so a test can change reply or outcome between
        // two fetches of the same dialog.
        neighbours.callWaiting = [this](const QString &verb, const QString &params, const QString &text,
                                      QDomDocument &answer, QString &error) {
            waited.append({verb, params, text});
            answer = reply;
            error = failure;
            return outcome;
        };
    }
};

TEST_F(CardTotals, TheTreeShowsTypesInUseAndFiltersByTheSelectedOne)
{
    // Of the three types only this one may appear in the tree: the second is stopped and the third
    // has no name.
    const qint64 gold = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '01', '金卡', 1)"));
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, IsStop) VALUES (12, '02', '停用卡', 1, 1)"));
    svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '03', '', 2)"));
    TFram_CardTypeTree tree(*members->dm);
    QList<QObject *> senders;
    tree.OnChange = [&](QObject *sender) { senders << sender; };
    tree.SelectRoot();   // before Init: nothing
    EXPECT_TRUE(senders.isEmpty());

    tree.Init();
    QTreeWidgetItem *root = tree.Tree()->topLevelItem(0);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(QStringLiteral("会员卡类型"), root->text(0));
    ASSERT_EQ(1, root->childCount());
    EXPECT_EQ(QStringLiteral("金卡"), root->child(0)->text(0));
    // Init must leave the shared card type table closed again once the tree is filled.
    EXPECT_FALSE(members->dm->dxMD_MemberCardType.isActive());

    // Starts with some text to show that choosing the root empties the filter and does not just
    // leave it alone.
    QString filter = QStringLiteral("old");
    tree.SelectRoot();
    // Exactly one notice has arrived, from the SelectRoot after Init, and its sender is null; a
    // click on the tree below sends the tree itself.
    EXPECT_EQ(QList<QObject *>{nullptr}, senders);
    tree.GetFilterParams(filter);
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_EQ(0, tree.GetSelectedCardTypeID());

    const QRect where = tree.Tree()->visualItemRect(root->child(0));
    tree.show();
    // The item's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the tree widget.
    QTest::mouseClick(tree.Tree()->viewport(), Qt::LeftButton, {}, where.center());
    EXPECT_EQ(gold, tree.GetSelectedCardTypeID());
    tree.GetFilterParams(filter);
    EXPECT_EQ(QString::number(gold), Tvx_StrTools::GetParamValue(filter, QStringLiteral("CardTypeID")));
    EXPECT_EQ(2, senders.size());
    EXPECT_EQ(tree.Tree(), senders.last());
    tree.ClearSelection();
    EXPECT_EQ(0, tree.GetSelectedCardTypeID());
}

TEST_F(CardTotals, CardTypeStatisticsSumTheServersFigures)
{
    const qint64 gold = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '01', '金卡', 1)"));
    const qint64 ten = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '02', '十次卡', 2)"));
    // A3 has state 2 and must be left out, so the gold type counts 2 cards with 1200.5 + 34 =
    // 1234.5; with A3 it would be 3 cards and 1734.5.
    for (const QVariantList &card : {QVariantList{QStringLiteral("A1"), gold, 0, 1200.5, 0},
                                     QVariantList{QStringLiteral("A2"), gold, 0, 34.0, 0},
                                     QVariantList{QStringLiteral("A3"), gold, 2, 500.0, 0},   // not valid
                                     QVariantList{QStringLiteral("B1"), ten, 0, 0.0, 1500}})
        svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, CardTypeID, State, AccountSurplus, TimeSurplus) "
                               "VALUES (12, ?, ?, ?, ?, ?)"),
                card);
    TfrmRB_CardTypeSum report(services);
    MessageService::Script script;
    report.ExecuteQuery();
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    CardTotalsGrid &g = *report.Grid();
    ASSERT_EQ(2, g.DataRowCount());
    EXPECT_EQ((QStringList{"01", "金卡", "金额", "2", "1,234.50", "0"}),
              (QStringList{g.CellText(0, 0), g.CellText(0, 1), g.CellText(0, 2), g.CellText(0, 3), g.CellText(0, 4),
                           g.CellText(0, 5)}));
    EXPECT_EQ(QStringLiteral("次卡"), g.CellText(1, 2));
    EXPECT_EQ(QStringLiteral("1,500"), g.CellText(1, 5));
    EXPECT_TRUE(g.isColumnHidden(6));
    // The sums run over both types: 2 + 1 = 3 cards, 1234.5 in money and 1500 times. The footer
    // prints two decimals even for counts, unlike the cells.
    EXPECT_EQ((QStringList{"合计", "3.00", "1,234.50", "1,500.00"}),
              (QStringList{g.FooterText(1), g.FooterText(3), g.FooterText(4), g.FooterText(5)}));
    EXPECT_EQ(QStringLiteral("2024-03-10 09:30:00"), report.MakeDate()->text());
    shot(report, "card-type-sum");

    // From here on the server refuses the query. The reason must reach the user, and the rows of
    // the earlier query must not stay on show as if they were current.
    members->main.answer(QStringLiteral("cardtype_getinfoset"),
                         QStringLiteral("<?xml version=\"1.0\"?><Result Succeed=\"False\" Cause=\"无权查看\"/>"));
    report.ExecuteQuery();
    EXPECT_TRUE(members->messages.join(QLatin1Char('|')).contains(QStringLiteral("无权查看")));
    EXPECT_EQ(0, g.DataRowCount());
}

TEST_F(CardTotals, CardsOpenedAskForTheChosenDaysAndSumFromTwoRows)
{
    Tfm_CardTypeCreateCardTotal dialog(services);
    EXPECT_EQ(DateRangePeriod::Day, dialog.RangePanel()->Choice());
    EXPECT_EQ(QDate(2024, 3, 10), dialog.RangePanel()->GetStartDate());

    const QStringList fields{"vhrCardTypeCode", "vhrCardTypeName", "intCardCount_M", "intCardCount_F"};
    // The end date sent is the first midnight after the range, so one day runs from 10 to 11 March
    // and the month ends on 1 April. The whole time sends no parameters at all, and a footer
    // appears from two rows on.
    const struct
    {
        DateRangePeriod::Choice choice;
        QList<QStringList> rows;
        const char *sDate, *eDate;
        bool footer;
    } cases[] = {
        {DateRangePeriod::Day, {{"01", "金卡", "1", "2"}}, "2024-03-10 00:00:00", "2024-03-11 00:00:00", false},
        {DateRangePeriod::Month, {{"01", "金卡", "1", "2"}, {"02", "银卡", "0", "4"}}, "2024-03-01 00:00:00",
         "2024-04-01 00:00:00", true},
        {DateRangePeriod::All, {}, "", "", false},
    };
    for (const auto &c : cases) {
        // Choosing a range enables the fetch button, and a successful fetch disables it again,
        // since the result already matches the range.
        dialog.RangePanel()->Choose(c.choice);
        EXPECT_TRUE(dialog.FetchButton()->isEnabled());
        reply = succeededReply(replyRecordSet(fields, c.rows));
        dialog.FetchResult();
        ASSERT_FALSE(waited.isEmpty());
        EXPECT_EQ(QStringLiteral("cardtype_daterangecreatecardtotal"), waited.last().verb);
        EXPECT_EQ(QStringLiteral("从服务端提取指定时段卡类型办卡汇总"), waited.last().waitText);
        EXPECT_EQ(QLatin1String(c.sDate), Tvx_StrTools::GetParamValue(waited.last().params, QStringLiteral("SDate")));
        EXPECT_EQ(QLatin1String(c.eDate), Tvx_StrTools::GetParamValue(waited.last().params, QStringLiteral("EDate")));
        EXPECT_EQ(c.choice == DateRangePeriod::All, waited.last().params.isEmpty());
        EXPECT_EQ(c.rows.size(), dialog.Grid()->DataRowCount());
        EXPECT_EQ(c.footer, dialog.Grid()->HasFooter());
        EXPECT_FALSE(dialog.FetchButton()->isEnabled());
        // Column 5 is not in the reply: it is the sum of the two counts, 1 + 2 = 3 in the first
        // row.
        if (!c.rows.isEmpty())
            EXPECT_EQ(QStringLiteral("3"), dialog.Grid()->CellText(0, 5));
        // The sums by column are 1 + 0 = 1, 2 + 4 = 6 and 3 + 4 = 7.
        if (c.footer)
            EXPECT_EQ((QStringList{"1", "6", "7"}), (QStringList{dialog.Grid()->FooterText(3), dialog.Grid()->FooterText(4),
                                                                 dialog.Grid()->FooterText(5)}));
    }
    dialog.RangePanel()->Choose(DateRangePeriod::Year);   // a new range closes the result
    EXPECT_EQ(0, dialog.Grid()->DataRowCount());
    EXPECT_TRUE(dialog.FetchButton()->isEnabled());

    // FetchResult called directly raises its failures as exceptions, and the button stays enabled
    // so that the fetch can be tried again.
    outcome = 2;
    failure = QStringLiteral("服务端错误");
    EXPECT_EQ(QStringLiteral("服务端错误"), raisedText([&] { dialog.FetchResult(); }));
    outcome = 3;
    EXPECT_EQ(QStringLiteral("操作被人工终止"), raisedText([&] { dialog.FetchResult(); }));
    EXPECT_TRUE(dialog.FetchButton()->isEnabled());
}

TEST_F(CardTotals, TimesLeftAreFilteredByCategoryAndAskForTheDateFromToday)
{
    // Captured by reference, so it decides for each category request whether the server can be
    // reached.
    bool categoriesFail = false;
    neighbours.remoteCall = [&](const QString &verb, const QString &) {
        EXPECT_EQ(QStringLiteral("card_availablecard_timeitemcateset"), verb);
        if (categoriesFail)
            throw Exception(QStringLiteral("连接服务端失败"));
        return succeededReply(replyRecordSet({"intID", "vhrItemCateName"}, {{"31", "美发"}, {"33", "美甲"}}));
    };
    {
        // Without the categories the dialog must still open, with a single entry in the combo and
        // no message.
        categoriesFail = true;
        MessageService::Script script;
        Tfm_AvailableCardTimeBalanceTotal without(services);
        EXPECT_EQ(1, without.CategoryCombo()->count());
        EXPECT_TRUE(script.texts().isEmpty());
        categoriesFail = false;
    }
    Tfm_AvailableCardTimeBalanceTotal dialog(services);
    // The entry that is there even without categories, plus the two from the server.
    ASSERT_EQ(3, dialog.CategoryCombo()->count());
    EXPECT_EQ(QDate(2024, 3, 10), dialog.RefDate()->date());
    EXPECT_EQ(QStringLiteral("2024-03-10 00:00:00"),
              Tvx_StrTools::GetParamValue(dialog.RequestParams(), QStringLiteral("RefDate")));
    // A day before the business date yields no parameters, while the business date itself and
    // later days do.
    dialog.RefDate()->setDate(QDate(2024, 3, 9));
    EXPECT_TRUE(dialog.RequestParams().isEmpty());
    dialog.RefDate()->setDate(QDate(2024, 3, 12));

    // Both rows belong to category 31, so choosing 33 must leave the grid empty and choosing 31
    // must show both.
    reply = succeededReply(replyRecordSet({"intID", "intItemCate", "vhrItemCate", "vhrItemName", "decTimeSurplus",
                               "decAccountSurplus", "decFundSurplus"},
                              {{"1", "31", "美发", "剪发", "10", "380", "300.5"},
                               {"2", "31", "美发", "烫发", "2", "0.25", "0"}}));
    // Placed before the first click and kept to the end, so the final check also proves that the
    // successful fetch showed no message.
    MessageService::Script script;
    dialog.FetchButton()->click();
    EXPECT_EQ(QStringLiteral("从服务端提取全部计次剩余汇总结果"), waited.last().waitText);
    EXPECT_EQ(QStringLiteral("2024-03-12 00:00:00"), Tvx_StrTools::GetParamValue(waited.last().params, QStringLiteral("RefDate")));
    CardTotalsGrid &g = *dialog.Grid();
    ASSERT_EQ(2, g.DataRowCount());
    EXPECT_EQ((QStringList{"1", "美发", "剪发", "10", "380", "300.5"}),
              (QStringList{g.CellText(0, 0), g.CellText(0, 1), g.CellText(0, 2), g.CellText(0, 3), g.CellText(0, 4),
                           g.CellText(0, 5)}));
    // The sums are 10 + 2 = 12, 380 + 0.25 = 380.25 and 300.5 + 0 = 300.5.
    EXPECT_EQ((QStringList{"12", "380.25", "300.5"}), (QStringList{g.FooterText(3), g.FooterText(4), g.FooterText(5)}));
    EXPECT_TRUE(dialog.CategoryCombo()->isEnabled());

    dialog.CategoryCombo()->setCurrentIndex(2);   // 美甲: no rows
    EXPECT_EQ(0, g.DataRowCount());
    // The combo must stay enabled though the filter leaves no row, or the user could not get back
    // to the other categories. It is disabled only once the result itself is closed, as happens
    // below.
    EXPECT_TRUE(dialog.CategoryCombo()->isEnabled());
    dialog.CategoryCombo()->setCurrentIndex(1);
    EXPECT_EQ(2, g.DataRowCount());
    shot(dialog, "card-time-balance-total");

    dialog.RefDate()->setDate(QDate(2024, 3, 13));   // a new date closes the result
    EXPECT_EQ(0, g.DataRowCount());
    EXPECT_FALSE(dialog.CategoryCombo()->isEnabled());
    // Through the button, a stopped or failed fetch ends in a message instead of an exception, in
    // the order of the two clicks, and the button stays usable.
    outcome = 3;
    dialog.FetchButton()->click();
    outcome = 2;
    failure = QStringLiteral("服务端错误");
    dialog.FetchButton()->click();
    EXPECT_EQ((QStringList{"操作已被人工中断", "服务端错误"}), script.texts());
    EXPECT_TRUE(dialog.FetchButton()->isEnabled());
}

} // namespace
// The card totals' grid is the shared sheet grid: the row number, a code
// shown as its text, a figure and its sum, a filtered table and "合计" under
// the caption column.
TEST(CardTotalsGridTest, NumbersRowsSumsFiguresAndKeepsCodeTextsLeft)
{
    MemTable t;
    t.addField(QStringLiteral("intSaleType"), FieldType::Integer);
    t.addField(QStringLiteral("decBalance"), FieldType::Float);
    t.open();
    t.appendRecord({1, 10.5});
    t.appendRecord({2, 4.0});
    t.appendRecord({1, 100.0});
    // Lets only balances under 50 through, so the third row with 100 must be missing from the
    // rows, from their numbering and from the sum: 10.5 + 4 = 14.5.
    t.setFilter([](const MemRow &row) { return row.value(QStringLiteral("decBalance")).toDouble() < 50; });
    CardTotalsGrid g;
    const auto kind = [](const QVariant &v) { return v.toInt() == 1 ? QStringLiteral("金额") : QStringLiteral("次卡"); };
    // A column without a field name shows the row number, and field names are matched without
    // regard to case, as INTSALETYPE shows. Only the column with a sum format gets a figure in the
    // footer; the last argument, 1, is the column that carries the caption.
    g.SetColumns({{QString(), QStringLiteral("序号"), {}, {}},
                  {QStringLiteral("INTSALETYPE"), QStringLiteral("消费方式"), kind, {}},
                  {QStringLiteral("decBalance"), QStringLiteral("余额"), {}, [](double v) { return QString::number(v); }}},
                 1);
    g.Fill(t, true);
    ASSERT_EQ(2, g.DataRowCount());
    EXPECT_EQ((QStringList{"1", "金额", "10.5", "2", "次卡", "4"}),
              (QStringList{g.CellText(0, 0), g.CellText(0, 1), g.CellText(0, 2), g.CellText(1, 0), g.CellText(1, 1),
                           g.CellText(1, 2)}));
    EXPECT_EQ((QStringList{"", "合计", "14.5"}), (QStringList{g.FooterText(0), g.FooterText(1), g.FooterText(2)}));
    // Compares the horizontal part of the alignment alone, so the vertical flags cannot disturb
    // the check. The sale type is an integer in the table but is shown as text, and so must not
    // stand on the right like the figures.
    const auto aligned = [&g](int row, int column) { return int(g.Cell(row, column).alignment & Qt::AlignHorizontal_Mask); };
    EXPECT_EQ(int(Qt::AlignRight), aligned(0, 0));
    EXPECT_NE(int(Qt::AlignRight), aligned(0, 1));
    EXPECT_EQ(int(Qt::AlignRight), aligned(0, 2));
}

} // namespace quellix::test
