/*
 * Runs a synchronisation inside a modal dialog. The constructor starts a 10 ms timer, so the work
 * begins from within the event loop of exec; the tick then calls Run to its end, sets m_finished
 * and accepts. Step texts come back through ShowInfo.
 */
#include "Tfm_SyncEnrollData.h"

#include "core/gui/MessageService.h"
#include "devices/EnrollTemplateSync.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>

namespace quellix {

Tfm_SyncEnrollData::Tfm_SyncEnrollData(EnrollTemplateSync &sync, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_sync(sync)
{
    setObjectName(QStringLiteral("fmSyncEnrollData"));
    setWindowTitle(QStringLiteral("本地与服务端同步指纹数据"));
    Label_Info = new QLabel(this);
    Label_Info->setObjectName(QStringLiteral("Label_Info"));
    Label_Info->setMinimumWidth(360);
    Label_Info->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(Label_Info);
    m_sync.ShowInfo = [this](const QString &text) { Label_Info->setText(text); };
    // A Wait set by the caller is kept. The default runs a nested event loop, so the window goes
    // on painting and answering; it captures nothing and may outlive the dialog.
    if (!m_sync.Wait)
        m_sync.Wait = [](int msec) {
            QEventLoop loop;
            QTimer::singleShot(msec, &loop, &QEventLoop::quit);
            loop.exec();
        };
    Timer_GetCheckWordSet.setInterval(10);
    connect(&Timer_GetCheckWordSet, &QTimer::timeout, this, [this] { Timer_GetCheckWordSetTimer(); });
    Timer_GetCheckWordSet.start();
}

Tfm_SyncEnrollData::~Tfm_SyncEnrollData()
{
    // ShowInfo captures this and must not stay behind in m_sync, which outlives the window.
    m_sync.ShowInfo = nullptr;
}

void Tfm_SyncEnrollData::Timer_GetCheckWordSetTimer()
{
    // The timer repeats, and a Wait inside Run handles events: left running, it would start a
    // second Run within the first.
    Timer_GetCheckWordSet.stop();
    m_sync.Run();
    m_finished = true;
    accept();
}

void Tfm_SyncEnrollData::closeEvent(QCloseEvent *event)
{
    if (m_finished) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    MessageService::information(QStringLiteral("本地与服务器指纹数据的同步正在进行，当前不能关闭该对话框"),
                                MessageService::hintCaption(), this);
}

void Tfm_SyncEnrollData::reject()
{
    // Esc closes nothing while the work runs.
    if (m_finished)
        QDialog::reject();
    else
        close();
}

void Tfm_SyncEnrollData::Execute(EnrollTemplateSync &sync, QWidget *parent)
{
    Tfm_SyncEnrollData dialog(sync, parent);
    dialog.exec();
}

} // namespace quellix
