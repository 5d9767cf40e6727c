#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QMovie;
class QProgressBar;

namespace quellix {

// The borderless "working" panel shown around long work on the GUI thread:
// a message, a picture the user may click to hide it, and an animation
// (the given animation file when Qt can play it, else a running bar).
class TfrmWaiting : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmWaiting(QWidget *parent = nullptr);

    // An empty text keeps the panel's own "正在处理，请稍候...".
    void setWaitText(const QString &text);
    QString infoText() const;
    // Long work that can say how far it is: the step under the message and
    // the bar filled to done of total (a total of 0 keeps the bar running).
    // The animation gives way to the bar.
    void setProgress(const QString &step, int done, int total);
    QString stepText() const;
    int progressDone() const;
    int progressTotal() const;
    void setAnimationFile(const QString &fileName);
    bool animationRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *Panel1;
    QLabel *LblInfo;
    QLabel *LblStep;
    QLabel *Image1;
    QLabel *AmtWaiting;
    QProgressBar *m_busy;
    QMovie *m_movie = nullptr;
};

} // namespace quellix
