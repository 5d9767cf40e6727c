#include "Secrets.h"

#include "core/tools/ProgramHome.h"

#include <QFile>
#include <QFileInfo>

namespace quellix {

Secrets::Secrets() : Secrets(ProgramHome::file(QStringLiteral("secrets.ini")))
{
}

Secrets::Secrets(QString path) : m_file(std::move(path), true)
{
}

QString Secrets::builtInDefault(const QString &name)
{
    if (name == QLatin1String(DatabasePassword))
        return QStringLiteral("qubolantrix1983");
    if (name == QLatin1String(ProtectKey))
        return QStringLiteral("KTLumen_1957");
    if (name == QLatin1String(CardKeyScrambleKey))
        return QStringLiteral("{3F0C9B21-7E4A-4D9B-B2C6-91E0AF47C5D8}");
    if (name == QLatin1String(DefaultCardKey))
        return QStringLiteral("FFFFFFFFFFFF");
    return {};
}

void Secrets::keepPrivate() const
{
    // A copy restored from a backup or edited by hand may come back world-readable.
    const QFileInfo info(m_file.path());
    const auto wanted = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (info.exists() && (QFile::permissions(info.filePath()) & ~(wanted | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        QFile::setPermissions(info.filePath(), wanted);
}

QString Secrets::value(const QString &name) const
{
    return value(name, builtInDefault(name));
}

QString Secrets::value(const QString &name, const QString &defaultValue) const
{
    keepPrivate();
    const auto stored = m_file.value(QLatin1String(Section), name);
    return stored ? *stored : defaultValue;
}

void Secrets::setValue(const QString &name, const QString &value)
{
    m_file.write(QLatin1String(Section), name, value);
}

} // namespace quellix
