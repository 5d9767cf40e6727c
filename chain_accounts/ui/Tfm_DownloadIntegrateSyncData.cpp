/*
 * Lets the user start, watch and stop a full download of the mirror from a modal dialog. The work
 * is done by the mirror, whose log lines and end arrive as queued signals at AddInfoLine and
 * SyncFinished. Btn_StartClick enters the busy state; SyncFinished leaves it and starts a short
 * timer that reports the result. SetBusy passes each change on to the mirror, and the mirror's
 * CanStop decides whether the user may stop or close.
 */
#include "Tfm_DownloadIntegrateSyncData.h"

#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString syncDialogText(const char *text) { return QString::fromUtf8(text); }

// The days after the last full sync before another one starts unasked.
constexpr int kFullSyncSpacingDays = 3;

} // namespace

Tfm_DownloadIntegrateSyncData::Tfm_DownloadIntegrateSyncData(Tdm_SvrReduData &mirror, QWidget *parent)
    : QDialog(parent), m_mirror(mirror)
{
    setWindowTitle(syncDialogText("从服务端完整同步重要数据"));
    setFixedSize(320, 259);

    auto *last = new QGroupBox(syncDialogText("上次完整同步时间"), this);
    auto *lastRow = new QHBoxLayout(last);
    lastRow->addWidget(new QLabel(syncDialogText("上次同步时间"), last));
    Label_LastSyncTime = new QLabel(last);
    Label_LastSyncTime->setStyleSheet(QStringLiteral("color: green;"));
    lastRow->addWidget(Label_LastSyncTime, 1);

    auto *info = new QGroupBox(syncDialogText("本次完整同步操作信息"), this);
    auto *infoColumn = new QVBoxLayout(info);
    Memo_Info = new QPlainTextEdit(info);
    Memo_Info->setReadOnly(true);
    Memo_Info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoColumn->addWidget(Memo_Info, 1);
    Label_Info2 = new QLabel(syncDialogText("同步进行时间 0 秒"), info);
    Label_Info2->setStyleSheet(QStringLiteral("color: red;"));
    infoColumn->addWidget(Label_Info2);

    Btn_Start = new QPushButton(syncDialogText("开始同步"), this);
    Btn_Stop = new QPushButton(syncDialogText("终止同步"), this);
    Btn_Cancel = new QPushButton(syncDialogText("取消退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Btn_Start);
    buttons->addWidget(Btn_Stop);
    buttons->addWidget(Btn_Cancel);

    auto *column = new QVBoxLayout(this);
    column->addWidget(last);
    column->addWidget(info, 1);
    column->addLayout(buttons);

    connect(Btn_Start, &QPushButton::clicked, this, &Tfm_DownloadIntegrateSyncData::Btn_StartClick);
    connect(Btn_Stop, &QPushButton::clicked, this, &Tfm_DownloadIntegrateSyncData::Btn_StopClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &Tfm_DownloadIntegrateSyncData::Btn_CancelClick);
    // One tick per second, so the tick count can be shown as seconds.
    Timer_AfterStart.setInterval(1000);
    connect(&Timer_AfterStart, &QTimer::timeout, this, &Tfm_DownloadIntegrateSyncData::Timer_AfterStartTimer);
    // A single shot after 10 ms lets SyncFinished return first; the result box then opens from its
    // own timer event.
    Timer_SyncCompleteNotify.setInterval(10);
    Timer_SyncCompleteNotify.setSingleShot(true);
    connect(&Timer_SyncCompleteNotify, &QTimer::timeout, this,
            &Tfm_DownloadIntegrateSyncData::Timer_SyncCompleteNotifyTimer);

    // The mirror's lines and states arrive queued from its worker threads.
    connect(&m_mirror, &Tdm_SvrReduData::ProgressLine, this, &Tfm_DownloadIntegrateSyncData::AddInfoLine,
            Qt::QueuedConnection);
    connect(&m_mirror, &Tdm_SvrReduData::FullSyncFinished, this, &Tfm_DownloadIntegrateSyncData::SyncFinished,
            Qt::QueuedConnection);
    // Reported last, once both signals are connected. The destructor takes it back.
    m_mirror.SetDialogState(true, false);
}

Tfm_DownloadIntegrateSyncData::~Tfm_DownloadIntegrateSyncData()
{
    m_mirror.SetDialogState(false, false);
    // Covers the case where an exception leaves ShowFullSyncDialog before its last line, so
    // s_current does not keep pointing at a destroyed dialog.
    if (s_current == this)
        s_current = nullptr;
}

// The dialog lives on the stack and s_current points to it only while it runs; the call returns
// once the dialog is closed.
void Tfm_DownloadIntegrateSyncData::ShowFullSyncDialog(Tdm_SvrReduData &mirror, QWidget *parent)
{
    Tfm_DownloadIntegrateSyncData dialog(mirror, parent);
    s_current = &dialog;
    dialog.ShowSyncDialog();
    s_current = nullptr;
}

void Tfm_DownloadIntegrateSyncData::PrepareShow()
{
    ShowLastSyncTime();
    UpdateButtons();
}

// Three outcomes: an empty stamp shows as never synced, a readable one is formatted, and one that
// cannot be parsed is shown as it stands.
void Tfm_DownloadIntegrateSyncData::ShowLastSyncTime()
{
    const QString stamp = m_mirror.SysInfo(QStringLiteral("DASTimeStamp"));
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Label_LastSyncTime->setText(stamp.isEmpty() ? syncDialogText("[从未]")
                                                : (at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stamp));
}

void Tfm_DownloadIntegrateSyncData::ShowSyncDialog()
{
    PrepareShow();
    exec();
}

void Tfm_DownloadIntegrateSyncData::UpdateButtons()
{
    Btn_Start->setEnabled(!m_busy);
    Btn_Stop->setEnabled(m_busy);
}

void Tfm_DownloadIntegrateSyncData::AddInfoLine(const QString &text)
{
    Memo_Info->appendPlainText(QStringLiteral("%1 %2").arg(m_mirror.Now().toString(QStringLiteral("HH:mm:ss")), text));
}

// Does not touch the buttons, so callers follow it with UpdateButtons.
void Tfm_DownloadIntegrateSyncData::SetBusy(bool busy)
{
    m_busy = busy;
    m_mirror.SetDialogState(true, busy);
}

// An empty failure means success. The text is kept for the timer slot, and the last sync time is
// read again because the run may have changed it.
void Tfm_DownloadIntegrateSyncData::SyncFinished(const QString &failure)
{
    m_failure = failure;
    ShowLastSyncTime();
    SetBusy(false);
    Timer_AfterStart.stop();
    UpdateButtons();
    Timer_SyncCompleteNotify.start();
}

void Tfm_DownloadIntegrateSyncData::Btn_StartClick()
{
    // The start-up question's download is already on its way: wait for it
    // rather than refuse, so the data is loaded once and shown here.
    if (m_mirror.FullDownloadRunning()) {
        // Only the display turns busy here and no second download is started; the end of the
        // running one arrives through SyncFinished as usual.
        SetBusy(true);
        m_elapsedSeconds = 0;
        Timer_AfterStart.start();
        UpdateButtons();
        return;
    }
    const QString stamp = m_mirror.SysInfo(QStringLiteral("DASTimeStamp"));
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // With a spacing of 3, a sync on Monday at 10:00 counts as old from Thursday 10:00 on. An
    // empty or unreadable stamp does not count as old.
    const bool old = !stamp.isEmpty() && at.isValid() && m_mirror.Now() >= at.addDays(kFullSyncSpacingDays);
    // An old sync starts straight away. Otherwise a full sync already done in this run refuses
    // another; after that, an empty stamp starts unasked, while a recent or unreadable one needs a
    // yes.
    if (!old) {
        if (m_mirror.FullSyncDoneThisRun()) {
            MessageService::information(
                syncDialogText("为了避免给服务端造成太大压力，启动软件后只能进行一次重要数据的完整同步操作"),
                MessageService::hintCaption(), this);
            return;
        }
        if (!stamp.isEmpty()
            && MessageService::question(
                   syncDialogText("离上次完整同步的时间尚不到 %1 天，过度频繁的重要数据完整同步会给服务器造成不必要的压力，你确定进行同步吗 ?")
                       .arg(kFullSyncSpacingDays),
                   MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
                   != MessageService::Answer::Yes)
            return;
    }
    // Busy state and clock are set before the start, so the mirror already knows of them when the
    // download begins; the catch undoes both if starting fails.
    SetBusy(true);
    m_elapsedSeconds = 0;
    Timer_AfterStart.start();
    try {
        m_mirror.StartFullDownload();
    } catch (const Exception &e) {
        SetBusy(false);
        Timer_AfterStart.stop();
        UpdateButtons();
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return;
    }
    UpdateButtons();
}

void Tfm_DownloadIntegrateSyncData::Timer_AfterStartTimer()
{
    ++m_elapsedSeconds;
    Label_Info2->setText(syncDialogText("同步进行时间 %1 秒").arg(m_elapsedSeconds));
}

// When CanStop agrees, SetBusy(false) tells the mirror that the dialog is open but no longer busy,
// and the clock stops.
void Tfm_DownloadIntegrateSyncData::Btn_StopClick()
{
    if (!m_mirror.CanStop()) {
        MessageService::information(syncDialogText("当前的不能做终止操作"), MessageService::hintCaption(), this);
        return;
    }
    SetBusy(false);
    m_elapsedSeconds = 0;
    Timer_AfterStart.stop();
    UpdateButtons();
    AddInfoLine(syncDialogText("下载过程已被终止"));
}

void Tfm_DownloadIntegrateSyncData::Btn_CancelClick()
{
    close();
}

// Ignoring the event is what keeps the window open. When closing is allowed, QDialog::closeEvent
// goes on to call reject, so CanStop is asked once more there.
void Tfm_DownloadIntegrateSyncData::closeEvent(QCloseEvent *event)
{
    if (!m_mirror.CanStop()) {
        MessageService::information(syncDialogText("当前的处理阶段不能关闭该窗口"), MessageService::hintCaption(), this);
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tfm_DownloadIntegrateSyncData::reject()
{
    // Escape closes through the same check as the close button.
    if (!m_mirror.CanStop()) {
        MessageService::information(syncDialogText("当前的处理阶段不能关闭该窗口"), MessageService::hintCaption(), this);
        return;
    }
    QDialog::reject();
}

// On success, done ends the dialog directly and does not pass through the CanStop check in reject.
void Tfm_DownloadIntegrateSyncData::Timer_SyncCompleteNotifyTimer()
{
    Timer_SyncCompleteNotify.stop();
    if (!m_failure.isEmpty()) {
        // The dialog stays, with the lines that say where it stopped.
        MessageService::information(syncDialogText("完整同步失败：%1").arg(m_failure), MessageService::hintCaption(), this);
        return;
    }
    MessageService::information(syncDialogText("完整同步已完成"), MessageService::hintCaption(), this);
    done(QDialog::Accepted);
}

} // namespace quellix
