#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quellix {

class TDM_ClientAccess;

// The pop-up of the messages the client-access service brought: it fades
// in where the desk asks, steps through the messages and fades out.
class TfrmClientAccess : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmClientAccess(TDM_ClientAccess &access, QWidget *parent = nullptr);

    // Nothing when no message is held; otherwise the pop-up fades in at (x, y).
    static void ShowNotices(TDM_ClientAccess &access, int x, int y, QWidget *parent = nullptr);
    static void HideNotices();
    // The pop-up on screen, if any.
    static TfrmClientAccess *Showing();

    void StartFadeOut();
    void MoveBy(int step);
    QString InfoText() const;
    QString MessageText() const;
    int Alpha() const { return m_alpha; }
    // The timers' step (2 ms); tests slow nothing down, they wait.
    QTimer tmr1;
    QTimer tmr2;

private:
    void showCurrent();
    void setAlpha(int alpha);

    TDM_ClientAccess &m_access;
    QPlainTextEdit *dbmmoMessage;
    QLabel *lblInfo;
    QPushButton *btnPrior;
    QPushButton *btnNext;
    QPushButton *btnClose;
    int m_alpha = 0;
};

} // namespace quellix
