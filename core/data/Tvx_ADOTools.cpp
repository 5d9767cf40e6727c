/*
 * Sets one name=value pair in a semicolon-separated text by splitting it, rewriting the matching
 * items and joining the pieces again.
 */
#include "Tvx_ADOTools.h"

#include <QStringList>

namespace quellix {

void Tvx_ADOTools::SetConnStrItem(QString &connStr, const QString &name, const QString &value)
{
    if (connStr.isEmpty()) {
        connStr = name + QLatin1Char('=') + value;
        return;
    }
    QStringList items = connStr.split(QLatin1Char(';'));
    bool matched = false;
    for (QString &item : items) {
        // Only the first "=" divides name from value, so a value may itself contain "=".
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0) {
            item.clear();
            continue;
        }
        if (item.left(eq) == name) {
            item = name + QLatin1Char('=') + value;
            matched = true;
        }
    }
    connStr = items.join(QLatin1Char(';'));
    if (!matched)
        connStr += QStringLiteral("; ") + name + QLatin1Char('=') + value;
}

} // namespace quellix
