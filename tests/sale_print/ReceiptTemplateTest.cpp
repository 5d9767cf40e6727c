/*
 * Feeds small templates and data to ReceiptTemplate and compares the filled text, the refusal of
 * unbalanced blocks and the list of names a template uses.
 */
#include "sale/print/ReceiptTemplate.h"

#include "core/tools/Exceptions.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

namespace quellix::test {

TEST(ReceiptTemplate, FieldsBlocksAndEscaping)
{
    ReceiptTemplate::Data d;
    d.values = {{u("单号"), u("A<1>")}, {u("金额"), 12.5}, {u("零"), 0.0}, {u("有"), true}};
    // The second row has no 金额, so inside the block that field falls back to the bill's own 12.5
    // and prints 12.50.
    d.sets.insert(u("行"), {QVariantMap{{u("名"), u("甲")}, {u("金额"), 1.0}}, QVariantMap{{u("名"), u("乙")}}});
    const struct
    {
        const char *text;
        const char *expanded;
    } cases[] = {
        {"{单号}|{金额}|{没有}", "A&lt;1&gt;|12.50|"},
        {"<!--if 零-->x<!--end--><!--if !零-->y<!--end-->", "y"},
        {"<!--if 有--><!--if 金额-->{金额}<!--end--><!--end-->", "12.50"},
        {"<!--each 行-->[{名}:{金额}]<!--end-->", "[甲:1.00][乙:12.50]"},
        {"<!--each 无-->x<!--end-->z", "z"},
        {"{-0.001}", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReceiptTemplate::Expand(u(c.text), d), u(c.expanded)) << c.text;
    // A tiny negative amount rounds to zero and must lose its minus sign.
    EXPECT_EQ(ReceiptTemplate::Text(-0.001), QStringLiteral("0.00"));
}

TEST(ReceiptTemplate, UnbalancedBlocksAreRefused)
{
    // A block never closed, an end without a block, and an each without a name.
    for (const char *text : {"<!--if a-->x", "x<!--end-->", "<!--each -->x<!--end-->"}) {
        try {
            ReceiptTemplate::Expand(u(text), {});
            ADD_FAILURE() << text;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().startsWith(u("单据格式错误："))) << text;
        }
    }
}

TEST(ReceiptTemplate, NamesListsFieldsAndConditionsOnce)
{
    // The repeated a is listed once, and d is left out because it names a set of rows, not a
    // field.
    EXPECT_EQ(ReceiptTemplate::Names(u("{a}{b}<!--if c-->{a}<!--end--><!--each d-->{e}<!--end-->")),
              (QStringList{u("a"), u("b"), u("c"), u("e")}));
}

} // namespace quellix::test
