#include "IniFile.h"

#include "Exceptions.h"
#include "GbkCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <mutex>

namespace quellix {

namespace {

// Serialises read-modify-write of every INI file of the process.
std::mutex g_iniMutex;

struct Line
{
    QByteArray raw;     // the bytes as stored, with their line end
    QString text;       // decoded, without line end, trimmed
};

QList<Line> loadLines(const QString &path)
{
    QList<Line> lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = f.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        QByteArray raw = all.mid(start, next - start);
        QByteArray content = raw;
        while (content.endsWith('\n') || content.endsWith('\r'))
            content.chop(1);
        lines.append({raw, GbkCodec::decode(content).trimmed()});
        start = next;
    }
    return lines;
}

bool isSection(const QString &text, QString *name)
{
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    qsizetype close = text.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
    return true;
}

bool splitKey(const QString &text, QString *key, QString *value)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = text.left(eq).trimmed();
    QString v = text.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    *value = v;
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section header (-1 when absent) and of the key line within
// it (-1 when absent); `lastLine` is the last non-blank line of the section.
struct Position
{
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastLine = -1;
    QString value;
};

Position locate(const QList<Line> &lines, const QString &section, const QString &key)
{
    Position pos;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &text = lines[i].text;
        QString name;
        if (isSection(text, &name)) {
            if (inside)
                break;
            if (pos.section < 0 && sameName(name, section)) {
                inside = true;
                pos.section = i;
                pos.lastLine = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!text.isEmpty())
            pos.lastLine = i;
        QString k, v;
        if (pos.key < 0 && splitKey(text, &k, &v) && sameName(k, key)) {
            pos.key = i;
            pos.value = v;
        }
    }
    return pos;
}

QString cleanValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

} // namespace

IniFile::IniFile(QString path, bool privateFile) : m_path(std::move(path)), m_private(privateFile)
{
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    std::lock_guard lock(g_iniMutex);
    const Position pos = locate(loadLines(m_path), section, key);
    if (pos.key < 0)
        return std::nullopt;
    return pos.value;
}

QString IniFile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (auto stored = value(section, key))
        return *stored;
    write(section, key, QString());
    return defaultValue;
}

void IniFile::write(const QString &section, const QString &key, const QString &value) const
{
    std::lock_guard lock(g_iniMutex);
    QList<Line> lines = loadLines(m_path);
    const Position pos = locate(lines, section, key);
    const QByteArray crlf("\r\n");

    auto ensureEnded = [&](qsizetype i) {
        QByteArray &raw = lines[i].raw;
        if (!raw.endsWith('\n'))
            raw.append(crlf);
    };

    if (pos.key >= 0) {
        // Keep the key's own spelling and the line end it had.
        QString storedKey, ignored;
        splitKey(lines[pos.key].text, &storedKey, &ignored);
        QByteArray &raw = lines[pos.key].raw;
        QByteArray ending = raw.endsWith("\r\n") ? crlf : raw.endsWith('\n') ? QByteArray("\n") : crlf;
        raw = GbkCodec::encode(storedKey + QLatin1Char('=') + cleanValue(value)) + ending;
    } else if (pos.section >= 0) {
        ensureEnded(pos.lastLine);
        lines.insert(pos.lastLine + 1, {GbkCodec::encode(key + QLatin1Char('=') + cleanValue(value)) + crlf, {}});
    } else {
        if (!lines.isEmpty()) {
            ensureEnded(lines.size() - 1);
            if (!lines.back().text.isEmpty())
                lines.append({crlf, {}});
        }
        lines.append({GbkCodec::encode(QLatin1Char('[') + section + QLatin1Char(']')) + crlf, {}});
        lines.append({GbkCodec::encode(key + QLatin1Char('=') + cleanValue(value)) + crlf, {}});
    }

    QByteArray all;
    for (const Line &line : lines)
        all.append(line.raw);

    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    QSaveFile out(m_path);
    // Never fall back to writing in place: a failed write must leave the
    // old file whole.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("无法写入文件%1：%2").arg(QDir::toNativeSeparators(m_path), out.errorString()));
    if (m_private)
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(all) != all.size() || !out.commit())
        throw Exception(QStringLiteral("无法写入文件%1：%2").arg(QDir::toNativeSeparators(m_path), out.errorString()));
    if (m_private)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace quellix
