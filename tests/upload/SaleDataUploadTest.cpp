#include "SaleUploadFixture.h"


#include <QBuffer>
#include <QSqlQuery>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

TEST_F(SaleUpload, ModeZeroListsNothingAndModeOneListsTheBillWithoutAPass)
{
    const int bill = addBill();
    // Mode 0 returns false and leaves the listing empty.
    EXPECT_FALSE(listing->QueueSaleBill(12, bill, 0));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(listing->QueueSaleBill(12, bill, 1));
    // Texts read table:type:columns. Type 1 marks a new row, and of the four listings the bill
    // line alone carries a column list. addBill writes two payment lines, yet a single listing is
    // expected for them.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Sale_Bill:1:"), QStringLiteral("Sale_BillPayDetails:1:"),
                                     QStringLiteral("Sale_BillEntry:1:") + UpLoadData::kBillEntryColumns,
                                     QStringLiteral("Sale_EntryEmployee:1:")}));
    EXPECT_EQ(backgroundStarts, 0);
    // Mode 2 lists the bill and also asks for a background pass. The fixture's callback just
    // counts the request, so nothing is posted.
    EXPECT_TRUE(listing->QueueSaleBill(12, addBill(), 2));
    EXPECT_EQ(backgroundStarts, 1);
}

TEST_F(SaleUpload, ABillIsListedAgainOnlyWhenItChangedAfterItsUpload)
{
    struct Case
    {
        const char *name;
        bool uploaded;
        // Empty means no earlier listing is inserted. "wait" never reaches the database: with
        // uploaded false the time is stored as null.
        QString uploadTime;
        int backOut;
        QStringList expected;   // the bill's listings afterwards
    };
    // addBill settles the bill at 09:10. An upload at 10:00 is later, so nothing is added; one at
    // 09:05 is earlier, so a type 2 listing follows. A voided bill is listed again even though its
    // upload at 10:00 came after the settling.
    const QList<Case> cases{
        {"never listed: listed as new", false, QString(), 0, {QStringLiteral("Sale_Bill:1:")}},
        {"still waiting: nothing", false, QStringLiteral("wait"), 0, {QStringLiteral("Sale_Bill:1:")}},
        {"uploaded after its last change: nothing", true, QStringLiteral("2026-12-14 10:00:00"), 0, {QStringLiteral("Sale_Bill:1:")}},
        {"voided after its upload: listed as changed", true, QStringLiteral("2026-12-14 10:00:00"), 1,
         {QStringLiteral("Sale_Bill:1:"), QStringLiteral("Sale_Bill:2:")}},
        {"settled after its upload: listed as changed", true, QStringLiteral("2026-12-14 09:05:00"), 0,
         {QStringLiteral("Sale_Bill:1:"), QStringLiteral("Sale_Bill:2:")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // listed() reads the whole table, so listings of the case before would show up in this
        // one.
        db().exec(QStringLiteral("delete from UpLoadData"));
        const int bill = addBill();
        db().exec(QStringLiteral("update Sale_Bill set intBackOut=? where intID=?"), {c.backOut, bill});
        if (!c.uploadTime.isEmpty())
            db().exec(QStringLiteral("insert into UpLoadData(intShopID,intDataType,vhrDataName,intDataID,vhrDataCol,bitIsUpLoad,dtmUpLoadTime) "
                                     "values(12,1,'Sale_Bill',?,'',?,?)"),
                      {bill, c.uploaded ? 1 : 0, c.uploaded ? QVariant(c.uploadTime) : QVariant()});
        // Just the bill's own row is listed here, not the four rows that QueueSaleBill writes.
        listing->RequeueSaleBill(12, bill, 1);
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(SaleUpload, ThePurgeKeepsTheNewestFiveThousandUploadedRows)
{
    // Both sides of the limit: at 5000 uploaded rows nothing is deleted, at 5001 exactly the
    // oldest goes.
    for (const int uploaded : {5000, 5001}) {
        SCOPED_TRACE(uploaded);
        db().exec(QStringLiteral("delete from UpLoadData"));
        {
            // One transaction around thousands of inserts; otherwise SQLite would commit each by
            // itself, which is far slower.
            DbTransaction tx(db());
            for (int i = 0; i < uploaded; ++i)
                db().exec(QStringLiteral("insert into UpLoadData(intShopID,intDataType,vhrDataName,intDataID,bitIsUpLoad) "
                                         "values(12,1,'Sale_Bill',?,1)"),
                          {i});
            db().exec(QStringLiteral("insert into UpLoadData(intShopID,intDataType,vhrDataName,intDataID,bitIsUpLoad) values(12,1,'Sale_Bill',1,0)"));
            tx.commit();
        }
        // The waiting row is inserted last, so the lowest number belongs to the oldest uploaded
        // row, the one that has to go first.
        const int first = db().scalar(QStringLiteral("select min(intID) from UpLoadData")).toInt();
        EXPECT_EQ(listing->PurgeUploaded(), uploaded > 5000);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData where bitIsUpLoad<>0")).toInt(), 5000);
        // A waiting row neither counts towards the limit nor is deleted, as its sale has not
        // reached the server yet.
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData where bitIsUpLoad=0")).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData where intID=?"), {first}).toInt(), uploaded > 5000 ? 0 : 1);
    }
}

// An upgraded shop's first start finds a long backlog of uploaded rows: the
// start deletes one bounded step and the event loop takes the rest a step
// per turn, waiting rows and the newest kept rows untouched.
TEST_F(SaleUpload, ALongBacklogIsPurgedInBoundedStepsBetweenEvents)
{
    // The surplus is two full steps and 7 rows, so the purge has to end on a partial step and stop
    // exactly at the kept number.
    const int uploaded = UpLoadData::kKeepUploaded + 2 * UpLoadData::kPurgeStep + 7;
    const auto count = [this](const char *where) {
        return db().scalar(QStringLiteral("select count(*) from UpLoadData where ") + QLatin1String(where)).toInt();
    };
    db().exec(QStringLiteral("delete from UpLoadData"));
    {
        DbTransaction tx(db());
        for (int i = 0; i < uploaded; ++i) {
            db().exec(QStringLiteral("insert into UpLoadData(intShopID,intDataType,vhrDataName,intDataID,bitIsUpLoad) "
                                     "values(12,1,'Sale_Bill',?,1)"),
                      {i});
            // Rows still waiting lie among them, old ones too.
            if (i % 1000 == 0)
                db().exec(QStringLiteral("insert into UpLoadData(intShopID,intDataType,vhrDataName,intDataID,bitIsUpLoad) "
                                         "values(12,1,'Sale_Bill',?,0)"),
                          {i});
        }
        tx.commit();
    }
    const int waiting = count("bitIsUpLoad=0");
    // Taken before the purge: the oldest of the 5000 newest uploaded rows. The waiting rows
    // scattered among them are left out of the count, so it marks where the deletion must stop.
    const int newestKept = db().scalar(QStringLiteral("select min(intID) from (select intID from UpLoadData where "
                                                      "bitIsUpLoad<>0 order by intID desc limit 5000) z")).toInt();
    EXPECT_TRUE(listing->PurgeUploaded());
    // One step only on the caller's turn.
    EXPECT_EQ(count("bitIsUpLoad<>0"), uploaded - UpLoadData::kPurgeStep);
    // The wait turns the event loop, and that is where the remaining steps run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("bitIsUpLoad<>0") == UpLoadData::kKeepUploaded; }, 20000));
    EXPECT_EQ(count("bitIsUpLoad=0"), waiting);
    EXPECT_EQ(db().scalar(QStringLiteral("select min(intID) from UpLoadData where bitIsUpLoad<>0")).toInt(), newestKept);
    // Nothing is left to purge.
    EXPECT_FALSE(listing->PurgeUploaded());
}

TEST_F(SaleUpload, TheDocumentNamesEachRowsBillAndTableInItsOrder)
{
    const int bill = addBill(QVariant());   // a payment line without intType carries no bill GUID
    listing->QueueSaleBill(12, bill, 1);
    listing->AddRow(12, 1, QString(), 9999, QStringLiteral("Sale_BillEntry"));   // its source row is gone
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Writing the document also tidies the listing: the row for 9999 has no source, so it is left
    // out and its listing deleted, as the last check shows.
    EXPECT_TRUE(TXMLFormat::WriteUploadXml(db(), waiting(), 12, out));
    const QString xml = QString::fromUtf8(out.data());
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><shop ID=\"12\">"))) << xml.toStdString();
    // RecID is the number of the listing, which the server's reply names; DataID and intID are the
    // number of the bill itself.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Sale_Bill DataID=\"%1\" DataType=\"1\" RecID=\"1\"><r intID=\"%1\" vhrBillCode=\"B1\"").arg(bill)));
    // Values are formatted on the way out: the stored 1 becomes "True" and 30.0 becomes "30",
    // while 12.5 stays as it is.
    EXPECT_TRUE(xml.contains(QStringLiteral("bitIsAssigner=\"True\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("decSaleTotal=\"30\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Sale_BillPayDetails SaleBillGUID=\"\" DataID=")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Sale_BillEntry SaleBillGUID=\"GUIDBILL00000001\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Sale_EntryEmployee SaleBillGUID=\"GUIDBILL00000001\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("decPrice=\"12.5\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("vhrNote")));   // not among the columns of a bill line
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData where intDataID=9999")).toInt(), 0);
}

TEST_F(SaleUpload, AListedRowNamingAnotherTableOrColumnIsNeverRead)
{
    const int bill = addBill();
    // AddRow refuses a table that is not meant for upload and returns false.
    EXPECT_FALSE(listing->AddRow(12, 1, QString(), bill, QStringLiteral("BasicData_SysUser")));
    // These rows are inserted past AddRow, so the writer has to check table and column names
    // itself. The second one names a permitted table but puts a subselect in its column list.
    db().exec(QStringLiteral("insert into UpLoadData(intShopID,intDataType,vhrDataName,intDataID,vhrDataCol) values "
                             "(12,1,'BasicData_SysUser',1,''),(12,1,'Sale_Bill',?,'intID,(select vhrPassword from BasicData_SysUser)')"),
              {bill});
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TXMLFormat::WriteUploadXml(db(), waiting(), 12, out));
    // With no usable row left not even the shop element is written, though the call still returns
    // true. Both listings are deleted, so they do not come up again in the next pass.
    EXPECT_TRUE(out.data().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData")).toInt(), 0);
}

TEST_F(SaleUpload, APassMarksTheRowsTheServerTookWithTimeAndUser)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    listing->QueueSaleBill(12, addBill(), 1);
    QString result;
    uploader->UploadBatch(result);
    EXPECT_EQ(result, QStringLiteral("上传成功"));
    // Time and name come from the session, pinned to 09:30 and 收银员. The 4 are the bill, its
    // payment, its line and the serving employee.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from UpLoadData where bitIsUpLoad=1 and dtmUpLoadTime='2026-12-14 09:30:00' "
                                         "and vhrUpLoadMan='收银员'")).toInt(), 4);
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Count.12")), QStringLiteral("4"));
    // Marked rows are not picked up again, and a pass without work has a text of its own instead
    // of counting as a failure.
    uploader->UploadBatch(result);
    EXPECT_EQ(result, QStringLiteral("没有检测到需要上传的数据！"));
}

TEST_F(SaleUpload, PassResultsForEachWayOut)
{
    struct Case
    {
        const char *name;
        int shopId;
        bool withRows;
        std::string reply;
        QString result;
        int stillWaiting;
    };
    // Rows are numbered 1 to 4 in a case. "1, x ,3" marks 1 and 3 and skips the x, leaving 2
    // waiting. A reply that yields no number of a waiting row marks nothing and counts as a
    // failure.
    const QList<Case> cases{
        {"no waiting row", 12, false, "1", QStringLiteral("没有检测到需要上传的数据！"), 0},
        {"no shop number: nothing sent", 0, true, "1", QStringLiteral("数据整理完成"), 4},
        {"an empty reply", 12, true, "", QStringLiteral("上传失败"), 4},
        {"a reply naming no row of ours", 12, true, "9999", QStringLiteral("上传失败"), 4},
        {"a reply that is not a list of numbers", 12, true, "0) or (1=1", QStringLiteral("上传失败"), 4},
        {"numbers among junk are taken", 12, true, "1, x ,3", QStringLiteral("上传成功"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from UpLoadData"));
        // Deleting the rows does not reset SQLite's autoincrement counter. Without this the next
        // case would number its rows from 5, and a reply naming 1 and 3 would match none of them.
        db().exec(QStringLiteral("delete from sqlite_sequence where name='UpLoadData'"));
        if (c.withRows)
            listing->QueueSaleBill(12, addBill(), 1);
        FixedReply server(c.reply);
        makeUploader(server.url(), c.shopId);
        QString result;
        uploader->UploadBatch(result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(uploader->WaitingCount(), c.stillWaiting);
    }
}

TEST_F(SaleUpload, ARefusedPostFailsWithoutShowingOrLoggingTheKey)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, QStringLiteral("wrong-secret"));
    listing->QueueSaleBill(12, addBill(), 1);
    QString result;
    uploader->UploadBatch(result);
    // The shop reads what changed and where to mend it, not the transport's text.
    EXPECT_EQ(result, QStringLiteral("上传失败, ") + SaleDataUploader::KeyRefusedText());
    EXPECT_FALSE(result.contains(QStringLiteral("wrong-secret")));
    // An empty log would let the loop below pass without checking anything.
    ASSERT_FALSE(logged.isEmpty());
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(QStringLiteral("wrong-secret"))) << line.toStdString();
    // A refused pass marks nothing, so the four rows remain for a later one.
    EXPECT_EQ(uploader->WaitingCount(), 4);
}

// A key the server no longer takes leaves no sale silently behind: the
// background pass tells the shop once, and again after a pass went through.
TEST_F(SaleUpload, ABackgroundPassRefusedForTheKeyTellsTheShopOnce)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, QStringLiteral("an-old-key"));
    listing->QueueSaleBill(12, addBill(), 1);
    // Waiting after each start makes these two complete passes, one after the other; the second
    // refusal must stay silent.
    for (int i = 0; i < 2; ++i) {
        uploader->StartBackgroundUpload();
        uploader->WaitBackground();
    }
    EXPECT_EQ(session.told, QStringList{SaleDataUploader::KeyRefusedText()});
    EXPECT_EQ(uploader->WaitingCount(), 4);
    // The uploader holds a pointer to the session, so the new key takes effect in the next pass
    // without making a new uploader.
    session.key = s.key;
    uploader->StartBackgroundUpload();
    uploader->WaitBackground();
    EXPECT_EQ(uploader->WaitingCount(), 0);
    session.key = QStringLiteral("an-old-key");
    listing->QueueSaleBill(12, addBill(), 1);
    uploader->StartBackgroundUpload();
    uploader->WaitBackground();
    // The successful pass in between ended the silence, so this refusal is told again and makes
    // the second message.
    EXPECT_EQ(session.told.size(), 2);
}

// With the server down the pass says so in the program's words.
TEST_F(SaleUpload, AServerThatIsDownIsSaidInTheProgramsWords)
{
    // The test starts no server at this loopback address, so the connection itself fails, unlike a
    // refusal that comes back as an answer.
    makeUploader(QStringLiteral("http://127.0.0.1:1/UpLoad.ashx"), 12, QStringLiteral("k"));
    listing->QueueSaleBill(12, addBill(), 1);
    QString result;
    uploader->UploadBatch(result);
    EXPECT_EQ(result, QStringLiteral("上传失败, 无法连接服务端，请检查网络和服务端地址，稍后再试。"));
}

TEST_F(SaleUpload, AnOpenScreenKeepsTheBackgroundPassOff)
{
    UpLoadServer s;
    makeUploader(s.url(), 12, s.key);
    listing->QueueSaleBill(12, addBill(), 1);
    uploader->SetScreenOpen(true);
    uploader->StartBackgroundUpload();   // the open screen keeps it off
    // Returns even though no pass was started, so the check after it sees a settled state.
    uploader->WaitBackground();
    EXPECT_EQ(uploader->WaitingCount(), 4);
    // The request made while the screen was open sent nothing, so the test asks for a pass again
    // once it is closed.
    uploader->SetScreenOpen(false);
    uploader->StartBackgroundUpload();
    uploader->WaitBackground();
    EXPECT_EQ(uploader->WaitingCount(), 0);
}
