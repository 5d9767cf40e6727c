#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace quellix::ShopRowFields {

// The fields of one uploaded record as the shop data files read them: an
// absent field is null, a blank number is null, a flag is true for "1",
// "-1" or "true".
using Row = QHash<QString, QString>;

inline QVariant textOf(const Row &row, const char *name)
{
    const auto it = row.constFind(QString::fromLatin1(name));
    return it == row.constEnd() ? QVariant() : QVariant(*it);
}

inline QVariant numberOf(const Row &row, const char *name)
{
    const auto it = row.constFind(QString::fromLatin1(name));
    if (it == row.constEnd() || it->trimmed().isEmpty())
        return QVariant();
    return it->toDouble();
}

inline int flagOf(const Row &row, const char *name)
{
    const QString v = row.value(QString::fromLatin1(name)).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("-1") || v == QLatin1String("true") ? 1 : 0;
}

// The row's own uGUID: the upload names it "_intID" and again as uGUID.
inline QString guidOf(const Row &row)
{
    const QString own = row.value(QStringLiteral("_intID")).trimmed();
    return own.isEmpty() ? row.value(QStringLiteral("uGUID")).trimmed() : own;
}

} // namespace quellix::ShopRowFields
