/*
 * Drives the query list, its find dialog and the column chooser against the fixture's four bills.
 * The list tests either replace the FindDialog hook, call RunQuery directly or steer the real
 * dialog from a timer, and then read back the SQL, rows, footer and caption lines. FindDialogTest
 * works on the dialog alone with columns made by hand. Where a search blocks inside a modal dialog
 * or a wait, the code that acts or watches has to be armed before the call.
 */
#include "QueryFixture.h"

#include "core/data/MemTableModel.h"
#include "core/widgets/TfQueryList.h"
#include "core/widgets/TfQueryListFind.h"
#include "core/widgets/TfrmSetDBGEhCols.h"
#include "core/gui/TDMSysGui.h"
#include "core/gui/TfrmWaiting.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace quellix::test {
namespace {

// Describes six of Bill's columns, leaving out intKind. The order fixes the grid index that tests
// use: 1 is the code, 2 the note, 3 the money with its footer sum. Column 0 is hidden but still
// counts, so the first visible column has index 1.
QList<TQueryField> billFields()
{
    QList<TQueryField> fields{
        QueryField("intID", FieldType::Integer, "ID", 0, false),
        QueryField("vhrCode", FieldType::String, "单号"),
        QueryField("vhrNote", FieldType::String, "备注"),
        QueryField("decMoney", FieldType::Float, "金额", 1),
        QueryField("dtmDate", FieldType::DateTime, "日期"),
        QueryField("intBillType", FieldType::SmallInt, "类型"),
    };
    fields[3].displayFormat = QStringLiteral("0.00");
    return fields;
}

// Runs `action` on the find dialog once it is the modal window (the list's
// wait panel comes and goes before it).
void onFindDialog(std::function<void(TfQueryListFind *)> action)
{
    // Find does not return until its dialog closes, so the action has to come from a timer that is
    // started before Find is called. Each tick looks at the active modal widget and ignores
    // anything that is not the find dialog.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *dialog = qobject_cast<TfQueryListFind *>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, since events served inside the action could fire the
            // timer again. The timer is inside its own signal here, so it is deleted later rather
            // than at once.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

class QueryListTest : public QueryDb
{
protected:
    // The last argument is false, so nothing runs until a test calls Find or RunQuery. Tests that
    // want rows on first activation call Prepare again with true. The list reads through the
    // fixture's source and must be gone before TearDown.
    std::unique_ptr<TfQueryList> makeList(const QString &fixed)
    {
        auto list = std::make_unique<TfQueryList>(*source);
        list->Prepare(QStringLiteral("单据查询"), QStringLiteral("select * from Bill"), fixed, billFields(), false, false);
        return list;
    }
};

// And binds tighter than Or. Without brackets around both parts, "intBillType=1 and code=A001 or
// code=B001" would also let B001 through and give two rows instead of one.
TEST_F(QueryListTest, AnOrRowOfTheSearchStaysInsideTheFixedCondition)
{
    auto list = makeList(QStringLiteral(" (intBillType=1) "));
    QList<TQueryColumn> seen;
    // Stands in for the dialog: it fills the condition and its readable text and returns true, as
    // a confirmed search does. The grid passed in already has its columns, so the offered columns
    // can be collected here too.
    list->FindDialog = [&](QTableView *grid, TQueryCondition &condition, std::unique_ptr<MemTable> &, QString &readable) {
        seen = TfQueryListFind::ColumnsOf(grid);
        condition.sql = QStringLiteral(" \"vhrCode\" = ? Or \"vhrCode\" = ?");
        condition.params = {QStringLiteral("A001"), QStringLiteral("B001")};
        readable = QStringLiteral("单号 等于 A001 或者 单号 等于 B001 ");
        return true;
    };
    list->Find();
    EXPECT_EQ(list->WhereText(),
              QStringLiteral(" Where  ( (intBillType=1) ) and ( \"vhrCode\" = ? Or \"vhrCode\" = ?) "));
    // Compared as exact text, blanks included: the list's own select is wrapped as a subquery and
    // the Where part is appended to it.
    EXPECT_EQ(list->LastSql(), QStringLiteral("Select * From  (select * from Bill) a  ") + list->WhereText());
    // B001 is a bill of the other kind: the list's own filter keeps it out.
    ASSERT_EQ(list->Data().rowCount(), 1);
    EXPECT_EQ(list->Data().textAt(0, 1), QStringLiteral("A001"));
    EXPECT_EQ(list->ConditionLine(), QStringLiteral("条件：单号 等于 A001 或者 单号 等于 B001 "));
    // The seconds differ from run to run, so only the text before and after them is compared.
    EXPECT_TRUE(list->CountLine().startsWith(QStringLiteral("共计：1条记录(取数时间：")));
    EXPECT_TRUE(list->CountLine().endsWith(QStringLiteral("秒)")));
    // The hidden ID column is not offered; the others keep their grid index.
    ASSERT_EQ(seen.size(), 5);
    // The id is the grid index of vhrCode. It starts at 1 because hidden column 0 is skipped
    // without renumbering the rest.
    EXPECT_EQ(seen.first().id, 1);
    EXPECT_EQ(seen.at(2).fieldName, QStringLiteral("decMoney"));
    EXPECT_EQ(seen.at(2).dataType, TQueryDataType::Number);
    EXPECT_EQ(seen.at(3).dataType, TQueryDataType::Date);
    EXPECT_EQ(seen.at(4).dataType, TQueryDataType::Text);   // a small integer is searched as text
}

// Two ways to end up without a condition: the dialog returns false, or it returns true with a
// condition made only of blanks.
TEST_F(QueryListTest, ACancelledOrEmptySearchRunsNothing)
{
    auto list = makeList(QString());
    list->FindDialog = [](QTableView *, TQueryCondition &, std::unique_ptr<MemTable> &, QString &) { return false; };
    list->Find();
    // The list was opened once without rows so the grid has its columns.
    EXPECT_TRUE(list->IsOpen());
    EXPECT_EQ(list->Data().rowCount(), 0);
    // A condition that is never true brings the columns of the select without a single row.
    EXPECT_TRUE(list->LastSql().contains(QStringLiteral("1<>1")));
    list->FindDialog = [](QTableView *, TQueryCondition &c, std::unique_ptr<MemTable> &, QString &) {
        c.sql = QStringLiteral("   ");
        return true;
    };
    list->Find();
    // The blanks are not pasted after a Where, which would leave a broken statement; the condition
    // text stays empty.
    EXPECT_TRUE(list->WhereText().isEmpty());
}

TEST_F(QueryListTest, RunAtOnceShowsTheFixedRowsWithTheirSum)
{
    // makeList has prepared the list without running it; the second Prepare replaces that setup
    // with one that runs on FirstActivation.
    auto list = makeList(QStringLiteral(" (intBillType=1) "));
    list->Prepare(QStringLiteral("单据查询"), QStringLiteral("select * from Bill"), QStringLiteral(" (intBillType=1) "),
                  billFields(), false, true);
    list->show();
    list->FirstActivation();
    EXPECT_EQ(list->Data().rowCount(), 3);
    const QStringList footer = list->FooterTexts();
    // Footer texts are indexed like the grid, hidden columns included. The caption stands at 1,
    // the first visible column, and the sum at 3: 10.5 + 20 + 4.5 = 35, shown through the format
    // "0.00".
    EXPECT_EQ(footer.value(1), QStringLiteral("合计"));
    EXPECT_EQ(footer.value(3), QStringLiteral("35.00"));
    EXPECT_EQ(list->TitleLine(), QStringLiteral("单据查询"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("单据查询"));
}

// The footer's figures stand under their own columns wherever the grid is
// scrolled, and after a column was moved: the sum of 金额 is under 金额.
TEST_F(QueryListTest, TheFooterFollowsItsColumnsWhenTheGridScrolls)
{
    auto list = makeList(QStringLiteral(" (intBillType=1) "));
    list->Prepare(QStringLiteral("单据查询"), QStringLiteral("select * from Bill"), QStringLiteral(" (intBillType=1) "),
                  billFields(), false, true);
    // Five visible columns of 150 make 750 pixels, well over a window of 420, so the horizontal
    // scroll bar has a range to move in.
    list->resize(420, 400);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    list->FirstActivation();
    QTableView *grid = list->Grid();
    QHeaderView *titles = grid->horizontalHeader();
    // Wide columns, so the grid scrolls.
    for (int c = 0; c < titles->count(); ++c)
        titles->resizeSection(c, 150);
    // The footer is found by elimination: a visible horizontal header in the list that is neither
    // the grid's title row nor its row header.
    QHeaderView *footer = nullptr;
    for (QHeaderView *h : list->findChildren<QHeaderView *>())
        if (h != titles && h != grid->verticalHeader() && h->orientation() == Qt::Horizontal && h->isVisible())
            footer = h;
    ASSERT_NE(footer, nullptr);
    const int money = 3;
    // The sums are the header texts of the footer's model, so the figure is read there and not
    // from a cell.
    ASSERT_EQ(footer->model()->headerData(money, Qt::Horizontal).toString(), QStringLiteral("35.00"));
    // Where a column's left edge stands in the window, title and footer.
    const auto leftOf = [&](QHeaderView *h, int column) {
        // Both headers are mapped into the list's own coordinates, because viewport positions of
        // two different widgets cannot be compared directly.
        return h->mapTo(list.get(), QPoint(h->sectionViewportPosition(column), 0)).x();
    };
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        // Lets pending layout and scroll events take effect before positions are compared.
        QApplication::processEvents();
        for (int c = 0; c < titles->count(); ++c)
            if (!titles->isSectionHidden(c))
                EXPECT_EQ(leftOf(footer, c), leftOf(titles, c)) << c;
    };
    check("unscrolled");
    QScrollBar *bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    check("half way");
    bar->setValue(bar->maximum());
    check("at the end");
    // The last column's total can be brought into view.
    const int last = titles->logicalIndex(titles->count() - 1);
    EXPECT_LE(leftOf(footer, last) + footer->sectionSize(last), list->width());
    // moveSection takes visual positions while money is a logical index, hence the conversion.
    titles->moveSection(titles->visualIndex(money), 0);
    bar->setValue(0);
    check("a column moved");
    EXPECT_EQ(footer->visualIndex(money), 0);
    test::shot(*list, "query-list-footer-scrolled");
}

// The first query succeeds and sets a condition line. The second names a column that does not
// exist: RunQuery returns false, one message is shown and the rows are emptied, yet the old
// condition line stays.
TEST_F(QueryListTest, AnSqlErrorSaysSoAndLeavesTheConditionLine)
{
    auto list = makeList(QStringLiteral(" (intBillType=1) "));
    ASSERT_TRUE(list->RunQuery(QStringLiteral(" where intBillType=1"), {}, QStringLiteral("旧条件")));
    EXPECT_FALSE(list->RunQuery(QStringLiteral(" where noSuchColumn=1"), {}, QStringLiteral("新条件")));
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("组织数据时出错！")});
    EXPECT_EQ(list->ConditionLine(), QStringLiteral("条件：旧条件"));
    EXPECT_EQ(list->Data().rowCount(), 0);
}

TEST_F(QueryListTest, RefreshReturnsToTheRow)
{
    auto list = makeList(QString());
    ASSERT_TRUE(list->RunQuery(QString(), {}, QString()));
    // Row 2 is the third bill. Its note is changed behind the list's back, so the check proves
    // both that the rows were read again and that the position was restored.
    list->Data().moveTo(2);
    db->exec(QStringLiteral("update Bill set vhrNote='changed' where intID=3"));
    list->Reopen();
    EXPECT_EQ(list->Data().currentRow(), 2);
    EXPECT_EQ(list->Data().asString(QStringLiteral("vhrNote")), QStringLiteral("changed"));
}

// Goes through the cell editors as a user would: edit() creates the editor as a child of the grid,
// and the Return key commits it to the row.
TEST_F(QueryListTest, TheFindDialogThroughItsWidgets)
{
    auto list = makeList(QString());
    list->show();
    // The real dialog: choose the note column, keep the proposed "包含",
    // type a value with a quote and confirm.
    onFindDialog([](TfQueryListFind *dialog) {
        // The name cell keeps the column's id, not its title: "1" is the code column, and choosing
        // 备注 turns it into "2". The title is only what the box offers.
        EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colName), QStringLiteral("1"));
        EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colCompare), QStringLiteral("Like"));
        QTableView *grid = dialog->ConditionGrid();
        grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colName));
        grid->edit(grid->currentIndex());
        auto *box = grid->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(QStringLiteral("备注")));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colName), QStringLiteral("2"));
        grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colValue));
        grid->edit(grid->currentIndex());
        auto *line = grid->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        // The quote would end a text literal if the value were pasted into the SQL. The search has
        // to find O'Brien, bill A002, all the same.
        line->setText(QStringLiteral("O'Br"));
        QTest::keyClick(line, Qt::Key_Return);
        dialog->btnOK->click();
    });
    list->Find();
    ASSERT_EQ(list->Data().rowCount(), 1);
    EXPECT_EQ(list->Data().textAt(0, 1), QStringLiteral("A002"));
    EXPECT_EQ(list->ConditionLine(), QStringLiteral("条件：备注 包含 O'Br "));
    // The next search starts from the rows left last time.
    onFindDialog([](TfQueryListFind *dialog) {
        EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colValue), QStringLiteral("O'Br"));
        dialog->btnCancel->click();
    });
    list->Find();
    // A cancelled search leaves the list as it was.
    EXPECT_EQ(list->Data().rowCount(), 1);
}

// Tests the find dialog without a list around it. Cells are written with SetRowValue, which stands
// for the editors, so NameChanged has to be called by hand after a new column is set.
class FindDialogTest : public QueryDb
{
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        dialog = std::make_unique<TfQueryListFind>(*source);
        // The ids 1, 4 and 5 have gaps, so a row must refer to a column by id and not by its place
        // in this list. The last two lists run in parallel: 现金 is shown for key 1 and 刷卡 for key
        // 2.
        dialog->SetColumns({
            {1, QStringLiteral("vhrCode"), QStringLiteral("单号"), TQueryDataType::Text, {}, {}},
            {4, QStringLiteral("intKind"), QStringLiteral("类别"), TQueryDataType::Number,
             {QStringLiteral("现金"), QStringLiteral("刷卡")}, {QStringLiteral("1"), QStringLiteral("2")}},
            {5, QStringLiteral("dtmDate"), QStringLiteral("日期"), TQueryDataType::Date, {}, {}},
        });
        dialog->ResetRows();
    }
    std::unique_ptr<TfQueryListFind> dialog;
};

// A value and key chosen for one column mean nothing for another. If key "2" of 刷卡 survived the
// switch to the code column, the search could use a key that the user no longer sees. The
// comparison is proposed afresh: "=" for the number column, "Like" for the text column.
TEST_F(FindDialogTest, ChangingTheColumnEmptiesComparisonValueAndKey)
{
    dialog->SetRowValue(0, TfQueryListFind::colName, QStringLiteral("4"));
    dialog->NameChanged(0);
    EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colCompare), QStringLiteral("="));
    dialog->SetRowValue(0, TfQueryListFind::colValue, QStringLiteral("刷卡"));
    dialog->SetRowValue(0, TfQueryListFind::colKeyValue, QStringLiteral("2"));
    dialog->SetRowValue(0, TfQueryListFind::colName, QStringLiteral("1"));
    dialog->NameChanged(0);
    EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colValue), QString());
    EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colKeyValue), QString());
    // The proposed comparison of a text column.
    EXPECT_EQ(dialog->RowValue(0, TfQueryListFind::colCompare), QStringLiteral("Like"));
}

TEST_F(FindDialogTest, ARowThatIsNotCompleteCannotBeLeft)
{
    QTableView *grid = dialog->ConditionGrid();
    // The cells are written directly here; the editors have their own test.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dialog->show();
    dialog->SetRowValue(0, TfQueryListFind::colName, QStringLiteral("1"));
    dialog->NameChanged(0);
    // The row has a column and a comparison but no value, so moving to row 1 is refused and row 0
    // stays current.
    grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colName));
    grid->setCurrentIndex(grid->model()->index(1, TfQueryListFind::colName));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Leaving the value empty names what is missing.
    grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colValue));
    grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colCompare));
    // Exactly one text is expected after both attempts, so the first refusal was silent and only
    // leaving the value cell reports what is missing.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("数值不能为空！")});
    EXPECT_EQ(grid->currentIndex().column(), int(TfQueryListFind::colValue));
    dialog->SetRowValue(0, TfQueryListFind::colValue, QStringLiteral("A"));
    grid->setCurrentIndex(grid->model()->index(1, TfQueryListFind::colLG));
    EXPECT_EQ(grid->currentIndex().row(), 1);
    dialog->Confirm();
    // "包含" is carried out by wrapping the value, A becoming %A%, while the readable line keeps the
    // bare A.
    EXPECT_EQ(dialog->Condition().params, QVariantList{QStringLiteral("%A%")});
    EXPECT_EQ(dialog->Readable(), QStringLiteral("单号 包含 A "));
}

TEST_F(FindDialogTest, TheButtonsInsertClearAndResetRows)
{
    dialog->ConditionGrid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dialog->show();
    dialog->SetRowValue(0, TfQueryListFind::colName, QStringLiteral("1"));
    dialog->btnInsert->click();
    EXPECT_EQ(dialog->Rows().rowCount(), 12);
    // The delete button acts on the current row, so row 1 is made current first.
    dialog->ConditionGrid()->setCurrentIndex(dialog->ConditionGrid()->model()->index(1, 1));
    dialog->btnDelete->click();
    EXPECT_EQ(dialog->RowValue(1, TfQueryListFind::colName), QString());
    dialog->btnDeleteAll->click();
    // The insert had brought the table to 12 rows; clearing everything goes back to 11, so an
    // added row does not outlive it.
    EXPECT_EQ(dialog->Rows().rowCount(), 11);
}

// The chooser leaves the ID column out of both lists: three columns, but two shown and none
// available. Two removals in a row try to take A and then B, and the second has no effect.
TEST_F(QueryListTest, TheColumnChooserHidesIdColumnsAndKeepsOneShown)
{
    QTableView grid;
    MemTable table;
    table.addField(QStringLiteral("ID"), FieldType::Integer);
    table.addField(QStringLiteral("A"), FieldType::String);
    table.addField(QStringLiteral("B"), FieldType::String);
    table.open();
    MemTableModel model(&table);
    grid.setModel(&model);
    TfrmSetDBGEhCols chooser;
    chooser.SetGrid(&grid);
    chooser.SetSaveBoxVisible(false);
    EXPECT_EQ(chooser.lstShown->count(), 2);
    EXPECT_EQ(chooser.lstAvailable->count(), 0);
    chooser.lstShown->setCurrentRow(0);
    chooser.RemoveSelected();
    chooser.lstShown->setCurrentRow(0);
    chooser.RemoveSelected();   // the last one stays
    EXPECT_EQ(chooser.lstShown->count(), 1);
    chooser.Confirm();
    // Confirm hides the ID column too, although the chooser never offered it for removal.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(grid.isColumnHidden(2));

    // A second chooser starts from the grid as the first left it. Restoring the defaults shows all
    // three columns again, ID included.
    TfrmSetDBGEhCols again;
    again.SetGrid(&grid);
    again.RestoreDefaults();
    again.Confirm();
    for (int c = 0; c < 3; ++c)
        EXPECT_FALSE(grid.isColumnHidden(c)) << c;
}

} // namespace
} // namespace quellix::test

namespace quellix::test {

// A search over the whole of a long history (a statement of a few million
// steps here) runs off the window's thread: the window's events are served
// while it runs, the wait panel shows for how long, and the rows arrive.
TEST_F(QueryListTest, ALongSearchShowsItsTimeWhileTheWindowPaints)
{
    auto list = makeList(QString());
    QList<TQueryField> fields{QueryField("n", FieldType::LargeInt, "数")};
    // The recursive part counts x up to 3000000, so the statement is slow without needing a large
    // table, and its single row holds that number.
    list->Prepare(QStringLiteral("长查询"),
                  QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x<3000000) "
                                 "select count(*) as n from c"),
                  QString(), fields, false, false);
    list->show();
    int served = 0;
    QStringList steps;
    QTimer watch;
    watch.setInterval(20);
    // This timer lives in the window's thread and can only tick if events are served while
    // RunQuery waits. The wait form may not be there yet, hence the null check.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++served;
        if (TfrmWaiting *wait = TDMSysGui::WaitForm())
            steps << wait->stepText();
    });
    watch.start();
    ASSERT_TRUE(list->RunQuery(QString(), {}, QString()));
    watch.stop();
    ASSERT_EQ(list->Data().rowCount(), 1);
    EXPECT_EQ(list->Data().valueAt(0, 0).toLongLong(), 3000000);
    // More than three ticks of 20 ms means that the window stayed responsive for a good part of
    // the search and not just at one moment.
    EXPECT_GT(served, 3);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const QString &s) { return s.startsWith(QStringLiteral("已用时")); }))
        << steps.join(QLatin1Char('|')).toStdString();
    // The wait form has to be gone by the time RunQuery returns.
    EXPECT_EQ(TDMSysGui::WaitForm(), nullptr);
}

} // namespace quellix::test
