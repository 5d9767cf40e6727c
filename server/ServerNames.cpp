#include "ServerNames.h"

#include "core/tools/ShopNumberText.h"

#include <QStringView>

#include <algorithm>
#include <iterator>
#include <limits>

namespace quellix {
namespace {

// The letters whose full case fold is more than one letter (status F of
// the Unicode Character Database's CaseFolding.txt, 15.0, as Debian's
// unicode-data ships it); every other letter folds as Qt folds it (status
// C and S). The test of the names reads that file and checks every fold.
struct FullFold
{
    char16_t from;
    char16_t to[3];
};
constexpr FullFold kFullFolds[] = {
    {0x00DF, {0x0073, 0x0073}}, {0x0130, {0x0069, 0x0307}}, {0x0149, {0x02BC, 0x006E}}, {0x01F0, {0x006A, 0x030C}},
    {0x0390, {0x03B9, 0x0308, 0x0301}}, {0x03B0, {0x03C5, 0x0308, 0x0301}}, {0x0587, {0x0565, 0x0582}},
    {0x1E96, {0x0068, 0x0331}}, {0x1E97, {0x0074, 0x0308}}, {0x1E98, {0x0077, 0x030A}}, {0x1E99, {0x0079, 0x030A}},
    {0x1E9A, {0x0061, 0x02BE}}, {0x1E9E, {0x0073, 0x0073}}, {0x1F50, {0x03C5, 0x0313}},
    {0x1F52, {0x03C5, 0x0313, 0x0300}}, {0x1F54, {0x03C5, 0x0313, 0x0301}}, {0x1F56, {0x03C5, 0x0313, 0x0342}},
    {0x1F80, {0x1F00, 0x03B9}}, {0x1F81, {0x1F01, 0x03B9}}, {0x1F82, {0x1F02, 0x03B9}}, {0x1F83, {0x1F03, 0x03B9}},
    {0x1F84, {0x1F04, 0x03B9}}, {0x1F85, {0x1F05, 0x03B9}}, {0x1F86, {0x1F06, 0x03B9}}, {0x1F87, {0x1F07, 0x03B9}},
    {0x1F88, {0x1F00, 0x03B9}}, {0x1F89, {0x1F01, 0x03B9}}, {0x1F8A, {0x1F02, 0x03B9}}, {0x1F8B, {0x1F03, 0x03B9}},
    {0x1F8C, {0x1F04, 0x03B9}}, {0x1F8D, {0x1F05, 0x03B9}}, {0x1F8E, {0x1F06, 0x03B9}}, {0x1F8F, {0x1F07, 0x03B9}},
    {0x1F90, {0x1F20, 0x03B9}}, {0x1F91, {0x1F21, 0x03B9}}, {0x1F92, {0x1F22, 0x03B9}}, {0x1F93, {0x1F23, 0x03B9}},
    {0x1F94, {0x1F24, 0x03B9}}, {0x1F95, {0x1F25, 0x03B9}}, {0x1F96, {0x1F26, 0x03B9}}, {0x1F97, {0x1F27, 0x03B9}},
    {0x1F98, {0x1F20, 0x03B9}}, {0x1F99, {0x1F21, 0x03B9}}, {0x1F9A, {0x1F22, 0x03B9}}, {0x1F9B, {0x1F23, 0x03B9}},
    {0x1F9C, {0x1F24, 0x03B9}}, {0x1F9D, {0x1F25, 0x03B9}}, {0x1F9E, {0x1F26, 0x03B9}}, {0x1F9F, {0x1F27, 0x03B9}},
    {0x1FA0, {0x1F60, 0x03B9}}, {0x1FA1, {0x1F61, 0x03B9}}, {0x1FA2, {0x1F62, 0x03B9}}, {0x1FA3, {0x1F63, 0x03B9}},
    {0x1FA4, {0x1F64, 0x03B9}}, {0x1FA5, {0x1F65, 0x03B9}}, {0x1FA6, {0x1F66, 0x03B9}}, {0x1FA7, {0x1F67, 0x03B9}},
    {0x1FA8, {0x1F60, 0x03B9}}, {0x1FA9, {0x1F61, 0x03B9}}, {0x1FAA, {0x1F62, 0x03B9}}, {0x1FAB, {0x1F63, 0x03B9}},
    {0x1FAC, {0x1F64, 0x03B9}}, {0x1FAD, {0x1F65, 0x03B9}}, {0x1FAE, {0x1F66, 0x03B9}}, {0x1FAF, {0x1F67, 0x03B9}},
    {0x1FB2, {0x1F70, 0x03B9}}, {0x1FB3, {0x03B1, 0x03B9}}, {0x1FB4, {0x03AC, 0x03B9}}, {0x1FB6, {0x03B1, 0x0342}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}}, {0x1FBC, {0x03B1, 0x03B9}}, {0x1FC2, {0x1F74, 0x03B9}},
    {0x1FC3, {0x03B7, 0x03B9}}, {0x1FC4, {0x03AE, 0x03B9}}, {0x1FC6, {0x03B7, 0x0342}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}}, {0x1FCC, {0x03B7, 0x03B9}}, {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}}, {0x1FD6, {0x03B9, 0x0342}}, {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}}, {0x1FE3, {0x03C5, 0x0308, 0x0301}}, {0x1FE4, {0x03C1, 0x0313}},
    {0x1FE6, {0x03C5, 0x0342}}, {0x1FE7, {0x03C5, 0x0308, 0x0342}}, {0x1FF2, {0x1F7C, 0x03B9}},
    {0x1FF3, {0x03C9, 0x03B9}}, {0x1FF4, {0x03CE, 0x03B9}}, {0x1FF6, {0x03C9, 0x0342}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}}, {0x1FFC, {0x03C9, 0x03B9}}, {0xFB00, {0x0066, 0x0066}},
    {0xFB01, {0x0066, 0x0069}}, {0xFB02, {0x0066, 0x006C}}, {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}}, {0xFB05, {0x0073, 0x0074}}, {0xFB06, {0x0073, 0x0074}},
    {0xFB13, {0x0574, 0x0576}}, {0xFB14, {0x0574, 0x0565}}, {0xFB15, {0x0574, 0x056B}}, {0xFB16, {0x057E, 0x0576}},
    {0xFB17, {0x0574, 0x056D}},
};

// A letter no reader sees: the Hangul fillers (which NFKC leaves as
// U+115F and U+1160), the combining grapheme joiner, the Khmer inherent
// vowels, the Mongolian and other variation selectors, the shorthand
// format controls and the Braille blank (Default_Ignorable_Code_Point less
// the format characters, which go by their category).
bool invisible(char32_t c)
{
    return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x034F || c == 0x17B4 || c == 0x17B5
        || (c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)
        || (c >= 0x1BCA0 && c <= 0x1BCA3) || c == 0x2800 || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Each letter of `text` by its code point, a surrogate pair as one.
template <class F>
void eachLetter(QStringView text, F &&take)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            take(QChar::surrogateToUcs4(c, text.at(i + 1)), text.mid(i, 2));
            ++i;
        } else {
            take(char32_t(c.unicode()), text.mid(i, 1));
        }
    }
}

bool unseen(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format || invisible(c);
}

// The full Unicode case fold: Qt folds each letter to one letter only
// ("ß" stays "ß"), so the letters that fold to several are folded here.
QString fullyFolded(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        const auto at = std::lower_bound(std::begin(kFullFolds), std::end(kFullFolds), c.unicode(),
                                         [](const FullFold &f, char16_t u) { return f.from < u; });
        if (at != std::end(kFullFolds) && at->from == c.unicode()) {
            for (const char16_t to : at->to)
                if (to)
                    folded.append(QChar(to));
        } else {
            folded.append(c);
        }
    }
    return folded.toCaseFolded();
}

// The written form of a name already bounded.
QString writtenForm(const QString &given)
{
    const QString plain = given.normalized(QString::NormalizationForm_KC);
    QString kept;
    kept.reserve(plain.size());
    eachLetter(plain, [&](char32_t c, QStringView letter) {
        if (!unseen(c))
            kept.append(letter);
    });
    return kept.trimmed();
}

} // namespace

bool ServerNames::tooLong(const QString &given)
{
    return given.size() > MaxNameChars;
}

QString ServerNames::written(const QString &given)
{
    // Bounded before anything is made of it: NFKC takes time that grows
    // faster than the text on letters that expand (U+FDFA is 18 letters).
    return tooLong(given) ? QString() : writtenForm(given);
}

QString ServerNames::canonical(const QString &given)
{
    // Folding can leave a form NFKC would write otherwise (a folded letter
    // with its combining mark), so the written form is taken again. The
    // bound is the name's as received; its forms may be longer.
    return tooLong(given) ? QString() : writtenForm(fullyFolded(writtenForm(given)));
}

QString ServerNames::keyForm(const QString &key)
{
    return key.size() > MaxKeyChars ? QString() : writtenForm(fullyFolded(writtenForm(key)));
}

bool ServerNames::plainText(const QString &name)
{
    if (name.isEmpty() || tooLong(name) || written(name) != name)
        return false;
    bool plain = true;
    eachLetter(name, [&](char32_t c, QStringView) {
        const QChar::Category category = QChar::category(c);
        // A space between words is plain; any other separator, a mark that
        // stands alone, a private or unassigned letter is not.
        if (unseen(c) || (QChar::isSpace(c) && c != U' ') || category == QChar::Other_PrivateUse
            || category == QChar::Other_NotAssigned || category == QChar::Other_Surrogate)
            plain = false;
    });
    return plain;
}

qint64 ServerNames::shopNumber(const QString &given)
{
    // The shop's own account entry reads a number by the same function;
    // a text past a name's bound is no number, before anything is made of it.
    if (tooLong(given))
        return 0;
    return ShopNumberText::Parse(given);
}

bool ServerNames::sameKept(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        const auto lower = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

} // namespace quellix
