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

    // The name as it is written and shown: its compatibility characters
    // made plain (NFKC: full-width letters, the long s, ligatures), without
    // control or format characters (zero-width space, BOM, soft hyphen) and
    // without the spaces around it (U+3000 and U+2028 among them).
    static QString written(const QString &given);
    // The one form a name is stored, compared and counted by: the written
    // form with every letter's case folded as Unicode folds it (not ASCII
    // only: "Émile1" is "émile1", "Ωmega" is "ωmega").
    static QString canonical(const QString &given);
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
};

} // namespace quellix
