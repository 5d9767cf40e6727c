// Hand tags and work roles: the code proposal, the checks of a tag and a
// role, the card swipe look-up, and roles that are only marked deleted.
#include "SaleFixture.h"

#include "sale/RotateCardsStore.h"

using namespace quellix;
using namespace quellix::test;

namespace {

using Tag = RotateCardsStore::Tag;
using Role = RotateCardsStore::Role;

// Exercises the rules for hand tags and work roles, first on plain lists in memory and then
// through a store on the database. This helper turns codes into roles with ids counted from 1 and
// distinct names, for the code proposal test. The checks take a candidate and the existing list,
// tidy the candidate in place and raise an exception on a breach. The database test then shows the
// same rules at work when records are saved, and how a deletion affects the next proposal.
std::vector<Role> rolesWithCodes(const QStringList &codes)
{
    std::vector<Role> out;
    int id = 0;
    for (const QString &c : codes)
        out.push_back(Role{++id, c, QStringLiteral("角色") + c});
    return out;
}

} // namespace

TEST(RotateCardsRules, RoleCodeProposalKeepsTwoDigits)
{
    struct Case
    {
        QStringList codes;
        const char *next;
    };
    // The proposal is the highest code plus one, padded to two digits. Gaps are not filled: 03, 12
    // and 07 give 13. After 99 it wraps to 00, and a one-digit code in the list does no harm.
    for (const Case &c : {Case{{}, "01"}, Case{{QStringLiteral("01")}, "02"}, Case{{QStringLiteral("09")}, "10"},
                          Case{{QStringLiteral("03"), QStringLiteral("12"), QStringLiteral("07")}, "13"},
                          Case{{QStringLiteral("99")}, "00"}, Case{{QStringLiteral("98"), QStringLiteral("5")}, "99"}}) {
        SCOPED_TRACE(c.codes.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(RotateCardsStore::NextRoleCode(rolesWithCodes(c.codes)), QString::fromLatin1(c.next));
    }
}

TEST(RotateCardsRules, TagChecks)
{
    const std::vector<Tag> tags{{1, QStringLiteral("12"), QStringLiteral("C-1")}, {2, QStringLiteral("15"), QString()}};
    struct Case
    {
        Tag tag;
        const char *message;   // empty: accepted
        const char *code;
    };
    // Values are compared after trimming, so " 12" clashes with "12". A blank card number is
    // allowed even though tag 2 has none either. A tag is not compared with itself, but tag 2 may
    // not take the number of tag 1.
    const std::vector<Case> cases{
        {{0, QStringLiteral("  "), QString()}, "手牌号码不能为空", ""},
        {{0, QStringLiteral(" 12"), QString()}, "手牌号码不允许重复", ""},
        {{0, QStringLiteral("13"), QStringLiteral(" C-1 ")}, "手牌卡号不允许重复", ""},
        {{0, QStringLiteral(" 13 "), QStringLiteral("  ")}, "", "13"},
        {{1, QStringLiteral("12"), QStringLiteral("C-1")}, "", "12"},   // a tag saved again with its own values
        {{2, QStringLiteral("12"), QString()}, "手牌号码不允许重复", ""},
    };
    // Copied for each pass because CheckTag trims the tag it is given, and the cases are constant.
    for (Case c : cases) {
        SCOPED_TRACE(c.tag.code.toStdString());
        const QString expected = QString::fromUtf8(c.message);
        try {
            RotateCardsStore::CheckTag(c.tag, tags);
            EXPECT_TRUE(expected.isEmpty());
            EXPECT_EQ(c.tag.code, QString::fromUtf8(c.code));
            EXPECT_EQ(c.tag.cardNo, c.tag.cardNo.trimmed());
        } catch (const Exception &e) {
            // Both outcomes are covered: an unexpected exception fails here against the empty
            // text, and a missing one fails at the check inside the try block.
            EXPECT_EQ(e.message(), expected);
        }
    }
}

TEST(RotateCardsRules, RoleChecksAndCardLookUp)
{
    const std::vector<Role> roles{{1, QStringLiteral("01"), QStringLiteral("助理")}};
    struct Case
    {
        Role role;
        const char *message;
    };
    // Names follow the same pattern as tag numbers: blank is refused, " 助理 " clashes with "助理"
    // once trimmed, and role 1 may keep its own name.
    for (Case c : {Case{{0, QStringLiteral("02"), QStringLiteral(" ")}, "派工角色名称不能为空"},
                   Case{{0, QStringLiteral("02"), QStringLiteral(" 助理 ")}, "派工角色名称不能重复"},
                   Case{{1, QStringLiteral("01"), QStringLiteral("助理")}, ""},
                   Case{{0, QStringLiteral("02"), QStringLiteral(" 主理 ")}, ""}}) {
        SCOPED_TRACE(c.role.name.toStdString());
        try {
            RotateCardsStore::CheckRole(c.role, roles);
            EXPECT_EQ(QString::fromUtf8(c.message), QString());
            EXPECT_EQ(c.role.name, c.role.name.trimmed());
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    const std::vector<Tag> tags{{1, QStringLiteral("01"), QString()}, {2, QStringLiteral("02"), QStringLiteral("CARD9")}};
    // The look-up ignores case and returns the position in the list, here 1, not the tag's id,
    // which is 2.
    EXPECT_EQ(RotateCardsStore::IndexOfCard(tags, QStringLiteral("card9")), 1);
    EXPECT_EQ(RotateCardsStore::IndexOfCard(tags, QStringLiteral("CARD8")), -1);
    // An empty card number must find nothing, even though the first tag has an empty one;
    // otherwise a blank swipe would pick that tag.
    EXPECT_EQ(RotateCardsStore::IndexOfCard(tags, QString()), -1);
}

TEST_F(SaleTest, DeletedRolesAreHiddenAndLeaveTheProposal)
{
    RotateCardsStore store(db());
    Role first{0, RotateCardsStore::NextRoleCode(store.Roles()), QStringLiteral("洗头")};
    // Saving before the next proposal matters, because the proposal is worked out from the roles
    // read back from the database. SaveRole also fills in the id, which the deletion below relies
    // on.
    store.SaveRole(first);
    Role second{0, RotateCardsStore::NextRoleCode(store.Roles()), QStringLiteral("主理")};
    store.SaveRole(second);
    EXPECT_EQ(second.code, QStringLiteral("02"));
    store.DeleteRole(second.id);
    EXPECT_EQ(store.Roles().size(), 1u);
    // The row is still there with its mark set, while Roles leaves it out. The proposal sees just
    // 01 and offers 02 again.
    EXPECT_EQ(cell(QStringLiteral("select intDel from Employee_WorkRole where intID=?"), {second.id}).toInt(), 1);
    EXPECT_EQ(RotateCardsStore::NextRoleCode(store.Roles()), QStringLiteral("02"));
    // The name of a deleted role is free again.
    Role again{0, QStringLiteral("02"), QStringLiteral("主理")};
    EXPECT_NO_THROW(store.SaveRole(again));

    Tag tag{0, QStringLiteral(" 12 "), QString()};
    store.SaveTag(tag);
    Tag twin{0, QStringLiteral("12"), QString()};
    // The first tag was stored as "12" without its spaces, so the second is recognised as a
    // duplicate.
    expectRaises([&] { store.SaveTag(twin); }, QStringLiteral("手牌号码不允许重复"));
    EXPECT_EQ(cell(QStringLiteral("select vhrCode from RotateCards where intID=?"), {tag.id}).toString(), QStringLiteral("12"));
    // A tag without a card is stored with null, not with an empty text.
    EXPECT_TRUE(cell(QStringLiteral("select vhrCardNo from RotateCards where intID=?"), {tag.id}).isNull());
    store.DeleteTag(tag.id);
    EXPECT_TRUE(store.Tags().empty());
}
