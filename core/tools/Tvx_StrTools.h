#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace quellix {

// The text helpers every module shares: parameter strings (the argument of
// remote calls and of many hand-overs), their URL escapes over GBK bytes,
// splitting, enumeration strings, tag expansion and the hexadecimal scrambler.
// Keeps no state; every operation may run on any thread.
class Tvx_StrTools
{
public:
    // Delphi's Trim: every character up to the blank (U+0020) counts as
    // space and goes from both ends; a view into `text`.
    static QStringView TrimBlanks(QStringView text);

    // --- Parameter strings: "name=value;name=value" -------------------------

    // The decoded value of the last entry whose decoded name equals `name`
    // without regard to ASCII case; entries without "=" or with an empty value
    // are skipped. '' when nothing matches. `name` is not trimmed.
    static QString GetParamValue(const QString &params, const QString &name);
    // The raw text after the first `name` + "=" found anywhere (case-blind
    // substring search, so "xUpgradeDate=" answers "UpgradeDate"), up to the
    // next ";" and trimmed; not decoded.
    static QString GetParamValueRaw(const QString &params, const QString &name);
    // Removes the first entry named like `name` (lower-cased and encoded) and
    // appends the new entry at the end, so a changed entry moves last.
    static void SetParamValue(QString &params, const QString &name, const QString &value);
    // The same with `name` trimmed of surrounding blanks first.
    static void SetParamValueStrict(QString &params, const QString &name, const QString &value);

    // --- URL escapes over GBK bytes ------------------------------------------

    // Letters and digits stay; a blank becomes "+" when asked, else "%20";
    // every other GBK byte becomes "%" and two upper-case hex digits.
    static QString UrlEncode(const QString &text, bool spaceAsPlus = false);
    // "%XY" becomes the byte XY (a pair that is not hexadecimal gives byte 0),
    // "+" a blank; the bytes are read back as GBK.
    static QString UrlDecode(const QString &text);
    static QByteArray UrlEncodeBytes(const QByteArray &bytes, bool spaceAsPlus = false);
    static QByteArray UrlDecodeBytes(const QByteArray &bytes);

    // --- Splitting --------------------------------------------------------------

    // head = the text before the first `ch`; with keepRest the source keeps
    // what follows it. Without `ch`, head = the whole source and the source
    // becomes empty.
    static void TakeHeadByChar(QString &source, QChar ch, QString &head, bool keepRest);
    static void TakeHeadByWideChar(QString &source, QChar ch, QString &head, bool keepRest);
    // The same with a delimiter text compared with case; an empty source or
    // delimiter gives an empty head and leaves the source as it was.
    static void TakeHeadBySubStr(QString &source, const QString &delim, QString &head, bool keepRest);
    // Items between the delimiters: empty items are kept, a trailing
    // delimiter adds none, an empty text gives none.
    static QStringList SplitToArray(const QString &text, QChar ch);

    // --- Enumeration strings: ",1,5,9," --------------------------------------

    // False for an empty text; otherwise takes the first number and leaves the
    // rest from its closing ",". Raises "枚举字串有误 !" on a malformed text,
    // leaving it as it was.
    static bool NextEnumValue(QString &text, int &value);
    static void AppendEnumValue(QString &text, int value);

    // --- Lists -------------------------------------------------------------------

    // Index of the first item whose attached key (`.second` of a pair) is `n`.
    template<typename List>
    static int IndexOfObject(const List &list, qint64 n)
    {
        int i = 0;
        for (const auto &item : list) {
            if (qint64(item.second) == n)
                return i;
            ++i;
        }
        return -1;
    }
    // Index of the first item equal to `text` with case, else -1.
    static int IndexOfString(const QStringList &list, const QString &text);

    // --- Formatting and small conversions --------------------------------------

    // The last `count` characters of count+1 zeros and the number: (7,3) 007.
    static QString IntToZeroPadStr(qint64 n, int count);
    // Pads to `width` GBK bytes: mode 1 centres, 2 fills on the left, any
    // other on the right. A longer text is cut to `width` bytes.
    static QString PadString(const QString &text, int width, QChar fill, int mode);
    // Joins a condition to an SQL condition text with " and ".
    static void AppendAndCondition(QString &where, const QString &cond);
    // Every occurrence of `from` (with case, left to right, no overlap) is
    // replaced; the inserted text is not searched again.
    static QString ReplaceAll(const QString &text, const QString &from, const QString &to);

    // Answers the text of a tag; may throw to leave the tag as written.
    using TagResolver = std::function<QString(const QString &)>;
    // Expands startCh + name + endCh through `resolve` (the SMS templates).
    static QString ReplaceTags(const QString &text, QChar startCh, QChar endCh, const TagResolver &resolve);

    // Hex digits with one optional trailing "H"; anything else gives 0.
    static qint64 HexToInt(const QString &text);
    static bool IsDigitChar(QChar c);
    // Codes 20 to 127 (decimal 20, not the blank).
    static bool IsAsciiTextChar(QChar c);
    // 16 upper-case hex digits picked from a new GUID: a random sign.
    static QString NewGuidHexStr();

    // --- The keyed hexadecimal scrambler -----------------------------------------

    // Two upper-case hex digits per GBK byte; hides text from a casual look,
    // no more. '' for an empty text.
    static QString ScrambleToHex(const QString &text, const QString &key);
    // Reverses ScrambleToHex with the same key; a pair that is not hexadecimal
    // raises EConvertError; a final single digit is ignored.
    static QString UnscrambleFromHex(const QString &scrambled, const QString &key);
    static QString ScrambleToHexNoKey(const QString &text);
    static QString UnscrambleFromHexNoKey(const QString &scrambled);
};

} // namespace quellix
