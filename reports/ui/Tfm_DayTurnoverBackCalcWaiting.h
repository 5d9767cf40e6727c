#pragma once

#include "reports/Tdm_BackCalc.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace quellix {

// The small window shown while the whole recalculation queue runs on demand:
// it counts the seconds and closes itself when the run ends, or after 30
// seconds (the run then goes on in the background).
class Tfm_DayTurnoverBackCalcWaiting : public QDialog
{
    Q_OBJECT

public:
    Tfm_DayTurnoverBackCalcWaiting(int startSeconds, std::function<bool()> finished, QWidget *parent = nullptr);

    // Shows it modally; returns when it has closed.
    static void ShowWaiting(int startSeconds, const std::function<bool()> &finished, QWidget *parent = nullptr);

    // One tick of the one-second timer.
    void Tick();
    QString WaitText() const;
    int Ticks() const { return m_ticks; }

private:
    QLabel *Label_WaitSec;
    QTimer *Timer_Wait;
    QTimer *m_poll;
    int m_start;
    int m_ticks = 0;
    std::function<bool()> m_finished;
};

// What the back-calculation is handed as its wait window.
class BackCalcWaitWindow : public Tdm_BackCalc::IWaitWindow
{
public:
    explicit BackCalcWaitWindow(std::function<QWidget *()> parent) : m_parent(std::move(parent)) {}
    void ShowWaiting(int startSeconds, const std::function<bool()> &finished) override
    {
        Tfm_DayTurnoverBackCalcWaiting::ShowWaiting(startSeconds, finished, m_parent ? m_parent() : nullptr);
    }

private:
    std::function<QWidget *()> m_parent;
};

} // namespace quellix
