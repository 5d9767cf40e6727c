#include "OnlineUpgrader.h"

#include "BlockingHttpGet.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"
#include "core/tools/ReplacingFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include "ZipLibrary.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace quellix {

namespace {

struct BusyFlag
{
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    bool &m_flag;
};

struct ZipCloser
{
    void operator()(zip_t *z) const { Zip().zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle openPackage(const QString &packageFile)
{
    int code = 0;
    zip_t *z = Zip().zip_open(QFile::encodeName(packageFile).constData(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t error;
        Zip().zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(Zip().zip_error_strerror(&error));
        Zip().zip_error_fini(&error);
        throw Exception(QStringLiteral("升级包无法打开: %1").arg(text));
    }
    return ZipHandle(z);
}

bool safeEntry(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)) || name.contains(QLatin1Char('\n')) ||
        name.contains(QLatin1Char('\r')))
        return false;
    for (const QString &part : name.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    }
    // The journal of the installation itself is not the package's to replace.
    return !name.startsWith(QFileInfo(UpgradeJournal::FileFor(QStringLiteral("/"))).fileName());
}

bool moveFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void extract(zip_t *z, const QString &name, const QString &stagedName, const QString &target)
{
    QDir().mkpath(QFileInfo(stagedName).absolutePath());
    zip_file_t *in = Zip().zip_fopen(z, name.toUtf8().constData(), 0);
    if (!in)
        throw Exception(QStringLiteral("升级包无法读取: %1").arg(name));
    // Written whole or not at all: every write checked, the file synced and
    // its size compared, and only then given the staged name (the zip
    // library checks each entry's checksum as it is read to its end).
    ReplacingFile out(stagedName);
    char buffer[65536];
    zip_int64_t n = 0;
    try {
        out.open();
        while ((n = Zip().zip_fread(in, buffer, sizeof buffer)) > 0)
            out.write(buffer, n);
    } catch (...) {
        Zip().zip_fclose(in);
        throw;
    }
    Zip().zip_fclose(in);
    if (n < 0)
        throw Exception(QStringLiteral("升级包无法读取: %1").arg(name));
    out.commit();
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    const zip_int64_t index = Zip().zip_name_locate(z, name.toUtf8().constData(), 0);
    if (index >= 0 && Zip().zip_file_get_external_attributes(z, zip_uint64_t(index), 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
        const unsigned mode = (attributes >> 16) & 0777;
        QFile::Permissions p;
        if (mode & 0400) p |= QFile::ReadOwner | QFile::ReadUser;
        if (mode & 0200) p |= QFile::WriteOwner | QFile::WriteUser;
        if (mode & 0100) p |= QFile::ExeOwner | QFile::ExeUser;
        if (mode & 0040) p |= QFile::ReadGroup;
        if (mode & 0010) p |= QFile::ExeGroup;
        if (mode & 0004) p |= QFile::ReadOther;
        if (mode & 0001) p |= QFile::ExeOther;
        QFile::setPermissions(stagedName, p);
    } else if (QFileInfo::exists(target)) {
        QFile::setPermissions(stagedName, QFile::permissions(target));
    }
}

// The journal's entries for the package's files. Raises when a name is a
// folder of the installation.
QList<UpgradeJournal::Entry> journalEntries(const QStringList &names, const QString &root, const QString &keep)
{
    QList<UpgradeJournal::Entry> entries;
    for (const QString &name : names) {
        const QFileInfo target(root + name);
        if (target.isDir())
            throw Exception(QStringLiteral("无法替换文件夹 %1").arg(target.filePath()));
        entries.append({name, target.exists()});
        // A kept file of an earlier attempt would pass for one of this one.
        QFile::remove(keep + name);
    }
    return entries;
}

// Writes every new file beside its target and marks the journal staged.
void stageFiles(zip_t *z, const QStringList &names, UpgradeJournal &journal, const QString &root,
                const UpgradeJournal::Step &step)
{
    for (const QString &name : names) {
        extract(z, name, journal.StagedName(name), root + name);
        if (step)
            step();
    }
    journal.Save(UpgradeJournal::State::Staged);
    if (step)
        step();
}

// Puts the old files back after a failed install; false when that could
// not be finished now (the journal stays and the next start does it).
bool takeBack(UpgradeJournal &journal)
{
    try {
        // A journal still "prepared" already tells the next start to take
        // the files back: it need not be written again, which a full disk
        // would refuse.
        if (journal.state() != UpgradeJournal::State::Prepared)
            journal.Save(UpgradeJournal::State::RollingBack);
        journal.RollBack();
        journal.Remove();
        return true;
    } catch (const Exception &e) {
        FailureLog::Write(QStringLiteral("升级回退未完成，下次启动时继续"), e.message());
        return false;
    }
}

// Why a folder refused a write Qt reports only in English.
int folderError(const QString &folder)
{
    switch (ReplacingFile::ProbeFolder(folder)) {
    case ReplacingFile::FolderState::NoSpace:
    case ReplacingFile::FolderState::NoFileSlot: return ENOSPC;
    case ReplacingFile::FolderState::NoRight: return EACCES;
    case ReplacingFile::FolderState::ReadOnly: return EROFS;
    default: return EIO;
    }
}

// What the user reads when the disk refused part of an installation.
QString installFailureText(const EFileWrite &e, const QString &installDir, bool takenBack)
{
    QString cause;
    if (e.noSpace())
        cause = QStringLiteral("磁盘空间不足，");
    else if (e.error() == EROFS)
        cause = QStringLiteral("文件夹%1所在的磁盘是只读的，").arg(QDir::toNativeSeparators(installDir));
    else if (e.error() == EACCES || e.error() == EPERM)
        cause = QStringLiteral("没有写入文件夹%1的权限，").arg(QDir::toNativeSeparators(installDir));
    else
        cause = QStringLiteral("磁盘读写错误，");
    return cause + (takenBack ? QStringLiteral("升级没有完成，程序的文件保持不变。")
                              : QStringLiteral("升级没有完成，下次启动程序时将完成或撤回这次升级。"));
}

} // namespace

QByteArray OnlineUpgrader::Download(const QString &url, int timeoutMSec, qint64 maxBytes)
{
    return BlockingHttpGet::fetch(QUrl(url), timeoutMSec, maxBytes);
}

void OnlineUpgrader::DownloadToFile(const QString &url, int timeoutMSec, const QString &file, qint64 maxBytes)
{
    // The package is checked against its checksum before anything is
    // installed; what is told here is why it could not be kept, in the
    // program's words rather than the system's English.
    QFile out(file);
    // What the system said to the failed call, else what the folder says
    // now (the disk may have room again by then).
    const auto refused = [&out, &file](int error) {
        return EFileWrite(file, error != 0 ? error : folderError(QFileInfo(file).absolutePath()),
                          QStringLiteral("download %1: %2").arg(file, out.errorString()));
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw refused(errno);
    try {
        BlockingHttpGet::fetchTo(QUrl(url), timeoutMSec, out, maxBytes);
    } catch (const EFileWrite &) {
        throw;
    } catch (const Exception &) {
        if (out.error() != QFileDevice::NoError)
            throw refused(0);
        throw;
    }
    errno = 0;
    if (!out.flush())
        throw refused(errno);
}

void OnlineUpgrader::VerifyPackage(const QString &packageFile, const UpgradeInfo &info)
{
    QFile in(packageFile);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!in.open(QIODevice::ReadOnly) || in.size() != info.size || !hash.addData(&in) || hash.result() != info.sha256)
        throw Exception(QStringLiteral("升级包校验失败，没有做任何更改"));
}

QStringList OnlineUpgrader::PackageEntries(const QString &packageFile)
{
    ZipHandle z = openPackage(packageFile);
    QStringList names;
    const zip_int64_t count = Zip().zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(Zip().zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (!safeEntry(name))
            throw Exception(QStringLiteral("升级包中的文件名不安全: %1").arg(name));
        if (!name.endsWith(QLatin1Char('/')))
            names.append(name);
    }
    names.removeDuplicates();
    return names;
}

void OnlineUpgrader::Install(const QString &packageFile, const QString &installDir, const QString &rollbackDir,
                             const UpgradeJournal::Step &step)
{
    const QStringList names = PackageEntries(packageFile);
    ZipHandle z = openPackage(packageFile);
    const QString root = QDir(installDir).absolutePath() + QLatin1Char('/');
    const QString keep = QDir(rollbackDir).absolutePath() + QLatin1Char('/');
    UpgradeJournal journal(root, keep, QUuid::createUuid().toString(QUuid::Id128).left(12),
                           journalEntries(names, root, keep));

    // 1. The journal first: from here on a kill is repaired at the next start.
    try {
        journal.Save(UpgradeJournal::State::Prepared);
    } catch (const EFileWrite &e) {
        throw Exception(installFailureText(e, installDir, true));
    }
    if (step)
        step();
    // 2. Every new file is written beside its target; nothing old is touched.
    // 3. Each old file is kept, then the new one takes its name.
    try {
        stageFiles(z.get(), names, journal, root, step);
        journal.RollForward(step);
    } catch (const EFileWrite &e) {
        const bool takenBack = takeBack(journal);
        throw Exception(installFailureText(e, installDir, takenBack));
    } catch (...) {
        // Whatever failed, the installation goes back before it is raised on.
        takeBack(journal);
        throw;
    }
    journal.Remove();
    if (step)
        step();
}

OnlineUpgrader::Recovery OnlineUpgrader::RecoverInterruptedInstall(const QString &installDir,
                                                                   const UpgradeJournal::Step &step)
{
    // A journal that never got its name: nothing had been touched yet.
    QFile::remove(UpgradeJournal::FileFor(installDir) + QStringLiteral(".tmp"));
    std::optional<UpgradeJournal> journal = UpgradeJournal::Load(installDir);
    if (!journal)
        return Recovery::Nothing;
    if (journal->state() == UpgradeJournal::State::Staged) {
        try {
            journal->RollForward(step);
            journal->Remove();
            return Recovery::Finished;
        } catch (const Exception &) {
            journal->Save(UpgradeJournal::State::RollingBack);
            if (step)
                step();
        }
    }
    journal->RollBack(step);
    journal->Remove();
    return Recovery::RolledBack;
}

void OnlineUpgrader::Rollback(const QString &rollbackDir, const QString &installDir)
{
    const QString root = QDir(installDir).absolutePath() + QLatin1Char('/');
    const QString keep = QDir(rollbackDir).absolutePath() + QLatin1Char('/');
    QFile list(keep + QStringLiteral("added.txt"));
    if (list.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : list.readAll().split('\n')) {
            const QString name = QString::fromUtf8(line).trimmed();
            if (safeEntry(name))
                QFile::remove(root + name);
        }
    }
    std::function<void(const QString &)> walk = [&](const QString &relative) {
        const QDir dir(keep + relative);
        for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString name = relative + info.fileName();
            if (info.isDir())
                walk(name + QLatin1Char('/'));
            else if (name != QLatin1String("added.txt")) {
                QFile::remove(root + name);
                if (!moveFile(info.absoluteFilePath(), root + name))
                    throw Exception(QStringLiteral("无法恢复文件 %1").arg(root + name));
            }
        }
    };
    walk(QString());
}

OnlineUpgrader::CheckResult OnlineUpgrader::Check()
{
    BusyFlag busy(m_busy);
    QByteArray text;
    try {
        text = Download(m_options.infoFileUrl, m_options.timeoutMSec);
    } catch (const HttpStatusError &e) {
        // The server is there and has no upgrade information for us.
        if (e.status() == 404 || e.status() == 410)
            return CheckResult::NoUpdate;
        return CheckResult::HostUnreachable;
    } catch (const Exception &) {
        return CheckResult::HostUnreachable;
    }
    UpgradeInfo info = UpgradeInfo::Parse(text);
    // Nothing of an information file is believed before its signature is.
    info.Verify(m_options.publicKey);
    m_info = info;
    return m_info.number > m_options.versionNumber ? CheckResult::UpdateAvailable : CheckResult::NoUpdate;
}

bool OnlineUpgrader::Upgrade()
{
    BusyFlag busy(m_busy);
    if (OnBeginUpgrade && !OnBeginUpgrade(m_info))
        return false;
    // The package goes to a file beside the rollback folders, never into
    // memory nor into a folder the rollback would put back.
    const QString folder = QFileInfo(m_options.rollbackDir).absolutePath();
    QDir().mkpath(folder);
    for (const QString &stale : QDir(folder).entryList({QStringLiteral("download-*.zip")}, QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + stale);
    QTemporaryFile package(folder + QStringLiteral("/download-XXXXXX.zip"));
    try {
        if (!package.open())
            throw EFileWrite(package.fileTemplate(), folderError(folder), QStringLiteral("create %1: %2").arg(folder, package.errorString()));
        package.close();
        DownloadToFile(m_info.PackageUrl(m_options.infoFileUrl), m_options.timeoutMSec, package.fileName(), m_info.size);
    } catch (const EFileWrite &e) {
        throw Exception(installFailureText(e, folder, true));
    }
    // Nothing is replaced unless the package is exactly the one announced.
    VerifyPackage(package.fileName(), m_info);
    Install(package.fileName(), m_options.installDir, m_options.rollbackDir);
    return true;
}

} // namespace quellix
