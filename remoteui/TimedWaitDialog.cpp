/*
 * Runs a modal wait whose end is reported from other threads. Finish only stores the report under
 * m_reportMutex and queues ApplyReport, which turns it into m_outcome on the GUI thread; RunWait
 * holds the modal loop meanwhile and returns that outcome. Timer_Wait's ticks measure the hidden
 * delay and the minimum time shown, and drive the caption and the seconds label. BeginWait belongs
 * before the work starts, because a report made while no wait is active is dropped.
 */
#include "TimedWaitDialog.h"

#include "core/gui/MessageService.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {
namespace {

// All time sums multiply ticks by this value, not by the timer's real interval, so SetTickMSec
// changes the speed without changing the rules.
constexpr int kNominalTickMSec = 500;
constexpr int kContentWidth = 300;

} // namespace

TimedWaitDialog::TimedWaitDialog(const QString &caption, const QString &contentPrompt, QWidget *parent)
    : WaitDialogBase(parent), m_caption(caption)
{
    setWindowTitle(caption);

    Panel_Base = new QFrame(this);
    Panel_Base->setObjectName(QStringLiteral("Panel_Base"));
    setPanel(Panel_Base);

    auto *prompt = new QLabel(contentPrompt, Panel_Base);
    Label_Content = new QLabel(Panel_Base);
    Label_Content->setObjectName(QStringLiteral("Label_Content"));
    Label_Content->setWordWrap(true);
    Label_Content->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *waitPrompt = new QLabel(QStringLiteral("等待时间："), Panel_Base);
    Label_WaitSec = new QLabel(QStringLiteral("0"), Panel_Base);
    Label_WaitSec->setObjectName(QStringLiteral("Label_WaitSec"));
    auto *secs = new QLabel(QStringLiteral("秒"), Panel_Base);

    Btn_Terminate = new QPushButton(QStringLiteral("自行终止等待"), Panel_Base);
    Btn_Terminate->setObjectName(QStringLiteral("Btn_Terminate"));
    // Dialog buttons are auto-default otherwise, and Enter could then press this one.
    Btn_Terminate->setAutoDefault(false);
    connect(Btn_Terminate, &QPushButton::clicked, this, &TimedWaitDialog::TerminateClicked);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->addWidget(prompt, 0, 0, Qt::AlignTop);
    grid->addWidget(Label_Content, 0, 1, 1, 3);
    grid->addWidget(waitPrompt, 1, 0);
    grid->addWidget(Label_WaitSec, 1, 1);
    grid->addWidget(secs, 1, 2);
    grid->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Terminate);

    m_panelLayout = new QVBoxLayout(Panel_Base);
    m_panelLayout->setContentsMargins(16, 14, 16, 12);
    m_panelLayout->addLayout(grid);
    m_panelLayout->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel_Base);

    Timer_Wait.setInterval(kNominalTickMSec);
    connect(&Timer_Wait, &QTimer::timeout, this, &TimedWaitDialog::Timer_WaitTimer);
}

QString TimedWaitDialog::WaitSecText() const
{
    return Label_WaitSec->text();
}

QString TimedWaitDialog::ContentText() const
{
    return Label_Content->text();
}

// The new number is what makes a late Finish from an earlier wait recognisable, provided the work
// passes the number it was given.
int TimedWaitDialog::BeginWait()
{
    std::lock_guard lock(m_reportMutex);
    ++m_waitNo;
    m_waitActive = true;
    m_reported = Waiting;
    m_reportedText.clear();
    m_endedByUser = false;
    return m_waitNo;
}

void TimedWaitDialog::Finish(bool success, const QString &errorText, int waitNo)
{
    {
        std::lock_guard lock(m_reportMutex);
        // The first report wins, since a later one finds m_reported already set. While wait 4
        // runs, a Finish naming 3 is dropped, and one naming 4 or 0 is taken.
        if (!m_waitActive || (waitNo != 0 && waitNo != m_waitNo) || m_reported != Waiting)
            return;
        m_reported = success ? Succeeded : Failed;
        m_reportedText = success ? QString() : errorText;
    }
    // The dialog itself is touched only on the GUI thread.
    QMetaObject::invokeMethod(this, &TimedWaitDialog::ApplyReport, Qt::QueuedConnection);
}

void TimedWaitDialog::ApplyReport()
{
    // Before the loop runs the report simply stays stored, and RunWait's queued call picks it up.
    // An outcome already set, by the user or an earlier report, is not overwritten.
    if (!Showing() || m_outcome != Waiting)
        return;
    int reported;
    QString text;
    {
        std::lock_guard lock(m_reportMutex);
        reported = m_reported;
        text = m_reportedText;
    }
    if (reported == Succeeded) {
        m_outcome = Succeeded;
        // An early success is only recorded here and a later tick closes the dialog. With a
        // minimum of 3 seconds, success after tick 4 (2000 ms) waits for tick 7 (3500 ms), while
        // success after tick 6 (3000 ms) closes at once.
        if (m_minimumSec < 1 || kNominalTickMSec * m_ticks >= 1000 * m_minimumSec)
            endModal();
    } else if (reported == Failed) {
        m_outcome = Failed;
        m_errorText = text;
        endModal();
    }
}

int TimedWaitDialog::RunWait(const QString &content, QString &errorText, int delaySec, int minimumSec,
                             bool showEndButton)
{
    {
        std::lock_guard lock(m_reportMutex);
        if (!m_waitActive) {
            // Shown without BeginWait: the wait starts now.
            ++m_waitNo;
            m_waitActive = true;
            m_reported = Waiting;
            m_reportedText.clear();
            m_endedByUser = false;
        }
    }
    m_outcome = Waiting;
    m_errorText.clear();
    m_ticks = 0;
    m_delaySec = delaySec;
    m_minimumSec = minimumSec;
    ResetExtra();
    Label_Content->setText(content);
    // A long content wraps; the dialog grows to show every line of it.
    Label_Content->setFixedWidth(kContentWidth);
    Label_Content->setMinimumHeight(Label_Content->heightForWidth(kContentWidth));
    Label_WaitSec->setText(QStringLiteral("0"));
    setWindowTitle(m_caption);
    Btn_Terminate->setVisible(showEndButton);
    if (delaySec > 0)
        enterHiddenPhase();
    else
        reveal();

    // A report that came before the dialog showed ends the wait now, before
    // the first tick: the clock starts only once it has been read, so a busy
    // machine cannot count a second that never passed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Runs inside runModal's loop, where Showing() is true; called directly before the
            // loop, ApplyReport would return without reading the report. If it ends the wait,
            // Running() is false and the clock never starts.
            ApplyReport();
            if (Running())
                Timer_Wait.start();
        },
        Qt::QueuedConnection);
    runModal();
    Timer_Wait.stop();
    {
        // From here until the next wait begins, Finish drops whatever it is given.
        std::lock_guard lock(m_reportMutex);
        m_waitActive = false;
    }
    // The caller's errorText is left untouched by a success or a user's ending.
    if (m_outcome == Failed)
        errorText = m_errorText;
    return m_outcome;
}

void TimedWaitDialog::Timer_WaitTimer()
{
    ++m_ticks;
    // Closes a success that ApplyReport held back for the minimum time.
    if (m_outcome == Succeeded && kNominalTickMSec * m_ticks > 1000 * m_minimumSec) {
        endModal();
        return;
    }
    // The comparison is strict: a delay of 2 seconds is not over at tick 4 (2000 ms), so the
    // dialog appears at tick 5.
    if (!Revealed() && kNominalTickMSec * m_ticks > 1000 * m_delaySec)
        reveal();
    // The row of marks cycles from 1 to 10: tick 1 gives two, tick 9 ten and tick 10 one again.
    setWindowTitle(TickCaptionPrefix() + QString((m_ticks % 10) + 1, QLatin1Char('>')));
    // Integer division drops the half second, so tick 3 (1500 ms) shows 1.
    Label_WaitSec->setText(QString::number(kNominalTickMSec * m_ticks / 1000));
}

void TimedWaitDialog::TerminateClicked()
{
    // A success waiting out its minimum time can no longer be turned into a user's ending.
    if (m_outcome == Succeeded || !Showing())
        return;
    if (MessageService::question(TerminateQuestion(), QString(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // The work may have finished while the question was open.
    if (m_outcome != Waiting || !Showing())
        return;
    // The outcome is for RunWait's caller; the atomic flag is for the work, which may poll it from
    // its own thread and must stop itself.
    m_outcome = EndedByUser;
    m_endedByUser = true;
    endModal();
}

} // namespace quellix
