#pragma once

#include "OnlineUpgrader.h"

#include <QString>

#include <functional>

namespace quellix {

// The system's two online upgraders and what the user sees of them. The
// first checks the makers' web site quietly at start and on the user's
// request from the navigation page; the second checks the version server
// for the program's own major and minor version from the menu. Both ask
// before they upgrade.
class TDMSysUpgrade
{
public:
    // The first upgrader's own number, which the web site's file is compared with.
    static constexpr int FirstUpgraderNumber = 199;

    TDMSysUpgrade(QString webSiteBaseUrl, QString versionServerBaseUrl, QString versionText, QString installDir,
                  QString rollbackRoot);

    static QString GetUpgradePath() { return QStringLiteral("Quellix/cs_2015"); }
    QString FirstInfoFileURL() const;
    QString SecondInfoFileURL() const;
    const QString &VersionText() const { return m_versionText; }

    std::function<void(const QString &)> OnShowMessage;
    std::function<bool(const QString &)> OnAskQuestion;
    std::function<void(const QString &text, int level)> OnLog;

    // While set, the first upgrader's results are not shown.
    bool UpgraderQuiet = true;
    bool UpgraderBusy() const { return m_first.Busy(); }

    // The first upgrader's check (at start, and on every connect).
    void CheckFirst();
    // The navigation page's upgrade button: the check reports its result once.
    void UserCheckFirst();
    // The second upgrader's check (menu function 725).
    void UpgraderCheckNow();

    OnlineUpgrader &FirstUpgrader() { return m_first; }
    OnlineUpgrader &SecondUpgrader() { return m_second; }

    static QString BeginUpgradeQuestion();

private:
    void showFirst(const QString &text);
    void upgrade(OnlineUpgrader &upgrader, bool quietUser);
    void log(const QString &text, int level) const;

    QString m_webSiteBaseUrl;
    QString m_versionServerBaseUrl;
    QString m_versionText;
    OnlineUpgrader m_first;
    OnlineUpgrader m_second;
};

} // namespace quellix
