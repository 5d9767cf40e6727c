#pragma once

#include <QString>

namespace quellix {

// Every name the server keeps (a web account, a chain, a serial, a card, a
// picture, a shop number) has one form, made here and only here, whichever
// door it came in by: the log-in, a verb, a posted document or an
// operator's command. Two spellings are one name exactly when their forms
// are equal, so a name written in capitals, in full-width letters, with a
// compatibility character or with an invisible character is never a second
// name beside the first.
class ServerNames
{
public:
    ServerNames() = delete;

    // The longest name taken, in UTF-16 units of the text as it came, before
    // anything is made of it: no shop program writes a longer account,
    // serial, card number or picture name. A longer text is no name: its
    // forms are empty, as a name made of nothing but spaces, and every door
    // refuses it by its length first.
    static constexpr qsizetype MaxNameChars = 128;
    static bool tooLong(const QString &given);
    // The name as it is written and shown: its compatibility characters
    // made plain (NFKC: full-width letters, the long s, ligatures), without
    // control or format characters (zero-width space, BOM, soft hyphen),
    // without letters nobody sees (the Hangul fillers U+3164, U+FFA0,
    // U+115F and U+1160, variation selectors, the Braille blank) and
    // without the spaces around it (U+3000 and U+2028 among them).
    static QString written(const QString &given);
    // The one form a name is stored, compared and counted by: the written
    // form with every letter's case folded as Unicode folds it in full (its
    // CaseFolding.txt, statuses C and F): "Émile1" is "émile1", "Ωmega" is
    // "ωmega", "STRASSE" is "straße".
    static QString canonical(const QString &given);
    // The one form of a key made of names and what tells them apart (an
    // account and a caller's address, a serial and where its text goes),
    // made as canonical makes a name's, bounded at MaxKeyChars.
    static constexpr qsizetype MaxKeyChars = 3 * MaxNameChars;
    static QString keyForm(const QString &key);
    // Whether a kept name is plain printable text: its own written form,
    // with no separator but the ASCII space, nothing invisible, private or
    // unassigned. The operator's list marks any other.
    static bool plainText(const QString &name);
    // A shop number's one form: the number a shop program holds (1 to
    // 2147483647) written as decimal digits with an optional '+' and leading
    // zeros, full-width digits allowed; 0 for anything else (a fraction, an
    // exponent, hex, a sign of minus, more digits than the number holds).
    static qint64 shopNumber(const QString &given);
    // Whether two names the store keeps are one: SQLite's NOCASE, which the
    // store's keys and columns compare them by. Two accounts kept never
    // share a canonical form, so this is true exactly for one account's
    // spellings, never for two accounts that folding would make one.
    static bool sameKept(const QString &a, const QString &b);

    // Which making of the forms a store's keys were made by, kept in the
    // store beside them: a store whose mark differs (an older server's, that
    // folded case simply and kept invisible letters, has none) has its keys
    // made again by canonical at its next start.
    static constexpr const char *FormMark = "full-fold-1";
};

} // namespace quellix
