/*
 * Runs two online upgraders over the same program folder, rollback folder and key, and turns their
 * results into messages, log lines and a wait display. CheckFirst and UserCheckFirst drive the
 * first one, UpgraderCheckNow the second; an available update goes on to upgrade(), whose question
 * to the user comes back through the hook set in the constructor. UpgraderQuiet decides whether
 * the first upgrader speaks up, while m_agreed and m_waitForDownload carry the state of one
 * upgrade between upgrade() and that hook.
 */
#include "TDMSysUpgrade.h"

#include "core/tools/Exceptions.h"
#include "core/sys/IniFile.h"
#include "ProgramVersion.h"

namespace quellix {

TDMSysUpgrade::TDMSysUpgrade(QString webSiteBaseUrl, QString versionServerBaseUrl, QString versionText,
                             QString installDir, QString rollbackRoot)
    : m_webSiteBaseUrl(std::move(webSiteBaseUrl)),
      m_versionServerBaseUrl(std::move(versionServerBaseUrl)),
      m_versionText(std::move(versionText)),
      m_first({}),
      m_second({})
{
    const QString rollback = rollbackRoot + QLatin1Char('/') + m_versionText;
    const QByteArray key = QByteArray::fromBase64(DefaultPublicKey().toLatin1());
    // Assigned here rather than in the initializer list because the URL functions read members
    // that must be set first. The hooks follow below, since these assignments replace the whole
    // upgrader objects.
    m_first = OnlineUpgrader({FirstInfoFileURL(), FirstUpgraderNumber, installDir, rollback, 30000, key});
    m_second = OnlineUpgrader(
        {SecondInfoFileURL(), ProgramVersion::Parts(m_versionText).value(3), installDir, rollback, 30000, key});
    // The hook keeps this, so the object must stay at its address. Without a Ui the answer is no
    // and nothing is downloaded.
    auto ask = [this](const UpgradeInfo &) {
        const bool yes = Ui && Ui->AskQuestion(BeginUpgradeQuestion());
        m_agreed = yes;
        // The download is the long part: the user who said yes sees it wait.
        if (yes && m_waitForDownload)
            beginWait(QStringLiteral("正在下载升级包，请稍候..."));
        return yes;
    };
    m_first.OnBeginUpgrade = ask;
    m_second.OnBeginUpgrade = ask;
}

QByteArray TDMSysUpgrade::PublicKeySetting(const QString &configFile)
{
    QString text = IniFile(configFile).read(QStringLiteral("Online"), QStringLiteral("UpgradePublicKey")).trimmed();
    if (text.isEmpty())
        text = DefaultPublicKey();
    // A configured text that is not valid base64, or does not decode to 32 bytes, gives an empty
    // key; the default replaces an empty setting, not a bad one.
    const auto key = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return key && (*key).size() == 32 ? *key : QByteArray();
}

void TDMSysUpgrade::SetPublicKey(const QByteArray &key)
{
    m_first.setPublicKey(key);
    m_second.setPublicKey(key);
}

void TDMSysUpgrade::beginWait(const QString &text)
{
    // The flag keeps WaitBegin and WaitEnd in pairs, however often either helper is called.
    if (m_waitOpen || !Ui)
        return;
    m_waitOpen = true;
    Ui->WaitBegin(text);
}

void TDMSysUpgrade::endWait()
{
    if (!m_waitOpen)
        return;
    m_waitOpen = false;
    if (Ui)
        Ui->WaitEnd();
}

template <typename Work>
auto TDMSysUpgrade::waiting(bool shown, const QString &text, Work work)
{
    // The destructor closes the wait on a normal return and on an exception alike, and before the
    // caller's catch block runs, so an error message never appears behind an open wait.
    struct End
    {
        TDMSysUpgrade *self;
        ~End() { self->endWait(); }
    } end{this};
    if (shown)
        beginWait(text);
    return work();
}

QString TDMSysUpgrade::BeginUpgradeQuestion()
{
    return QStringLiteral("软件升级之后所带来的变化有可能对您不是必要的，而如果要恢复到之前的版本通常比较困难甚至不可能，"
                          "您确定要进行升级吗 ?");
}

QString TDMSysUpgrade::FirstInfoFileURL() const
{
    return m_webSiteBaseUrl + QLatin1Char('/') + GetUpgradePath() + QStringLiteral("/upgrade.inf");
}

QString TDMSysUpgrade::SecondInfoFileURL() const
{
    const QList<int> p = ProgramVersion::Parts(m_versionText);
    return m_versionServerBaseUrl + QStringLiteral("/VerUpgrade/Quellix/%1.%2/upgrade.inf").arg(p[0]).arg(p[1]);
}

void TDMSysUpgrade::log(const QString &text, int level) const
{
    if (OnLog)
        OnLog(text, level);
}

void TDMSysUpgrade::showFirst(const QString &text)
{
    // Only the first result after a request of the user is shown.
    if (UpgraderQuiet)
        return;
    UpgraderQuiet = true;
    if (Ui)
        Ui->ShowMessage(text);
}

void TDMSysUpgrade::upgrade(OnlineUpgrader &upgrader, bool quietUser)
{
    m_waitForDownload = !quietUser;
    m_agreed = false;
    try {
        // Nothing is shown at the start, but the hook may open the wait during Upgrade(); the
        // wrapper is what closes it again.
        const bool done = waiting(false, QString(), [&upgrader] { return upgrader.Upgrade(); });
        if (done)
            log(QStringLiteral("软件自助升级完成，升级前版本号：%1").arg(m_versionText), 2);
    } catch (const Exception &e) {
        log(QStringLiteral("软件自助升级失败: %1").arg(e.message()), 2);
        // A quiet upgrade that fails before the user agreed is only logged; once the user said
        // yes, the failure is shown too.
        if ((!quietUser || m_agreed) && Ui)
            Ui->ShowMessage(e.message());
    }
}

void TDMSysUpgrade::CheckFirst()
{
    if (AnyBusy())
        return;
    OnlineUpgrader::CheckResult result;
    try {
        result = waiting(!UpgraderQuiet, CheckWaitText(), [this] { return m_first.Check(); });
    } catch (const Exception &e) {
        log(QStringLiteral("软件自助升级失败: %1").arg(e.message()), 2);
        showFirst(e.message());
        return;
    }
    switch (result) {
    case OnlineUpgrader::CheckResult::HostUnreachable:
        showFirst(QStringLiteral("服务器连接失败！"));
        break;
    case OnlineUpgrader::CheckResult::NoUpdate:
        showFirst(QStringLiteral("管理系统是最新的版本！"));
        break;
    case OnlineUpgrader::CheckResult::UpdateAvailable: {
        // Remembered before the flag is set, because upgrade() needs to know whether this check
        // was quiet; later automatic checks are quiet either way.
        const bool quiet = UpgraderQuiet;
        UpgraderQuiet = true;
        upgrade(m_first, quiet);
        break;
    }
    }
}

void TDMSysUpgrade::UserCheckFirst()
{
    if (AnyBusy())
        return;
    // Cleared only after the busy test, so a request refused there does not make a running quiet
    // check speak up.
    UpgraderQuiet = false;
    CheckFirst();
}

void TDMSysUpgrade::UpgraderCheckNow()
{
    if (AnyBusy())
        return;
    OnlineUpgrader::CheckResult result;
    try {
        result = waiting(true, CheckWaitText(), [this] { return m_second.Check(); });
    } catch (const Exception &e) {
        log(QStringLiteral("软件自助升级失败: %1").arg(e.message()), 2);
        if (Ui)
            Ui->ShowMessage(e.message());
        return;
    }
    switch (result) {
    case OnlineUpgrader::CheckResult::HostUnreachable:
        if (Ui)
            Ui->ShowMessage(QStringLiteral("升级服务器连接失败！"));
        break;
    case OnlineUpgrader::CheckResult::NoUpdate:
        if (Ui)
            Ui->ShowMessage(QStringLiteral("当前已是最新的版本！"));
        break;
    case OnlineUpgrader::CheckResult::UpdateAvailable:
        // Passing false shows the download wait and any failure, as the user asked for this check;
        // UpgraderQuiet plays no part here.
        upgrade(m_second, false);
        break;
    }
}

} // namespace quellix
