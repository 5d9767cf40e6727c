#pragma once

#include <QString>

namespace quellix {

// The option string of an installation: "Title=...;LogoVisible=0;..." items
// split at ";", each a key and a value around "=". Keys are compared exactly
// (case counts), values and keys trimmed, the last of a repeated key wins and
// an item that is not exactly one "=" pair is ignored. A switch is off only
// when its value is "0".
class TSystemEx
{
public:
    TSystemEx() = delete;

    static QString GetValue(const QString &options, const QString &key);
    static bool TitleIs(const QString &options, const QString &title);
    static bool LogoVisible(const QString &options);
    static bool HelpVisible(const QString &options);
    static bool OnLineVisible(const QString &options);
    static bool ServerInfoVisible(const QString &options);
    static bool MemberWeightLossVisible(const QString &options);

private:
    static bool switchOn(const QString &options, const QString &key);
};

} // namespace quellix
