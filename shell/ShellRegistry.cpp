#include "ShellRegistry.h"

#include <QSettings>

namespace quellix {

QString ShellRegistry::LastLoginUser() { return QSettings(QStringLiteral("Ortik"), QStringLiteral("Quellix")).value(QStringLiteral("LastLoginUser")).toString(); }

void ShellRegistry::SetLastLoginUser(const QString &name)
{
    QSettings s(QStringLiteral("Ortik"), QStringLiteral("Quellix"));
    const QString key = QStringLiteral("LastLoginUser");
    // The same cashier logs in day after day: the file is rewritten, and
    // the disk waited for, only when the name changes.
    if (s.contains(key) && s.value(key).toString() == name)
        return;
    s.setValue(key, name);
}

} // namespace quellix
