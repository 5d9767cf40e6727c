#include "SoapCall.h"

#include "SoapFaultError.h"
#include "core/tools/Money.h"

namespace quellix {

QString SoapCall::arg(const QString &name) const
{
    for (const auto &a : args)
        if (a.first == name)
            return a.second;
    for (const auto &a : args)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    return QString();
}

qint64 SoapCall::argInt(const QString &name) const
{
    bool ok = false;
    const qint64 value = arg(name).trimmed().toLongLong(&ok);
    if (!ok)
        throw SoapFaultError(QStringLiteral("Input string was not in a correct format."));
    return value;
}

double SoapCall::argMoney(const QString &name) const
{
    if (arg(name).trimmed().isEmpty())
        throw SoapFaultError(QStringLiteral("参数%1不能为空").arg(name));
    const auto value = Money::parse(arg(name));
    if (!value)
        throw SoapFaultError(QStringLiteral("参数%1有误").arg(name));
    // Every amount a verb takes is a size; the verb itself says which way it
    // goes, so a negative one would turn a deduction into an addition.
    if (*value < 0)
        throw SoapFaultError(QStringLiteral("参数%1不能为负数").arg(name));
    return *value;
}

QString SoapCall::cookieValue(const QString &name) const
{
    for (const QString &part : cookie.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pair = part.trimmed();
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 && pair.left(eq) == name)
            return pair.mid(eq + 1);
    }
    return QString();
}

} // namespace quellix
