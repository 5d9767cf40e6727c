#include "ClientAccessFixture.h"
#include "remote/TDM_ClientAccess.h"
#include "core/tools/Tvx_StrTools.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

struct ClientAccessRun
{
    // Declared before the module, so it is destroyed after it: the module works on this world's
    // database and server address.
    ClientAccessWorld world;
    std::unique_ptr<TDM_ClientAccess> module;
    QList<QDateTime> serverTimes;
    QStringList logged;

    explicit ClientAccessRun(const QString &serial = QStringLiteral("SN-001")) { make(serial); }

    // Also called a second time within a test, to stand for a later start of the program on the
    // same database.
    void make(const QString &serial)
    {
        module = std::make_unique<TDM_ClientAccess>(world.db, ClientAccessIdentity{serial, QStringLiteral("X1"), 2, world.baseUrl()});
        // Connected without a receiver object, so the lambda runs directly in whichever thread
        // emits the signal.
        QObject::connect(module.get(), &TDM_ClientAccess::ServerTimeArrived, [this](const QDateTime &t) { serverTimes << t; });
        QObject::connect(module.get(), &TDM_ClientAccess::LogWritten, [this](const QString &t) { logged << t; });
        // The release and the caption are set before Start because the request carries them; the
        // first test looks for 7 and the caption in what was sent.
        module->VersionRelease = 7;
        module->MainFormCaption = QStringLiteral("丽人坊");
    }
    void runExchange()
    {
        // The order matters: start, block until the exchange is over, then run the events queued
        // for this thread meanwhile. State read before the last step could still be the old one.
        module->Start();
        module->WaitForExchange();
        QCoreApplication::processEvents();
    }
    QString reply(const QString &attributes, const QString &children = QString()) const
    {
        // The arguments go into the text unescaped, so a caller has to pass valid XML attributes
        // and elements.
        return QStringLiteral("<?xml version=\"1.0\"?><Result %1>%2</Result>").arg(attributes, children);
    }
};

} // namespace

TEST(TDM_ClientAccess, ExchangeBringsTimeQuotaAndMessagesAndKeepsTheNewestStamp)
{
    ClientAccessRun r;
    r.world.server->store().setValue(ClientAccessStore::serviceNowKey(), QStringLiteral("2026-03-04 05:06:07"));
    r.world.server->store().setValue(ClientAccessStore::maxFilesKey(), QStringLiteral("5"));
    // The stamps rise from the first message to the third, which makes 2026-01-03 the newest and
    // the one the second run has to send.
    r.world.addMessage(1, QStringLiteral("一"), QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("第一条"));
    r.world.addMessage(2, QStringLiteral("二"), QStringLiteral("2026-01-02 10:00:00"), QStringLiteral("第二条"));
    r.world.addMessage(3, QStringLiteral("三"), QStringLiteral("2026-01-03 10:00:00"), QStringLiteral("第三条"));
    EXPECT_EQ(r.module->MessageCount(), 0);
    r.runExchange();

    // Asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(r.serverTimes.size(), 1);
    EXPECT_EQ(r.serverTimes[0], QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(r.module->State(), TDM_ClientAccess::ServerTimeReceived);
    EXPECT_EQ(r.module->CloudStorageMaxFiles(), 5);
    EXPECT_EQ(r.module->CloudStorageUseFiles(), 0);
    EXPECT_TRUE(r.module->CanAccessOnlineSvr());
    EXPECT_EQ(r.module->MessageCount(), 3);
    EXPECT_EQ(r.module->dxMD_ClientBasicInfo().asString(QStringLiteral("Message")), QStringLiteral("第一条"));
    EXPECT_TRUE(r.logged.isEmpty());

    // Each recorded argument is a pair of name and value; the first one's value is the parameter
    // string taken apart below.
    const QString sent = r.world.server->received(QStringLiteral("GetClientBasicInfo")).first().args.first().second;
    // With no stamp stored yet the request carries this fixed early date, so messages of any later
    // date count as new.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("ToClientMsgTimeStamp")), QStringLiteral("2007-01-01 00:00:00"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("UKeyCategory")), QStringLiteral("2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("IsManage")), QStringLiteral("True"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("VersionNumber")), QStringLiteral("7"));
    // The caption is taken undecoded and its percent escapes are turned into bytes, which are then
    // read as UTF-8. Decoding to text in one step would hide which encoding was sent.
    EXPECT_EQ(QString::fromUtf8(Tvx_StrTools::UrlDecodeBytes(
                  Tvx_StrTools::GetParamValueRaw(sent, QStringLiteral("MainFormCaption")).toLatin1())),
              QStringLiteral("丽人坊"));

    // The next run asks only for what came after the newest message.
    r.module.reset();
    // The first module was let go before this, since make builds the new one before the assignment
    // frees the old and the two would overlap on one database.
    r.make(QStringLiteral("SN-001"));
    r.runExchange();
    // The three messages are still on the server; none is newer than the stamp sent, so none comes
    // again.
    EXPECT_EQ(r.module->MessageCount(), 0);
    const QString second = r.world.server->received(QStringLiteral("GetClientBasicInfo")).last().args.first().second;
    EXPECT_EQ(Tvx_StrTools::GetParamValue(second, QStringLiteral("ToClientMsgTimeStamp")), QStringLiteral("2026-01-03 10:00:00"));
}

TEST(TDM_ClientAccess, NoSerialNumberAsksNothingAndLetsTheLogInGoOn)
{
    // Braces are needed: with round brackets this line would declare a function that returns a
    // ClientAccessRun.
    ClientAccessRun r{QString()};
    r.runExchange();
    EXPECT_EQ(r.world.server->receivedCount(QStringLiteral("GetClientBasicInfo")), 0);
    // The run still ends in a settled state, and nothing is logged: having no serial number is not
    // an error.
    EXPECT_EQ(r.module->State(), TDM_ClientAccess::NoServerTime);
    EXPECT_TRUE(r.logged.isEmpty());
}

TEST(TDM_ClientAccess, AFailedExchangeIsLoggedOnceAndBringsNoTime)
{
    ClientAccessRun r;
    r.world.server->script(QStringLiteral("GetClientBasicInfo"), ScriptedAnswer::httpError(500));
    r.runExchange();
    ASSERT_EQ(r.logged.size(), 1);
    EXPECT_TRUE(r.logged[0].startsWith(QStringLiteral("ClientAccess ReceiveError: "))) << r.logged[0].toStdString();
    EXPECT_EQ(r.module->State(), TDM_ClientAccess::NoServerTime);
    EXPECT_FALSE(r.module->ServerTime().has_value());
    // A failed exchange does not count as done, and the optional time above stays unset.
    EXPECT_FALSE(r.module->Done());
}

TEST(TDM_ClientAccess, RepliesAreReadAsTheRulesSay)
{
    struct Case
    {
        const char *name;
        QString attributes;
        QString children;
        bool timeHandedOn;
        int maxFiles;
        bool reachable;
        int messages;
    };
    // The one message the first three cases share, so their counts differ only by whether the
    // reply was accepted.
    const QString one = QStringLiteral("<ToClientMessages ToClientMsgTimeStamp=\"2026-02-02 00:00:00\">"
                                       "<M ID=\"1\" Caption=\"c\" MsgTime=\"2026-02-02 00:00:00\">t</M></ToClientMessages>");
    // The parts of a reply are judged apart. A refusal drops quota and message but not the time,
    // an unreadable time does not cost the quota of 9, and an unreadable quota leaves the 0 of a
    // new module while its message still arrives.
    const QList<Case> cases = {
        {"refused still hands on the time", QStringLiteral("ServiceNow=\"2026-01-01 08:00:00\" Succeed=\"False\" CloudStorageMaxFiles=\"9\""), one, true, 0, false, 0},
        {"unreadable time hands on nothing", QStringLiteral("ServiceNow=\"soon\" Succeed=\"True\" CloudStorageMaxFiles=\"9\""), one, false, 9, true, 1},
        {"unreadable quota keeps the earlier one", QStringLiteral("ServiceNow=\"2026-01-01 08:00:00\" Succeed=\"True\" CloudStorageMaxFiles=\"x\""), one, true, 0, true, 1},
        {"empty messages keep the table", QStringLiteral("ServiceNow=\"2026-01-01 08:00:00\" Succeed=\"True\""), QStringLiteral("<ToClientMessages/>"), true, 0, true, 0},
    };
    for (const Case &c : cases) {
        ClientAccessRun r;
        MemTable table;
        // The table is the test's own, so its fields have to be defined before the parser can add
        // rows.
        TDM_ClientAccess::DefineMessageFields(table);
        r.module->ParseClientBasicInfo(table, r.reply(c.attributes, c.children));
        // No events need to be run here: the parser is called on this thread and the lambda with
        // it.
        EXPECT_EQ(r.serverTimes.size(), c.timeHandedOn ? 1 : 0) << c.name;
        EXPECT_EQ(r.module->State() == TDM_ClientAccess::ServerTimeReceived, c.timeHandedOn) << c.name;
        EXPECT_EQ(r.module->CloudStorageMaxFiles(), c.maxFiles) << c.name;
        EXPECT_EQ(r.module->CanAccessOnlineSvr(), c.reachable) << c.name;
        EXPECT_EQ(table.rowCount(), c.messages) << c.name;
    }
}

TEST(TDM_ClientAccess, MessageSizesNullWhenEmptyAndZeroWhenUnreadable)
{
    ClientAccessRun r;
    MemTable table;
    TDM_ClientAccess::DefineMessageFields(table);
    // Three messages for three readings of Size: empty, a word and a fraction. The last also has a
    // word for its ID.
    r.module->ParseClientBasicInfo(
        table, r.reply(QStringLiteral("ServiceNow=\"2026-01-01 08:00:00\" Succeed=\"True\""),
                       QStringLiteral("<ToClientMessages><M ID=\"1\" Size=\"\">a</M><M ID=\"2\" Size=\"big\">b</M>"
                                      "<M ID=\"x\" Size=\"2.5\">c</M></ToClientMessages>")));
    ASSERT_EQ(table.rowCount(), 3);
    const int size = table.fieldIndex(QStringLiteral("Size"));
    const int id = table.fieldIndex(QStringLiteral("ID"));
    // Validity is what tells the first two rows apart, as an invalid QVariant converts to 0.0 as
    // well.
    EXPECT_FALSE(table.valueAt(0, size).isValid());
    EXPECT_EQ(table.valueAt(1, size).toDouble(), 0.0);
    EXPECT_EQ(table.valueAt(2, size).toDouble(), 2.5);
    // An ID that is no number becomes 0, and the message is kept, not dropped.
    EXPECT_EQ(table.valueAt(2, id).toInt(), 0);
    // No stamp in the reply: the stored one stays.
    EXPECT_EQ(r.module->LoadMsgTimeStamp(), QDateTime(QDate(2007, 1, 1), QTime(0, 0)));
}

TEST(TDM_ClientAccess, AReplyWithoutResultFails)
{
    ClientAccessRun r;
    MemTable table;
    TDM_ClientAccess::DefineMessageFields(table);
    // The text is well-formed and even says it succeeded, but its root is not Result; it has to
    // fail before any time is handed on.
    EXPECT_ANY_THROW(r.module->ParseClientBasicInfo(table, QStringLiteral("<Other Succeed=\"True\"/>")));
    EXPECT_TRUE(r.serverTimes.isEmpty());
}
