#include "FailWrite.h"
#include "SMSFixture.h"
#include "tests/remote/RaisedText.h"

#include <QDir>

namespace quellix::test {

// A send that fails keeps the numbers not sent in a file and tells where.
// A full disk or a disk error at any write, sync, close or rename of that
// file leaves no file (never a cut one the user is sent to) and says the
// numbers could not be kept, with the send's own failure first.
TEST_F(SMSClientTest, UnsentNumbersTheDiskRefusesAreSaidNotPromisedInAFile)
{
    QUELLIX_UNDER_FAILWRITE();
    sms->Login();
    const QString pattern = folder() + QStringLiteral("/*");
    const auto everyFile = [this] {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const auto send = [this] {
        server->script(QStringLiteral("SendSMS_2"), ScriptedAnswer::fault(QStringLiteral("短信网关繁忙")));
        QStringList list = numbers(5);
        int sent = 0, points = 0;
        return raisedText([&] { sms->SendSMS(QStringLiteral("MsgCate=1"), list, QStringLiteral("hi"), sent, points); });
    };
    const QString trace = m_dir.filePath(QStringLiteral("sms-trace.txt"));
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        count.trace(trace).arm();
        const QString text = send();
        EXPECT_TRUE(text.contains(QStringLiteral("未成功提交的号码保存在"))) << text.toStdString();
        positions = count.count();
    }
    ASSERT_GE(positions, 3) << "the layer saw too few of the file's writes";
    ASSERT_EQ(everyFile().size(), 1);
    const QStringList calls = failwrite::ReadTrace(trace);
    const struct
    {
        const char *error;
        bool shortWrite;
        const char *says;
    } failures[] = {{"ENOSPC", false, "磁盘空间不足"}, {"ENOSPC", true, "磁盘空间不足"}, {"EIO", false, "磁盘读写错误"}};
    for (const auto &f : failures) {
        for (long n = 1; n <= positions; ++n) {
            // The folder's own sync after the rename: the file is in place then.
            if (QFileInfo(calls.value(n - 1).section(QLatin1Char(' '), 2, 2)).isDir())
                continue;
            SCOPED_TRACE(QStringLiteral("%1%2 at call %3").arg(QLatin1String(f.error), f.shortWrite ? QStringLiteral(" (short)") : QString()).arg(n).toStdString());
            for (const QString &name : everyFile())
                QFile::remove(QDir(folder()).filePath(name));
            QString text;
            {
                failwrite::Scope full(pattern);
                full.nth(n).error(QLatin1String(f.error)).shortWrite(f.shortWrite).arm();
                text = send();
                EXPECT_TRUE(full.failed());
            }
            const qsizetype cause = text.indexOf(QStringLiteral("短信网关繁忙"));
            EXPECT_TRUE(cause >= 0 && cause < text.indexOf(QStringLiteral("注意"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("未成功提交的号码无法保存"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(f.says))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("保存在“"))) << text.toStdString();
            EXPECT_EQ(everyFile(), QStringList());
        }
    }
}

} // namespace quellix::test
