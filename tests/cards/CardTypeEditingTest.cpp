#include "CardTypeFixture.h"

#include "cards/CardTypeEditing.h"
#include "core/data/Tvx_XMLTools.h"
#include "server/CardLedger.h"

using namespace quellix;
using test::CardTypeTest;

namespace {

int countOf(const QStringList &sent, const QString &prefix)
{
    int n = 0;
    for (const QString &s : sent)
        n += s.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(CardTypeTest, CardTypeXmlCarriesEveryFieldThereAndBack)
{
    CardTypeEditing editing(*members->dm, 12);
    editing.StartNew(1);
    // The remark holds ; and = on purpose: parameter strings are built as name=value pairs parted
    // by semicolons, so unescaped text would be cut off on its way to the server.
    const QList<QPair<QString, QVariant>> values{
        {"Name", QStringLiteral("金卡")},   {"Discount", 0.8},          {"JFRate", 150.0},
        {"TimeMoney", 0.0},                  {"TimeRate", 0.0},          {"ShowNO", 3},
        {"Remark", QStringLiteral("说明;=%")}, {"BaseValue", 500.0},     {"IsGlobal", 1},
        {"LifeDays", 365},                   {"GainMoneyRote", 0.5},     {"AccountMinimumMoney", 20.0},
        {"ServiceChargeCycle", 2},           {"ServiceChargePrice", 15.5}, {"AddCentToParentCard", 1},
        {"DeductSChargeMode", 1},            {"intCanFundAgain", 0}};
    QVariantMap apply;
    for (const auto &v : values)
        apply.insert(v.first, v.second);
    editing.Apply(apply);
    ASSERT_FALSE(editing.Validate(1, 0).has_value());
    int id = 0;
    ASSERT_TRUE(editing.Save(id));
    ASSERT_GT(id, 0);

    // The document sent: Data/Rows/Row, one element per field in the order
    // the service reads them, each value in its attribute Value.
    const QString xml = members->sentArg(QStringLiteral("InsertMemberCardTypeR"), QStringLiteral("membercardtypexml"));
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Data"));
    QStringList order;
    for (QDomElement e = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Rows/Row"), false).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        order << e.tagName();
    // 22 elements: the 17 fields applied above plus ID, ShopID, Code, SaleType and IsStop, which
    // the test never sets itself. A new field has to be added here at its exact place, since the
    // comparison covers order as well as names.
    EXPECT_EQ(order, (QStringList{"ID", "ShopID", "Code", "Name", "SaleType", "TimeMoney", "TimeRate", "Discount", "JFRate",
                                  "ShowNO", "Remark", "IsStop", "BaseValue", "IsGlobal", "LifeDays", "GainMoneyRote",
                                  "AccountMinimumMoney", "ServiceChargeCycle", "ServiceChargePrice", "AddCentToParentCard",
                                  "DeductSChargeMode", "intCanFundAgain"}));

    // Reloading replaces the edited row with the server's answer; without it the checks below
    // would only read back what Apply wrote.
    members->dm->LoadCardTypeList();
    MemTable &t = members->dm->dxMD_MemberCardType;
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), id));
    EXPECT_EQ(t.asInteger(QStringLiteral("ShopID")), 12);
    EXPECT_EQ(t.asString(QStringLiteral("Code")), QStringLiteral("01"));
    EXPECT_EQ(t.asInteger(QStringLiteral("SaleType")), 1);
    // Compared as text, so a number may come back in another numeric type: 150.0 and an integer
    // 150 both read "150".
    for (const auto &v : values)
        EXPECT_EQ(t.value(v.first).toString(), v.second.toString()) << v.first.toStdString();
}

TEST_F(CardTypeTest, NewTypesStartWithTheDefaultsOfTheirKind)
{
    CardTypeEditing editing(*members->dm, 12);
    const struct
    {
        int kind;
        double jf, timeMoney, timeRate;
    } cases[] = {{1, 100, 0, 0}, {2, 0, 100, 10}};
    // The second StartNew runs while the first row is still unsaved. It replaces that row, and the
    // code stays "01" because nothing was saved to use it up.
    for (const auto &c : cases) {
        editing.StartNew(c.kind);
        MemTable &t = editing.Table();
        EXPECT_EQ(t.asInteger(QStringLiteral("ID")), 0);
        EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("Discount")), 1.0);
        EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("JFRate")), c.jf);
        EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("TimeMoney")), c.timeMoney);
        EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("TimeRate")), c.timeRate);
        EXPECT_EQ(t.asInteger(QStringLiteral("intCanFundAgain")), 1);
        EXPECT_EQ(t.asInteger(QStringLiteral("ServiceChargeCycle")), 0);
        EXPECT_EQ(t.asString(QStringLiteral("Code")), QStringLiteral("01"));
    }
    // Only the one unsaved row was ever in the table, and closing drops it.
    EXPECT_TRUE(editing.Table().isEditing());
    editing.DropUnsaved();
    EXPECT_FALSE(editing.Table().isEditing());
    EXPECT_EQ(editing.Table().rowCount(), 0);
}

TEST_F(CardTypeTest, EditorChecksInTheirOrderAndATakenCodeSendsNoInsert)
{
    CardTypeEditing editing(*members->dm, 12);
    editing.StartNew(2);
    editing.Apply({{QStringLiteral("Name"), QStringLiteral("十次卡")}});
    int first = 0;
    ASSERT_FALSE(editing.Validate(2, 0).has_value());
    ASSERT_TRUE(editing.Save(first));

    editing.StartNew(2);
    // Each case breaks one rule and meets the others, so the message and focus can come from that
    // rule alone. "01" and 十次卡 count as taken because of the type saved above.
    const struct
    {
        QString code, name;
        int kind;
        CardTypeEditing::Focus focus;
        QString message;
    } cases[] = {{" ", "a", 2, CardTypeEditing::Focus::Code, "编码不能为空！"},
                 {"02", " ", 2, CardTypeEditing::Focus::Name, "名称不能为空！"},
                 {"02", "a", 0, CardTypeEditing::Focus::None, "消费方式不能为空！"},
                 {"01", "a", 2, CardTypeEditing::Focus::Code, "编码已被使用，请重新输入未使用的编码！"},
                 {"02", "十次卡", 2, CardTypeEditing::Focus::Name, "十次卡 已经存在！"}};
    for (const auto &c : cases) {
        editing.Apply({{QStringLiteral("Code"), c.code}, {QStringLiteral("Name"), c.name}});
        const auto failure = editing.Validate(c.kind, 0);
        ASSERT_TRUE(failure.has_value()) << c.message.toStdString();
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(failure->focus, c.focus);
    }
    // The one insert belongs to the Save at the top; the five failed checks added none.
    EXPECT_EQ(int(members->main->received(QStringLiteral("InsertMemberCardTypeR")).size()), 1);
    // The type keeps its own code and name.
    editing.DropUnsaved();
    members->dm->LoadCardTypeList();
    ASSERT_TRUE(editing.Table().locate(QStringLiteral("ID"), first));
    // Passing the type's own id leaves its row out of the search for duplicates. With 0, as for a
    // new type, its own code "01" would count as taken.
    EXPECT_FALSE(editing.Validate(2, first).has_value());
}

TEST_F(CardTypeTest, ACountCardDepositBuysTimesByTheTypesRatio)
{
    CardTypeEditing editing(*members->dm, 12);
    editing.StartNew(2);
    editing.Apply({{QStringLiteral("Name"), QStringLiteral("十次卡")}});
    int id = 0;
    ASSERT_TRUE(editing.Save(id));
    // The type keeps the defaults of kind 2, TimeMoney 100 and TimeRate 10, so 100 yuan buy 10
    // times. The result is cut, not rounded: 55 gives 5.5 and so 5, and 9.99 gives 0.
    const struct
    {
        double money;
        int times;
    } cases[] = {{100, 10}, {250, 25}, {55, 5}, {9.99, 0}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(server().store().withDatabase(
                      [&](const QSqlDatabase &d) { return CardLedger::countCardTimes(d, id, c.money); }),
                  c.times)
            << c.money;
}

TEST_F(CardTypeTest, TheServerKeepsAnotherShopsTypeFromThisShopsUpdate)
{
    const qint64 foreign =
        svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType, IsGlobal) VALUES (99, '01', '联盟卡', 1, 1)"));
    members->dm->LoadCardTypeList();
    MemTable &t = members->dm->dxMD_MemberCardType;
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), int(foreign)));
    t.edit();
    t.setValue(QStringLiteral("Name"), QStringLiteral("改名"));
    // The sent row claims shop 12 as its owner, so a server that judged by the sent ShopID would
    // let it through. The stored 99 has to decide.
    t.setValue(QStringLiteral("ShopID"), 12);
    t.post();
    EXPECT_ANY_THROW(members->dm->UpdateCardType());
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT Name FROM SvrCardTypes WHERE ID=?"), {foreign}).toString(), QStringLiteral("联盟卡"));
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT ShopID FROM SvrCardTypes WHERE ID=?"), {foreign}).toInt(), 99);
}
