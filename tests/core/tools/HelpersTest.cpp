/*
 * Pins the exact results of small static helpers for delimited lists, full-width text, amounts,
 * file paths and rounding-up division. Most tests are tables of input and expected output run
 * through one loop, which streams the input after the check so that a failing row names itself.
 * The list reader and writer are also run against each other, since what one writes the other must
 * give back. No test depends on another, and the only files made live in a temporary directory
 * that goes with its test.
 */
#include "core/tools/EConvertError.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TStrTools.h"
#include "core/tools/Tvx_FileTools.h"
#include "core/tools/Tvx_Tools.h"
#include "core/tools/UPublicKW.h"
#include "tests/testmain/TestText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {
using test::u;
} // namespace

TEST(DelimitedList, AddAndGetValues)
{
    QString list;
    TStrTools::AddValue(list, "Name", "A B");
    TStrTools::AddValue(list, "Code", "7");
    // The blank in the value puts quotes around the whole item, name included, so GetValue has to
    // undo them before it looks for the "=". Names compare without case.
    EXPECT_EQ(list, "\"Name=A B\",Code=7");
    EXPECT_EQ(TStrTools::GetValue(list, "name"), "A B");
    EXPECT_EQ(TStrTools::GetValue(list, "CODE"), "7");
    EXPECT_EQ(TStrTools::GetValue(list, "none"), "");
    EXPECT_EQ(TStrTools::GetValue("a=1,a=2", "a"), "1"); // the first item wins
}

TEST(DelimitedList, ReadsTheListText)
{
    // A trailing comma opens one more item, so "a," gives two, while the empty text gives none. A
    // quote that is never closed runs to the end of the text.
    struct Case { const char *in; QStringList out; } cases[] = {
        {"a,b", {"a", "b"}},
        {"a b", {"a", "b"}},                    // an unquoted blank separates too
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"  a  ,  b  ", {"a", "b"}},
        {"\"open", {"open"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStrTools::ReadDelimited(c.in), c.out) << c.in;
}

TEST(DelimitedList, WritesQuotesWhereNeeded)
{
    EXPECT_EQ(TStrTools::WriteDelimited({"a", "b c", "d,e", "f\"g", ""}), "a,\"b c\",\"d,e\",\"f\"\"g\",");
    // A lone empty item needs its quotes: written as nothing it would read back as an empty list.
    // Among other items the commas already show it.
    EXPECT_EQ(TStrTools::WriteDelimited({""}), "\"\"");
    const QStringList items = {"x=1", "y=a b", "z=\"q\"", u("中文=值")};
    EXPECT_EQ(TStrTools::ReadDelimited(TStrTools::WriteDelimited(items)), items);
}

TEST(DelimitedList, HasWildcard)
{
    // Only "?" counts as a wildcard here; "*" is ordinary text.
    EXPECT_TRUE(TStrTools::HasWildcard("a?b"));
    EXPECT_FALSE(TStrTools::HasWildcard("a*b"));
}

TEST(WideSplit, EveryDelimiterCountsAndTheTailIsKept)
{
    // In "aaa" the delimiter "aa" matches at 0 and at 1, so the search moves on by one character,
    // not past the match. Two matches make three parts, all empty. An empty delimiter leaves the
    // text whole.
    struct Case { const char *text, *delim; QStringList out; } cases[] = {
        {"a||b||c", "||", {"a", "b", "c"}},
        {"", "||", {""}},
        {"a||", "||", {"a", ""}},
        {"||a", "||", {"", "a"}},
        {"aaa", "aa", {"", "", ""}}, // overlapping matches each count
        {"中文，英文", "，", {"中文", "英文"}},
        {"abc", "", {"abc"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStrTools::SplitByWideDelimiter(u(c.text), u(c.delim)), c.out) << c.text;
}

TEST(PublicKW, GetBetween)
{
    EXPECT_EQ(UPublicKW::GetBetween("x[abc]y[z]", '[', ']'), "abc");
    EXPECT_EQ(UPublicKW::GetBetween("   ", '[', ']'), "");
    EXPECT_EQ(UPublicKW::GetBetween("abc]", '[', ']'), "");
    // The closing mark must come after the opening one; a pair in the wrong order gives nothing,
    // as does a missing mark.
    EXPECT_EQ(UPublicKW::GetBetween("a]b[c", '[', ']'), "");
    EXPECT_EQ(UPublicKW::GetBetween("[]", '[', ']'), "");
}

TEST(PublicKW, FullWidthToHalfWidth)
{
    // In GBK a full-width form is A3 followed by the ASCII code plus 80 hex. The full-width yen
    // sign is A3 A4, and A4 less 80 is 24, the dollar sign, hence the row that turns ￥ into $.
    struct Case { const char *in, *out; } cases[] = {
        {"ＡＢ１", "AB1"},
        {"　", "   "},          // the full-width blank becomes three
        {"abc", "abc"},
        {"会员Ｎｏ．１２", "会员No.12"},
        {"你好。中国", "你好。中国"}, // punctuation whose second byte is A3 stays whole
        {"【卡】、《书》", "【卡】、《书》"},
        {"￥５", "$5"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UPublicKW::FullWidthToHalfWidth(u(c.in)), u(c.out)) << c.in;
}

TEST(PublicKW, NewGuidStrHasBracesAndDashes)
{
    const QString g = UPublicKW::NewGuidStr();
    // 32 digits, 4 dashes and 2 braces make 38. The brace is at 0 and the first eight digits at 1
    // to 8, so the first dash is at 9.
    EXPECT_EQ(g.size(), 38);
    EXPECT_TRUE(g.startsWith('{') && g.endsWith('}'));
    EXPECT_EQ(g, g.toUpper());
    EXPECT_EQ(g[9], '-');
    EXPECT_NE(g, UPublicKW::NewGuidStr());
}

TEST(PublicKW, GetExePathIsTheHomeWithASeparator)
{
    const QString p = UPublicKW::GetExePath();
    EXPECT_TRUE(p.endsWith(QDir::separator()));
    // cleanPath drops the trailing separator, so the two paths can be compared although only one
    // carries it.
    EXPECT_EQ(QDir::cleanPath(p), QDir::cleanPath(ProgramHome::path()));
}

TEST(PublicKW, AbsIntPart)
{
    // The sign is dropped and the fraction cut, not rounded. The literal 99.9999999999999999 is
    // already 100 as a double, and 2147483647 is the largest value that fits.
    struct Case { double in; int out; } cases[] = {
        {-12.75, 12}, {12.75, 12}, {0.5, 0}, {0.0, 0}, {2147483647.0, 2147483647}, {99.9999999999999999, 100}, {1e-4, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UPublicKW::AbsIntPart(c.in), c.out) << c.in;
    EXPECT_THROW(UPublicKW::AbsIntPart(1e20), EConvertError);         // needs an exponent
    EXPECT_THROW(UPublicKW::AbsIntPart(3000000000.0), EConvertError); // beyond 32 bits
    EXPECT_THROW(UPublicKW::AbsIntPart(1e-6), EConvertError);         // "1E-6"
}

TEST(PublicKW, VarToFloatDef0)
{
    // A null counts as 0 whether or not it has a type. An empty string is not null and raises,
    // like any other text that is no number.
    EXPECT_EQ(UPublicKW::VarToFloatDef0(QVariant()), 0.0);
    EXPECT_EQ(UPublicKW::VarToFloatDef0(QVariant(QMetaType(QMetaType::Double))), 0.0);
    EXPECT_EQ(UPublicKW::VarToFloatDef0(12.5), 12.5);
    EXPECT_EQ(UPublicKW::VarToFloatDef0(7), 7.0);
    EXPECT_EQ(UPublicKW::VarToFloatDef0(" -1.5e2 "), -150.0);
    EXPECT_THROW(UPublicKW::VarToFloatDef0(QString("")), EConvertError);
    EXPECT_THROW(UPublicKW::VarToFloatDef0("12a"), EConvertError);
    EXPECT_THROW(UPublicKW::VarToFloatDef0("1,234"), EConvertError);
    EXPECT_THROW(UPublicKW::VarToFloatDef0(true), EConvertError); // its text is "true"
}

TEST(FilePath, SplitFileName)
{
    // The extension keeps its dot and starts at the last dot of the file name; a dot in a folder
    // name does not count. The folder loses its trailing separator.
    struct Case { const char *path, *folder, *ext, *name; } cases[] = {
        {"C:\\a\\b.txt", "C:/a", ".txt", "b"},
        {"C:\\a.b\\file", "C:/a.b", "", "file"},
        {"readme", "", "", "readme"},
        {"/opt/q/Data/QuellixDB.db", "/opt/q/Data", ".db", "QuellixDB"},
        {"Data\\back.2026.zip", "Data", ".zip", "back.2026"},
        {"dir\\", "dir", "", ""},
    };
    for (const auto &c : cases) {
        // The "x" shows that each output is overwritten, even where the result is empty.
        QString folder = "x", ext = "x", name = "x";
        Tvx_FileTools::SplitFileName(c.path, folder, ext, name);
        EXPECT_EQ(folder, QDir::toNativeSeparators(c.folder)) << c.path;
        EXPECT_EQ(ext, QString(c.ext)) << c.path;
        EXPECT_EQ(name, QString(c.name)) << c.path;
    }
}

TEST(FilePath, JoinPath)
{
    // Exactly one separator joins the parts, whichever side brings it. An empty relative path
    // gives an empty result, not the folder; an empty folder adds no leading separator.
    struct Case { const char *folder, *rel, *out; } cases[] = {
        {"C:\\x", "\\y.ini", "C:/x/y.ini"},
        {"C:\\x\\", "y.ini", "C:/x/y.ini"},
        {"C:\\x", "", ""},
        {"", "FReports\\a.fr3", "FReports/a.fr3"},
        {"/home/q", "Data/QuellixDB.db", "/home/q/Data/QuellixDB.db"},
        {"/home/q/", "/Data", "/home/q/Data"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_FileTools::JoinPath(c.folder, c.rel), QDir::toNativeSeparators(c.out)) << c.folder << " + " << c.rel;
}

TEST(FilePath, FileSizeAndDelete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    // Closing flushes the buffered bytes, so the size on disk is the full 1234, and releases the
    // file for the delete.
    f.close();
    EXPECT_EQ(Tvx_FileTools::GetFileSize(path), 1234);
    // A missing file and a folder both report 0, so 0 does not tell an empty file from no file.
    EXPECT_EQ(Tvx_FileTools::GetFileSize(dir.filePath("none")), 0);
    EXPECT_EQ(Tvx_FileTools::GetFileSize(dir.path()), 0);
    EXPECT_TRUE(Tvx_FileTools::DeleteFileIfAny(path));
    EXPECT_FALSE(Tvx_FileTools::DeleteFileIfAny(path));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Arithmetic, CeilDiv)
{
    // Rounds towards the larger number: 10/3 gives 4 and -5/3 gives -1. A divisor of zero or below
    // gives 0 instead of a division.
    struct Case { qint64 a, b, out; } cases[] = {{10, 3, 4}, {9, 3, 3}, {0, 3, 0}, {5, 0, 0}, {-5, 3, -1}, {5, -1, 0}, {1, 1, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(Tvx_Tools::CeilDiv(c.a, c.b), c.out) << c.a << "/" << c.b;
}
