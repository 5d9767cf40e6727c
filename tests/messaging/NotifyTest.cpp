#include "core/tools/Exceptions.h"
#include "messaging/TDM_Notify.h"
#include "messaging/ui/TfrmNotifyMsg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quellix::test {

// The inbox with server messages the test queues and a show callback that
// records instead of opening the viewer.
class NotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        notify.PopMessageFromSvr = [this](TDM_Notify::ServerMessage &m) {
            if (pending.isEmpty())
                return false;
            m = pending.takeFirst();
            return true;
        };
        notify.LocalNow = [] { return QDateTime(QDate(2026, 3, 14), QTime(8, 0)); };
        notify.OnShow = [this](TDM_Notify &inbox) {
            ++shows;
            // A message arriving while the viewer shows opens no second one.
            inbox.AddMessage(QStringLiteral("又一条"));
        };
    }
    void queueServerMessage(const QString &text)
    {
        pending.append({text, QDateTime(QDate(2026, 3, 13), QTime(17, 0)), QStringLiteral("总部"), 4});
    }

    TDM_Notify notify;
    QList<TDM_Notify::ServerMessage> pending;
    int shows = 0;
};

TEST_F(NotifyTest, MessageWaitsForTheMainWindowAndOpensNoSecondViewer)
{
    queueServerMessage(QStringLiteral("明日停电"));
    notify.FetchServerMessages();
    EXPECT_EQ(notify.GetCount(), 1);
    EXPECT_EQ(shows, 0);
    notify.SetMainFormActive(true);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(notify.GetCount(), 2);
    MemTable &t = notify.dmd_NotifyMsg();
    t.first();
    EXPECT_EQ(t.asString(QStringLiteral("vhrFrom")), QStringLiteral("总部"));
    EXPECT_EQ(t.asInteger(QStringLiteral("intSvrCate")), 4);
    t.last();
    EXPECT_EQ(t.asInteger(QStringLiteral("intID")), 2);
    EXPECT_EQ(t.asString(QStringLiteral("vhrFrom")), QString());
    EXPECT_EQ(t.asInteger(QStringLiteral("intSvrCate")), 0);
    EXPECT_EQ(t.asDateTime(QStringLiteral("dtmTime")), QDateTime(QDate(2026, 3, 14), QTime(8, 0)));
}

TEST_F(NotifyTest, BrowsingCountsReadAndClosingRemovesOneRead)
{
    notify.OnShow = nullptr;
    for (const char *m : {"一", "二", "三"})
        notify.AddMessage(QString::fromUtf8(m));
    notify.MoveFirst();
    EXPECT_EQ(notify.GetCounterText(), QStringLiteral("已读:1/3条 未读:2条"));
    notify.MoveNext();
    EXPECT_EQ(notify.GetCounterText(), QStringLiteral("已读:2/3条 未读:1条"));
    notify.MovePrior();   // back to a message already read: counted again, as the count only grows
    EXPECT_EQ(notify.GetCounterText(), QStringLiteral("已读:3/3条 未读:0条"));
    notify.RemoveReadMessage(true);
    EXPECT_EQ(notify.GetCount(), 3);
    notify.RemoveReadMessage(false);
    EXPECT_EQ(notify.GetCount(), 2);
    EXPECT_EQ(notify.CurrentMessage(), QStringLiteral("二"));
    // Three read, two left: the unread count stays at none.
    EXPECT_EQ(notify.GetUnreadCount(), 0);
    EXPECT_EQ(notify.GetCounterText(), QStringLiteral("已读:3/2条 未读:0条"));
}

TEST_F(NotifyTest, AccessSettingsAreSavedAndTheProxySwitchHandedOn)
{
    TDM_Notify::AccessSettings written;
    bool proxy = false;
    notify.CurrentAccessSettings = [] {
        return TDM_Notify::AccessSettings{true, false, true, QStringLiteral("10.0.0.1:3128"), QStringLiteral("u"), QStringLiteral("p")};
    };
    notify.WriteAccessSettings = [&](const TDM_Notify::AccessSettings &a) { written = a; };
    notify.SetProxySwitch = [&](bool on) { proxy = on; };
    notify.SaveAccessSettings();
    EXPECT_FALSE(written.allowReduSvr);
    EXPECT_EQ(written.proxy, QStringLiteral("10.0.0.1:3128"));
    EXPECT_TRUE(proxy);
}

TEST(NotifyViewer, ShowsTheFirstPagesAndRemovesOneOnClose)
{
    TDM_Notify notify;
    for (const char *m : {"一", "二", "三"})
        notify.AddMessage(QString::fromUtf8(m));
    QStringList labels;
    int viewers = 0;
    notify.OnShow = [&](TDM_Notify &inbox) {
        ++viewers;
        TfrmNotifyMsg viewer(inbox);
        QTimer::singleShot(0, &viewer, [&] {
            EXPECT_EQ(viewer.windowTitle(), QStringLiteral("及时消息"));
            EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("一"));
            labels << viewer.lblInfo()->text();
            QTest::mouseClick(viewer.NextButton(), Qt::LeftButton);
            EXPECT_EQ(viewer.Memo()->toPlainText(), QStringLiteral("二"));
            labels << viewer.lblInfo()->text();
            inbox.AddMessage(QStringLiteral("四"));   // no second viewer
            QTest::mouseClick(viewer.CloseButton(), Qt::LeftButton);
        });
        viewer.exec();
    };
    notify.SetMainFormActive(true);
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("已读:1/3条 未读:2条"), QStringLiteral("已读:2/3条 未读:1条")}));
    EXPECT_EQ(notify.GetCount(), 3);   // four, less the first read
}

} // namespace quellix::test
