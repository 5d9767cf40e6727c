#include "ImageStoreFixture.h"
#include "WriterWalk.h"

#include <QFile>
#include <QTest>

using namespace quellix;
using quellix::test::ImageStore;

namespace {

TEST_F(ImageStore, LocalOnlyStoresPictureAndThumbnailWithoutQueue)
{
    initLocalOnly();
    const auto [thumb, main] = images->SaveImageWithThumb(portrait());
    const auto [thumb2, main2] = images->SaveImageWithThumb(portrait());
    EXPECT_TRUE(Tdm_ImageOperate::IsPictureName(thumb));
    EXPECT_TRUE(Tdm_ImageOperate::IsPictureName(main));
    // removeDuplicates returns how many entries it removed, so 0 shows that the four names differ
    // although both saves were given the same picture.
    QStringList all = {thumb, main, thumb2, main2};
    EXPECT_EQ(0, all.removeDuplicates());
    // Init got 150x200 and 300x400 as its two sizes, so the 300x400 portrait keeps its size and
    // the thumbnail is half of it each way.
    EXPECT_EQ(QSize(300, 400), QImage(local + QLatin1Char('/') + main).size());
    EXPECT_EQ(QSize(150, 200), QImage(local + QLatin1Char('/') + thumb).size());
    EXPECT_EQ(0, queued());
    EXPECT_EQ(local + QLatin1Char('/') + main, images->GetImageFile(main));
    // With no server address the message blames the local folder; with a server the same situation
    // gives another text, as MissingOnServerRaisesAndLeavesNoFile expects.
    try {
        images->GetImageFile(QStringLiteral("0123456789ABCDEF.jpg"));
        FAIL() << "a missing picture was found";
    } catch (const TImageOperateException &e) {
        EXPECT_EQ(QStringLiteral("本地无此文件"), e.message());
    }
    EXPECT_THROW(images->SavePng(QImage()), TImageOperateException);
}

TEST_F(ImageStore, WorkerUploadsThenFetchRestoresTheLocalCopy)
{
    initWithServer();
    const auto [thumb, main] = images->SaveImageWithThumb(portrait());
    // An empty queue is the sign that both uploads are done. Without this wait the checks on the
    // server's folder would race with the worker.
    ASSERT_TRUE(waitQueueEmpty());
    ASSERT_TRUE(QFile::exists(serverFile(main)));
    ASSERT_TRUE(QFile::exists(serverFile(thumb)));

    // Present locally: no request at all.
    images->GetImageFile(main);
    EXPECT_EQ(0, count(QStringLiteral("GetFileDownloadUrl")));

    // The bytes are kept before the file is removed, so the fetched copy can be compared byte for
    // byte. The file is closed first because some platforms refuse to remove an open one.
    QFile original(local + QLatin1Char('/') + main);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    ASSERT_TRUE(QFile::remove(original.fileName()));
    const QString path = images->GetImageFile(main);
    QFile fetched(path);
    ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, fetched.readAll());
    // The count was still 0 after the fetch of a present file, so 1 here is the single request
    // made for the removed one.
    EXPECT_EQ(1, count(QStringLiteral("GetFileDownloadUrl")));
}

TEST_F(ImageStore, MissingOnServerRaisesAndLeavesNoFile)
{
    initWithServer();
    // Sixteen hex digits and .jpg are an accepted name, so the error comes from the server having
    // no such file and not from the name check.
    const QString name = QStringLiteral("00000000000000AA.jpg");
    try {
        images->GetImageFile(name);
        FAIL() << "no error";
    } catch (const TImageOperateException &e) {
        EXPECT_EQ(QStringLiteral("服务器上无此文件"), e.message());
    }
    // A leftover file would be taken for the picture next time, since a name present locally is
    // served without a request.
    EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + name));
}

TEST_F(ImageStore, DownloadOnlyFromTheImageServerAndOnlyJpeg)
{
    initWithServer();
    const QString name = images->SavePng(portrait());
    ASSERT_TRUE(waitQueueEmpty());
    // With the local copy gone, each case below has to go through the download.
    QFile::remove(local + QLatin1Char('/') + name);
    struct Case
    {
        QString url;
        QString why;
    };
    // The first two addresses lie outside the image server. The third is on it but answers with
    // something other than a JPEG, so the two checks are told apart by the reason in the message.
    const QList<Case> cases = {
        {QStringLiteral("http://images.example.invalid/") + name, QStringLiteral("下载地址不在图片服务器上")},
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("下载地址不在图片服务器上")},
        {server->baseUrl() + QStringLiteral("/Command.ashx?ShopID=10001&Key=") + shopKey + QStringLiteral("&Command=None&Image=") + name, QStringLiteral("不是JPEG图片")},
    };
    for (const Case &c : cases) {
        server->store().setValue(QStringLiteral("Command.DownloadUrl"), c.url);
        try {
            images->GetImageFile(name);
            // ADD_FAILURE records the failure and goes on, so the remaining addresses are still
            // tried; FAIL would leave the test.
            ADD_FAILURE() << c.url.toStdString();
        } catch (const TImageOperateException &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("从服务端下载图片出错"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.why)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + name));
    }
}

TEST_F(ImageStore, DeleteRemovesBothCopiesAndIgnoresAnUnreachableServer)
{
    initWithServer();
    const QString name = images->SavePng(portrait());
    ASSERT_TRUE(waitQueueEmpty());
    // The server's copy is checked straight afterwards without polling, so the delete request must
    // be finished when DeleteImage returns.
    images->DeleteImage(name);
    EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + name));
    EXPECT_FALSE(QFile::exists(serverFile(name)));

    const QString other = images->SavePng(portrait());
    ASSERT_TRUE(waitQueueEmpty());
    // The server stops only after the upload is done, so the delete alone meets the closed port.
    // The local copy has to go all the same.
    server->stop();
    EXPECT_NO_THROW(images->DeleteImage(other));
    EXPECT_FALSE(QFile::exists(local + QLatin1Char('/') + other));
}

TEST_F(ImageStore, NamesOutsideThePatternAreRefusedEverywhere)
{
    initWithServer();
    // This file lies one level above the local folder, exactly where the first name below would
    // lead if it were simply joined to the folder's path.
    QFile outside(dir.path() + QStringLiteral("/0123456789ABCDEF.jpg"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    // Each name breaks the form in its own way: a path in front, a path behind, a G among the hex
    // digits, extra text after .jpg, and no name at all.
    const QStringList names = {QStringLiteral("../0123456789ABCDEF.jpg"), QStringLiteral("0123456789ABCDEF.jpg/../x.jpg"),
                               QStringLiteral("0123456789ABCDEG.jpg"), QStringLiteral("0123456789ABCDEF.jpg&Command=DeleteFile"),
                               QString()};
    for (const QString &name : names) {
        EXPECT_THROW(images->GetImageFile(name), TImageOperateException) << name.toStdString();
        EXPECT_THROW(images->DeleteImage(name), TImageOperateException) << name.toStdString();
        // The path given here is a real file, so only the name can be the cause of the refusal.
        EXPECT_THROW(images->QueueUpload(name, outside.fileName()), TImageOperateException) << name.toStdString();
        EXPECT_THROW(images->UploadFile(name, outside.fileName()), TImageOperateException) << name.toStdString();
    }
    // The untouched file, the empty queue and the zero counts show that the refusal comes before
    // any effect, local or remote.
    EXPECT_TRUE(outside.exists());
    EXPECT_EQ(0, queued());
    EXPECT_EQ(0, count(QStringLiteral("DeleteFile")) + count(QStringLiteral("UploadFile")));
}

TEST_F(ImageStore, AnOutageIsWaitedOutWithoutCountingFailures)
{
    initWithServer();
    // The port is noted before the stop because the store keeps the address it got in Init, so the
    // new server has to return on the same one.
    const int port = server->port();
    server->stop();
    const QString name = images->SavePng(portrait());
    // Several tries fall into the outage (the waits are tens of ms): a try
    // that meets a closed port marks nothing, and none of them may count as
    // a failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return images->UploadTries() >= 3; }, 20000));
    EXPECT_EQ(1, queued());
    // A count raised by an outage would push rows towards the limit at which they are no longer
    // tried, as the next test shows with a count of 100.
    EXPECT_EQ(0, db->scalar(QStringLiteral("select intFailCount from Img_UploadQueue")).toInt());
    StandInServer::Options o;
    // The same data folder is used again, so the shop key made in SetUp is still known to the new
    // server.
    o.dataDir = dir.path() + QStringLiteral("/server");
    // One shop program of one chain: its shop numbers are taken as it names them.
    o.shopNumbersOnFirstUse = true;
    o.port = port;
    o.keepAliveTimeoutSec = 1;
    server = std::make_unique<StandInServer>(o);
    // Another program's connection may hold the port for a moment while it
    // is free; the server comes back once it is let go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->start(); }, 30000)) << server->startError().toStdString();
    ASSERT_TRUE(waitQueueEmpty());
    EXPECT_TRUE(QFile::exists(serverFile(name)));
}

TEST_F(ImageStore, RefusedUploadsCountAndRowsAtTheLimitWait)
{
    const QString path = local + QStringLiteral("/00000000000000F1.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xD8\xFF jpeg");
    f.close();
    // The row is in place before the worker starts, and its file exists, so only the count of 100
    // can keep it from being uploaded.
    db->exec(QStringLiteral("insert into Img_UploadQueue(vhrImage,vhrPath,intFailCount) values('00000000000000F1.jpg',?,100)"),
             {path});
    // The server refuses the first two uploads and takes the third.
    server->store().setValue(QStringLiteral("Command.Fail.UploadFile"), QStringLiteral("2"));
    initWithServer();
    const QString name = images->SavePng(portrait());
    // The row at the limit stays, so the finished state is one row and waitQueueEmpty would time
    // out here.
    ASSERT_TRUE(QTest::qWaitFor([this] { return queued() == 1; }, 20000));
    // Two refusals and one success make 3 requests, which leaves none for the row at the limit.
    EXPECT_EQ(3, count(QStringLiteral("UploadFile")));
    EXPECT_TRUE(QFile::exists(serverFile(name)));
    EXPECT_FALSE(QFile::exists(serverFile(QStringLiteral("00000000000000F1.jpg"))));
    EXPECT_EQ(100, db->scalar(QStringLiteral("select intFailCount from Img_UploadQueue")).toInt());
}

TEST_F(ImageStore, AMissingLocalFileCountsAgainstItsRowOnly)
{
    db->exec(QStringLiteral("insert into Img_UploadQueue(vhrImage,vhrPath) values('00000000000000F2.jpg',?)"),
             {local + QStringLiteral("/gone.jpg")});
    initWithServer();
    // A count of at least 2 shows that the row is tried again after its first failure.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return db->scalar(QStringLiteral("select intFailCount from Img_UploadQueue")).toInt() >= 2; }, 20000));
    const QString name = images->SavePng(portrait());
    // The file can be on the server before its row is deleted, so the two are waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([this, name] { return QFile::exists(serverFile(name)); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return queued() == 1; }, 20000));
    EXPECT_EQ(QStringLiteral("00000000000000F2.jpg"), db->scalar(QStringLiteral("select vhrImage from Img_UploadQueue")).toString());
}

} // namespace

namespace quellix::test {

// A picture and its thumbnail saved, and a picture fetched from the image
// server: a full disk or a disk error at any write, sync, close or rename
// leaves the pictures folder as it was (no half picture, no picture without
// its thumbnail), says why in the user's words and names no picture.
TEST_F(ImageStore, APictureIsWrittenWholeOrNotAtAllAtEveryWritePosition)
{
    QUELLIX_UNDER_FAILWRITE();
    initWithServer();
    const auto [thumb, main] = images->SaveImageWithThumb(portrait());
    ASSERT_TRUE(waitQueueEmpty());
    // Each round starts from a folder with one earlier picture in it, so "as it was" is compared
    // with real content and not with an empty folder. The lambda returns void because the ASSERT
    // macros need that.
    const auto clearLocal = [&] {
        QDir(local).removeRecursively();
        QDir().mkpath(local);
        QFile old(local + QStringLiteral("/00000000000000AA.jpg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        const QByteArray bytes("\xFF\xD8\xFF an earlier picture");
        ASSERT_EQ(old.write(bytes), bytes.size());
    };
    failwrite::Writer fetch;
    fetch.name = QStringLiteral("picture fetched from the image server");
    fetch.prepare = clearLocal;
    // name = main makes an ordinary variable of the structured binding, which a lambda could not
    // capture directly before C++20.
    fetch.run = [&, name = main] { return QFileInfo(images->GetImageFile(name)).size() > 0; };
    fetch.watched = local;
    fetch.pattern = local + QStringLiteral("/*");
    failwrite::WalkEveryPosition(fetch, dir.path());

    // The saves run without a server, so no upload is queued during the walk; the final check of
    // the queue relies on this.
    initLocalOnly();
    // The copy keeps the preparation, watched folder and pattern of the fetch; only the name and
    // the action change.
    failwrite::Writer save = fetch;
    save.name = QStringLiteral("picture and thumbnail saved");
    save.run = [&] {
        images->SaveImageWithThumb(portrait());
        return true;
    };
    failwrite::WalkEveryPosition(save, dir.path());
    EXPECT_EQ(0, queued());
}

} // namespace quellix::test
