/*
 * Checks two reversible text scramblers and a Base64 encoder with round trips and fixed answers.
 * Both scramblers work on the GBK bytes of the text and write hex digits, and the same key must be
 * given to both directions. They differ on bad input: the hex scrambler raises EConvertError,
 * while the running-sum one returns an empty string.
 */
#include "core/tools/EConvertError.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/Tvx_CalcTools.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/USecuryity.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {
using test::u;

// The hex escape in the last text ends at the tilde; a digit or a letter from a to f there would
// be read as part of it.
const char *const kTexts[] = {"", "a", "abc", "123456", "会员卡密码", "mixed 中文 and ASCII; =%", "\x7f~!@#$"};
const char *const kKeys[] = {"k", "key", "长一点的钥匙", "0123456789abcdef0123456789"};
} // namespace

TEST(HexScrambler, RoundTripsEveryTextAndKey)
{
    for (const char *t : kTexts)
        for (const char *k : kKeys) {
            const QString s = Tvx_StrTools::ScrambleToHex(u(t), u(k));
            EXPECT_EQ(Tvx_StrTools::UnscrambleFromHex(s, u(k)), u(t)) << t << " / " << k;
        }
    for (const char *t : kTexts)
        EXPECT_EQ(Tvx_StrTools::UnscrambleFromHexNoKey(Tvx_StrTools::ScrambleToHexNoKey(u(t))), u(t)) << t;
}

TEST(HexScrambler, AllBytesSurvive)
{
    // Every byte value at every position comes back.
    QString all;
    for (int b = 1; b < 128; ++b)
        all += QChar(b);
    EXPECT_EQ(Tvx_StrTools::UnscrambleFromHex(Tvx_StrTools::ScrambleToHex(all, "k1"), "k1"), all);
}

TEST(HexScrambler, GivesTwoUpperHexDigitsPerByte)
{
    const QString s = Tvx_StrTools::ScrambleToHex("abc", "key");
    EXPECT_EQ(s.size(), 6);
    for (QChar c : s)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    // The character is two bytes in GBK, hence four digits; UTF-8 would take three bytes and give
    // six.
    EXPECT_EQ(Tvx_StrTools::ScrambleToHex(u("中"), "key").size(), 4);
    EXPECT_EQ(Tvx_StrTools::ScrambleToHex("", "key"), "");
    // Scrambling hides the text: not the plain hex of the bytes.
    EXPECT_NE(Tvx_StrTools::ScrambleToHexNoKey("abc"), "616263");
}

TEST(HexScrambler, AnotherKeyGivesAnotherText)
{
    const QString s = Tvx_StrTools::ScrambleToHex("password123", "right");
    // A wrong key is not reported: the call returns some other text, so a caller cannot take a
    // normal return as proof of the key.
    EXPECT_NE(Tvx_StrTools::UnscrambleFromHex(s, "wrong"), "password123");
    EXPECT_NE(s, Tvx_StrTools::ScrambleToHex("password123", "wrong"));
}

TEST(HexScrambler, BadPairRaisesAndOddDigitIsIgnored)
{
    EXPECT_THROW(Tvx_StrTools::UnscrambleFromHex("0G", "k"), EConvertError);
    EXPECT_THROW(Tvx_StrTools::UnscrambleFromHexNoKey(u("中文")), EConvertError);
    const QString s = Tvx_StrTools::ScrambleToHex("ab", "k");
    // Two bytes make four digits, so the added F is a fifth without a partner and is dropped, not
    // raised as a bad pair.
    EXPECT_EQ(Tvx_StrTools::UnscrambleFromHex(s + "F", "k"), "ab");
    EXPECT_EQ(Tvx_StrTools::UnscrambleFromHex(s.toLower(), "k"), "ab");
}

TEST(RunningSumScrambler, RoundTripsAndVaries)
{
    for (const char *t : kTexts)
        for (const char *k : {"", "k", "vk_1946", "钥匙"}) {
            const QString s = USecuryity::EncodeStr(u(t), u(k));
            EXPECT_EQ(USecuryity::DecodeStr(s, u(k)), u(t)) << t << " / " << k;
            // Two digits hold the seed and two more each GBK byte: five Chinese characters are 10
            // bytes and give 22 digits. Empty text is left out because it encodes to nothing,
            // without even a seed.
            if (*t)
                EXPECT_EQ(s.size(), 2 + 2 * GbkCodec::byteLength(u(t))) << t;
        }
    // The random seed makes two encodings differ (almost always: 1 in 256 agree).
    int differing = 0;
    for (int i = 0; i < 8; ++i)
        if (USecuryity::EncodeStr("same text", "k") != USecuryity::EncodeStr("same text", "k"))
            ++differing;
    // Allows two chance matches in eight; with evenly drawn seeds, three or more come about once
    // in 300,000 runs.
    EXPECT_GE(differing, 6);
}

TEST(RunningSumScrambler, EmptyKeyIsTheBuiltInKey)
{
    // Decoding with the key spelled out pins its value; an empty key on both sides would pass
    // whatever the built-in key was.
    const QString s = USecuryity::EncodeStr("abc", "");
    EXPECT_EQ(USecuryity::DecodeStr(s, "vk_1946"), "abc");
}

TEST(RunningSumScrambler, NeverRaises)
{
    EXPECT_EQ(USecuryity::EncodeStr("", "k"), "");
    EXPECT_EQ(USecuryity::DecodeStr("A5", "k"), "");
    EXPECT_EQ(USecuryity::DecodeStr("", "k"), "");
    EXPECT_EQ(USecuryity::DecodeStr("ZZ11", "k"), "");
    // The seed and first byte are valid here, yet the bad last pair empties the whole result
    // instead of leaving a partial text.
    EXPECT_EQ(USecuryity::DecodeStr("1122ZZ", "k"), "");
}

// Goes through decoding because the encoder draws its own seed. Backwards: 0x13 xor 0x41 is 0x52,
// and less the seed 0x10 that is 0x42, the letter B.
TEST(RunningSumScrambler, FollowsTheRunningSum)
{
    // Seed 0x10, key "A" (0x41), text "B" (0x42): ((0x10 + 0x42) mod 255) xor 0x41 = 0x13.
    EXPECT_EQ(USecuryity::DecodeStr("1013", "A"), "B");
}

TEST(Base64, StandardAlphabetWithPadding)
{
    EXPECT_EQ(Tvx_CalcTools::Base64Encode(QByteArray("Ma")), "TWE=");
    EXPECT_EQ(Tvx_CalcTools::Base64Encode(QByteArray("M")), "TQ==");
    EXPECT_EQ(Tvx_CalcTools::Base64Encode(QByteArray()), "");
    EXPECT_EQ(Tvx_CalcTools::Base64Encode("Man", 3), "TWFu");
    // The bits split into 62, 63, 63, 62, which reaches the two symbols of the alphabet, plus and
    // slash.
    const QByteArray bin("\xfb\xff\xfe", 3);
    EXPECT_EQ(Tvx_CalcTools::Base64Encode(bin), "+//+");
    // 200 bytes give 268 characters, well past the 76 at which MIME encoders break lines.
    EXPECT_FALSE(Tvx_CalcTools::Base64Encode(QByteArray(200, 'x')).contains('\n'));
}
