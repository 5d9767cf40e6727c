/*
 * Looks up named secrets in one section of an INI file and generates random ones. A read first
 * tightens the file's permissions, then takes the stored entry and falls back to a default only
 * when there is none. The one-argument lookup takes that default from a built-in table, while the
 * make-once path passes an empty one and saves what it generates before handing it out.
 */
#include "Secrets.h"

#include "core/tools/ProgramHome.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
    // Qt reports the current user's rights as separate User bits beside the Owner bits, so both
    // are masked out. Mode 0600 leaves nothing and is not touched; 0644 leaves the group and other
    // read bits and is reset to 0600.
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
    // An entry that is present but empty still wins over the default.
    return stored ? *stored : defaultValue;
}

void Secrets::setValue(const QString &name, const QString &value)
{
    m_file.write(QLatin1String(Section), name, value);
}

void Secrets::setValues(const QList<std::pair<QString, QString>> &values)
{
    QList<IniFile::Setting> settings;
    for (const auto &[name, value] : values)
        settings.append({QLatin1String(Section), name, value});
    m_file.write(settings);
}

QString Secrets::valueMadeOnce(const QString &name, const std::function<QString()> &make)
{
    // The explicit empty default bypasses builtInDefault(), so even a known name gets a made
    // value.
    const QString stored = value(name, QString());
    if (!stored.isEmpty())
        return stored;
    const QString made = make();
    setValue(name, made);
    return made;
}

QString Secrets::RandomHex(int bytes)
{
    // A negative count gives an empty string.
    QByteArray data(qMax(bytes, 0), '\0');
    for (char &b : data)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex().toUpper());
}

QString Secrets::RandomGuid(bool braces)
{
    const QString hex = RandomHex(16);
    // Sixteen bytes give 32 digits, cut at 8, 12, 16 and 20; all are random, with no GUID version
    // bits set.
    const QString guid = hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4)
                         + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
    return braces ? QLatin1Char('{') + guid + QLatin1Char('}') : guid;
}

} // namespace quellix
