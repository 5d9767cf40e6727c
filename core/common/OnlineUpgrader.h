#pragma once

#include "UpgradeInfo.h"
#include "UpgradeJournal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// One online upgrader: fetches an upgrade information file over HTTP(S),
// accepts it only under a valid signature of the makers' key, compares its
// number with its own, and on the user's yes streams the package to a
// temporary file, checks its size and SHA-256 against the signed
// information, and only then replaces the program's files under a journal,
// keeping every file it replaces in a rollback folder. A failure at any step
// leaves the program's folder as it was; a kill part-way is repaired at the
// next start (RecoverInterruptedInstall).
class OnlineUpgrader
{
public:
    // NoUpdate also when the server has no information file at all (404):
    // the server answered, it just has nothing to offer.
    enum class CheckResult { HostUnreachable, NoUpdate, UpdateAvailable };
    enum class Recovery { Nothing, Finished, RolledBack };

    // An information file is a few lines; anything longer is not one.
    static constexpr qint64 MaxInfoFileBytes = 64 * 1024;

    struct Options
    {
        QString infoFileUrl;
        int versionNumber = 0;      // an update is a higher number
        QString installDir;         // the program's folder
        QString rollbackDir;        // where replaced files are kept
        int timeoutMSec = 30000;
        QByteArray publicKey;       // Ed25519, 32 bytes: signs the information file
    };

    explicit OnlineUpgrader(Options options) : m_options(std::move(options)) {}

    const Options &options() const { return m_options; }
    void setInfoFileUrl(const QString &url) { m_options.infoFileUrl = url; }
    void setVersionNumber(int number) { m_options.versionNumber = number; }
    void setPublicKey(const QByteArray &key) { m_options.publicKey = key; }
    void setTimeoutMSec(int msec) { m_options.timeoutMSec = msec; }

    // Asked before anything is downloaded or replaced; no means no upgrade.
    Hook<bool(const UpgradeInfo &)> OnBeginUpgrade{"OnlineUpgrader::OnBeginUpgrade"};

    bool Busy() const { return m_busy; }
    // Raises with the reason when the information file is damaged, unsigned
    // or wrongly signed.
    CheckResult Check();
    // The information read by the last Check.
    const UpgradeInfo &Info() const { return m_info; }
    // After an UpdateAvailable check: false when the user said no; raises
    // the failure's text (the folder unchanged) when the download, the check
    // of the package or the installation failed.
    bool Upgrade();

    // --- Pieces, public for tests and tools ---------------------------------
    // Body of a successful GET of at most maxBytes; raises the reason otherwise.
    static QByteArray Download(const QString &url, int timeoutMSec, qint64 maxBytes = MaxInfoFileBytes);
    // Streams the body into `file` (created anew), refusing more than maxBytes.
    static void DownloadToFile(const QString &url, int timeoutMSec, const QString &file, qint64 maxBytes);
    // The package file is exactly the one the information announces.
    static void VerifyPackage(const QString &packageFile, const UpgradeInfo &info);
    // The files of a zip package; raises for an entry that would land
    // outside the folder (absolute, "..", drive letters, backslashes).
    static QStringList PackageEntries(const QString &packageFile);
    // Unpacks the package into installDir under a journal: every file is
    // written beside its target first, then each old file is kept in
    // rollbackDir before the new one takes its name. A failure puts every
    // file back; a kill leaves the journal for RecoverInterruptedInstall.
    // `step` is called after every change on disk.
    static void Install(const QString &packageFile, const QString &installDir, const QString &rollbackDir,
                        const UpgradeJournal::Step &step = {});
    // At start, before anything of the program is loaded: finishes an
    // installation whose files were all written, takes back one whose files
    // were not. Raises when neither is possible.
    static Recovery RecoverInterruptedInstall(const QString &installDir, const UpgradeJournal::Step &step = {});
    // Puts the files kept in rollbackDir back and removes the files the
    // upgrade added (listed in its "added.txt").
    static void Rollback(const QString &rollbackDir, const QString &installDir);

private:
    Options m_options;
    UpgradeInfo m_info;
    bool m_busy = false;
};

} // namespace quellix
