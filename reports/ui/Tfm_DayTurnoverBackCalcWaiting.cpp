/*
 * Keeps the user waiting in a modal window while a calculation runs elsewhere. One timer counts
 * the seconds for display, a faster one asks the callback whether the run has ended, and a single
 * shot limits the wait. Closing the window doesn't touch the run.
 */
#include "Tfm_DayTurnoverBackCalcWaiting.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

// The window hints give a title bar without a close button.
Tfm_DayTurnoverBackCalcWaiting::Tfm_DayTurnoverBackCalcWaiting(int startSeconds, std::function<bool()> finished,
                                                               QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_start(startSeconds),
      m_finished(std::move(finished))
{
    setWindowTitle(QStringLiteral("正在汇总数据"));
    setFixedSize(360, 110);
    auto *layout = new QVBoxLayout(this);
    auto *line = new QLabel(QStringLiteral("正在计算营业日汇总数据，请等待。。。"), this);
    line->setStyleSheet(QStringLiteral("color: blue;"));
    Label_WaitSec = new QLabel(this);
    Label_WaitSec->setObjectName(QStringLiteral("Label_WaitSec"));
    Label_WaitSec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_WaitSec->setStyleSheet(QStringLiteral("color: red;"));
    Label_WaitSec->setText(QStringLiteral("本次计算已进行了 0 秒."));
    layout->addWidget(line);
    layout->addWidget(Label_WaitSec);
    Timer_Wait = new QTimer(this);
    Timer_Wait->setInterval(1000);
    connect(Timer_Wait, &QTimer::timeout, this, &Tfm_DayTurnoverBackCalcWaiting::Tick);
    Timer_Wait->start();
    QTimer::singleShot(30000, this, &QDialog::accept);
    // The run ends on its own thread; the window looks for it here.
    m_poll = new QTimer(this);
    m_poll->setInterval(50);
    // With an empty callback this never closes the window, which leaves it to the 30-second limit.
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_finished && m_finished())
            accept();
    });
    m_poll->start();
}

void Tfm_DayTurnoverBackCalcWaiting::Tick()
{
    ++m_ticks;
    // Time spent before the window opened counts too: a start of 12 shows 15 at the third tick.
    Label_WaitSec->setText(QStringLiteral("本次计算已进行了 %1 秒.").arg(m_ticks + m_start));
    // The title cycles through none to five marks, so tick 8 shows two.
    setWindowTitle(QStringLiteral("正在汇总数据 ") + QString(m_ticks % 6, QLatin1Char('>')));
}

QString Tfm_DayTurnoverBackCalcWaiting::WaitText() const { return Label_WaitSec->text(); }

void Tfm_DayTurnoverBackCalcWaiting::ShowWaiting(int startSeconds, const std::function<bool()> &finished, QWidget *parent)
{
    // A run that has already ended shouldn't flash a window.
    if (finished && finished())
        return;
    Tfm_DayTurnoverBackCalcWaiting dlg(startSeconds, finished, parent);
    dlg.exec();
}

} // namespace quellix
