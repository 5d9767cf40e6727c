/*
 * Drives the backup, data cut, grid export and upgrade check windows against temporary files and
 * databases, and checks what the user sees and what is left on disk. Db builds a small database,
 * and ClearUi adds the stubbed modules and services a TfrmClearData needs. MessageService::Script
 * stands in for the person at message boxes, while replaceable chooser functions or polling timers
 * stand in at file dialogs. Many calls under test block while they turn the event loop, so timers
 * and hooks have to be set up before the call, and the results are read after it returns.
 */
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"
#include "core/common/GridExport.h"
#include "core/common/ISaleClearing.h"
#include "core/common/IStockClearing.h"
#include "core/common/TDataClearing.h"
#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/commonui/TBackupWaitDlg.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/commonui/TfrmClearData.h"
#include "core/commonui/CommonUiWiring.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/gui/TfrmWaiting.h"
#include "core/commonui/UBackupDatabase.h"
#include "tests/testmain/FormDriving.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTreeView>
#include <QRegularExpression>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

using namespace quellix;

namespace {

// A database in its own temporary folder, holding just the tables and columns these tests use. The
// destructor body closes the connection before the members go, and dir, declared first, is
// destroyed last, so the folder is removed only after the connection object is gone.
struct Db
{
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<DbConnection> db;
    Db()
    {
        file = dir.path() + QStringLiteral("/Data/QuellixDB.db");
        DbConnection::createDatabaseFile(file);
        // The fresh uuid gives each Db a connection name of its own, so several in one process do
        // not collide.
        db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("ui-") + QUuid::createUuid().toString(QUuid::Id128));
        db->open();
        // The rows are chosen around the cut. Against the cut time of 2023-06-01 that services()
        // leads to, S1 of 2020 is deleted and S2 of 2030 stays. Both payment rows belong to S1:
        // the one of intType 1 goes with the bill, the one of intType 2 survives, which is why the
        // tests expect one payment row afterwards.
        for (const char *sql : {"create table Sale_Bill (intID integer primary key, vhrBillCode text, dtmFillDate text)",
                                "create table Sale_BillPayDetails (intID integer primary key, intType integer, intBillID integer)",
                                "create table Sale_BillEntry (intID integer primary key, intBillID integer)",
                                "create table Sale_EntryEmployee (intID integer primary key, intSaleEntryID integer)",
                                "create table Material_Bill (intID integer primary key, vhrBillCode text, dtmBillDate text)",
                                "create table Material_BillEntry (intID integer primary key, intBillID integer, intMaterialID integer)",
                                "insert into Sale_Bill values (1, 'S1', '2020-01-01 00:00:00'), (2, 'S2', '2030-01-01 00:00:00')",
                                "insert into Sale_BillPayDetails values (1, 1, 1), (2, 2, 1)"})
            db->exec(QString::fromUtf8(sql));
    }
    ~Db() { db->close(); }
    // The table name is pasted into the statement as it stands, so pass literal names only.
    int count(const char *table) { return db->scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(); }
};

// Gives TDataClearing a sales module that reports no last code and ignores the numbering it is
// told to keep, so only the effect on the tables is tested.
struct Sale : ISaleClearing
{
    QString GetLastAddCode() override { return {}; }
    void SetBillNumberingBase(DbConnection &, const QString &, const QString &, const QDateTime &) override {}
};

// Does nothing for the stock side unless fail is set. Then ClearBillsBefore throws in the course
// of the cut, which lets a test check that the sales tables come through a broken cut complete.
struct Stock : IStockClearing
{
    bool fail = false;
    Balance GetProductBalance(int, const QDateTime &) override { return {}; }
    void SetProductOpeningBalance(DbConnection &, int, const Balance &, const QDateTime &) override {}
    void SetBillAccountStart(DbConnection &, const QString &, const QDateTime &) override {}
    void ClearBillsBefore(DbConnection &, const QDateTime &) override
    {
        if (fail)
            throw Exception(QStringLiteral("库存模块出错"));
    }
};

// Writes a picture only when QUELLIX_SHOTS names a folder. That folder must already exist, because
// saving a pixmap does not create it, and a failed save goes unnoticed.
void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Run returns an empty string when the work succeeds and the exception's message when it throws.
// The three dialogs cover quick work, work slow enough for the window to appear, and failing work.
TEST(BackupWait, RunsOnAThreadAndShowsOnlyWhenSlow)
{
    TBackupWaitDlg quick;
    EXPECT_EQ(quick.Run(QStringLiteral("正在生成和压缩备份文件,请等待。。。"), [](const auto &p) { p(100); }, 2000), QString());
    EXPECT_FALSE(quick.isVisible());

    TBackupWaitDlg slow;
    std::atomic<bool> sawWindow{false};
    std::promise<void> windowShown;
    // The worker waits on this future and the probe on the window's thread fulfils it, so the work
    // lasts exactly as long as the window needs to appear instead of a guessed sleep.
    std::future<void> shown = windowShown.get_future();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The exchange lets only the first tick that sees the window through. A second set_value
        // on the same promise would throw.
        if (slow.isVisible() && !sawWindow.exchange(true)) {
            saveShot(&slow, QStringLiteral("backup-wait"));
            windowShown.set_value();
        }
    });
    // The probe can fire only if Run keeps turning this thread's event loop while the work is
    // under way, so the test depends on that too.
    probe.start(20);
    QThread *workerThread = nullptr;
    const QString error = slow.Run(
        QStringLiteral("正在生成和压缩备份文件,请等待。。。"),
        [&](const auto &p) {
            workerThread = QThread::currentThread();
            p(40);
            // Slow until the window has shown (at the latest after half a minute).
            shown.wait_for(std::chrono::seconds(30));
        },
        100);
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(sawWindow);
    // Only the pointers are compared. The worker's thread may already be gone, so workerThread
    // must not be dereferenced here.
    EXPECT_NE(workerThread, QThread::currentThread());
    EXPECT_FALSE(slow.isVisible());

    TBackupWaitDlg failing;
    // The exception is thrown on the worker and must come back as Run's return value, not escape
    // into the caller.
    EXPECT_EQ(failing.Run(QString(), [](const auto &) { throw Exception(QStringLiteral("磁盘已满")); }, 2000),
              QStringLiteral("磁盘已满"));
}

TEST(BackupDatabaseUi, CompressedBackupBehindTheWaitDialogThenTheCloudOffer)
{
    Db d;
    // The folder b does not exist yet, so the backup has to create it.
    const QString target = d.dir.path() + QStringLiteral("/b/x.mdbbkz");
    QStringList offered;
    // The hook is shared by the whole process and captures a local list by reference, so it is
    // cleared below before that list goes out of scope.
    UBackupDatabase::OfferCloudUpload = [&](const QString &t) { offered << t; };
    EXPECT_TRUE(UBackupDatabase::BackupDatabaseFile(d.file, target, true));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(offered, QStringList{target});
    // With false as the last argument the backup is still made but no upload is offered, so the
    // list stays at one entry.
    EXPECT_TRUE(UBackupDatabase::BackupDatabaseFile(d.file, d.dir.path() + QStringLiteral("/b/y.mdbbkz"), false));
    EXPECT_EQ(offered.size(), 1);
    // The target's extension decides what is accepted, whatever its case: .MDBBAK works, .txt is
    // refused with false. A missing source file also gives false, not an exception.
    EXPECT_TRUE(UBackupDatabase::BackupDatabaseFile(d.file, d.dir.path() + QStringLiteral("/b/y.MDBBAK"), true));
    EXPECT_FALSE(UBackupDatabase::BackupDatabaseFile(d.file, d.dir.path() + QStringLiteral("/b/y.txt"), true));
    EXPECT_FALSE(UBackupDatabase::BackupDatabaseFile(d.dir.path() + QStringLiteral("/none.db"), target, true));
    UBackupDatabase::OfferCloudUpload = nullptr;
    // A file that is not a database: the compressed backup raises.
    QFile junk(d.dir.path() + QStringLiteral("/junk.db"));
    // 4096 bytes of 'j' do not begin with an SQLite header. The file is closed before the backup
    // so that the bytes are really on disk.
    junk.open(QIODevice::WriteOnly);
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    EXPECT_THROW(UBackupDatabase::BackupDatabaseFile(junk.fileName(), target, false), Exception);
}

namespace {

// Member order matters: clearing holds references to the connection, the lock and both stubs, and
// being declared last it is destroyed first. Forms live in the test bodies, so they are gone
// before the fixture is.
struct ClearUi : ::testing::Test
{
    Db d;
    DbLock lock;
    Sale sale;
    Stock stock;
    QStringList log;
    std::unique_ptr<TDataClearing> clearing;
    TfrmClearData::Services services()
    {
        // Each call replaces the previous TDataClearing, which leaves the pointer in Services
        // returned earlier dangling. Call services() once per test.
        clearing = std::make_unique<TDataClearing>(*d.db, lock, &sale, &stock);
        TfrmClearData::Services s;
        s.clearing = clearing.get();
        // A fixed clock makes the proposals predictable: the cut time becomes 2023-06-01 09:30:15
        // and the backup is named Cut_20240601_0930.
        s.now = QDateTime(QDate(2024, 6, 1), QTime(9, 30, 15));
        s.databaseFile = d.file;
        s.backupFolder = d.dir.path() + QStringLiteral("/DataBack/");
        s.zipped = true;
        // Entries are kept as level:text, so a message logged at level 2 reads "2:" followed by
        // its text.
        s.log = [this](const QString &t, int level) { log << QStringLiteral("%1:%2").arg(level).arg(t); };
        return s;
    }
};

} // namespace

TEST_F(ClearUi, OpensWithAYearAgoAndTheProposedBackup)
{
    TfrmClearData form(services());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("数据截断"));
    EXPECT_EQ(form.C_BeginCutTime->dateTime(), QDateTime(QDate(2023, 6, 1), QTime(9, 30, 15)));
    EXPECT_EQ(form.C_Path->text(), d.dir.path() + QStringLiteral("/DataBack/Cut_20240601_0930.mdbbkz"));
    EXPECT_TRUE(form.C_Path->isReadOnly());
    EXPECT_TRUE(form.btnOK->isDefault());
    EXPECT_EQ(form.btnOK->text(), QStringLiteral("确定(&O)"));
    form.show();
    // The form must be up before the progress group is checked, since a child of an unshown window
    // is never visible and the check would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.grpProgress->isVisible());
    // A button narrower than its size hint would cut off its Chinese caption.
    for (QPushButton *b : {form.btnOK, form.btnCancel, form.btnPath})
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    saveShot(&form, QStringLiteral("clear-data"));
}

TEST_F(ClearUi, ChangingThePathUsesTheChosenName)
{
    // The chooser is static and its replacement captures locals of this test, so the old one is
    // put back as soon as the click has returned.
    auto saved = TfrmClearData::ChooseSaveFile;
    QString title, filter;
    TfrmClearData::ChooseSaveFile = [&](QWidget *, const QString &t, const QString &, const QString &f, const QString &) {
        title = t;
        filter = f;
        // The path only has to reach the edit field. OK is not pressed here, so no backup is
        // written to it.
        return QStringLiteral("/tmp/elsewhere.mdbbkz");
    };
    TfrmClearData form(services());
    QTest::mouseClick(form.btnPath, Qt::LeftButton);
    TfrmClearData::ChooseSaveFile = saved;
    EXPECT_EQ(form.C_Path->text(), QStringLiteral("/tmp/elsewhere.mdbbkz"));
    EXPECT_EQ(title, QStringLiteral("更改数据备份的位置"));
    EXPECT_EQ(filter, QStringLiteral("备份文件 (*.mdbbkz)"));
}

TEST_F(ClearUi, CancelledQuestionChangesNothing)
{
    MessageService::Script script;
    // The answer is queued before the click, because btnOKClick asks its question and goes on with
    // the reply within the same call.
    script.answer(MessageService::Answer::Cancel);
    TfrmClearData form(services());
    form.btnOKClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定要按截止时间来截断数据吗?")});
    EXPECT_EQ(d.count("Sale_Bill"), 2);
    EXPECT_FALSE(QFileInfo::exists(form.C_Path->text()));
}

TEST_F(ClearUi, BacksUpThenCutsAndCloses)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    TfrmClearData form(services());
    form.show();
    form.btnOKClick();
    EXPECT_TRUE(QFileInfo::exists(form.C_Path->text()));
    // S1 of 2020 lies before the proposed cut and is deleted; S2 of 2030 remains.
    EXPECT_EQ(d.count("Sale_Bill"), 1);
    EXPECT_EQ(d.count("Sale_BillPayDetails"), 1);   // the deposit line stays
    EXPECT_EQ(script.texts().last(), QStringLiteral("数据截断完成!"));
    EXPECT_EQ(log, QStringList{QStringLiteral("2:!!!操作数据截断完成!!!")});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.PB_Sale->value(), 5);
}

TEST_F(ClearUi, FailedBackupStopsBeforeAnythingIsDeleted)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    auto s = services();
    // Changed after services() has built TDataClearing on the good connection, so the backup is
    // the only thing that can fail.
    s.databaseFile = d.dir.path() + QStringLiteral("/missing.db");
    TfrmClearData form(s);
    form.btnOKClick();
    EXPECT_EQ(script.texts().last(), QStringLiteral("数据备份失败!"));
    EXPECT_EQ(d.count("Sale_Bill"), 2);
    // After a failed backup only Cancel is left, so the cut cannot be started from this form
    // without a backup. A failed cut, tested below, leaves OK enabled.
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_FALSE(form.C_BeginCutTime->isEnabled());
    EXPECT_TRUE(form.btnCancel->isEnabled());
}

TEST_F(ClearUi, FailedCutLeavesTheDataAndSaysSo)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    // The stub reads the flag when the cut reaches it, so it has to be set before the click.
    stock.fail = true;
    TfrmClearData form(services());
    form.btnOKClick();
    // Both tables keep their two rows although the exception came during the cut, so a failure
    // must leave no partial deletion behind.
    EXPECT_EQ(d.count("Sale_Bill"), 2);
    EXPECT_EQ(d.count("Sale_BillPayDetails"), 2);
    EXPECT_EQ(script.shown().last().kind, MessageService::Kind::Error);
    EXPECT_TRUE(script.texts().last().contains(QStringLiteral("库存模块出错")));
    EXPECT_TRUE(form.btnOK->isEnabled());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(log.isEmpty());
}

namespace {

// The longest time the window's event loop went without turning while
// `run` ran, as a timer that wants to fire every 10 ms sees it.
qint64 longestStall(const std::function<void()> &run)
{
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(10);
    // Each tick measures the time since the one before. With the loop turning freely that is about
    // 10 ms, while a block of 800 ms shows up as one gap of about 800.
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    probe.start();
    since.start();
    run();
    // Counts the stretch after the last tick. If run never turned the loop, no tick fired at all
    // and this is the whole running time.
    longest = std::max(longest, since.elapsed());
    return longest;
}

// A shop of `bills` cashier bills before the cut, each with two lines, a
// serving employee per line and a payment, and stock bills with lines,
// with the indexes the program's schema gives those tables.
void fillShop(DbConnection &db, int bills)
{
    // One transaction covers all the inserts, which spares SQLite a sync to disk per statement. It
    // must be committed before a backup is to include these rows.
    DbTransaction tx(db);
    // Order matters, as later statements select from tables filled by earlier ones. New bills get
    // intID 3 and up, and intID>2 keeps the two bills from Db without lines. With 300000 bills
    // this gives 600000 lines, 600000 employee rows, 300000 payments and 30000 stock bills. The
    // dates advance a minute per 200 bills, 1500 minutes in all, so they stay within the first two
    // days of 2019.
    for (const char *sql : {
             "create index ix_Sale_BillEntry_Bill on Sale_BillEntry (intBillID)",
             "create index ix_Sale_EntryEmployee_Entry on Sale_EntryEmployee (intSaleEntryID)",
             "create index ix_Sale_BillPayDetails_Bill on Sale_BillPayDetails (intBillID, intType)",
             "create index ix_Material_BillEntry_Bill on Material_BillEntry (intBillID)",
             "insert into Sale_Bill (vhrBillCode, dtmFillDate) select printf('B%07d', i),"
             " datetime('2019-01-01', '+' || (i / 200) || ' minutes') from (with recursive n(i) as"
             " (select 1 union all select i+1 from n where i<?) select i from n)",
             "insert into Sale_BillEntry (intBillID) select intID from Sale_Bill where intID>2 union all"
             " select intID from Sale_Bill where intID>2",
             "insert into Sale_EntryEmployee (intSaleEntryID) select intID from Sale_BillEntry",
             "insert into Sale_BillPayDetails (intType, intBillID) select 1, intID from Sale_Bill where intID>2",
             "insert into Material_Bill (vhrBillCode, dtmBillDate) select 'M' || vhrBillCode, dtmFillDate from Sale_Bill"
             " where intID % 10 = 0",
             "insert into Material_BillEntry (intBillID, intMaterialID) select intID, intID % 7 + 1 from Material_Bill"}) {
        const QString text = QString::fromUtf8(sql);
        // Only the recursive insert has a placeholder; the other statements are given no values to
        // bind.
        db.exec(text, text.contains(QLatin1Char('?')) ? QVariantList{bills} : QVariantList{});
    }
    tx.commit();
}

// Large enough that one statement over the whole history, or a copy of the
// whole file, keeps the loop from turning for well over the bound.
constexpr int kShopBills = 300000;
// Fifty times the interval of the probe timer, so ordinary scheduling delays do not fail the
// tests.
constexpr qint64 kLongestStallMsec = 500;

} // namespace

// The backup and the cut run off the window's thread: the window's loop
// keeps turning (paints, timers) all through, and the progress shows from
// the start.
TEST_F(ClearUi, TheWindowKeepsTurningThroughTheBackupAndTheCut)
{
    fillShop(*d.db, kShopBills);
    MessageService::Script script;
    script.answer(MessageService::Answer::Ok);
    auto s = services();
    // Makes the backup a plain, uncompressed one.
    s.zipped = false;
    TfrmClearData form(s);
    form.C_BeginCutTime->setDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    bool progressShown = false;
    QTimer watch;
    // Remembers a single sighting, because the form has closed by the time the result is checked.
    QObject::connect(&watch, &QTimer::timeout, [&] { progressShown = progressShown || form.grpProgress->isVisible(); });
    watch.start(5);
    const qint64 stall = longestStall([&] { form.btnOKClick(); });
    EXPECT_LT(stall, kLongestStallMsec);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(script.texts().last(), QStringLiteral("数据截断完成!"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Of 300002 bills only S2 of 2030 lies after the cut. Of 300002 payments only the intType 2
    // row from Db is left.
    EXPECT_EQ(d.count("Sale_Bill"), 1);
    EXPECT_EQ(d.count("Sale_BillEntry"), 0);
    EXPECT_EQ(d.count("Sale_EntryEmployee"), 0);
    EXPECT_EQ(d.count("Sale_BillPayDetails"), 1);   // the deposit line
    EXPECT_TRUE(QFileInfo::exists(form.C_Path->text()));
}

TEST(BackupDatabaseUi, APlainBackupLeavesTheWindowTurning)
{
    Db d;
    fillShop(*d.db, kShopBills);
    const QString target = d.dir.path() + QStringLiteral("/b/x.mdbbak");
    bool done = false;
    // No wait window is looked for here; what counts is that the call turns the loop while the
    // copy runs and still returns the real result.
    const qint64 stall = longestStall([&] { done = UBackupDatabase::BackupDatabaseFile(d.file, target, false); });
    EXPECT_TRUE(done);
    EXPECT_LT(stall, kLongestStallMsec);
    EXPECT_GT(QFileInfo(target).size(), 0);
}

TEST(GridExportUi, ExportsTheShownColumnsInTheirOrder)
{
    QTemporaryDir dir;
    MemTable table;
    MemField a, b, c;
    a.name = QStringLiteral("a");
    b.name = QStringLiteral("b");
    c.name = QStringLiteral("c");
    table.setFields({a, b, c});
    table.open();
    table.appendRecord({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    MemTableModel model(&table);
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    // Moves c to the front, so the visual order is c, a, b. With b hidden, the export should give
    // c,a as its heading and 3,1 as its row.
    view.horizontalHeader()->moveSection(2, 0);
    auto saved = TGridExportDlg::ChooseExportFile;
    TGridExportDlg::ChooseExportFile = [&](QWidget *, int &index) {
        // Index 2 selects CSV. The returned name has no extension, and the file is looked for
        // below as report.csv, so the export has to add it.
        index = 2;
        return dir.filePath(QStringLiteral("report"));
    };
    MessageService::Script script;
    TGridExportDlg::ExportGrid(&view);
    // A null view must be ignored quietly: the single message checked at the end belongs to the
    // first export.
    TGridExportDlg::ExportGrid(nullptr);
    TGridExportDlg::ChooseExportFile = saved;
    // The expected bytes start with the UTF-8 byte order mark. Its literal is split before "c,a"
    // because the compiler would otherwise read the c as part of the hex escape.
    QFile f(dir.filePath(QStringLiteral("report.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Texts that look like figures are written as shown, nothing put inside them.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "c,a\r\n3,1\r\n"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("表格数据导出完成")});
}

// The export's save dialog lists the folder's files with their titles,
// kinds and dates in Chinese, whatever the system's locale says.
TEST(GridExportUi, TheSaveDialogShowsItsFilesInChinese)
{
    QTemporaryDir dir;
    {
        QFile earlier(dir.filePath(QStringLiteral("上月.xlsx")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // A single byte, so the size column has one exact text to show.
        earlier.write("x");
    }
    // An English default makes sure the Chinese texts come from the dialog itself and not from the
    // locale of the machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString before = QDir::currentPath();
    // The dialog opens in the working directory, so it lists this one file and nothing else.
    QDir::setCurrent(dir.path());
    QStringList dates, titles;
    QString kind, size;
    // Registered first, because ChooseExportFile blocks until the dialog closes and this callback
    // is what closes it.
    quellix::test::onNextModal<QFileDialog>([&](QFileDialog *dialog) {
        QTreeView *list = nullptr;
        // Takes the last visible tree view, or the first one found when none is visible. A hidden
        // view followed by a visible one gives the visible one, and so does the reverse order.
        for (QTreeView *v : dialog->findChildren<QTreeView *>())
            if (v->isVisible() || !list)
                list = v;
        if (list) {
            QAbstractItemModel *m = list->model();
            const QModelIndex root = list->rootIndex();
            // The dialog's file model reads the folder in the background, so the rows may arrive
            // only after the dialog is up.
            if (!QTest::qWaitFor([&] { return m->rowCount(root) > 0; }, 10000))
                ADD_FAILURE() << "the dialog lists no file";
            for (int c = 0; c < m->columnCount(root); ++c)
                titles << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(root); ++r) {
                dates << m->index(r, 3, root).data().toString();
                kind = m->index(r, 2, root).data().toString();
                size = m->index(r, 1, root).data().toString();
            }
        }
        quellix::test::shot(*dialog, "export-file-dialog");
        dialog->reject();
    });
    int index = 0;
    EXPECT_TRUE(TGridExportDlg::ChooseExportFile(nullptr, index).isEmpty());
    QDir::setCurrent(before);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"), QStringLiteral("修改日期")}));
    // An assertion that stops the test, since first() below needs an entry. One row also means
    // kind and size, which keep the last row's text, belong to the file made here.
    ASSERT_EQ(dates.size(), 1);
    // Accepts a date such as 2024-06-01 09:30: year first, 24-hour clock, no seconds.
    static const QRegularExpression chinese(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
    EXPECT_TRUE(chinese.match(dates.first()).hasMatch()) << dates.first().toStdString();
    EXPECT_EQ(kind, QStringLiteral("XLSX 文件"));
    EXPECT_EQ(size, QStringLiteral("1 字节"));
}

TEST(UpgradeWaitUi, CheckOnASilentServerShowsTheWaitPanelAndCannotStartTwice)
{
    // A server that takes the connection and never says a word.
    QTcpServer silent;
    // No port is given, so the system picks a free one, which the address below reads back.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    int connections = 0;
    // Keeps the accepted sockets open, so the client runs into its timeout instead of seeing a
    // closed connection. Declared after the server, the list is destroyed first, and each socket
    // detaches from its parent before the server goes.
    std::vector<std::unique_ptr<QTcpSocket>> open;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection()) {
            ++connections;
            open.emplace_back(s);
        }
    });
    QTemporaryDir dir;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    TDMSysUpgrade upgrade(base, base, QStringLiteral("5.2.0.17"), dir.filePath(QStringLiteral("program")),
                          dir.filePath(QStringLiteral("UpgradeBackup")));
    MessageService::Script script;
    UpgradeMessageUi ui;
    upgrade.Ui = &ui;
    // Bounds how long the check waits for the silent server, and with it most of this test's
    // running time.
    upgrade.SecondUpgrader().setTimeoutMSec(3000);

    auto visiblePanel = []() -> TfrmWaiting * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *panel = qobject_cast<TfrmWaiting *>(w); panel && panel->isVisible())
                return panel;
        return nullptr;
    };
    bool panelSeen = false;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        TfrmWaiting *panel = visiblePanel();
        if (!panel || panelSeen)
            return;
        // Set before the calls below, since they run inside the first check and a further tick
        // must not repeat them.
        panelSeen = true;
        EXPECT_EQ(panel->infoText(), TDMSysUpgrade::CheckWaitText());
        EXPECT_EQ(panel->windowModality(), Qt::ApplicationModal);
        // The menu and the navigation button again while it waits: nothing starts.
        upgrade.UpgraderCheckNow();
        upgrade.UserCheckFirst();
    });
    probe.start();
    // Returns only when the check has timed out, so the probe does all its work within this call.
    upgrade.UpgraderCheckNow();
    probe.stop();

    EXPECT_TRUE(panelSeen);
    // The two further requests opened no connection, and the single message below shows that they
    // reported nothing either.
    EXPECT_EQ(connections, 1);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("升级服务器连接失败！")});
    EXPECT_EQ(visiblePanel(), nullptr);
    EXPECT_FALSE(upgrade.AnyBusy());
}

namespace {

// Presses the dialog's save button, as a person would.
void pressSave(QFileDialog *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
    buttons->button(QDialogButtonBox::Save)->click();
}

// Acts on the next modal file dialog once it is up.
void onNextFileDialog(std::function<void(QFileDialog *)> act)
{
    // On the heap and owned by the application, because this helper returns before the dialog
    // exists. If no file dialog comes up, the timer keeps polling and would act on a later one, so
    // pair each call with one chooser call.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            // Stopped before act runs, so that events turned by the click cannot start it twice.
            // The timer is deleted later because this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

} // namespace

TEST(RealFileDialog, SaveChoosersAnswerWhatThePersonChose)
{
    // The save dialogs other tests script, through the dialog itself.
    QTemporaryDir dir;
    // The folder is fresh and holds no such file, so saving raises no question about overwriting.
    const QString proposed = dir.filePath(QStringLiteral("Cut_20261214_1000.mdbbkz"));
    onNextFileDialog([](QFileDialog *d) { pressSave(d); });
    EXPECT_EQ(TfrmClearData::ChooseSaveFile(nullptr, QStringLiteral("更改数据备份的位置"), proposed,
                                            QStringLiteral("备份文件 (*.mdbbkz)"), QStringLiteral("mdbbkz")),
              proposed);
    // Cancelling must give an empty name and not the proposed one.
    onNextFileDialog([](QFileDialog *d) {
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(TfrmClearData::ChooseSaveFile(nullptr, QStringLiteral("更改数据备份的位置"), proposed,
                                            QStringLiteral("备份文件 (*.mdbbkz)"), QStringLiteral("mdbbkz")),
              QString());

    const QString report = dir.filePath(QStringLiteral("report.csv"));
    QString filterChosen;
    onNextFileDialog([&](QFileDialog *d) {
        const QStringList filters = d->nameFilters();
        // Finds the CSV entry by its pattern, so the test does not depend on its position or its
        // wording.
        for (const QString &f : filters)
            if (f.contains(QStringLiteral("*.csv")))
                filterChosen = f;
        d->selectNameFilter(filterChosen);
        // Typed whole: the dialog's completer may still be filling from the
        // folder and would otherwise change a name chosen by selectFile.
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(report);
        // Saving with the full path typed and the CSV filter selected must return that path
        // unchanged and set index to the filter's position, which FormatOfFilterIndex then maps
        // back to Csv.
        pressSave(d);
    });
    int index = 0;
    EXPECT_EQ(TGridExportDlg::ChooseExportFile(nullptr, index), report);
    ASSERT_FALSE(filterChosen.isEmpty());
    EXPECT_EQ(GridExport::FormatOfFilterIndex(index), GridExport::Format::Csv);
}
