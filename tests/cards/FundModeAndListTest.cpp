/*
 * Tests the deposit modes of package card types, the type lists and batch changes of the dialogs,
 * and the run that converts money cards into package cards. The fund-mode and list tests work
 * through services against tables that stand for the server, and compare both the objects' state
 * and the documents sent. FundModeTest prepares one package type with one mode for its tests. The
 * conversion test needs no database: it gives the run a converter function and callbacks, and
 * waits for it to end.
 */
#include "CardTypeFixture.h"

#include "cards/CardTypeListCommands.h"
#include "cards/FundModeSetting.h"
#include "cards/PackageCardType.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"

#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace quellix;
using test::CardTypeTest;

namespace {

// Returns the message of the Exception that work throws, or an empty text when nothing is thrown,
// so comparing with an expected message also fails if no refusal came. Other exception types pass
// through.
QString raisedText(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e.message();
    }
    return QString();
}

// The records of a record set in the sent document, by path.
QStringList recordsAt(const QString &xml, const QString &path)
{
    QStringList out;
    // A path that is not found ends in a null element, the loop does not run and the list is
    // empty.
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    for (QDomElement r = Tvx_XMLTools::GetNodeByPath(doc, path, false).firstChildElement(QStringLiteral("Records")).firstChildElement();
         !r.isNull(); r = r.nextSiblingElement())
        out << r.text();
    return out;
}

} // namespace

class FundModeTest : public CardTypeTest
{
protected:
    // A package type of this shop whose time items are 剪发 (10 for 500) and
    // 烫发 (no ratio), with one further mode: paid 1000, total 1200.
    void SetUp() override
    {
        CardTypeTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so its failure has to be
        // checked here before the database is used.
        if (HasFatalFailure())
            return;
        // The new row's id, which the time items and the mode refer to.
        type = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '05', '护理卡', 3)"));
        svrExec(QStringLiteral("CREATE TABLE IF NOT EXISTS SvrCardTypeTimeItems (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " CardTypeID INTEGER, ItemID INTEGER, Time REAL, Money REAL, DefaultTime REAL)"));
        svrExec(QStringLiteral("INSERT INTO SvrCardTypeTimeItems (CardTypeID, ItemID, Time, Money) VALUES (?, 1001, 10, 500)"), {type});
        svrExec(QStringLiteral("INSERT INTO SvrCardTypeTimeItems (CardTypeID, ItemID, Time, Money) VALUES (?, 1002, 0, 0)"), {type});
        // Maps the server's item 1001 to local item 1. Item 1002 gets no such row and is therefore
        // shown as not existing in this shop.
        db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, 1, 1001)"));
        // Answers the list of modes from the server tables instead of fixed values, so modes
        // created or deleted by a test show up in the next LoadModes. modes and ids are filled in
        // step: the same index means the same mode.
        neighbours.fundModes = [this](QStringList &modes, QList<int> &ids, int cardTypeId) {
            ++listed;
            QString params;
            Tvx_StrTools::SetParamValue(params, QStringLiteral("CardTypeID"), QString::number(cardTypeId));
            const QDomDocument doc = services.Call(QStringLiteral("CardType_GetFundModeSet"), params);
            MemTable t;
            t.addField(QStringLiteral("intID"), FieldType::Integer);
            t.addField(QStringLiteral("vhrCode"), FieldType::String);
            t.addField(QStringLiteral("vhrName"), FieldType::String);
            t.open();
            Tvx_XMLTools::LoadDataSetFromXml(Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/FundModeSet/RecordSet"), false), t);
            for (int r = 0; r < t.rowCount(); ++r) {
                modes << t.textAt(r, 1) + QLatin1Char(':') + t.textAt(r, 2);
                ids << t.valueAt(r, 0).toInt();
            }
        };
        FundModeSetting setup(services, int(type));
        // The spaces around the name must be gone when it is listed; the tests expect "01:一千送二百".
        mode = setup.NewFundMode(QStringLiteral("  一千送二百 "));
        // The totals are written straight to the server table, so the tests begin with a mode that
        // is already funded: 1000 paid and 200 given make 1200.
        svrExec(QStringLiteral("UPDATE SvrFundModes SET TotalFundMoney=1000, OpenCardPresentMoney=200 WHERE ID=?"), {mode});
    }
    qint64 type = 0;
    int mode = 0;
    int listed = 0;
};

TEST_F(FundModeTest, AModeLoadsItsTotalsAndTimesFollowTheRatio)
{
    FundModeSetting f(services, int(type));
    // The time items are loaded before the mode, whose times and amounts are shown on those rows.
    f.LoadTimeItems();
    f.LoadModes();
    ASSERT_EQ(f.Modes(), QStringList{QStringLiteral("01:一千送二百")});
    f.LoadMode(f.ModeIds().first());
    EXPECT_DOUBLE_EQ(f.TotalFund(), 1000);
    EXPECT_DOUBLE_EQ(f.PresentMoney(), 200);
    EXPECT_FALSE(f.Dirty());
    ASSERT_EQ(f.Items().rowCount(), 2);
    EXPECT_EQ(f.Items().textAt(0, f.Items().fieldIndex(QStringLiteral("vhrItemName"))), QStringLiteral("剪发"));
    EXPECT_EQ(f.Items().textAt(1, f.Items().fieldIndex(QStringLiteral("vhrItemName"))), QStringLiteral("[本店无此项目]"));

    // The ratio 500 for 10 times makes 50 each, so 4 times take 200. The money account keeps the
    // rest of the total: 1200 - 200 = 1000.
    f.SetFundTime(0, 4);
    EXPECT_DOUBLE_EQ(f.Items().valueAt(0, f.Items().fieldIndex(QStringLiteral("decAccountMoney"))).toDouble(), 200);
    EXPECT_DOUBLE_EQ(f.TimeFund(), 200);
    EXPECT_DOUBLE_EQ(f.MoneyAccount(), 1000);
    EXPECT_TRUE(f.Dirty());
    f.SaveFundMode();
    EXPECT_FALSE(f.Dirty());

    // The document: Date with the totals, the money account as item -1,
    // the counted item, and nothing for the item without a ratio.
    const QString sent = sentData(QStringLiteral("CardType_FundMode_UpdateInfo"));
    EXPECT_EQ(Tvx_XMLTools::ParseXml(sent).documentElement().tagName(), QStringLiteral("Date"));
    EXPECT_TRUE(sent.startsWith(QStringLiteral("<?xml version='1.0' encoding='GB2312'?>")));
    // Each field is written as index, length of the text and the text: "1,4,1200;" is field 1 with
    // four characters. The length of the mode id is computed, since the id is only known at run
    // time.
    EXPECT_EQ(recordsAt(sent, QStringLiteral("/BaseInfo/RecordSet")),
              QStringList{QStringLiteral("0,%1,%2;1,4,1200;2,4,1000;").arg(QString::number(mode).size()).arg(mode)});
    // A length of -1 marks a field without a value. The money account fills only item and amount;
    // 剪发 has 200 for 4 times and, in field 3, no detail id yet. 烫发 has no ratio and is left out.
    EXPECT_EQ(recordsAt(sent, QStringLiteral("/TimeItemSet/RecordSet")),
              (QStringList{QStringLiteral("0,2,-1;1,4,1000;2,-1,;3,-1,;"), QStringLiteral("0,4,1001;1,3,200;2,1,4;3,-1,;")}));

    // Loaded again: the item holds its detail now and is sent with its id.
    f.LoadMode(mode);
    EXPECT_DOUBLE_EQ(f.MoneyAccount(), 1000);
    // The id comes from the server and appears only after the mode is loaded again.
    EXPECT_GT(f.Items().valueAt(0, f.Items().fieldIndex(QStringLiteral("intFundModeDetailID"))).toInt(), 0);
}

TEST_F(FundModeTest, NegativeOrZeroMoneyAccounts)
{
    FundModeSetting f(services, int(type));
    f.LoadTimeItems();
    f.LoadMode(mode);
    // 30 times at 50 take 1500 of the 1200, which leaves -300. SetFundTime accepts that; only
    // saving refuses it.
    f.SetFundTime(0, 30);
    EXPECT_DOUBLE_EQ(f.MoneyAccount(), -300);
    EXPECT_EQ(raisedText([&] { f.SaveFundMode(); }), QStringLiteral("储值账户存款额不能小于 0"));
    // 24 times use up exactly 1200. Zero may be saved, but the record for item -1 then drops out
    // and only the counted item is sent.
    f.SetFundTime(0, 24);
    EXPECT_DOUBLE_EQ(f.MoneyAccount(), 0);
    f.SaveFundMode();
    const QStringList lines = recordsAt(sentData(QStringLiteral("CardType_FundMode_UpdateInfo")), QStringLiteral("/TimeItemSet/RecordSet"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("0,4,1001;")));
    // Writes the field directly, past SetFundTime, to show that the table itself refuses a
    // negative number of times.
    EXPECT_EQ(raisedText([&] {
                  f.Items().moveTo(0);
                  f.Items().edit();
                  f.Items().setValue(QStringLiteral("decFundTime"), -1);
                  f.Items().post();
              }),
              QStringLiteral("计次充值数量不能小于 0"));
    // Ends the edit that the exception cut short.
    f.Items().cancel();
}

TEST_F(FundModeTest, ModesOfAnotherShopsTypeAreRefusedByTheServer)
{
    // From here the type belongs to shop 99. Its items and mode can still be loaded, but creating
    // and saving are refused, with the failed operation named before the reason.
    svrExec(QStringLiteral("UPDATE SvrCardTypes SET ShopID=99 WHERE ID=?"), {type});
    FundModeSetting f(services, int(type));
    EXPECT_EQ(raisedText([&] { f.NewFundMode(QStringLiteral("新")); }),
              QStringLiteral("新建存款模式失败: 卡类型不是本店创建的，充值模式不能被修改"));
    f.LoadTimeItems();
    f.LoadMode(mode);
    EXPECT_EQ(raisedText([&] { f.SaveFundMode(); }),
              QStringLiteral("更新存款模式失败: 该卡类型不是本店创建的，充值模式不能被修改"));
    // Back in shop 12 the mode can be deleted. The second deletion then fails because the mode is
    // gone, not because of the shop.
    svrExec(QStringLiteral("UPDATE SvrCardTypes SET ShopID=12 WHERE ID=?"), {type});
    f.DeleteFundMode(mode);
    f.LoadModes();
    EXPECT_TRUE(f.Modes().isEmpty());
    EXPECT_EQ(raisedText([&] { f.DeleteFundMode(mode); }), QStringLiteral("删除存款模式失败: 存款模式不存在"));
}

TEST_F(FundModeTest, ThePackageTypesOpeningDepositIsNotAFurtherMode)
{
    PackageCardType p(services, false);
    p.Load(int(type));
    MemTable &b = p.Base();
    b.edit();
    // Gives the type an opening deposit of 300, which is posted to the base record before
    // SaveCardType stores it. The list of modes must still show only the one made in SetUp.
    b.setValue(QStringLiteral("decOpenCardSaveingMoney"), 300.0);
    b.post();
    p.SaveCardType();
    FundModeSetting f(services, int(type));
    f.LoadModes();
    EXPECT_EQ(f.Modes(), QStringList{QStringLiteral("01:一千送二百")});
}

TEST_F(CardTypeTest, TypeListsOfTheDialogsLeaveOutOtherShopsEntries)
{
    for (const QVariantList &t : {QVariantList{"01", "储值A", 1}, QVariantList{"02", "储值B", 1}, QVariantList{"03", "次卡A", 2},
                                  QVariantList{"04", "次卡B", 2}, QVariantList{"05", "套餐A", 3}})
        svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, ?, ?, ?)"), t);
    CardTypeListCommands c(services);
    // The second argument leaves one type out of the list: 次卡A, inserted third, is id 3, so of the
    // two types of kind 2 only 次卡B remains.
    const QList<CardTypeListCommands::TypeEntry> counts = c.TypesOfKind(2, 3);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.first().text, QStringLiteral("04:次卡B"));
    EXPECT_EQ(c.TypesOfKind(1).size(), 2);
    for (const auto &e : c.TypesOfKind(1))
        EXPECT_GT(e.id, 0);

    // Both start at -1 so that the defaults 0 and 1 are seen to be written by the call.
    int id = -1, kind = -1;
    c.TempCardDefault(id, kind);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(kind, 1);
    c.SetTempCardDefault(5, 3);
    // Kept as one run parameter, the type's id before its kind, and read back from it below.
    EXPECT_EQ(runParams.value(QStringLiteral("TempCardDefaultCardType")), QStringLiteral("5;3"));
    c.TempCardDefault(id, kind);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(kind, 3);
}

TEST_F(CardTypeTest, CardsMoveToAnotherTypeOfTheSameKindOnly)
{
    const qint64 a = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '01', 'A', 1)"));
    const qint64 b = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '02', 'B', 1)"));
    const qint64 p = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, '03', 'P', 3)"));
    // Cards 800 and 801 get state 0 and card 802 state 1; only the first two are listed as
    // convertible.
    for (int i = 0; i < 3; ++i)
        svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, CardTypeID, State) VALUES (12, ?, ?, ?)"),
                {QStringLiteral("80%1").arg(i), a, i == 2 ? 1 : 0});
    CardTypeListCommands c(services);
    const QList<CardTypeListCommands::Card> cards = c.ConvertibleCards(int(a));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.first().number, QStringLiteral("800"));
    // A and B have sale type 1 but P has 3, so a move from A to P is refused.
    EXPECT_EQ(raisedText([&] { c.BatchChangeType(int(a), int(p)); }), QStringLiteral("会员卡只能更改为相同消费类型的卡类型"));
    c.BatchChangeType(int(a), int(b));
    // All three cards have moved, card 802 included, although ConvertibleCards did not list it.
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT COUNT(*) FROM SvrCards WHERE CardTypeID=?"), {b}).toInt(), 3);
    EXPECT_TRUE(c.ConvertibleCards(int(a)).isEmpty());
    c.ReapplyDiscount(int(b));
    EXPECT_TRUE(sent.last().startsWith(QStringLiteral("cardtype_cardtogetherchangediscountandtimerate|")));
}

TEST(MoneyCardConversionRun, AStopAfterTheThirdOfTenCardsEndsTheRunThere)
{
    QList<CardTypeListCommands::Card> cards;
    for (int i = 1; i <= 10; ++i)
        cards << CardTypeListCommands::Card{i, QStringLiteral("N%1").arg(i)};
    std::mutex m;
    std::condition_variable cv;
    int converted = 0;
    bool released = false;
    MoneyCardConversion::Options o;
    o.packageCardTypeId = 9;
    // The converter has to reach the run that is built from it, so it goes through a pointer that
    // is set after construction and before Start.
    MoneyCardConversion *runPtr = nullptr;
    MoneyCardConversion run(
        [&](int cardId, int typeId, bool, bool) {
            EXPECT_EQ(typeId, 9);
            // Card 2 fails before it is counted. The run logs the reason and goes on to card 3, so
            // one bad card does not end it.
            if (cardId == 2)
                throw Exception(QStringLiteral("卡已挂失"));
            std::unique_lock lock(m);
            ++converted;
            if (cardId == 3) {
                // The user presses stop while the third card is on its way.
                runPtr->Stop();
            }
            cv.notify_all();
        },
        cards, o);
    runPtr = &run;
    QStringList lines;
    int progress = 0;
    bool stopped = false;
    bool finished = false;
    // The callbacks are set before Start and take m, since the run may call them from a thread
    // other than the test's.
    run.onLog = [&](const QString &line) {
        std::lock_guard lock(m);
        lines << line;
    };
    run.onProgress = [&](int done) {
        std::lock_guard lock(m);
        progress = done;
    };
    run.onFinished = [&](bool s) {
        std::lock_guard lock(m);
        stopped = s;
        finished = true;
        released = true;
        cv.notify_all();
    };
    run.Start();
    {
        std::unique_lock lock(m);
        // released is set only by onFinished, so the notification from each converted card does
        // not end the wait. The time limit turns a run that never ends into a failure.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return released; }));
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(stopped);
    // Progress counts cards dealt with, including the failed one: 1, 2 and 3. converted below
    // counts successes only, cards 1 and 3.
    EXPECT_EQ(progress, 3);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("转化会员卡 卡号：N1 操作完成"),
                                  QStringLiteral("转化会员卡 卡号：N2 操作失败 原因：卡已挂失"),
                                  QStringLiteral("转化会员卡 卡号：N3 操作完成")}));
    EXPECT_EQ(converted, 2);
}
