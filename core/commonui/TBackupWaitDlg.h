#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;

namespace quellix {

// The wait dialog of a compressed backup: the work runs on a thread of its
// own while the cashier sees the text and a progress bar; the window
// appears only when the work takes longer than the delay, and offers no way
// to stop it (a half-written backup is of no use).
class TBackupWaitDlg : public QDialog
{
    Q_OBJECT

public:
    // Reports progress in percent; raises quellix::Exception on failure.
    using Work = std::function<void(const std::function<void(int)> &progress)>;

    explicit TBackupWaitDlg(QWidget *parent = nullptr);

    // Runs the work and waits for it, the event loop turning; answers '' on
    // success, else the failure's text. A negative delay never shows this
    // window (the caller shows what runs).
    QString Run(const QString &text, const Work &work, int showAfterMSec = 2000);

    // Work that cannot say how far it is: the bar runs instead of filling.
    void ShowBusy();

    QString text() const;
    int progress() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_text;
    QProgressBar *m_bar;
    bool m_running = false;
};

} // namespace quellix
