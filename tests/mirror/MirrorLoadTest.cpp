/*
 * Checks how the mirror is filled from the server's sync replies and what it then answers from its
 * local tables. A reply reaches it in one of three ways: through fullLoad or loadMirror on the
 * test's own thread, as hand-built XML given to SetSyncDocument and then LoadSyncDataToMirror, or
 * through the mirror's own downloads, some of which finish later and are waited for. The results
 * are read back from the local tables and from two stamps in SysInfo, DASTimeStamp for a full load
 * and DISTimeStamp for an incremental one. Later tests set those stamps directly, since they
 * decide about semi-offline work, the download questions and the heartbeat.
 */
#include "MirrorFixture.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "remote/TCardNoNotFoundException.h"
#include "core/tools/CardSecretHash.h"

using namespace quellix;
using namespace quellix::test;

using MirrorLoadTest = MirrorTest;

TEST_F(MirrorLoadTest, FullDownloadFillsEveryTableAndTheStamp)
{
    // Set before the load, because the mirror takes its stamp from the reply and not from its own
    // clock.
    server().store().setValue(QStringLiteral("MirrorSyncTimeStamp"), QStringLiteral("2026-12-14 09:30:00"));
    fullLoad();

    // The counts follow from SetUp: one member with a money card and a package card, each of its
    // own type, and one time-item account on the package card.
    EXPECT_EQ(count(QStringLiteral("su_member_Info")), 1);
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);
    EXPECT_EQ(count(QStringLiteral("su_member_CardType")), 2);
    EXPECT_EQ(count(QStringLiteral("su_Card_AccountSet")), 1);
    // The account ids are derived from the card id: card 5 would have its money under 1000000005
    // and its points under 1200000005. The 300 and the 40 are the amounts SetUp gave the card.
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 300);
    EXPECT_DOUBLE_EQ(mirrorMoney(pointsAccountOf(moneyCard)), 40);
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DASTimeStamp")), QStringLiteral("2026-12-14 09:30:00"));
    // A full load must leave the incremental stamp alone, as the two are compared separately later
    // on.
    EXPECT_TRUE(mirror->SysInfo(QStringLiteral("DISTimeStamp")).isEmpty());
    EXPECT_FALSE(mirror->Syncing());
}

TEST_F(MirrorLoadTest, CardSecretsAreKeptAsSaltedHashesOnly)
{
    fullLoad();
    // Each secret is kept in the slow salted form of its own text: a random
    // salt may hold any letters, so the form is what is checked, not the
    // absence of the secret's letters.
    for (const auto &[column, secret] : {std::pair{"vhrPassword", "Pw12"}, std::pair{"vhrSafeKey", "K9"}}) {
        // A column name cannot be bound as a parameter, so it is put into the text of the query,
        // while the card id is bound.
        const QString stored =
            local(QStringLiteral("select %1 from su_member_CardInfo where intID=?").arg(QLatin1String(column)), {moneyCard})
                .toString();
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << column << ' ' << stored.toStdString();
        // A freshly loaded secret must already be in the form that the first right check would
        // otherwise have to bring it to.
        EXPECT_FALSE(CardSecretHash::NeedsRehash(stored)) << column;
        EXPECT_TRUE(CardSecretHash::Matches(stored, QLatin1String(secret))) << column;
        // The lower-case forms, pw12 and k9, must fail: the hash is made of the exact text, with
        // no folding of case.
        EXPECT_FALSE(CardSecretHash::Matches(stored, QString::fromLatin1(secret).toLower())) << column;
    }
    EXPECT_TRUE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("Pw12")));
    EXPECT_FALSE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("pw12")));
    // The card view hands back neither.
    const QString view = mirror->GetMemberCardByCardNO(12, QStringLiteral("C1"));
    // Neither the plain password nor a hash in the fast form may show up in the text of the view.
    EXPECT_FALSE(view.contains(QStringLiteral("Pw12")));
    EXPECT_FALSE(view.contains(QStringLiteral("h1$")));
}

TEST_F(MirrorLoadTest, ASecretTheServerKeepsHashedIsCheckedInThatForm)
{
    // The server hands over a finished hash here instead of the plain text. The load has to keep
    // it as it is: hashed a second time, it would no longer match Pw12.
    svrExec(QStringLiteral("UPDATE SvrCards SET Password=? WHERE ID=?"), {CardSecretHash::Make(QStringLiteral("Pw12")), moneyCard});
    fullLoad();
    EXPECT_TRUE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("Pw12")));
    EXPECT_FALSE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("pw12")));
    // An empty entry must be refused for a card that has a password, not taken as nothing to
    // check.
    EXPECT_FALSE(mirror->CheckMemberCardPW(12, int(moneyCard), QString()));
}

TEST_F(MirrorLoadTest, AnOldFastHashIsMadeSlowAtItsFirstRightCheck)
{
    fullLoad();
    // Reads the column anew at each call, so the same expression shows the form before and after a
    // check.
    const auto stored = [this] {
        return local(QStringLiteral("select vhrPassword from su_member_CardInfo where intID=?"), {moneyCard}).toString();
    };
    // What the mirror kept before: the fast salted form.
    local(QStringLiteral("update su_member_CardInfo set vhrPassword=? where intID=?"),
          {mirror->SecretHash(moneyCard, QStringLiteral("Pw12")), moneyCard});
    // The rest of the test proves nothing unless the row really starts in the fast form, hence the
    // assert.
    ASSERT_TRUE(stored().startsWith(QStringLiteral("h1$")));
    // A wrong password must leave the stored value untouched. Rewriting it here would replace the
    // card's password with the mistyped one.
    EXPECT_FALSE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("pw12")));
    EXPECT_TRUE(stored().startsWith(QStringLiteral("h1$")));
    EXPECT_TRUE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("Pw12")));
    // The right check is the moment when the plain text is at hand and known to be correct, so the
    // slow form can be made from it.
    EXPECT_TRUE(stored().startsWith(QStringLiteral("$argon2id$"))) << stored().toStdString();
    // Checked again in both directions, now against the rewritten value.
    EXPECT_TRUE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("Pw12")));
    EXPECT_FALSE(mirror->CheckMemberCardPW(12, int(moneyCard), QStringLiteral("pw12")));
}

TEST_F(MirrorLoadTest, APlainSecretFromTheServerIsKeptInTheSlowForm)
{
    fullLoad();
    EXPECT_TRUE(local(QStringLiteral("select vhrPassword from su_member_CardInfo where intID=?"), {moneyCard})
                    .toString()
                    .startsWith(QStringLiteral("$argon2id$")));
}

// A reply shaped by hand: the loader's rules without the server.
static QString replyWith(const QString &attributes, const QString &tables)
{
    // Both texts go in through a single arg call, so a percent sign with a digit inside the
    // attributes would not be taken for the place of the tables.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"True\" Cause=\"\" %1><SyncData>"
                          "<UpdateTables>%2</UpdateTables></SyncData></Result>")
        .arg(attributes, tables);
}

// Builds a card type table with the fields intID and vhrName. A record is a run of index, length
// and value: "0,2,99;1,1,T;" gives intID 99 and vhrName T. The length counts characters, so 金卡 has
// length 2. An extra field must carry index 2 to follow the two fixed ones.
static QString cardTypeSet(const QString &records, const QString &extraField = QString())
{
    return QStringLiteral("<Member_CardType><RecordSet Records=\"1\"><Fields><Field Index=\"0\" Name=\"intID\"/>"
                          "<Field Index=\"1\" Name=\"vhrName\"/>%1</Fields><Records>%2</Records></RecordSet></Member_CardType>")
        .arg(extraField, records);
}

TEST_F(MirrorLoadTest, LoaderWritesOnlyTheMirrorTablesOwnColumns)
{
    // The third field's name is a piece of SQL and not a column of the table. Joined into the
    // insert as it stands, it would change the statement.
    const QString reply = replyWith(QStringLiteral("AllData=\"1\" IncrSyncTimeStamp=\"2026-12-14 08:00:00\""),
                                    cardTypeSet(QStringLiteral("<Record>0,1,7;1,2,金卡;2,9,drop me;</Record>"),
                                                QStringLiteral("<Field Index=\"2\" Name=\"vhrName) values(1,1);--\"/>")));
    mirror->SetSyncDocument(Tvx_XMLTools::ParseXml(reply));
    mirror->LoadSyncDataToMirror();
    // The row itself must still arrive with its known columns; the foreign field is dropped, not
    // the record.
    EXPECT_EQ(local(QStringLiteral("select vhrName from su_member_CardType where intID=7")).toString(), u("金卡"));
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DASTimeStamp")), QStringLiteral("2026-12-14 08:00:00"));
}

TEST_F(MirrorLoadTest, AFullReloadThatFailsKeepsTheFailedTableAndTheOldStamp)
{
    fullLoad();
    const QString before = mirror->SysInfo(QStringLiteral("DASTimeStamp"));
    const int members = count(QStringLiteral("su_member_Info"));
    // Member_Info without its key field cannot be loaded.
    const QString reply = replyWith(
        QStringLiteral("AllData=\"1\" IncrSyncTimeStamp=\"2030-01-01 00:00:00\""),
        QStringLiteral("<Member_Info><RecordSet Records=\"1\"><Fields><Field Index=\"0\" Name=\"vhrName\"/></Fields>"
                       "<Records><Record>0,1,X;</Record></Records></RecordSet></Member_Info>"));
    // The load reports its failure by no exception here, so the test goes on to look at what was
    // left behind.
    mirror->SetSyncDocument(Tvx_XMLTools::ParseXml(reply));
    mirror->LoadSyncDataToMirror();
    // The old rows must survive: a reload that emptied the table first and then failed would leave
    // the shop without members.
    EXPECT_EQ(count(QStringLiteral("su_member_Info")), members);
    // Had the stamp moved to 2030, the mirror would pass for fresh although its members were not
    // renewed.
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DASTimeStamp")), before);
    // A failed load must also end the syncing state, or the mirror would look busy from then on.
    EXPECT_FALSE(mirror->Syncing());
}

TEST_F(MirrorLoadTest, TableSetAndIncrementalRepliesKeepTheirStampsApart)
{
    fullLoad();
    const QString full = mirror->SysInfo(QStringLiteral("DASTimeStamp"));
    // AllData and SpecifyTables together mean a complete copy of the named tables alone. The rows
    // of such a table are replaced, but the reply says nothing about the others, so it must not
    // count as a full sync.
    mirror->SetSyncDocument(Tvx_XMLTools::ParseXml(
        replyWith(QStringLiteral("AllData=\"1\" SpecifyTables=\"1\" IncrSyncTimeStamp=\"2031-01-01 00:00:00\""),
                  cardTypeSet(QStringLiteral("<Record>0,2,99;1,1,T;</Record>")))));
    mirror->LoadSyncDataToMirror();
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DASTimeStamp")), full);
    // The two types of the first load are gone and type 99 stands alone.
    EXPECT_EQ(count(QStringLiteral("su_member_CardType")), 1);
    // An incremental reply updates by key and keeps the other rows.
    mirror->SetSyncDocument(Tvx_XMLTools::ParseXml(replyWith(QStringLiteral("AllData=\"0\" IncrSyncTimeStamp=\"2031-02-02 00:00:00\""),
                                                             cardTypeSet(QStringLiteral("<Record>0,1,5;1,1,N;</Record>")))));
    mirror->LoadSyncDataToMirror();
    // Type 5 joins type 99, which the incremental reply did not mention.
    EXPECT_EQ(count(QStringLiteral("su_member_CardType")), 2);
    EXPECT_EQ(mirror->SysInfo(QStringLiteral("DISTimeStamp")), QStringLiteral("2031-02-02 00:00:00"));
}

TEST_F(MirrorLoadTest, DeleteRowsOfUnknownTablesDeleteNothing)
{
    fullLoad();
    // Two delete records with the same key, the member's id, under types 13 and 9. The first
    // placeholder is the number of digits in the id and the second the id itself, so an id of 42
    // gives "1,2,42;".
    const QString reply = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Result Succeed=\"True\" Cause=\"\" AllData=\"0\"><SyncData>"
        "<DeleteRecords><RecordSet Records=\"2\"><Fields><Field Index=\"0\" Name=\"intType\"/><Field Index=\"1\""
        " Name=\"intKeyID\"/></Fields><Records><Record>0,2,13;1,%1,%2;</Record><Record>0,1,9;1,%1,%2;</Record>"
        "</Records></RecordSet></DeleteRecords></SyncData></Result>")
                              .arg(QString::number(m).size())
                              .arg(m);
    mirror->SetSyncDocument(Tvx_XMLTools::ParseXml(reply));
    mirror->LoadSyncDataToMirror();
    // Type 9 removes the member. Type 13 belongs to no table the loader knows and must be passed
    // over without stopping the record after it.
    EXPECT_EQ(count(QStringLiteral("su_member_Info")), 0);
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);
}

TEST_F(MirrorLoadTest, TheCategoriesDownloadOfTheAccountClientLoadsTableSixtyNine)
{
    svrExec(QStringLiteral("INSERT INTO SvrExtraAccountCates (Code, Name) VALUES ('01', ?)"), {u("护理金")});
    // The rows are there as soon as the call returns, so nothing is waited for.
    mirror->DownloadTableSet(69);
    EXPECT_EQ(count(QStringLiteral("su_Card_ExtraAccountCate")), 1);
    // The other tables stay empty and the full stamp unset: fetching one table must not make the
    // mirror look fully synced.
    EXPECT_EQ(count(QStringLiteral("su_member_Info")), 0);
    EXPECT_TRUE(mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty());
}

// The two stamps as they are stored in SysInfo, and whether semi-offline work may then start.
struct AgeCase
{
    const char *full;
    const char *incremental;
    bool canSwitch;
};

TEST_F(MirrorLoadTest, SemiOfflineNeedsAYoungMirror)
{
    // The younger of the two stamps counts. A full sync of the 10th is too old by itself, but an
    // incremental one of the 13th makes up for it, while one of the 11th does not. The limit lies
    // between 10:00 on the 11th and 10:00 on the 12th, measured against the fixture's clock.
    const AgeCase cases[] = {
        {"", "", false},
        {"2026-12-12 10:00:00", "", true},
        {"2026-12-11 10:00:00", "", false},
        {"2026-12-10 10:00:00", "2026-12-13 10:00:00", true},
        {"2026-12-10 10:00:00", "2026-12-11 09:00:00", false},
    };
    for (const AgeCase &c : cases) {
        // Both stamps are written for every case, so a value from the case before cannot decide
        // the next.
        m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DASTimeStamp', ?)"), {QString::fromLatin1(c.full)});
        m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DISTimeStamp', ?)"),
                   {QString::fromLatin1(c.incremental)});
        EXPECT_EQ(mirror->CanSwitchHalfOffline(false), c.canSwitch) << c.full << " / " << c.incremental;
    }
    m_db->exec(QStringLiteral("update SysInfo set sValue='' where sName in ('DASTimeStamp','DISTimeStamp')"));
    // With true the refusal is raised as an exception that carries its reason; with false, as
    // above, it is just the return value.
    EXPECT_EQ(raised([&] { mirror->CanSwitchHalfOffline(true); }),
              u("从未进行过重要数据的完整同步，本地没有可参考的数据，不能开启半脱机功能"));
}

TEST_F(MirrorLoadTest, TheStartUpQuestionNamesTheLastFullSync)
{
    mirror->StartReplayMonitor(true, false);
    QStringList asked;
    // Answers No and keeps the question, so no download starts and the wording can be compared.
    prompts.askYesNo = [&](const QString &text) {
        asked << text;
        return false;
    };
    // Three calls, two questions: without a stamp the first wording, with the stamp of 1 December
    // the second, and with that of 10 December none, as that sync is recent enough.
    mirror->PromptIntegrateSync();
    m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DASTimeStamp', '2026-12-01 08:05:00')"));
    mirror->PromptIntegrateSync();
    m_db->exec(QStringLiteral("update SysInfo set sValue='2026-12-10 08:05:00' where sName='DASTimeStamp'"));
    mirror->PromptIntegrateSync();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], u("您尚未从服务端下载过完整同步数据，建议您进行下载以便保持这部分数据与服务器上的一致性，您要下载吗 ?"));
    // The date is shown without its seconds, 08:05 for the stored 08:05:00.
    EXPECT_EQ(asked[1], u("您上次从服务端下载过完整同步数据是 2026-12-01 08:05 建议你再次进行下载以便保持这部分数据和服务器上的一致性，您要下载吗 ?"));
    // EnsureLocalCopy answers true whatever is answered.
    EXPECT_TRUE(mirror->EnsureLocalCopy());
}

TEST_F(MirrorLoadTest, ANewHomeIsOfferedItsFirstDownloadOnceWhetherOrNotSemiOfflineIsAllowed)
{
    const QString never = u("您尚未从服务端下载过完整同步数据，建议您进行下载以便保持这部分数据与服务器上的一致性，您要下载吗 ?");
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        m_db->exec(QStringLiteral("delete from SysInfo where sName='DASTimeStamp'"));
        // A new mirror for each pass, so that an offer already made in the other pass cannot hold
        // this one back.
        auto fresh = makeMirror();
        fresh->StartReplayMonitor(allowed, false);
        QStringList asked;
        // Set again in each pass, because it refers to that pass's own list.
        prompts.askYesNo = [&](const QString &text) {
            asked << text;
            return true;
        };
        prompts.fullSyncDialogs = 0;
        fresh->OfferFirstDownload();
        fresh->OfferFirstDownload();
        // Offered once, its progress shown in the full-sync dialog.
        EXPECT_EQ(asked, QStringList{never});
        // The Yes leads to the dialog, which the fixture merely counts, and the second call adds
        // neither a question nor a dialog.
        EXPECT_EQ(prompts.fullSyncDialogs, 1);
        // A mirror downloaded before is not offered again.
        m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DASTimeStamp', '2026-12-01 08:05:00')"));
        auto later = makeMirror();
        later->StartReplayMonitor(allowed, false);
        later->OfferFirstDownload();
        // The later mirror shares the same prompts, so a question from it would have made this
        // two.
        EXPECT_EQ(asked.size(), 1);
    }
    // The question about an old mirror stays with semi-offline work.
    m_db->exec(QStringLiteral("delete from SysInfo where sName='DASTimeStamp'"));
    QStringList asked;
    prompts.askYesNo = [&](const QString &text) {
        asked << text;
        return false;
    };
    // Semi-offline work is now not allowed, and PromptIntegrateSync stays silent even though the
    // full stamp is missing.
    mirror->StartReplayMonitor(false, false);
    mirror->PromptIntegrateSync();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(MirrorLoadTest, AHeartbeatStampArmsTheIncrementalDownloadOnlyWhenNewer)
{
    mirror->StartReplayMonitor(true, false);
    // An hour later than the heartbeats below, so that the stamp found after the download can only
    // be the one from the reply.
    server().store().setValue(QStringLiteral("MirrorSyncTimeStamp"), QStringLiteral("2026-12-14 09:00:00"));
    m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DISTimeStamp', '2026-12-14 08:00:00')"));
    m_db->exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values ('DASTimeStamp', '2026-12-14 07:00:00')"));
    // One second past the incremental stamp is not enough, two seconds are. It is also an hour
    // past the full stamp, which shows that the younger stamp is the one compared.
    mirror->OnSvrDataUpdateTimeStamp(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 1)));
    // The download would run from a timer armed by a posted start.
    ASSERT_TRUE(test::passTimersArmedSoFar());
    // This holds only after the timers have had their turn; checked earlier, it would pass even
    // with a download on its way.
    EXPECT_EQ(sentCount(QStringLiteral("shop_downloadincrsyncdata")), 0);
    mirror->OnSvrDataUpdateTimeStamp(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 2)));
    ASSERT_TRUE(waitFor([&] { return mirror->SysInfo(QStringLiteral("DISTimeStamp")) == QLatin1String("2026-12-14 09:00:00"); }));
    // Nothing was loaded before in this test, so both cards came with this download.
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);
}

TEST_F(MirrorLoadTest, AFullDownloadWhileAnotherRunsIsRefused)
{
    mirror->StartFullDownload();
    // The first download is still under way when the second is asked for. The refusal must not
    // disturb it, as the checks below show.
    EXPECT_EQ(raised([&] { mirror->StartFullDownload(); }), u("当前有数据同步正在处理，稍后再试"));
    // The download ends after StartFullDownload has returned, so its results can be read only once
    // the syncing state is over.
    ASSERT_TRUE(waitFor([&] { return !mirror->Syncing(); }));
    EXPECT_TRUE(mirror->FullSyncDoneThisRun());
    EXPECT_EQ(count(QStringLiteral("su_member_CardInfo")), 2);
}

// Mobile numbers whose six-digit windows repeat load on the full and on the
// incremental download alike (the incremental one updates rows in place),
// each window kept once and found again after the number changed.
TEST_F(MirrorLoadTest, EveryMobileNumberLoadsAlsoWhenItsWindowsRepeat)
{
    // An eleven-digit number has six windows. In 13888888888 four of them are 888888, in
    // 13900000000 three are 000000, and in 13800000001 two are.
    const QStringList numbers{QStringLiteral("13800000001"), QStringLiteral("13888888888"), QStringLiteral("13900000000")};
    QList<qint64> ids;
    for (const QString &n : numbers)
        ids << svrExec(QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name, MobilePhone) VALUES (12, ?, ?, ?)"),
                       {QStringLiteral("P") + n, u("会员"), n});
    fullLoad();
    EXPECT_EQ(count(QStringLiteral("su_member_Info"), QStringLiteral("vhrMobilePhone in ('13800000001','13888888888','13900000000')")), 3);
    // Four equal windows must end as a single row for the member.
    EXPECT_EQ(count(QStringLiteral("su_member_Info_Phone6"), QStringLiteral("vhrPart='888888' and intMemberID=%1").arg(ids[1])), 1);

    // Loaded again incrementally: a changed number and a member made since.
    svrExec(QStringLiteral("UPDATE SvrMembers SET MobilePhone='13666666666' WHERE ID=?"), {ids[2]});
    const qint64 added = svrExec(QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name, MobilePhone) VALUES (12, 'P4', ?, '13700000007')"),
                                 {u("新会员")});
    // Asks for the changes since the full load, so rows already in the mirror are updated and not
    // inserted into an emptied table.
    loadMirror(*mirror, *m_remote->svr, false, mirror->SysInfo(QStringLiteral("DASTimeStamp")));
    EXPECT_FALSE(mirror->SysInfo(QStringLiteral("DISTimeStamp")).isEmpty());
    EXPECT_EQ(local(QStringLiteral("select vhrMobilePhone from su_member_Info where intID=?"), {added}).toString(),
              QStringLiteral("13700000007"));
    EXPECT_EQ(count(QStringLiteral("su_member_Info_Phone6"), QStringLiteral("vhrPart='666666' and intMemberID=%1").arg(ids[2])), 1);
    // The windows of the old number must go with it, or a search would still find the member by
    // digits no longer theirs.
    EXPECT_EQ(count(QStringLiteral("su_member_Info_Phone6"), QStringLiteral("vhrPart='000000' and intMemberID=%1").arg(ids[2])), 0);
    EXPECT_EQ(count(QStringLiteral("su_member_Info_Phone6"), QStringLiteral("vhrPart='000000' and intMemberID=%1").arg(added)), 1);
    for (const QString &line : logged())
        EXPECT_FALSE(line.contains(u("失败"))) << line.toStdString();
}

// A load that fails leaves a line in the log with its cause, the full and
// the incremental one alike.
TEST_F(MirrorLoadTest, AFailedLoadIsLoggedWithItsCause)
{
    // Makes each insert into the card table fail with a known text, which can then be looked for
    // in the log.
    m_db->exec(QStringLiteral("create trigger refuse_cards before insert on su_member_CardInfo"
                              " begin select raise(abort, 'disk I/O error'); end"));
    // Neither load raises the error to its caller, so the log is where the failure can be seen.
    fullLoad();
    loadMirror(*mirror, *m_remote->svr, false, QStringLiteral("2026-12-01 00:00:00"));
    const QStringList lines = logged().filter(QStringLiteral("disk I/O error"));
    // One line for each load, in the order they ran. The assert guards the two index accesses
    // below.
    ASSERT_EQ(lines.size(), 2) << logged().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].contains(u("完整同步"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u("增量同步"))) << lines[1].toStdString();
    // A failed full load leaves no stamp, so the mirror still counts as not yet downloaded.
    EXPECT_TRUE(mirror->SysInfo(QStringLiteral("DASTimeStamp")).isEmpty());
}
