/*
 * Answers title and visibility questions from an option string, parsing the whole string anew
 * through GetValue on each call.
 */
#include "TSystemEx.h"

#include <QStringList>

namespace quellix {

QString TSystemEx::GetValue(const QString &options, const QString &key)
{
    QString found;
    for (const QString &item : options.split(QLatin1Char(';'))) {
        const QStringList pair = item.split(QLatin1Char('='));
        if (pair.size() != 2)
            continue;
        // There is no early exit: in "A=1;A=2" the later item overwrites the first, giving 2.
        if (pair.at(0).trimmed() == key)
            found = pair.at(1).trimmed();
    }
    return found;
}

bool TSystemEx::TitleIs(const QString &options, const QString &title)
{
    // Without a Title item the lookup is empty, so only an empty title matches.
    return GetValue(options, QStringLiteral("Title")) == title;
}

bool TSystemEx::switchOn(const QString &options, const QString &key)
{
    // A missing key yields empty text, which differs from "0", so an unset switch counts as on.
    return GetValue(options, key) != QLatin1String("0");
}

bool TSystemEx::LogoVisible(const QString &options) { return switchOn(options, QStringLiteral("LogoVisible")); }
bool TSystemEx::HelpVisible(const QString &options) { return switchOn(options, QStringLiteral("HelpVisible")); }
bool TSystemEx::OnLineVisible(const QString &options) { return switchOn(options, QStringLiteral("OnLineVisible")); }
bool TSystemEx::ServerInfoVisible(const QString &options)
{
    return switchOn(options, QStringLiteral("ServerInfoVisible"));
}
bool TSystemEx::MemberWeightLossVisible(const QString &options)
{
    return switchOn(options, QStringLiteral("MemberWeightLossVisible"));
}

} // namespace quellix
