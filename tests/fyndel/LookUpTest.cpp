/*
 * Tests the customer look-up at three levels: TDMSys, which reads rows into memory and filters
 * them, TfrmFyndel, the window over it, and the exported ShowQF call. They share one SQLite file
 * that is built on first use and then reused, so a test must not change its rows. Several tests
 * end by checking that no connection with the fyndel- prefix is left. The window tests need a
 * running QApplication and answer modal dialogs from timers set before the key press that opens
 * them.
 */
#include "tests/testmain/TestHome.h"
#include "core/tools/Exceptions.h"
#include "fyndel/TDMSys.h"
#include "fyndel/TfrmFyndel.h"
#include "fyndel/fyndel.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace quellix;
using namespace quellix::fyndel;

namespace {

// Five customers, one with a quote, one with '%', one with a NULL name.
QString makeFixture()
{
    const QString path = test::homeDir() + QStringLiteral("/lookup.db");
    // A second CREATE TABLE on the same file would fail, so an existing file is returned as it is;
    // changed rows show up only in a fresh home directory.
    if (QFile::exists(path))
        return path;
    {
        // The block ends the query and the handle before removeDatabase(), which must not run
        // while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE Customer(vhrCode TEXT, vhrName TEXT, intAge INTEGER)")));
        EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO Customer VALUES('A12','张三',30),('B07','李四',41),"
                                          "('C03','O''Brien',25),('D44',NULL,52),('E05','50% off',30)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return path;
}

QString connectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + makeFixture();
}

// The ORDER BY fixes the positions that the tests rely on: A12 is row 0, B07 row 1, C03 row 2.
const QString kSql = QStringLiteral("SELECT vhrCode, vhrName, intAge FROM Customer ORDER BY vhrCode");

// Keeps only names with the fyndel- prefix, so connections opened by the tests themselves, such as
// "fixture", do not count as leaks.
QStringList fyndelConnections()
{
    QStringList names;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QStringLiteral("fyndel-")))
            names << name;
    return names;
}

} // namespace

TEST(TDMSys, OpensTheListAndCountsEveryRow)
{
    TDMSys dm(QStringLiteral("t"), connectionString(), kSql, QStringLiteral("vhrCode"));
    QStringList errors;
    dm.OpenList([&](const QString &m) { errors << m; });
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(dm.isListOpen());
    EXPECT_EQ(dm.totalCount(), 5);
    EXPECT_EQ(dm.visibleCount(), 5);
    // The rows are in memory; the connection lived only while they were read.
    EXPECT_TRUE(fyndelConnections().isEmpty());
    // The connection is already gone here, so closing has to cope with that.
    dm.Close();
    EXPECT_TRUE(fyndelConnections().isEmpty());
}

TEST(TDMSys, FilterIsAPlainCaseBlindTextOverTextColumns)
{
    TDMSys dm(QStringLiteral("t"), connectionString(), kSql, QStringLiteral("vhrCode"));
    dm.OpenList({});
    // The text may stand anywhere in a value. "%" finds only "50% off"; as a wildcard it would
    // match more rows. "30" finds nothing although two customers are 30, and "a1" finds A12
    // whatever the case.
    struct Case { const char *text; int rows; } cases[] = {
        {"", 5}, {"o'b", 1}, {"O'BRIEN", 1}, {"%", 1}, {"50% off", 1}, {"_", 0}, {"*", 0},
        {"' or '1'='1", 0}, {"30", 0} /* ages are numbers, not texts */, {"a1", 1}, {"张", 1}, {"zzz", 0},
    };
    for (const auto &c : cases) {
        dm.SetListFilter(QString::fromUtf8(c.text));
        EXPECT_EQ(dm.visibleCount(), c.rows) << c.text;
        EXPECT_EQ(dm.totalCount(), 5) << c.text;
    }
}

TEST(TDMSys, ReturnFieldIsReadFromTheVisibleRow)
{
    TDMSys dm(QStringLiteral("t"), connectionString(), kSql, QStringLiteral("vhrName"));
    dm.OpenList({});
    // D44 has no name, so it is found by its code, which leaves the NULL name to be read.
    dm.SetListFilter(QStringLiteral("D4"));
    ASSERT_EQ(dm.visibleCount(), 1);
    EXPECT_EQ(dm.returnFieldText(0), QString()); // NULL reads as the empty text
    dm.SetListFilter(QStringLiteral("李"));
    // Row 0 counts within the filtered list: it was D44 a moment ago and is now B07.
    EXPECT_EQ(dm.returnFieldText(0), QStringLiteral("李四"));

    TDMSys wrong(QStringLiteral("t"), connectionString(), kSql, QStringLiteral("vhrNope"));
    // A return field that the query lacks does not stop the list from opening; the exception comes
    // only when the field is read.
    wrong.OpenList({});
    EXPECT_THROW(wrong.returnFieldText(0), Exception);
}

TEST(TDMSys, FailuresAreReportedAndLeaveAClosedList)
{
    // The first case fails when the query runs, the second on its provider. Both must give exactly
    // one message.
    struct Case { QString connection, sql, message; } cases[] = {
        {connectionString(), QStringLiteral("SELECT * FROM Nope"), QStringLiteral("no such table: Nope")},
        {QStringLiteral("Provider=SQLOLEDB;Data Source=h"), kSql, QStringLiteral("不支持的数据提供程序：SQLOLEDB")},
    };
    for (const auto &c : cases) {
        TDMSys dm(QStringLiteral("t"), c.connection, c.sql, QStringLiteral("vhrCode"));
        QStringList errors;
        dm.OpenList([&](const QString &m) { errors << m; });
        EXPECT_EQ(errors, QStringList{c.message});
        EXPECT_FALSE(dm.isListOpen());
        EXPECT_EQ(dm.totalCount(), 0);
        dm.Close();
        EXPECT_TRUE(fyndelConnections().isEmpty());
    }
}

// Gives each window test its own data object and a shown form with the list loaded. The panel()
// helper reads a counter label by its number.
class TfrmFyndelTest : public ::testing::Test
{
protected:
    TfrmFyndelTest() : dm(QStringLiteral("选择客户"), connectionString(), kSql, QStringLiteral("vhrCode")), form(dm)
    {
        form.show();
        // Runs the event loop until the form reports itself shown; the tests read counters and
        // rows straight after this.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.formShown(); }, 15000));
        grid = form.findChild<QTableView *>(QStringLiteral("DBGEh_List"));
        filter = form.findChild<QComboBox *>(QStringLiteral("DBEh_Where"));
    }
    QString panel(int i) { return form.findChild<QLabel *>(QStringLiteral("stat1Panel%1").arg(i))->text(); }

    // Must stay above form, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    TDMSys dm;
    TfrmFyndel form;
    QTableView *grid = nullptr;
    QComboBox *filter = nullptr;
};

TEST_F(TfrmFyndelTest, ShowsCaptionCountersAndFittedColumns)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("选择客户"));
    EXPECT_EQ(panel(0), QStringLiteral("共有记录数：5 条"));
    EXPECT_EQ(panel(1), QStringLiteral("当前记录数：5 条"));
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(grid->columnWidth(c), 60) << c;
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(TfrmFyndelTest, EnterInTheFilterFiltersAndKeepsTheDialogOpen)
{
    QTest::keyClicks(filter->lineEdit(), QStringLiteral("o'b"));
    QTest::keyClick(filter->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(panel(1), QStringLiteral("当前记录数：1 条"));
    EXPECT_EQ(panel(0), QStringLiteral("共有记录数：5 条"));
    // The remaining row is C03, third in the query, yet its header says 1.
    EXPECT_EQ(grid->model()->headerData(0, Qt::Vertical).toInt(), 1); // rows numbered as shown
    EXPECT_EQ(filter->count(), 1); // remembered among the recent texts
    EXPECT_EQ(filter->itemText(0), QStringLiteral("o'b"));
}

TEST_F(TfrmFyndelTest, TabGoesFromFilterThroughButtonsToGrid)
{
    QWidget *expected[] = {filter->lineEdit(), form.findChild<QPushButton *>(QStringLiteral("sbtnFind")),
                           form.findChild<QPushButton *>(QStringLiteral("sbtnOK")),
                           form.findChild<QPushButton *>(QStringLiteral("sbtnExit")), grid};
    QWidget *w = filter->lineEdit();
    // Starts at 1 because entry 0 is the starting point itself.
    for (int i = 1; i < 5; ++i) {
        w = w->nextInFocusChain();
        // The focus chain also holds widgets that Tab passes over, so those without a Tab focus
        // policy or not visible are skipped.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
            w = w->nextInFocusChain();
        EXPECT_EQ(w, expected[i]) << i << " got " << w->metaObject()->className();
    }
}

TEST_F(TfrmFyndelTest, CtrlFInTheGridFindsTheNextRowWithTheText)
{
    grid->setFocus();
    // Queued before the key press because the input dialog blocks in its own event loop, where
    // this then fires and answers it.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(QStringLiteral("brien"));
        dialog->accept();
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    // The search ignores case and moves from row 0 to O'Brien in row 2.
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

// What was searched for and not found is named in the message as typed: the
// box takes it as plain text, never as HTML.
TEST_F(TfrmFyndelTest, ASearchNotFoundIsNamedAsPlainText)
{
    const QString hostile = QStringLiteral("<h1>Amy</h1><img src=x>");
    grid->setFocus();
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(hostile);
        dialog->accept();
    });
    // Starts as the opposite of the expected value, so the check below passes only if a message
    // box was really seen.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer watch;
    watch.setInterval(10);
    // The box opens at some point after the input dialog closes, so it is polled for. Its
    // properties are copied before the click on OK, which ends its modal loop.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    watch.stop();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("未找到“%1”").arg(hostile));
}

TEST(ShowQF, UsesTheHostApplicationAndFreesItsConnection)
{
    const QString script = test::homeDir() + QStringLiteral("/script.txt");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // "B0" leaves only B07 in the list, so OK returns that code.
    file.write("type B0\nkey Return\nclick sbtnOK\n");
    file.close();
    qputenv("FYNDEL_TEST_SCRIPT", script.toLocal8Bit());
    // Kept in a variable so that the pointer passed to ShowQF stays valid; the temporary from kSql
    // lives until the call's full expression ends.
    const QByteArray conn = connectionString().toLocal8Bit();
    char *r = ShowQF("x", conn.constData(), kSql.toLatin1().constData(), "vhrCode");
    // Unset at once, so that no later call in this process is driven by the script.
    qunsetenv("FYNDEL_TEST_SCRIPT");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "B07");
    // The text belongs to the caller and is released with free(), not delete.
    std::free(r);
    EXPECT_EQ(QCoreApplication::instance(), qApp); // the host's application is left alone
    EXPECT_TRUE(fyndelConnections().isEmpty());
}

TEST(ShowQF, RefusesAThreadOtherThanTheHostsGuiThread)
{
    const QByteArray conn = connectionString().toLocal8Bit();
    // A non-null start value, so that the null checked below must have come from ShowQF.
    char *r = reinterpret_cast<char *>(1);
    std::thread caller([&] { r = ShowQF("x", conn.constData(), "SELECT vhrCode FROM Customer", "vhrCode"); });
    // The thread writes r by reference, so it has to finish before r is read.
    caller.join();
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(fyndelConnections().isEmpty());
}
