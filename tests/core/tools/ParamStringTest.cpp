/*
 * Pins the text helpers: parameter strings of name=value entries, URL escapes over GBK bytes,
 * splitting, comma-framed number sets, and padding, replacing and hexadecimal parsing. Parameter
 * strings rest on the escapes, so a value may itself hold ";" or "=", and several tests write with
 * one helper and read back with its partner. Many helpers change the string they are given, so
 * checks on one variable follow each other in order, each starting from what the last call left.
 */
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {
using test::u;
} // namespace

TEST(ParamString, LastMatchWins)
{
    // Names are decoded before they are compared, without case, and an entry with an empty name
    // can be asked for as well. A name that is not found gives an empty value.
    struct Case { const char *params, *name, *value; } cases[] = {
        {"a=1;A=2", "a", "2"},
        {"a=1;a=", "a", "1"},            // an empty value is skipped
        {"a%20b=x", "a b", "x"},
        {"A%20B=x", "a b", "x"},         // decoded names compare without case
        {"shopid=12;name=A%20B", "Name", "A B"},
        {"shopid=12;name=A%20B", "shopid", "12"},
        {"a;b=2;;c=3;", "c", "3"},       // entries without "=" and empty ones are ignored
        {"a=1", "b", ""},
        {"", "a", ""},
        {"a=x=y", "a", "x=y"},           // split at the first "="
        {"=5", "", "5"},
        {"a=%D6%D0%CE%C4", "a", "中文"}, // values are GBK bytes
        {"%D0%D5%C3%FB=x", "姓名", "x"},
        {"a= 1 ", "a", " 1 "},           // values are not trimmed
        {" a=1", "a", ""},               // nor names
        {"a=1+2", "a", "1 2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_StrTools::GetParamValue(u(c.params), u(c.name)), u(c.value)) << c.params << " / " << c.name;
}

TEST(ParamString, WritersLowerCaseAndEncode)
{
    QString p;
    Tvx_StrTools::SetParamValue(p, "ShopID", "12");
    Tvx_StrTools::SetParamValue(p, "Name", "A B");
    EXPECT_EQ(p, "shopid=12;name=A%20B");

    QString q;
    // Without the escape the ";" would end the entry, and only "A" would be read back.
    Tvx_StrTools::SetParamValue(q, "name", "A;B");
    EXPECT_EQ(q, "name=A%3BB");
    EXPECT_EQ(Tvx_StrTools::GetParamValue(q, "NAME"), "A;B");

    QString r;
    Tvx_StrTools::SetParamValue(r, u("会员"), u("张三=1"));
    EXPECT_EQ(r, "%BB%E1%D4%B1=%D5%C5%C8%FD%3D1");
    EXPECT_EQ(Tvx_StrTools::GetParamValue(r, u("会员")), u("张三=1"));
}

TEST(ParamString, ChangedEntryMovesToTheEnd)
{
    // Removing an entry takes the ";" after it. The last entry has none, so the one before it
    // stays and "a=1;b=2" becomes "a=1;;b=3"; GetParamValue ignores the empty entry. With a=2;a=3
    // it reads the new 3, because the last match wins.
    struct Case { const char *before, *name, *value, *after; } cases[] = {
        {"a=1;b=2", "b", "3", "a=1;;b=3"},
        {"a=1;b=2", "a", "3", "b=2;a=3"},
        {"a=1;b=2;c=3", "b", "9", "a=1;c=3;b=9"},
        {"shopid=5", "id", "3", "shopid=5;id=3"},   // a longer name ending alike is untouched
        {"a=1;a=2", "a", "3", "a=2;a=3"},           // only the first entry is removed
        {"", "x", "", "x="},
    };
    for (const auto &c : cases) {
        QString p = u(c.before);
        Tvx_StrTools::SetParamValue(p, u(c.name), u(c.value));
        EXPECT_EQ(p, u(c.after)) << c.before << " / " << c.name;
    }
    QString s = "a=1";
    // The strict writer trims the name before it looks for the old entry, so "  A " replaces a.
    Tvx_StrTools::SetParamValueStrict(s, "  A ", "2");
    EXPECT_EQ(s, "a=2");
}

TEST(ParamString, RawReaderIsASubstringSearch)
{
    // The name also matches at the end of a longer name, unlike in GetParamValue.
    EXPECT_EQ(Tvx_StrTools::GetParamValueRaw("xUpgradeDate=2001-01-01", "UpgradeDate"), "2001-01-01");
    // The second entry is passed over because a blank stands between its name and the "="; the
    // name must touch it. Blanks around the value are trimmed, and case is ignored.
    EXPECT_EQ(Tvx_StrTools::GetParamValueRaw("Ver=1; upgradedate = 2;UpgradeDate= 2001-01-01 ;x=1", "UpgradeDate"),
              "2001-01-01");
    EXPECT_EQ(Tvx_StrTools::GetParamValueRaw("a=%20b", "A"), "%20b"); // not decoded
    EXPECT_EQ(Tvx_StrTools::GetParamValueRaw("a=1;b=2", "c"), "");
    // The opposite of GetParamValue, which would return 2 here.
    EXPECT_EQ(Tvx_StrTools::GetParamValueRaw("a=1;A=2", "a"), "1"); // first occurrence
}

TEST(UrlEscape, EncodesGbkBytes)
{
    EXPECT_EQ(Tvx_StrTools::UrlEncode("a-b"), "a%2Db");
    // The second argument chooses "+" for a blank. UrlDecode reads both forms as a blank.
    EXPECT_EQ(Tvx_StrTools::UrlEncode(" ", true), "+");
    EXPECT_EQ(Tvx_StrTools::UrlEncode(" "), "%20");
    // Only letters and digits stay as they are; even marks that URLs commonly leave alone are
    // escaped.
    EXPECT_EQ(Tvx_StrTools::UrlEncode("Az09_.~"), "Az09%5F%2E%7E");
    EXPECT_EQ(Tvx_StrTools::UrlEncode(u("中")), "%D6%D0");
    // No GBK form: its GB18030 four bytes, never "?" (a member saved with it is found by it).
    EXPECT_EQ(Tvx_StrTools::UrlEncode(u("😀")), "%949%FC6");
    // The four bytes are 94 39 FC 36. 39 and 36 are the digits 9 and 6, so they stand unescaped,
    // and the decoder must join them to the escaped bytes around them without touching the
    // neighbouring characters.
    EXPECT_EQ(Tvx_StrTools::UrlEncode(u("中😀文")), "%D6%D0%949%FC6%CE%C4");
}

// Text outside GBK arrives whole; a lone surrogate (no character at all) is still "?",
// and broken bytes that only look like a four-byte form stay replaced.
TEST(UrlEscape, TextOutsideGbkRoundTrips)
{
    // Covers surrogate pairs at the start, in the middle and beside the separators of a parameter
    // string.
    const char *texts[] = {"😀", "美甲😀店", "𠀀字", "a😀b;c=%", "€"};
    for (const char *t : texts)
        EXPECT_EQ(Tvx_StrTools::UrlDecode(Tvx_StrTools::UrlEncode(u(t))), u(t)) << t;
    EXPECT_EQ(Tvx_StrTools::UrlEncode(QString(QChar(0xD800))), "%3F");
    EXPECT_EQ(Tvx_StrTools::UrlDecode(QStringLiteral("%81%30")), QString(QChar(0xFFFD)) + QLatin1Char('0'));
}

TEST(UrlEscape, DecodesEitherCaseAndKeepsTheRest)
{
    // An escape cut off by the end of the text stays as it stands, and characters that were never
    // escaped pass through.
    struct Case { const char *in, *out; } cases[] = {
        {"a%2db", "a-b"}, {"a%2Db", "a-b"}, {"a+b", "a b"}, {"%d6%D0", "中"}, {"中%20文", "中 文"},
        {"100%", "100%"}, {"%4", "%4"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_StrTools::UrlDecode(u(c.in)), u(c.out)) << c.in;
    // Two characters that are not both hexadecimal give the byte 0.
    EXPECT_EQ(Tvx_StrTools::UrlDecodeBytes("a%zzb"), QByteArray("a\0b", 3));
    // One valid digit is not enough: the 4 is lost and the whole escape becomes a single zero
    // byte. The explicit length makes that byte count in the comparison.
    EXPECT_EQ(Tvx_StrTools::UrlDecodeBytes("%4g"), QByteArray("\0", 1));
}

TEST(UrlEscape, RoundTripsAnyText)
{
    // Includes a plain "+", which must be escaped on the way out or it would come back as a blank.
    const char *texts[] = {"", "plain", "a b;c=d%e+f", "会员卡 No.1；", "\x01\x7f"};
    for (const char *t : texts)
        EXPECT_EQ(Tvx_StrTools::UrlDecode(Tvx_StrTools::UrlEncode(u(t))), u(t)) << t;
}

TEST(Split, TakeHeadByChar)
{
    QString s = "ab|cd|e";
    QString head;
    Tvx_StrTools::TakeHeadByChar(s, '|', head, true);
    EXPECT_EQ(head, "ab");
    EXPECT_EQ(s, "cd|e");
    // The last argument decides whether the head and its delimiter are cut from the source; with
    // false the source stays as it was.
    Tvx_StrTools::TakeHeadByChar(s, '|', head, false);
    EXPECT_EQ(head, "cd");
    EXPECT_EQ(s, "cd|e");
    s = "xyz";
    Tvx_StrTools::TakeHeadByChar(s, '|', head, false); // no delimiter: the source empties anyway
    EXPECT_EQ(head, "xyz");
    EXPECT_EQ(s, "");
}

TEST(Split, TakeHeadBySubStr)
{
    QString s = "oneABtwoabthree";
    QString head = "old";
    // The search respects case, so the "AB" after "one" is passed over and belongs to the head.
    Tvx_StrTools::TakeHeadBySubStr(s, "ab", head, true);
    EXPECT_EQ(head, "oneABtwo");
    EXPECT_EQ(s, "three");
    s = "abc";
    // An empty delimiter takes nothing: the head is cleared and the source stays. A delimiter that
    // is not found, as with "zz" below, moves the whole source into the head.
    Tvx_StrTools::TakeHeadBySubStr(s, "", head, true);
    EXPECT_EQ(head, "");
    EXPECT_EQ(s, "abc");
    s = "";
    head = "old";
    Tvx_StrTools::TakeHeadBySubStr(s, "x", head, true);
    EXPECT_EQ(head, "");
    s = "abc";
    Tvx_StrTools::TakeHeadBySubStr(s, "zz", head, true);
    EXPECT_EQ(head, "abc");
    EXPECT_EQ(s, "");
}

TEST(Split, SplitToArrayKeepsInnerEmptyItems)
{
    // A trailing delimiter ends the last item and does not open another, so ";" holds one empty
    // item and "a;;b;" three.
    struct Case { const char *in; QStringList out; } cases[] = {
        {"a;;b;", {"a", "", "b"}},
        {";a", {"", "a"}},
        {"", {}},
        {"a", {"a"}},
        {";", {""}},
        {"中;文", {"中", "文"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_StrTools::SplitToArray(u(c.in), ';'), c.out) << c.in;
}

TEST(EnumString, ReadsItemsInTurn)
{
    // A set has a comma before and after each item. Taking the last item empties the string, and
    // an empty string then ends the reading with false instead of an exception.
    QString s = ",12,";
    int n = 0;
    EXPECT_TRUE(Tvx_StrTools::NextEnumValue(s, n));
    EXPECT_EQ(n, 12);
    EXPECT_EQ(s, "");
    EXPECT_FALSE(Tvx_StrTools::NextEnumValue(s, n));

    s = ",1,5,";
    EXPECT_TRUE(Tvx_StrTools::NextEnumValue(s, n));
    EXPECT_EQ(n, 1);
    // The comma after the taken item stays as the opening one of the rest, so the string is well
    // formed for the next call.
    EXPECT_EQ(s, ",5,");
    EXPECT_TRUE(Tvx_StrTools::NextEnumValue(s, n));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(s, "");

    s = ",-3,";
    EXPECT_TRUE(Tvx_StrTools::NextEnumValue(s, n));
    EXPECT_EQ(n, -3);
}

TEST(EnumString, MalformedTextRaisesAndStays)
{
    // In turn: no opening comma, no closing comma, no number, an empty item, a number beyond 32
    // bits, and a blank inside an item.
    const char *bad[] = {"1,5,", ",5", ",x,", ",,", ",99999999999,", ",5 ,"};
    for (const char *b : bad) {
        QString s = b;
        int n = 7;
        try {
            Tvx_StrTools::NextEnumValue(s, n);
            ADD_FAILURE() << "no exception for " << b;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u("枚举字串有误 !"));
        }
        // The string and the number change only on success, so a caller that catches the exception
        // still has both as they were.
        EXPECT_EQ(s, QString(b));
        EXPECT_EQ(n, 7);
    }
}

TEST(EnumString, AppendBuildsTheSet)
{
    QString s;
    // The first value brings both commas, later ones add only the closing one: ",1," then ",1,5,".
    for (int v : {1, 5, 9})
        Tvx_StrTools::AppendEnumValue(s, v);
    EXPECT_EQ(s, ",1,5,9,");
}

TEST(Lists, IndexOfObjectAndString)
{
    QList<QPair<QString, int>> list = {{"a", 3}, {"b", 7}, {"c", 7}};
    // Two entries hold 7, and the first position is returned.
    EXPECT_EQ(Tvx_StrTools::IndexOfObject(list, 7), 1);
    EXPECT_EQ(Tvx_StrTools::IndexOfObject(list, 8), -1);
    EXPECT_EQ(Tvx_StrTools::IndexOfString({"Ab", "ab"}, "ab"), 1);
    EXPECT_EQ(Tvx_StrTools::IndexOfString({"Ab"}, "AB"), -1);
}

TEST(Formatting, IntToZeroPadStr)
{
    EXPECT_EQ(Tvx_StrTools::IntToZeroPadStr(7, 3), "007");
    // A number longer than the width loses its leading digits. Zeros go in front of the finished
    // text, so -5 in width 3 becomes "0-5", with the sign inside.
    EXPECT_EQ(Tvx_StrTools::IntToZeroPadStr(1234, 3), "234");
    EXPECT_EQ(Tvx_StrTools::IntToZeroPadStr(-5, 3), "0-5");
    EXPECT_EQ(Tvx_StrTools::IntToZeroPadStr(0, 1), "0");
}

TEST(Formatting, PadStringCountsGbkBytes)
{
    // Mode 0 pads on the right, 2 on the left and 1 on both sides with the odd one on the right:
    // "abc" in 6 gets one before and two after. Each Chinese character takes two bytes, so width 5
    // holds only two of them, and the spare byte is not padded.
    struct Case { const char *in; int width; int mode; const char *out; } cases[] = {
        {"abc", 6, 1, "*abc**"}, {"abc", 6, 2, "***abc"}, {"abc", 6, 0, "abc***"}, {"abcdef", 4, 0, "abcd"},
        {"abc", 3, 1, "abc"},    {"中", 4, 1, "*中*"},    {"中文字", 5, 0, "中文"}, // never half a character
        {"", 2, 2, "**"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_StrTools::PadString(u(c.in), c.width, '*', c.mode), u(c.out)) << c.in << " " << c.mode;
    EXPECT_EQ(Tvx_StrTools::PadString("a", 300, ' ', 2).size(), 300);
}

TEST(Formatting, AppendAndCondition)
{
    QString w;
    Tvx_StrTools::AppendAndCondition(w, "a=1");
    // An empty condition adds nothing, not even the " and ".
    Tvx_StrTools::AppendAndCondition(w, "");
    Tvx_StrTools::AppendAndCondition(w, "b=2");
    EXPECT_EQ(w, "a=1 and b=2");
}

TEST(Formatting, ReplaceAllDoesNotRescan)
{
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("abab", "ab", ""), "");
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("x", "x", "y"), "y");
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("AAAA", "A", "BB"), "BBBBBBBB");
    // The first two letters become "a" and the third is kept. Looking again at the result would
    // find "aa" once more and end with "a".
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("aaa", "aa", "a"), "aa");
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("Ab", "ab", "x"), "Ab");
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("where [sLookUp]", "[sLookUp]", "a=1"), "where a=1");
    EXPECT_EQ(Tvx_StrTools::ReplaceAll("abc", "", "x"), "abc");
}

TEST(Formatting, ReplaceTags)
{
    // Stands for a caller's lookup that knows every tag except one.
    const auto resolve = [](const QString &name) -> QString {
        if (name == "Bad")
            throw Exception("no such tag");
        return "<" + name + ">";
    };
    // A closed tag that cannot be resolved stays in the text with its braces, while an unclosed
    // one is dropped. An unclosed tag takes the rest of the text as its name, and an empty name
    // gives nothing rather than "<>".
    struct Case { const char *in, *out; } cases[] = {
        {"Dear {MemberName}, {Money}.", "Dear <MemberName>, <Money>."},
        {"a{Bad}b", "a{Bad}b"},
        {"a{}b", "ab"},
        {"a{Tail", "a<Tail>"},
        {"a{Bad", "a"},
        {"a{", "a"},
        {"no tags", "no tags"},
        {"x}y", "x}y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_StrTools::ReplaceTags(u(c.in), '{', '}', resolve), u(c.out)) << c.in;
    // Without a resolver, closed and unclosed tags alike disappear.
    EXPECT_EQ(Tvx_StrTools::ReplaceTags("a{X}b{Y", '{', '}', {}), "ab");
}

TEST(Formatting, HexToInt)
{
    // One trailing H in either case is accepted. Text that is not hexadecimal gives 0, so the
    // result alone does not tell "12G" from a real zero.
    struct Case { const char *in; qint64 out; } cases[] = {
        {"FF", 255}, {"ffh", 255}, {"1A2B", 0x1A2B}, {"", 0}, {"H", 0}, {"12G", 0}, {"0x10", 0}, {"7FFFFFFFFFFFFFFF", 0x7FFFFFFFFFFFFFFF},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_StrTools::HexToInt(c.in), c.out) << c.in;
}

TEST(Formatting, CharFilters)
{
    EXPECT_TRUE(Tvx_StrTools::IsDigitChar('0'));
    EXPECT_FALSE(Tvx_StrTools::IsDigitChar('a'));
    // The bounds are decimal: 20 and 127 belong to the range, 19 does not, so some control
    // characters count as text.
    EXPECT_TRUE(Tvx_StrTools::IsAsciiTextChar(QChar(20)));
    EXPECT_TRUE(Tvx_StrTools::IsAsciiTextChar(QChar(127)));
    EXPECT_FALSE(Tvx_StrTools::IsAsciiTextChar(QChar(19)));
    EXPECT_FALSE(Tvx_StrTools::IsAsciiTextChar(QChar(0x4E2D)));
}

TEST(Formatting, NewGuidHexStrGivesSixteenHexDigits)
{
    // Sixteen digits are half of what a full GUID has. They must be capitals, or the loop below
    // fails.
    const QString a = Tvx_StrTools::NewGuidHexStr();
    const QString b = Tvx_StrTools::NewGuidHexStr();
    EXPECT_EQ(a.size(), 16);
    EXPECT_NE(a, b);
    for (QChar c : a)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << a.toStdString();
}
