/*
 * Checks the reading of an options string made of key=value pairs separated by semicolons.
 * GetValue finds the text of a key, and the visibility switches and the title comparison follow
 * the same rules for trimming and letter case.
 */
#include "core/tools/TSystemEx.h"

#include <gtest/gtest.h>

using quellix::TSystemEx;

namespace {

// The strings are UTF-8 and are converted in the test body.
struct ValueCase
{
    const char *options;
    const char *key;
    const char *expected;
};

class SystemExValue : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(SystemExValue, ReadsTheKeysValue)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(TSystemEx::GetValue(QString::fromUtf8(c.options), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
}

// An empty result can mean a missing key, an empty value or a malformed entry, and callers cannot
// tell these apart. An entry with two equals signs is skipped whole, not cut at the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemExValue,
    ::testing::Values(ValueCase{"Title=沙龙;LogoVisible=0", "LogoVisible", "0"},
                      ValueCase{"LogoVisible=1;LogoVisible=0", "LogoVisible", "0"},   // the last wins
                      ValueCase{"LogoVisible=0;LogoVisible=1", "LogoVisible", "1"},
                      ValueCase{" LogoVisible =  0 ;", "LogoVisible", "0"},          // trimmed
                      ValueCase{"logovisible=0", "LogoVisible", ""},                 // keys keep their case
                      ValueCase{"LogoVisible=0=1;HelpVisible", "LogoVisible", ""},   // not one pair
                      ValueCase{"HelpVisible", "HelpVisible", ""},
                      ValueCase{"", "Title", ""},
                      ValueCase{"Title=A;Title=B", "Title", "B"}));

// Anything but a trimmed 0 leaves the switch on, including an empty value, "no" or a missing key.
// A key in the wrong case counts as missing, so its 0 has no effect.
TEST(SystemEx, ASwitchIsOffOnlyForZero)
{
    EXPECT_FALSE(TSystemEx::LogoVisible(QStringLiteral("LogoVisible= 0 ")));
    EXPECT_TRUE(TSystemEx::LogoVisible(QStringLiteral("logoVisible=0")));
    EXPECT_TRUE(TSystemEx::HelpVisible(QStringLiteral("HelpVisible=")));
    EXPECT_TRUE(TSystemEx::OnLineVisible(QStringLiteral("OnLineVisible=no")));
    EXPECT_FALSE(TSystemEx::OnLineVisible(QStringLiteral("OnLineVisible=0")));
    EXPECT_FALSE(TSystemEx::ServerInfoVisible(QStringLiteral("ServerInfoVisible=0")));
    EXPECT_FALSE(TSystemEx::MemberWeightLossVisible(QStringLiteral("MemberWeightLossVisible=0")));
    EXPECT_TRUE(TSystemEx::MemberWeightLossVisible(QString()));
}

TEST(SystemEx, TitleIsComparedExactly)
{
    // Spaces around the stored title are trimmed before comparing.
    EXPECT_TRUE(TSystemEx::TitleIs(QStringLiteral("Title= 沙龙 ;HelpVisible=0"), QStringLiteral("沙龙")));
    EXPECT_FALSE(TSystemEx::TitleIs(QStringLiteral("Title=Salon"), QStringLiteral("salon")));
    EXPECT_FALSE(TSystemEx::TitleIs(QStringLiteral("HelpVisible=0"), QStringLiteral("沙龙")));
}

} // namespace
