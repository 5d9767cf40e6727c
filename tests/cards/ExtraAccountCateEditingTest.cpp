#include "DepositFixture.h"

#include "cards/CardExtraAccountCateEditing.h"
#include "cards/ExtraAccountCateItems.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/Exceptions.h"
#include "server/ChainScope.h"
#include "tests/cards/FakeCardTypeNeighbours.h"
#include "tests/testmain/TestText.h"

namespace quellix::test {

namespace {

// The category editor's data over the stand-in server and the shop's database.
struct ExtraCateModule : DepositModule
{
    // The shop's number, as the operator records it: a category is its shop's.
    const bool recorded = ChainScope::assignShop(main->store(), 12, QStringLiteral("shop1"));
    ExtraAccountCateItems items{*db};
    // Members are initialised in the order they are declared, so the list of verbs and the items
    // stand before the server and the editing that use them.
    QStringList verbs;
    FakeCardTypeNeighbours server = [this] {
        FakeCardTypeNeighbours s;
        // Notes the verb, then passes the call on to the real client, so a test can tell a refusal
        // made locally from one that went to the server. The hook holds this module's address, so
        // a copy of the module would still report to the first one.
        s.remoteCall = [this](const QString &verb, const QString &params) {
            verbs << verb;
            return svr->CommonRemoteCallSync(verb, params, false);
        };
        return s;
    }();
    CardExtraAccountCateEditing editing{server, items};

    // Runs a step and returns the text it was refused with, or an empty string if it passed. Only
    // the program's own Exception is caught; anything else fails the test.
    QString refusal(const std::function<void()> &step)
    {
        try {
            step();
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
};

} // namespace

TEST(ExtraAccountCates, ANewCategoryTakesTheServersCodeAndPaysForEveryItem)
{
    ExtraCateModule m;
    m.editing.Load();
    ASSERT_EQ(m.editing.Cates().size(), 2);
    EXPECT_EQ(m.editing.Cates().at(0).name, u("[卡积分账户]"));
    EXPECT_EQ(m.editing.Cates().at(1).code, QStringLiteral("02"));
    EXPECT_TRUE(m.editing.CanSetGlobal());

    CardExtraAccountCateEditing::Cate c = CardExtraAccountCateEditing::NewCate();
    // Only a placeholder: saving replaces it with the code the server gives, here "03", the next
    // after "02".
    EXPECT_EQ(c.code, QStringLiteral("00"));
    c.name = u("  美容金 ");
    // Has to be set before the days, since SetLifeDays refuses 30 days for a category that may be
    // funded more than once.
    c.fundOnceOnly = true;
    CardExtraAccountCateEditing::SetLifeDays(c, 30);
    // Save writes the new ID and code back into c, so the later save of the same object changes
    // this category and adds no second one.
    m.editing.Save(c);
    ASSERT_TRUE(c.id.has_value());
    EXPECT_GT(*c.id, 0);
    EXPECT_EQ(c.code, QStringLiteral("03"));
    // A new category comes with one rule that allows all items, and nothing is forbidden.
    const QList<ExtraAccountCateItems::Rule> rules = m.items.Rules(*c.id, ExtraAccountCateItems::Allowed);
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.first().text, u("<全部项目>"));
    EXPECT_TRUE(m.items.Rules(*c.id, ExtraAccountCateItems::Forbidden).isEmpty());

    // Saved again: no second rule, and the server keeps what was sent.
    c.name = u("美容金2");
    m.editing.Save(c);
    EXPECT_EQ(m.items.Rules(*c.id, ExtraAccountCateItems::Allowed).size(), 1);
    m.editing.Load();
    ASSERT_EQ(m.editing.Cates().size(), 3);
    const CardExtraAccountCateEditing::Cate back = m.editing.Cates().at(2);
    EXPECT_EQ(back.name, u("美容金2"));
    EXPECT_EQ(back.lifeDays, 30);
    EXPECT_TRUE(back.fundOnceOnly);
    EXPECT_TRUE(back.canModify);

    // Disabled and enabled again.
    CardExtraAccountCateEditing::Cate edited = back;
    // Loaded again before the check, so the status is the one the server holds.
    m.editing.SetStatus(edited, 1);
    m.editing.Load();
    EXPECT_EQ(m.editing.Cates().at(2).status, 1);
}

TEST(ExtraAccountCates, RefusesWhatMayNotBeSaved)
{
    ExtraCateModule m;
    // The one call to the server this test expects; the check on the verbs at the end counts on
    // it.
    m.editing.Load();
    CardExtraAccountCateEditing::Cate points = m.editing.Cates().at(0);
    CardExtraAccountCateEditing::Cate shared = CardExtraAccountCateEditing::NewCate();
    shared.id = 40;
    shared.name = u("总店金");
    shared.isGlobal = true;
    shared.canModify = false;
    // Differs from shared only in isGlobal. Neither can be modified, but the flag decides whether
    // the text blames the head office's sharing.
    CardExtraAccountCateEditing::Cate other = shared;
    other.isGlobal = false;
    CardExtraAccountCateEditing::Cate blank = CardExtraAccountCateEditing::NewCate();
    blank.name = QStringLiteral("  ");
    CardExtraAccountCateEditing::Cate negative = CardExtraAccountCateEditing::NewCate();
    negative.name = u("次卡金");
    // Written straight into the field and not through SetLifeDays, so that the check made by Save
    // is the one that answers.
    negative.lifeDays = -1;
    struct Case
    {
        std::function<void()> step;
        const char *refusal;
    };
    // The points account is refused with a different text for each operation, while a shared
    // category gets the same one for both.
    const QList<Case> cases{
        {[&] { m.editing.Save(points); }, "本账户种类是系统保留的账户种类不能修改"},
        {[&] { m.editing.SetStatus(points, 1); }, "本账户种类不能被修改"},
        {[&] { m.editing.Save(shared); }, "本账户种类是总店共享出来的不能在分店进行修改"},
        {[&] { m.editing.SetStatus(shared, 1); }, "本账户种类是总店共享出来的不能在分店进行修改"},
        {[&] { m.editing.Save(other); }, "本账户种类不能被修改"},
        {[&] { m.editing.Save(blank); }, "尚未设置账户种类的名称"},
        {[&] { m.editing.Save(negative); }, "账户有效天数不能小于0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(m.refusal(c.step), u(c.refusal)) << c.refusal;
    // None of them reached the server.
    EXPECT_EQ(m.verbs, QStringList{"shop_cardextraaccountcate_getset"});
}

TEST(ExtraAccountCates, DaysAndExpiryDateBelongToFundOnceOnlyCategories)
{
    using E = CardExtraAccountCateEditing;
    const QDate date(2027, 1, 31);
    struct Case
    {
        const char *what;
        bool fundOnceOnly;
        std::function<void(E::Cate &)> step;
        // Optional, because no limit and a limit of 0 are different results: the "zero days pass"
        // case expects a stored 0, the refused ones expect no value.
        std::optional<int> days;
        QDate lifeDate;
        const char *refusal;
    };
    // The first two cases fill the opposite field directly and then call the setter, which must
    // clear it: days and date exclude each other. The refused cases show that both fields stay as
    // they were.
    const QList<Case> cases{
        {"days clear the date", true, [&](E::Cate &c) { c.lifeDate = date; E::SetLifeDays(c, 30); }, 30, QDate(), ""},
        {"the date clears the days", true, [&](E::Cate &c) { c.lifeDays = 30; E::SetLifeDate(c, date); }, std::nullopt, date, ""},
        {"days refused", false, [&](E::Cate &c) { E::SetLifeDays(c, 30); }, std::nullopt, QDate(), "只有设置为只能充一次的账户才能设置有效天数"},
        {"zero days pass", false, [&](E::Cate &c) { E::SetLifeDays(c, 0); }, 0, QDate(), ""},
        {"date refused", false, [&](E::Cate &c) { E::SetLifeDate(c, date); }, std::nullopt, QDate(), "只有设置为只能充一次的账户才能设置到期日期"},
    };
    // No server or database is needed, as the setters work on the category passed to them alone.
    for (const Case &k : cases) {
        E::Cate c = E::NewCate();
        c.fundOnceOnly = k.fundOnceOnly;
        QString refused;
        try {
            k.step(c);
        } catch (const Exception &e) {
            refused = e.message();
        }
        EXPECT_EQ(refused, u(k.refusal)) << k.what;
        EXPECT_EQ(c.lifeDays, k.days) << k.what;
        EXPECT_EQ(c.lifeDate, k.lifeDate) << k.what;
    }
}

} // namespace quellix::test

namespace quellix::test {

TEST(ExtraAccountCates, TheMirroredCategoriesCarryWhatThePackageLinesRead)
{
    DepositModule m;
    // Written directly as a mirrored row. The expiry date and the shared flag are left out on
    // purpose of the check below, which wants their fields present all the same.
    m.db->exec(QStringLiteral("insert into su_Card_ExtraAccountCate (intID, vhrCode, vhrName, intLifeLimitDays, intFundOnceOnly, "
                              "intStatus) values (3, '03', ?, 30, 1, 0)"),
               {u("美容金")});
    const QDomDocument doc = m.dao->GetExtraAccountCateXml();
    const QDomElement recordSet = doc.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    MemTable t;
    // The fields come from the XML and must exist before the rows are loaded into them.
    Tvx_XMLTools::DefineFieldsFromXml(recordSet, t);
    Tvx_XMLTools::LoadDataSetFromXml(recordSet, t);
    ASSERT_EQ(t.rowCount(), 1);
    t.first();
    // Package lines look these fields up by name, so a column without a value still has to arrive
    // as a field.
    for (const char *field : {"intLifeLimitDays", "dtmLifeLimitDate", "intFundOnceOnly", "intIsGlobal", "intStatus"})
        EXPECT_TRUE(t.hasField(QLatin1String(field))) << field;
    EXPECT_EQ(t.asInteger(QStringLiteral("intFundOnceOnly")), 1);
    EXPECT_EQ(t.asInteger(QStringLiteral("intLifeLimitDays")), 30);
}

} // namespace quellix::test
