#pragma once

#include <QString>

namespace quellix {

// One argument element of a document/literal request: its name and its text
// (integers and booleans go as their XML Schema texts).
struct SoapArg
{
    QString name;
    QString value;

    static SoapArg text(const QString &name, const QString &value) { return {name, value}; }
    static SoapArg integer(const QString &name, qint64 value) { return {name, QString::number(value)}; }
    static SoapArg boolean(const QString &name, bool value)
    {
        return {name, value ? QStringLiteral("true") : QStringLiteral("false")};
    }
};

} // namespace quellix
