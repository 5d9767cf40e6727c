#include "UpgradeJournal.h"

#include "core/tools/Exceptions.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellix {

namespace {

const QByteArray kTitle = "Quellix upgrade journal 1";

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Runs `call` on a descriptor of the file or folder; one that cannot be
// opened is left to the rename that follows to report.
template <typename Call>
void onDescriptor(const QString &path, Call call)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    call(fd);
    ::close(fd);
}

// fsync of a file or a folder: what was written, and the names a folder
// holds, survive a crash of the machine, not only of the program.
void flush(const QString &path) { onDescriptor(path, ::fsync); }

void flushFolderOf(const QString &path) { flush(QFileInfo(path).absolutePath()); }

// All files of the folder's file system at once: cheaper than one fsync per
// staged file when a package holds hundreds.
void flushFileSystemOf(const QString &folder) { onDescriptor(folder, ::syncfs); }

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

void removeFile(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw Exception(QStringLiteral("无法删除文件 %1: %2").arg(path, lastError()));
}

// A refused rename is told in the program's words (a full disk, no right
// to write the folder); the system's English goes to the log.
void renameFile(const QString &from, const QString &to, const QString &failure)
{
    if (std::rename(native(from).constData(), native(to).constData()) != 0) {
        const int error = errno;
        throw EFileWrite(to, error, failure.arg(to) + QStringLiteral(": ") + lastError());
    }
}

// A copy of `from` at `to`, written whole or not at all.
void copyWhole(const QString &from, const QString &to, const QString &failure)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(failure.arg(to) + QStringLiteral(": ") + in.errorString());
    ReplacingFile out(to);
    out.open();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw Exception(failure.arg(to) + QStringLiteral(": ") + in.errorString());
        out.write(chunk);
    }
    out.commit();
}

// `to` becomes a second name of `from` (or a copy on another file system),
// written out completely under `part` before it takes its name in one step.
void duplicate(const QString &from, const QString &part, const QString &to, const QString &failure)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    removeFile(part);
    if (::link(native(from).constData(), native(part).constData()) != 0)
        copyWhole(from, part, failure);
    renameFile(part, to, failure);
}

// What a write of `file` cut short by a kill leaves beside it (see
// ReplacingFile): the hidden "<.name>.tmp-XXXXXX".
void removeLeftoversOf(const QString &file)
{
    const QFileInfo info(file);
    QDir dir(info.absolutePath());
    const QString prefix = QLatin1Char('.') + info.fileName() + QStringLiteral(".tmp-");
    for (const QString &name : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if (name.size() == prefix.size() + 6)
            removeFile(dir.filePath(name));
}

void call(const UpgradeJournal::Step &step)
{
    if (step)
        step();
}

const char *stateName(UpgradeJournal::State state)
{
    switch (state) {
    case UpgradeJournal::State::Prepared: return "Prepared";
    case UpgradeJournal::State::Staged: return "Staged";
    case UpgradeJournal::State::RollingBack: return "RollingBack";
    }
    return "";
}

[[noreturn]] void damaged(const QString &file)
{
    throw Exception(QStringLiteral("升级记录文件有误: %1").arg(file));
}

} // namespace

UpgradeJournal::UpgradeJournal(QString installDir, QString rollbackDir, QString tag, QList<Entry> entries)
    : m_root(QDir(installDir).absolutePath() + QLatin1Char('/')),
      m_keep(QDir(rollbackDir).absolutePath() + QLatin1Char('/')),
      m_tag(std::move(tag)),
      m_entries(std::move(entries))
{
}

QString UpgradeJournal::FileFor(const QString &installDir)
{
    return QDir(installDir).absoluteFilePath(QStringLiteral(".upgrade-journal"));
}

QString UpgradeJournal::StagedName(const QString &name) const { return m_root + name + QStringLiteral(".new-") + m_tag; }
QString UpgradeJournal::Target(const QString &name) const { return m_root + name; }
QString UpgradeJournal::Kept(const QString &name) const { return m_keep + name; }

std::optional<UpgradeJournal> UpgradeJournal::Load(const QString &installDir)
{
    const QString file = FileFor(installDir);
    QFile in(file);
    if (!in.exists())
        return std::nullopt;
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法读取升级记录 %1: %2").arg(file, in.errorString()));
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.size() < 4 || lines[0] != kTitle)
        damaged(file);
    auto value = [&](int i, const QByteArray &key) {
        if (!lines[i].startsWith(key + '='))
            damaged(file);
        return QString::fromUtf8(lines[i].mid(key.size() + 1));
    };
    const QString state = value(1, "State");
    const QString tag = value(2, "Tag");
    const QString rollback = value(3, "Rollback");
    if (tag.isEmpty() || rollback.isEmpty())
        damaged(file);
    QList<Entry> entries;
    for (int i = 4; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty())
            continue;
        if (line.size() < 3 || (line[0] != 'R' && line[0] != 'A') || line[1] != ' ')
            damaged(file);
        const QString name = QString::fromUtf8(line.mid(2));
        if (name.startsWith(QLatin1Char('/')) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            damaged(file);
        entries.append({name, line[0] == 'R'});
    }
    UpgradeJournal journal(installDir, rollback, tag, entries);
    if (state == QLatin1String("Prepared"))
        journal.m_state = State::Prepared;
    else if (state == QLatin1String("Staged"))
        journal.m_state = State::Staged;
    else if (state == QLatin1String("RollingBack"))
        journal.m_state = State::RollingBack;
    else
        damaged(file);
    return journal;
}

void UpgradeJournal::Save(State state)
{
    // "Staged" promises that every new file is whole on the disk.
    if (state == State::Staged) {
        const int fd = ::open(native(m_root).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const int synced = ::syncfs(fd);
            const int error = errno;
            ::close(fd);
            if (synced != 0)
                throw EFileWrite(m_root, error, QStringLiteral("syncfs %1: %2").arg(m_root, QString::fromLocal8Bit(std::strerror(error))));
        }
    }
    QByteArray text = kTitle + "\nState=" + stateName(state) + "\nTag=" + m_tag.toUtf8() + "\nRollback=" +
                      m_keep.chopped(1).toUtf8() + "\n";
    for (const Entry &e : std::as_const(m_entries))
        text += (e.replaces ? "R " : "A ") + e.name.toUtf8() + "\n";
    // Whole or not at all: a journal cut by a full disk would leave the
    // next start unable to tell how far the upgrade went.
    ReplacingFile::Replace(FileFor(m_root), text);
    m_state = state;
}

void UpgradeJournal::RollForward(const Step &step)
{
    for (const Entry &e : std::as_const(m_entries)) {
        const QString staged = StagedName(e.name);
        if (!exists(staged))
            continue;   // already in place
        const QString target = Target(e.name);
        if (QFileInfo(target).isDir())
            throw Exception(QStringLiteral("无法替换文件夹 %1").arg(target));
        if (e.replaces && exists(target)) {
            const QString kept = Kept(e.name);
            duplicate(target, kept + QStringLiteral(".part-") + m_tag, kept, QStringLiteral("无法保留旧文件 %1"));
            call(step);
        }
        renameFile(staged, target, QStringLiteral("无法替换文件 %1"));
        call(step);
    }
    flushFileSystemOf(m_root);
    // What the upgrade added, for a rollback to the kept files later on.
    QStringList added;
    for (const Entry &e : std::as_const(m_entries))
        if (!e.replaces)
            added << e.name;
    QDir().mkpath(m_keep);
    const QString list = m_keep + QStringLiteral("added.txt");
    ReplacingFile::Replace(list, added.join(QLatin1Char('\n')).toUtf8());
    call(step);
}

void UpgradeJournal::RollBack(const Step &step)
{
    for (const Entry &e : std::as_const(m_entries)) {
        const QString staged = StagedName(e.name);
        const QString target = Target(e.name);
        removeLeftoversOf(staged);
        if (exists(staged)) {
            // Never put in place: the old file (or none) is still there.
            removeFile(staged);
            call(step);
            continue;
        }
        if (e.replaces) {
            // Kept before the new file took the name; when there is no kept
            // file, the new one never took it.
            const QString kept = Kept(e.name);
            if (exists(kept)) {
                duplicate(kept, target + QStringLiteral(".old-") + m_tag, target, QStringLiteral("无法恢复文件 %1"));
                call(step);
            }
        } else if (exists(target)) {
            removeFile(target);
            call(step);
        }
    }
    flushFileSystemOf(m_root);
}

void UpgradeJournal::Remove()
{
    const QString file = FileFor(m_root);
    removeFile(file);
    flushFolderOf(file);
}

} // namespace quellix
