/*
 * Tests the message inbox TDM_Notify against a host made of plain fields, so that queue, clock,
 * settings and viewer are all under the test's control. Messages enter through
 * FetchServerMessages, which draws on the host's queue, or straight through AddMessage;
 * SetMainFormActive(true) then lets the host show the viewer. The tests read the result back from
 * the inbox's table, its counter text and what the host recorded. The last test opens the real
 * dialog and clicks through it from inside its own event loop.
 */
#include "core/tools/Exceptions.h"
#include "messaging/TDM_Notify.h"
#include "messaging/ui/TfrmNotifyMsg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quellix::test {

// A host with server messages the test queues, a pinned clock, access
// settings it records and a viewer the test sets (none opens nothing).
struct FakeNotifyHost : TDM_Notify::IHost
{
    // Hands out the oldest message first. On an empty queue it returns false and leaves m
    // untouched, which is how the inbox learns that there is nothing more to fetch.
    bool PopMessageFromSvr(TDM_Notify::ServerMessage &m) override
    {
        if (pending.isEmpty())
            return false;
        m = pending.takeFirst();
        return true;
    }
    void ShowViewer(TDM_Notify &inbox) override
    {
        if (viewer)
            viewer(inbox);
    }
    // Fixed, so that a row stamped by the inbox can be compared exactly. It differs from the time
    // in queueServerMessage, which tells the two sources apart.
    QDateTime LocalNow() override { return QDateTime(QDate(2026, 3, 14), QTime(8, 0)); }
    TDM_Notify::AccessSettings CurrentAccessSettings() override { return current; }
    void WriteAccessSettings(const TDM_Notify::AccessSettings &a) override { written = a; }
    void SetProxySwitch(bool on) override { proxy = on; }

    QList<TDM_Notify::ServerMessage> pending;
    std::function<void(TDM_Notify &)> viewer;
    TDM_Notify::AccessSettings current, written;
    bool proxy = false;
};

// The inbox over that host, with a viewer that records instead of opening.
class NotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.viewer = [this](TDM_Notify &inbox) {
            ++shows;
            // A message arriving while the viewer shows opens no second one.
            inbox.AddMessage(QStringLiteral("又一条"));
        };
    }
    void queueServerMessage(const QString &text)
    {
        host.pending.append({text, QDateTime(QDate(2026, 3, 13), QTime(17, 0)), QStringLiteral("总部"), 4});
    }

    // Must stay above notify, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    FakeNotifyHost host;
    TDM_Notify notify{host};
    int shows = 0;
};

TEST_F(NotifyTest, MessageWaitsForTheMainWindowAndOpensNoSecondViewer)
{
    queueServerMessage(QStringLiteral("明日停电"));
    notify.FetchServerMessages();
    EXPECT_EQ(notify.GetCount(), 1);
    // The message is already stored, but the main window is not active yet, so the viewer has to
    // wait.
    EXPECT_EQ(shows, 0);
    notify.SetMainFormActive(true);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(notify.GetCount(), 2);
    MemTable &t = notify.dmd_NotifyMsg();
    t.first();
    EXPECT_EQ(t.asString(QStringLiteral("vhrFrom")), QStringLiteral("总部"));
    EXPECT_EQ(t.asInteger(QStringLiteral("intSvrCate")), 4);
    // The last row is the one the viewer added by AddMessage: it has no sender, category 0 and the
    // host's clock as its time.
    t.last();
    EXPECT_EQ(t.asInteger(QStringLiteral("intID")), 2);
    EXPECT_EQ(t.asString(QStringLiteral("vhrFrom")), QString());
    EXPECT_EQ(t.asInteger(QStringLiteral("intSvrCate")), 0);
    EXPECT_EQ(t.asDateTime(QStringLiteral("dtmTime")), QDateTime(QDate(2026, 3, 14), QTime(8, 0)));
}

TEST_F(NotifyTest, BrowsingCountsReadAndClosingRemovesOneRead)
{
    host.viewer = nullptr;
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
    // True left all three messages in place; false takes out the current one, 一, which MovePrior
    // had returned to, and 二 becomes current.
    notify.RemoveReadMessage(false);
    EXPECT_EQ(notify.GetCount(), 2);
    EXPECT_EQ(notify.CurrentMessage(), QStringLiteral("二"));
    // Three read, two left: the unread count stays at none.
    EXPECT_EQ(notify.GetUnreadCount(), 0);
    EXPECT_EQ(notify.GetCounterText(), QStringLiteral("已读:3/2条 未读:0条"));
}

TEST_F(NotifyTest, AccessSettingsAreSavedAndTheProxySwitchHandedOn)
{
    // Just one of the three flags is false, so the allowReduSvr check would notice if it were
    // swapped with a neighbour.
    host.current = TDM_Notify::AccessSettings{true, false, true, QStringLiteral("10.0.0.1:3128"), QStringLiteral("u"),
                                              QStringLiteral("p")};
    notify.SaveAccessSettings();
    EXPECT_FALSE(host.written.allowReduSvr);
    EXPECT_EQ(host.written.proxy, QStringLiteral("10.0.0.1:3128"));
    EXPECT_TRUE(host.proxy);
}

TEST(NotifyViewer, ShowsTheFirstPagesAndRemovesOneOnClose)
{
    FakeNotifyHost host;
    TDM_Notify notify(host);
    for (const char *m : {"一", "二", "三"})
        notify.AddMessage(QString::fromUtf8(m));
    QStringList labels;
    int viewers = 0;
    host.viewer = [&](TDM_Notify &inbox) {
        ++viewers;
        TfrmNotifyMsg viewer(inbox);
        // Has to be queued before exec, which blocks until the dialog closes. The zero timer fires
        // once the dialog's event loop runs, and the click on the close button at its end lets
        // exec return.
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
