#pragma once

#include "IUpgradeUi.h"
#include "OnlineUpgrader.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// The system's two online upgraders and what the user sees of them. The
// first checks the makers' web site quietly at start and on the user's
// request from the navigation page; the second checks the version server
// for the program's own major and minor version from the menu. Both ask
// before they upgrade. Only one check or upgrade runs at a time: both
// upgraders work on the same program folder.
class TDMSysUpgrade
{
public:
    // The first upgrader's own number, which the web site's file is compared with.
    static constexpr int FirstUpgraderNumber = 199;

    TDMSysUpgrade(QString webSiteBaseUrl, QString versionServerBaseUrl, QString versionText, QString installDir,
                  QString rollbackRoot);

    // The makers' upgrade signing key (Ed25519 public key, base64): the
    // default of [Online] UpgradePublicKey in config.ini.
    static QString DefaultPublicKey() { return QStringLiteral("xXvNFnZv5LHZPtckdZdJtQUofIY7ZEkQDwHN9KKjsvI="); }
    // The key config.ini names, else the default; a value that is not a key
    // gives an empty one, which refuses every information file.
    static QByteArray PublicKeySetting(const QString &configFile);
    // Both upgraders trust this key (32 bytes).
    void SetPublicKey(const QByteArray &key);

    static QString GetUpgradePath() { return QStringLiteral("Quellix/cs_2015"); }
    QString FirstInfoFileURL() const;
    QString SecondInfoFileURL() const;
    const QString &VersionText() const { return m_versionText; }

    // The results, the question before installing and the waits the user
    // asked for (a check or a download).
    IUpgradeUi *Ui = nullptr;
    Hook<void(const QString &text, int level)> OnLog{"TDMSysUpgrade::OnLog"};

    // While set, the first upgrader's results are not shown.
    bool UpgraderQuiet = true;
    bool UpgraderBusy() const { return m_first.Busy(); }
    bool AnyBusy() const { return m_first.Busy() || m_second.Busy(); }

    // The first upgrader's check (at start, and on every connect).
    void CheckFirst();
    // The navigation page's upgrade button: the check reports its result once.
    void UserCheckFirst();
    // The second upgrader's check (menu function 725).
    void UpgraderCheckNow();

    OnlineUpgrader &FirstUpgrader() { return m_first; }
    OnlineUpgrader &SecondUpgrader() { return m_second; }

    static QString BeginUpgradeQuestion();
    static QString CheckWaitText() { return QStringLiteral("正在检查软件升级，请稍候..."); }

private:
    void showFirst(const QString &text);
    void upgrade(OnlineUpgrader &upgrader, bool quietUser);
    // Runs `work` with the wait dialog when `shown`.
    template <typename Work>
    auto waiting(bool shown, const QString &text, Work work);
    void log(const QString &text, int level) const;
    void beginWait(const QString &text);
    void endWait();

    QString m_webSiteBaseUrl;
    QString m_versionServerBaseUrl;
    QString m_versionText;
    OnlineUpgrader m_first;
    OnlineUpgrader m_second;
    bool m_waitOpen = false;
    bool m_waitForDownload = false;
    // The user said yes to this upgrade: its failure is told even when the
    // check that found it was the quiet one at the start.
    bool m_agreed = false;
};

} // namespace quellix
