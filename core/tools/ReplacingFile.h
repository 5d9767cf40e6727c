#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QString>

namespace quellix {

// A file that could not be written whole. The message is the one the user
// reads (no space left, no right to write the folder, a read or write error
// of the disk); the system's own English stays in `detail()` for the log.
class EFileWrite : public Exception
{
public:
    // `creating`: the error came from making the new file, where a disk
    // with space but no file slot left is told apart from a full one.
    EFileWrite(const QString &path, int error, QString detail, bool creating = false);
    int error() const noexcept { return m_error; }
    const QString &detail() const noexcept { return m_detail; }
    // Whether the disk was full (or the user's quota used up).
    bool noSpace() const noexcept;
    // The user's text for a failed write of `path` with errno `error`.
    static QString Text(const QString &path, int error, bool creating = false);
    // Why nothing could be written into `folder` (errno `error`), in the
    // user's words without a file name. `creating`: the error came from
    // making a new file, where a disk with space but no file slot left is
    // told apart from a full one.
    static QString Cause(const QString &folder, int error, bool creating);

private:
    int m_error;
    QString m_detail;
};

// Replaces a file whole or not at all. The new content goes to a hidden
// file beside the target; every write is checked, the file is flushed and
// synced, its size compared with what was written, and only then renamed
// over the target, and the folder synced. On any failure the temporary file
// is removed, the target keeps its previous content and EFileWrite is
// raised. Qt's own save file is not used: on a full disk it was seen to
// report success while leaving an empty file.
class ReplacingFile
{
public:
    // `privateFile`: the file is readable by its owner only (mode 0600).
    explicit ReplacingFile(QString path, bool privateFile = false);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    const QString &path() const { return m_path; }
    // Creates the temporary file; the target's folder must exist.
    void open();
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    qint64 written() const { return m_written; }
    // Syncs, checks and renames over the target. With `sha256`, the file
    // is read back first and must hash to it: it holds what was meant.
    void commit(const QByteArray &sha256 = {});
    // The part of commit() a full disk can refuse (the sync and the checks):
    // afterwards only the rename is left, which takes no space, so another
    // store's write can be ended between the two.
    void prepare(const QByteArray &sha256 = {});
    // Drops the temporary file; the target stays as it was.
    void abandon() noexcept;

    // What a real write into a folder meets: a small file is created,
    // written, synced and removed.
    // NoFileSlot: the disk has space but can hold no further file (its
    // table of files is used up); nothing new can be made there either.
    // ReadOnly: the disk is mounted read-only, whoever writes.
    enum class FolderState { Writable, NoSpace, NoFileSlot, NoRight, ReadOnly, Broken };
    static FolderState ProbeFolder(const QString &folder);
    // Whether a creation in `folder` refused with no space (ENOSPC) met a
    // disk whose table of files is used up while space is left.
    static bool NoFileSlotLeft(const QString &folder);

    // The whole replacement in one call.
    static void Replace(const QString &path, const QByteArray &content, bool privateFile = false);
    // Adds `content` at the end of a small file (made when missing) by
    // replacing it whole with what it held and the new bytes: a full disk
    // leaves it as it was, never with a cut tail.
    static void Append(const QString &path, const QByteArray &content);
    // Puts a file another writer made whole (`madePath`, beside the target)
    // in the target's place: it is synced, its size checked against
    // `expectedSize` when that is not negative, and renamed. On failure it
    // is removed and EFileWrite raised.
    static void Install(const QString &madePath, const QString &path, qint64 expectedSize = -1);

private:
    [[noreturn]] void fail(int error, const QString &step);

    QString m_path;
    QString m_temp;
    bool m_private;
    int m_fd = -1;
    bool m_prepared = false;
    qint64 m_written = 0;
};

} // namespace quellix
