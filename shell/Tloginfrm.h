#pragma once

#include "TDM_Model_SysUser.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class TDMSys;
struct ShellServices;

// The log-in dialog: lists the active users, checks the typed password (or
// a fingerprint), makes a user without a password set one first, waits for
// the server time when the business clock follows it, and copies the user
// into TDMSys. Every wrong password is logged and makes the next try of
// that user wait longer, also after a restart; three failed attempts end
// the program. Esc does nothing: the way out is "退 出".
class Tloginfrm : public QDialog
{
    Q_OBJECT

public:
    Tloginfrm(TDMSys &sys, const ShellServices &services, QWidget *parent = nullptr);
    ~Tloginfrm() override;

    // Copies the user with this id into TDMSys, marks him logged in and
    // remembers his name for the next log-in. False when there is no such row.
    bool ApplyUser(int userId);
    void ImgOKClick();
    void ImgHintClick();
    void ImgCloseClick();
    void OnFingerprintFound(int ownerId);
    void Timer_ShowEnrollImgTimer();
    // Selects the user by id (the lone user of the start-up log-in).
    void SelectUser(int userId);
    int Attempts() const { return m_attempts; }
    // Run once the window is up: the start-up benchmark's own build of the
    // program logs in through it. The shop program never sets it.
    static inline std::function<void(Tloginfrm &)> OnShownForBench;

    QComboBox *CboUser = nullptr;
    QLineEdit *EdtPsw = nullptr;
    QPushButton *ImgOK = nullptr;
    QPushButton *ImgHint = nullptr;
    QPushButton *ImgClose = nullptr;
    QLabel *imgFingerprint = nullptr;
    QLabel *lblWait = nullptr;
    QTimer Timer_ShowEnrollImg;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The window manager's close is the same as "退 出".
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void fillUsers();
    // The server-time wait after a right password; false when the program ends.
    bool waitServerTime(int userId);
    void wait(int milliseconds);
    void endProgram();

    TDMSys &m_sys;
    const ShellServices &m_services;
    TDM_Model_SysUser &m_users;
    int m_attempts = 0;
    bool m_shown = false;
    // "退 出" was chosen (perhaps during a wait): nothing more is checked.
    bool m_leaving = false;
};

} // namespace quellix
