// The compaction on a full disk: refused before it starts when the disk has
// less room than the rewrite needs, stopped when the disk fills during it,
// the file left as it was and the reason said in the program's words.
#include "CommonFixture.h"
#include "FailWrite.h"
#include "core/sys/TAccessDB.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

TEST(Compaction, TooLittleRoomOnTheDiskIsSaidBeforeAnythingIsWritten)
{
    const struct
    {
        qint64 file;
        qint64 available;
        const char *said;
    } cases[] = {
        {8 * 1024 * 1024, 600 * 1024,
         "磁盘空间不足，无法压缩数据：压缩需要约9.00 MB可用空间，数据所在的磁盘只剩0.59 MB。请先清理磁盘再压缩。"},
        {0, 0, "磁盘空间不足，无法压缩数据：压缩需要约1.00 MB可用空间，数据所在的磁盘只剩0.00 MB。请先清理磁盘再压缩。"},
        {8 * 1024 * 1024, 9 * 1024 * 1024, ""},
        {8 * 1024 * 1024, 64LL * 1024 * 1024 * 1024, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TAccessDB::TooLittleRoom(c.file, c.available), QString::fromUtf8(c.said)) << c.file << " " << c.available;
}

TEST(Compaction, ADiskThatFillsDuringTheRewriteLeavesTheFileAndSaysWhy)
{
    QUELLIX_UNDER_FAILWRITE();
    TempDatabase database;
    for (int i = 0; i < 200; ++i)
        database.db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate) values (?, '2026-12-17')"),
                          {QStringLiteral("B%1").arg(i)});
    database.db->exec(QStringLiteral("delete from Sale_Bill where intID % 2 = 0"));
    database.db->close();
    const QString folder = QFileInfo(database.file).absolutePath();
    QString why;
    {
        failwrite::Scope full(folder + QStringLiteral("/*"));
        full.ops(QStringLiteral("write")).nth(1).arm();
        EXPECT_FALSE(TAccessDB::CompactDatabase(database.file, {}, &why));
    }
    // The disk's own error says full or failing; either way the reason is the disk's.
    EXPECT_TRUE(why == TAccessDB::DiskFilledUp() || why == TAccessDB::DiskWriteFailed()) << why.toStdString();
    database.db->open();
    EXPECT_EQ(database.db->scalar(QStringLiteral("select count(*) from Sale_Bill")).toInt(), 100);
    // With room again it compacts, and says nothing.
    database.db->close();
    EXPECT_TRUE(TAccessDB::CompactDatabase(database.file, {}, &why));
    EXPECT_EQ(why, QString());
}

TEST(Compaction, TheJournalBesideTheFileIsNotLeftAsLargeAsTheDatabase)
{
    TempDatabase database;
    database.db->begin();
    for (int i = 0; i < 4000; ++i)
        database.db->exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate) values (?, '2026-12-17')"),
                          {QStringLiteral("B%1-").arg(i) + QString(200, QLatin1Char('x'))});
    database.db->commit();
    database.db->exec(QStringLiteral("delete from Sale_Bill where intID % 2 = 0"));
    // The program keeps connections of its own open while it compacts, so
    // closing the compacting one does not tidy the journal away.
    ASSERT_EQ(database.db->scalar(QStringLiteral("select count(*) from Sale_Bill")).toInt(), 2000);
    QString why;
    ASSERT_TRUE(TAccessDB::CompactDatabase(database.file, {}, &why)) << why.toStdString();
    const qint64 file = QFileInfo(database.file).size();
    const qint64 journal = QFileInfo(database.file + QStringLiteral("-wal")).size();
    EXPECT_GT(file, 400 * 1024);
    EXPECT_LT(journal, file / 10) << "file " << file << ", journal " << journal;
    EXPECT_EQ(TAccessDB::SizeOnDisk(database.file), file + journal);
    EXPECT_EQ(database.db->scalar(QStringLiteral("select count(*) from Sale_Bill")).toInt(), 2000);
}

} // namespace
