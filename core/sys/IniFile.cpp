#include "IniFile.h"

#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>
#include <time.h>

namespace quellix {

namespace {

enum class LineKind { Other, Section, Key };

// One line as stored, with what it says parsed once when the file is read.
struct Line
{
    QByteArray raw;     // the bytes as stored, with their line end
    LineKind kind = LineKind::Other;
    bool blank = true;  // nothing but white space
    QString name;       // the section's or the key's name, trimmed
    QString value;      // a key's value, trimmed and unquoted
};

Line parseLine(QByteArray raw)
{
    Line line;
    line.raw = std::move(raw);
    qsizetype length = line.raw.size();
    while (length > 0 && (line.raw[length - 1] == '\n' || line.raw[length - 1] == '\r'))
        --length;
    const QString text = GbkCodec::decode(line.raw.constData(), length).trimmed();
    line.blank = text.isEmpty();
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        line.kind = LineKind::Section;
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.kind = LineKind::Key;
    line.name = text.left(eq).trimmed();
    QString v = text.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    line.value = v;
    return line;
}

QList<Line> parseLines(const QByteArray &all)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype end = all.indexOf('\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        lines.append(parseLine(all.mid(start, next - start)));
        start = next;
    }
    return lines;
}

qint64 nanoseconds(const timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

// What tells one version of a file from another without reading it.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
}

// File times advance in coarse steps (a clock tick of a few milliseconds),
// so a second change within the step of the one we saw can leave the stamp
// as it was. A file changed this shortly before we last looked at its bytes
// is compared byte for byte again.
constexpr qint64 kStampTrustNs = 50000000;

// The parsed file, the bytes it came from, its stamp then, and when the
// bytes were last seen to match the file.
struct CachedFile
{
    bool loaded = false;
    FileStamp stamp;
    QByteArray bytes;
    QList<Line> lines;
    qint64 verifiedNs = 0;
};

// Serialises reading and read-modify-write of every INI file of the process.
std::mutex g_iniMutex;

std::unordered_map<QString, CachedFile> &cachedFiles()
{
    static std::unordered_map<QString, CachedFile> files;
    return files;
}

// The current content of the file; g_iniMutex is held. An unreadable or
// missing file reads as empty.
CachedFile &currentFile(const QString &path)
{
    CachedFile &file = cachedFiles()[path];
    const FileStamp stamp = stampOf(path);
    const bool settled = std::max(stamp.modifiedNs, stamp.changedNs) < file.verifiedNs - kStampTrustNs;
    if (file.loaded && stamp == file.stamp && (settled || !stamp.exists))
        return file;
    const qint64 before = wallClockNs();
    QByteArray bytes;
    if (stamp.exists) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    if (!file.loaded || bytes != file.bytes) {
        file.lines = parseLines(bytes);
        file.bytes = std::move(bytes);
        file.loaded = true;
    }
    // The stamp taken before the read: any change after it shows as a new
    // stamp next time.
    file.stamp = stamp;
    file.verifiedNs = before;
    return file;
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
};

Position locate(const QList<Line> &lines, const QString &section, const QString &key)
{
    Position pos;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.kind == LineKind::Section) {
            if (inside)
                break;
            if (pos.section < 0 && sameName(line.name, section)) {
                inside = true;
                pos.section = i;
                pos.lastLine = i;
            }
            continue;
        }
        if (!inside)
            continue;
        if (!line.blank)
            pos.lastLine = i;
        if (pos.key < 0 && line.kind == LineKind::Key && sameName(line.name, key))
            pos.key = i;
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

// Sets the key's line in `lines`, creating the section or the key as needed.
void setLine(QList<Line> &lines, const QString &section, const QString &key, const QString &value)
{
    const Position pos = locate(lines, section, key);
    const QByteArray crlf("\r\n");

    auto ensureEnded = [&](qsizetype i) {
        QByteArray &raw = lines[i].raw;
        if (!raw.endsWith('\n'))
            raw.append(crlf);
    };

    if (pos.key >= 0) {
        // Keep the key's own spelling and the line end it had.
        const QByteArray &raw = lines[pos.key].raw;
        const QByteArray ending = raw.endsWith("\r\n") ? crlf : raw.endsWith('\n') ? QByteArray("\n") : crlf;
        lines[pos.key] = parseLine(GbkCodec::encode(lines[pos.key].name + QLatin1Char('=') + cleanValue(value)) + ending);
    } else if (pos.section >= 0) {
        ensureEnded(pos.lastLine);
        lines.insert(pos.lastLine + 1, parseLine(GbkCodec::encode(key + QLatin1Char('=') + cleanValue(value)) + crlf));
    } else {
        if (!lines.isEmpty()) {
            ensureEnded(lines.size() - 1);
            if (!lines.back().blank)
                lines.append(parseLine(crlf));
        }
        lines.append(parseLine(GbkCodec::encode(QLatin1Char('[') + section + QLatin1Char(']')) + crlf));
        lines.append(parseLine(GbkCodec::encode(key + QLatin1Char('=') + cleanValue(value)) + crlf));
    }
}

thread_local IniFile::Held *t_held = nullptr;

} // namespace

IniFile::Held::Held() : m_outer(t_held)
{
    t_held = this;
}

IniFile::Held::~Held()
{
    release();
}

void IniFile::Held::release()
{
    if (m_holding)
        t_held = m_outer;
    m_holding = false;
}

IniFile::Held::File &IniFile::Held::file(const QString &path, bool privateFile)
{
    for (File &f : m_files)
        if (f.path == path)
            return f;
    m_files.push_back(File{path, privateFile, {}, {}, {}});
    return m_files.back();
}

const QString *IniFile::Held::held(const QString &path, const QString &section, const QString &key) const
{
    for (const File &f : m_files) {
        if (f.path != path)
            continue;
        for (auto it = f.changes.crbegin(); it != f.changes.crend(); ++it)
            if (sameName(it->section, section) && sameName(it->key, key))
                return &it->value;
    }
    return nullptr;
}

void IniFile::Held::prepare()
{
    release();
    for (File &f : m_files) {
        if (f.changes.isEmpty())
            continue;
        QByteArray all;
        {
            std::lock_guard lock(g_iniMutex);
            CachedFile &cached = currentFile(f.path);
            QList<Line> lines = cached.lines;
            for (const Setting &setting : f.changes)
                setLine(lines, setting.section, setting.key, setting.value);
            for (const Line &line : lines)
                all.append(line.raw);
            if (cached.stamp.exists && all == cached.bytes)
                continue;
        }
        QDir().mkpath(QFileInfo(f.path).absolutePath());
        f.staged = std::make_unique<ReplacingFile>(f.path, f.privateFile);
        f.staged->open();
        f.staged->write(all);
        f.staged->prepare();
        f.content = std::move(all);
    }
}

void IniFile::Held::commit()
{
    for (File &f : m_files) {
        if (!f.staged)
            continue;
        try {
            f.staged->commit();
        } catch (const EFileWrite &) {
            // The folder's sync after the rename: the file is in place.
            QFile now(f.path);
            if (!now.open(QIODevice::ReadOnly) || now.readAll() != f.content)
                throw;
        }
        f.staged.reset();
    }
}

IniFile::IniFile(QString path, bool privateFile) : m_path(std::move(path)), m_private(privateFile)
{
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    if (t_held)
        if (const QString *held = t_held->held(m_path, section, key))
            return cleanValue(*held).trimmed();
    std::lock_guard lock(g_iniMutex);
    const QList<Line> &lines = currentFile(m_path).lines;
    const Position pos = locate(lines, section, key);
    if (pos.key < 0)
        return std::nullopt;
    return lines[pos.key].value;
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
    write(QList<Setting>{{section, key, value}});
}

void IniFile::write(const QList<Setting> &settings) const
{
    if (t_held) {
        t_held->file(m_path, m_private).changes.append(settings);
        return;
    }
    std::lock_guard lock(g_iniMutex);
    CachedFile &cached = currentFile(m_path);
    QList<Line> lines = cached.lines;
    for (const Setting &setting : settings)
        setLine(lines, setting.section, setting.key, setting.value);

    QByteArray all;
    for (const Line &line : lines)
        all.append(line.raw);
    // Writing back the value already stored changes nothing: leave the file
    // alone, so its readers keep what they parsed.
    if (cached.stamp.exists && all == cached.bytes) {
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (m_private && (QFile::permissions(m_path) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
            QFile::setPermissions(m_path, ownerOnly);
        return;
    }

    // Whole or not at all: on a full disk or a read-only folder the old
    // file stays and the caller learns why, in the user's words.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    ReplacingFile::Replace(m_path, all, m_private);

    // Write through. The stamp is taken after the replace, so the file
    // looks freshly changed and its bytes are compared again on the next
    // reads until it settles: another process replacing it in between is
    // still seen.
    cached.stamp = stampOf(m_path);
    cached.bytes = std::move(all);
    cached.lines = std::move(lines);
    cached.verifiedNs = wallClockNs();
}

} // namespace quellix
