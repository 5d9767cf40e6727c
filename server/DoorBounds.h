#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace quellix {

// What each door of the server takes, declared beside what it reaches
// (ChainScopeDeclarations.cpp) and checked before the door does any work:
// for an operation, its SOAP arguments, counted and measured as the
// envelope is read, before any argument is made; for a generic verb, the
// parameters of its parameter string (sArgs), before the verb runs. A door
// declares how many it takes, how long the longest of them may be, and which
// of them name something (an account, a serial, a card, a bill, a key) or
// carry a secret: those hold text only, at most ServerNames::MaxNameChars
// UTF-16 units. Every operation and verb the server registers declares its
// bounds; one registered without them is refused.
class DoorBounds
{
public:
    DoorBounds() = delete;

    // How long a door's texts may be, in UTF-16 units as received.
    // Numbers, dates, flags, names and a short text (a look-up, a note), or
    // a parameter string of a few names at their longest, escaped:
    static constexpr qsizetype ShortChars = 16 * 1024;
    // One record, a few rows or a notice as XML:
    static constexpr qsizetype RecordChars = 1024 * 1024;
    // A shop's table rows, a fingerprint template, its bookings replayed:
    // as long as a request may be (InputLimits::MaxRequestBodyBytes).
    static constexpr qsizetype BatchChars = 8 * 1024 * 1024;

    struct Takes
    {
        Takes(int arguments, qsizetype textChars, std::initializer_list<const char *> names = {});
        // The same bounds with these names besides.
        Takes with(std::initializer_list<const char *> names) const;
        // Whether the argument (or parameter) is one of the door's names,
        // without case, as the door reads it.
        bool isName(const QString &argument) const;

        int arguments;       // the most arguments (a verb: parameters) it takes
        qsizetype textChars; // the longest of them that is no name
        QStringList names;   // the ones that are names
    };

    // service "" is the generic call; operation is its verb. Called by the
    // declarations' table as the program starts.
    static void declare(const char *service, const char *operation, const Takes &takes);
    // The door's declared bounds; false when it declared none.
    static bool find(const QString &service, const QString &operation, Takes *takes);
    static bool declared(const QString &service, const QString &operation);
    // Why a generic verb's parameter string is past the verb's bounds
    // ('' when it is within them, or the verb declared none: an undeclared
    // verb runs nothing). Reads the string once, decoding only the values
    // of name parameters, each bounded first by its length as received.
    static QString verbProblem(const QString &verb, const QString &params);
    // The words a request past a door's bounds is refused with.
    static QString refusalText() { return QStringLiteral("请求超出该操作允许的范围"); }
};

} // namespace quellix
