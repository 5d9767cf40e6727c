#pragma once

#include "core/sys/IStartupProgress.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace quellix {

// The borderless splash shown from the first moment of start-up until the
// main window is ready; it tells what the modules' one-time work is doing.
class TfrmAppStartUp : public QWidget, public IStartupProgress
{
    Q_OBJECT

public:
    explicit TfrmAppStartUp(QWidget *parent = nullptr);
    // Shows the splash and paints it at once.
    void ShowNow();
    // The step under the title with a bar of how far it is; painted at once
    // (at most every few hundredths of a second), no input let in.
    void StartupStep(const QString &step, int done, int total) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_lastPaint;
};

} // namespace quellix
