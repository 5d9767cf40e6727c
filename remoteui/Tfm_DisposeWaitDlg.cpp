/*
 * Adds a progress row to the timed wait dialog and lets a worker thread feed it. SetProgress
 * stores a percent in an atomic and queues a start of Timer_Progress; the tick on the dialog's
 * thread then writes the label, so the worker touches no widget. The shared instance is a plain
 * pointer that its setter fills and nothing here deletes.
 */
#include "Tfm_DisposeWaitDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {
namespace {

Tfm_DisposeWaitDlg *g_instance = nullptr;

} // namespace

Tfm_DisposeWaitDlg *Tfm_DisposeWaitDlg::Instance() { return g_instance; }
void Tfm_DisposeWaitDlg::SetInstance(Tfm_DisposeWaitDlg *dialog) { g_instance = dialog; }

Tfm_DisposeWaitDlg::Tfm_DisposeWaitDlg(QWidget *parent)
    : TimedWaitDialog(QStringLiteral("正在等待处理结果..."), QStringLiteral("正在处理："), parent)
{
    setObjectName(QStringLiteral("fm_DisposeWaitDlg"));
    Panel_Progress = new QFrame(this);
    Panel_Progress->setObjectName(QStringLiteral("Panel_Progress"));
    auto *caption = new QLabel(QStringLiteral("工作进度"), Panel_Progress);
    Label_Progress = new QLabel(QStringLiteral("100 %"), Panel_Progress);
    Label_Progress->setObjectName(QStringLiteral("Label_Progress"));
    auto *row = new QHBoxLayout(Panel_Progress);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addWidget(Label_Progress);
    row->addStretch();
    panelLayout()->insertWidget(1, Panel_Progress);
    Panel_Progress->hide();

    Timer_Progress.setInterval(10);
    connect(&Timer_Progress, &QTimer::timeout, this, &Tfm_DisposeWaitDlg::Timer_ProgressTimer);
}

void Tfm_DisposeWaitDlg::ResetExtra()
{
    m_percent = 0;
    // The label keeps its old text here; the tick that shows the row again rewrites it.
    Panel_Progress->hide();
}

int Tfm_DisposeWaitDlg::ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec,
                                 bool showEndButton)
{
    return RunWait(content, errorText, delaySec, minimumSec, showEndButton);
}

void Tfm_DisposeWaitDlg::SetProgress(int minimum, int maximum, int position)
{
    // Work of a single step (maximum = minimum) is either not begun or done;
    // the percent never leaves 0..100 whatever the work reports.
    int percent;
    if (maximum == minimum)
        percent = position >= maximum ? 100 : 0;
    else
        percent = int((qint64(position) - minimum) * 100 / (qint64(maximum) - minimum));
    // With 0..200 and position 50 the quotient is 25; position 250 gives 125 and is cut to 100.
    m_percent = std::clamp(percent, 0, 100);
    // Must follow the store above: of many quick reports the first queues a start, the rest just
    // leave a newer percent for that tick.
    if (!m_progressPending.exchange(true))
        QMetaObject::invokeMethod(&Timer_Progress, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void Tfm_DisposeWaitDlg::Timer_ProgressTimer()
{
    Timer_Progress.stop();
    // Cleared before the percent is read: a report arriving in between queues another tick, so its
    // value is not lost.
    m_progressPending = false;
    Panel_Progress->show();
    Label_Progress->setText(QString::number(m_percent) + QStringLiteral(" %"));
}

QString Tfm_DisposeWaitDlg::ProgressText() const
{
    return Label_Progress->text();
}

bool Tfm_DisposeWaitDlg::ProgressShown() const
{
    return !Panel_Progress->isHidden();
}

} // namespace quellix
