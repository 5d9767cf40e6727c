/*
 * Offers to send a finished backup to the cloud and remembers how often to ask. The setting is one
 * run parameter holding a mode and a number of days. OfferCloudUpload checks that the service can
 * be used, lets ShouldPrompt load the controls and decide, shows the dialog, and then uploads
 * according to the choice the buttons left in m_choice. ShouldPrompt has to run before the dialog
 * is shown, because it also keeps the text that UploadNowClicked compares with before saving.
 */
#include "Tfm_UploadBackupToCloud.h"

#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "remote/TDM_ClientAccess.h"
#include "remote/Tdm_OnlineBuy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

// Read by ShouldPrompt and written by UploadNowClicked in the form "mode,days"; both must keep to
// the same layout.
const QString kParam = QStringLiteral("BKUploadToCloudParam");

} // namespace

// Only builds the window; the setting and the quota figures are filled in by ShouldPrompt.
Tfm_UploadBackupToCloud::Tfm_UploadBackupToCloud(CloudBackupServices services, QWidget *parent)
    : QDialog(parent), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("将备份文件上传到‘云端’"));
    // The three buttons share the dialog as parent, which is what makes Qt treat them as one
    // exclusive group, although the third sits in a nested row.
    RadioButton_UploadIntervalCate_1 = new QRadioButton(QStringLiteral("备份后从不出现本窗口"), this);
    RadioButton_UploadIntervalCate_2 = new QRadioButton(QStringLiteral("每次备份均出现本窗口 "), this);
    RadioButton_UploadIntervalCate_3 = new QRadioButton(QStringLiteral("距上次上传超过"), this);
    Edit_UpdateIntevalDays = new QLineEdit(this);
    Edit_UpdateIntevalDays->setMaximumWidth(60);
    Label_CloudStorageMaxFiles = new QLabel(this);
    Label_CloudStorageUseFiles = new QLabel(this);
    auto *quota = new QHBoxLayout;
    quota->addWidget(new QLabel(QStringLiteral("当前云端总共可以保存您的"), this));
    quota->addWidget(Label_CloudStorageMaxFiles);
    quota->addWidget(new QLabel(QStringLiteral("个备份文件，当前已用了"), this));
    quota->addWidget(Label_CloudStorageUseFiles);
    quota->addWidget(new QLabel(QStringLiteral("个"), this));
    quota->addStretch();
    auto *days = new QHBoxLayout;
    days->addWidget(RadioButton_UploadIntervalCate_3);
    days->addWidget(Edit_UpdateIntevalDays);
    days->addWidget(new QLabel(QStringLiteral("天出现本窗口"), this));
    days->addStretch();
    auto *now = new QPushButton(QStringLiteral("立即上传备份到‘云端’"), this);
    auto *later = new QPushButton(QStringLiteral("随后择机上传‘云端’"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {now, later, cancel}) {
        // The full-width quotes are measured narrower than they are drawn
        // when the font falls back for them: leave room for the caption.
        b->setMinimumWidth(b->sizeHint().width() + 2 * b->fontMetrics().height());
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(quota);
    layout->addWidget(RadioButton_UploadIntervalCate_1);
    layout->addWidget(RadioButton_UploadIntervalCate_2);
    layout->addLayout(days);
    layout->addLayout(buttons);
    connect(now, &QPushButton::clicked, this, [this] { UploadNowClicked(); });
    connect(later, &QPushButton::clicked, this, [this] { UploadLaterClicked(); });
    // Cancelling sets no choice and saves no setting.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the controls as well as answering, so it is more than a test. The default "3,7" has its
// comma at index 1 and gives mode 3 and days "7"; a bare "2" gives mode 2 and an empty day field.
// A mode that is not a number reads as 0, checks no button and does not prompt.
bool Tfm_UploadBackupToCloud::ShouldPrompt()
{
    m_paramRead = m_services.context->GetRunParam(kParam, QStringLiteral("3,7"));
    const int comma = m_paramRead.indexOf(QLatin1Char(','));
    const int mode = (comma < 0 ? m_paramRead : m_paramRead.left(comma)).trimmed().toInt();
    const QString days = comma < 0 ? QString() : m_paramRead.mid(comma + 1).trimmed();
    RadioButton_UploadIntervalCate_1->setChecked(mode == 1);
    RadioButton_UploadIntervalCate_2->setChecked(mode == 2);
    RadioButton_UploadIntervalCate_3->setChecked(mode == 3);
    Edit_UpdateIntevalDays->setText(days);
    Label_CloudStorageMaxFiles->setText(QString::number(m_services.clientAccess->CloudStorageMaxFiles()));
    Label_CloudStorageUseFiles->setText(QString::number(m_services.clientAccess->CloudStorageUseFiles()));
    if (mode == 2)
        return true;
    // Mode 1 and any unknown mode end here, before the last upload time is looked up.
    if (mode != 3)
        return false;
    // With no upload recorded there is nothing to count from, so the user is asked.
    const QString last = m_services.context->GetRunParam(QStringLiteral("BKUploadToCloudLastTime"), QString()).trimmed();
    if (last.isEmpty())
        return true;
    // With a last upload at 2026-03-01 10:00:00 and 7 days, the prompt returns once the clock is
    // past 2026-03-08 10:00:00; at exactly that second it still stays away.
    const QDateTime lastTime = QDateTime::fromString(last, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A stored time that does not read is no reason to stay silent.
    return !lastTime.isValid() || m_services.context->GetNow() > lastTime.addDays(days.toInt());
}

// Checks the input, saves the setting if it changed and closes with ChoiceNow. Each refusal
// returns before accept(), so the window stays open for a correction.
void Tfm_UploadBackupToCloud::UploadNowClicked()
{
    int mode = 0;
    if (RadioButton_UploadIntervalCate_1->isChecked())
        mode = 1;
    else if (RadioButton_UploadIntervalCate_2->isChecked())
        mode = 2;
    else if (RadioButton_UploadIntervalCate_3->isChecked())
        mode = 3;
    if (mode == 0)
        return;
    bool ok = false;
    // The day count is checked in every mode, since it is stored with each of them. Empty text,
    // "abc" and "2.5" all fail to convert; 0 converts and is caught by the next test.
    const int days = Edit_UpdateIntevalDays->text().trimmed().toInt(&ok);
    if (!ok) {
        MessageService::information(QStringLiteral("备份上传云间隔天数数值有误"), MessageService::hintCaption(), this);
        return;
    }
    if (days < 1) {
        MessageService::information(QStringLiteral("备份上传云端间隔天数不能小于 1"), MessageService::hintCaption(), this);
        return;
    }
    // Mode 3 with " 7 " gives "3,7"; when that equals the text read earlier, nothing is written.
    const QString param = QStringLiteral("%1,%2").arg(mode).arg(days);
    if (param != m_paramRead)
        m_services.context->SetRunParam(kParam, param);
    // accept() ends the exec() in OfferCloudUpload, which then reads the choice.
    m_choice = ChoiceNow;
    accept();
}

// Changes to the mode or the days are not saved on this path; only UploadNowClicked stores them.
void Tfm_UploadBackupToCloud::UploadLaterClicked()
{
    MessageService::information(
        QStringLiteral("备份数据将择机上传至‘云端’，根据网络与软件的状况，上传时间不确定，上传有失败可能并得不到通知"), MessageService::hintCaption(), this);
    m_choice = ChoiceLater;
    accept();
}

// Entry point after a backup. It returns silently when the online service cannot be reached, when
// the account has no cloud files to use, or when the setting says not to ask.
void Tfm_UploadBackupToCloud::OfferCloudUpload(const CloudBackupServices &services, const QString &backupFile, QWidget *parent)
{
    TDM_ClientAccess &access = *services.clientAccess;
    // Both values are logged before they are tested, so a backup that brought up no window still
    // leaves the reason in the log.
    services.context->Log(QStringLiteral("CanAccessOnlineSvr：") + (access.CanAccessOnlineSvr() ? QStringLiteral("True") : QStringLiteral("False")), 1);
    services.context->Log(QStringLiteral("CloudStorageMaxFiles：") + QString::number(access.CloudStorageMaxFiles()), 1);
    if (!access.CanAccessOnlineSvr() || access.CloudStorageMaxFiles() <= 0)
        return;
    Tfm_UploadBackupToCloud prompt(services, parent);
    if (!prompt.ShouldPrompt())
        return;
    // The dialog result is not used; m_choice tells the two uploads apart, which accept() alone
    // would not.
    prompt.exec();
    try {
        // The two calls differ only in the last argument, false for now and true for later. A
        // failure raised as Exception is shown over the parent, as the prompt has closed by then.
        if (prompt.chosen() == ChoiceNow)
            services.onlineBuy->UploadFileToCloud(backupFile, true, false, false);
        else if (prompt.chosen() == ChoiceLater)
            services.onlineBuy->UploadFileToCloud(backupFile, true, false, true);
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), parent);
    }
}

} // namespace quellix
