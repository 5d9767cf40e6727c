#pragma once

#include "UpgradeInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

// One online upgrader: fetches an upgrade information file over HTTP(S),
// compares its number with its own, and on the user's yes downloads the
// package, checks its SHA-256 against the information file, and only then
// replaces the program's files, keeping every file it replaces in a rollback
// folder. A failure at any step leaves the program's folder as it was.
class OnlineUpgrader
{
public:
    enum class CheckResult { HostUnreachable, NoUpdate, UpdateAvailable };

    struct Options
    {
        QString infoFileUrl;
        int versionNumber = 0;      // an update is a higher number
        QString installDir;         // the program's folder
        QString rollbackDir;        // where replaced files are kept
        int timeoutMSec = 30000;
    };

    explicit OnlineUpgrader(Options options) : m_options(std::move(options)) {}

    const Options &options() const { return m_options; }
    void setInfoFileUrl(const QString &url) { m_options.infoFileUrl = url; }
    void setVersionNumber(int number) { m_options.versionNumber = number; }

    // Asked before anything is downloaded or replaced; no means no upgrade.
    std::function<bool(const UpgradeInfo &)> OnBeginUpgrade;

    bool Busy() const { return m_busy; }
    CheckResult Check();
    // The information read by the last Check.
    const UpgradeInfo &Info() const { return m_info; }
    // After an UpdateAvailable check: false when the user said no; raises
    // the failure's text (the folder unchanged) when the download, the check
    // of the package or the installation failed.
    bool Upgrade();

    // --- Pieces, public for tests and tools ---------------------------------
    // Body of a successful GET; raises the reason otherwise.
    static QByteArray Download(const QString &url, int timeoutMSec);
    static void VerifyPackage(const QByteArray &package, const QByteArray &sha256);
    // The files of a zip package; raises for an entry that would land
    // outside the folder (absolute, "..", drive letters, backslashes).
    static QStringList PackageEntries(const QByteArray &package);
    // Unpacks the package into installDir: every file is extracted beside
    // its target first, then each replaced file is moved to rollbackDir
    // before the new one takes its name. Any failure puts every file back.
    static void Install(const QByteArray &package, const QString &installDir, const QString &rollbackDir);
    // Puts the files kept in rollbackDir back and removes the files the
    // upgrade added (listed in its "added.txt").
    static void Rollback(const QString &rollbackDir, const QString &installDir);

private:
    Options m_options;
    UpgradeInfo m_info;
    bool m_busy = false;
};

} // namespace quellix
