// The pick-list text of a field and the editor's label: own items survive a
// store and load whatever they hold; run-time list names are not items.
#include "members/extra/ExtraFieldItems.h"

#include <gtest/gtest.h>

namespace quellix::test {

using Items = QList<ExtraFieldItems::Item>;

TEST(ExtraFieldItems, OwnItemsSurviveAStoreAndLoad)
{
    const Items shortItems{{0, QStringLiteral("A & B")}, {0, QStringLiteral("1,2")}, {0, QStringLiteral("短 文字")}};
    const QString text = ExtraFieldItems::Encode(1, shortItems);
    // Three items need two separators, so a third '&' would mean the one inside "A & B" was
    // written raw, and Decode would split that item in two.
    EXPECT_EQ(text.count(QLatin1Char('&')), 2);
    EXPECT_FALSE(text.contains(QLatin1Char(' ')));
    EXPECT_EQ(ExtraFieldItems::Decode(1, text), shortItems);

    const Items checkItems{{1, QStringLiteral("A,B")}, {3, QStringLiteral("C&D E")}};
    const QString checkText = ExtraFieldItems::Encode(6, checkItems);
    // Type 6 writes each item as key, comma, text, so the gap between keys 1 and 3 has to survive.
    // The check stops after "1,A" because the comma inside "A,B" belongs to the text and must not
    // read as a second key separator.
    EXPECT_TRUE(checkText.startsWith(QStringLiteral("1,A")));
    EXPECT_TRUE(checkText.contains(QStringLiteral("&3,C")));
    EXPECT_EQ(ExtraFieldItems::Decode(6, checkText), checkItems);
}

TEST(ExtraFieldItems, SpacesAreWrittenAsPlus)
{
    EXPECT_EQ(ExtraFieldItems::Encode(1, {{0, QStringLiteral("a b")}, {0, QStringLiteral("c")}}), QStringLiteral("a+b&c"));
}

TEST(ExtraFieldItems, ListNamesAndEmptyTextsHoldNoItems)
{
    for (const QString &text : {QStringLiteral("[{ServiceItems}]"), QStringLiteral("[{ProductItems}]"),
                                QStringLiteral("[{Employee}]"), QString()}) {
        EXPECT_TRUE(ExtraFieldItems::Decode(1, text).isEmpty()) << text.toStdString();
    }
    EXPECT_TRUE(ExtraFieldItems::IsListSource(QStringLiteral("[{Employee}]")));
    // Without the brackets and braces the same word is ordinary text, which a user may have typed
    // as an item.
    EXPECT_FALSE(ExtraFieldItems::IsListSource(QStringLiteral("Employee")));
}

TEST(ExtraFieldItems, TypeDefaults)
{
    // Long text (4) has a width of 50 although it is hidden by default, so a hidden field does not
    // imply width 0. No type 5 is covered here.
    const struct
    {
        int type;
        int width;
        bool show;
    } cases[] = {{1, 20, true}, {2, 5, true}, {3, 10, true}, {4, 50, false}, {6, 0, false}, {7, 0, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(ExtraFieldItems::DefaultListWidth(c.type), c.width) << c.type;
        EXPECT_EQ(ExtraFieldItems::DefaultListShow(c.type), c.show) << c.type;
    }
}

TEST(ExtraFieldItems, LabelsAreCutToTenBytesAndRightAligned)
{
    // A Chinese character counts as two bytes. The seven characters of the first name make 14
    // bytes and are cut to five; "爱好" makes 4 and gets six spaces in front. In the last case 1 + 5
    // * 2 = 11 bytes, the cut at 10 falls inside "与", and the 9 bytes left are padded with one
    // space.
    const struct
    {
        QString name;
        QString label;
    } cases[] = {
        {QStringLiteral("会员爱好与习惯"), QStringLiteral("会员爱好与")},
        {QStringLiteral("爱好"), QStringLiteral("      爱好")},
        {QStringLiteral("abc"), QStringLiteral("       abc")},
        // A double-byte character the cut would split is dropped.
        {QStringLiteral("a会员爱好与"), QStringLiteral(" a会员爱好")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtraFieldItems::EditorLabel(c.name), c.label) << c.name.toStdString();
}

} // namespace quellix::test
