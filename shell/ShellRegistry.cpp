#include "ShellRegistry.h"

#include <QSettings>

namespace quellix {

QString ShellRegistry::LastLoginUser() { return QSettings(QStringLiteral("Ortik"), QStringLiteral("Quellix")).value(QStringLiteral("LastLoginUser")).toString(); }

void ShellRegistry::SetLastLoginUser(const QString &name)
{
    QSettings s(QStringLiteral("Ortik"), QStringLiteral("Quellix"));
    s.setValue(QStringLiteral("LastLoginUser"), name);
}

} // namespace quellix
