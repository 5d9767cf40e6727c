#pragma once

#include <QDialog>

#include <exception>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class TDM_Model_SysUser;
struct ShellServices;

// The authorisation prompt before a single guarded operation: in user mode
// (1) one of the users holding the named right types his password (the
// administrator's fingerprint may replace it); in member-card mode (3) the
// card's password is asked. The caller's check decides; the prompt only
// carries what was typed to it, and closes unconfirmed when the check raises.
class TfrmInputPSW : public QDialog
{
    Q_OBJECT

public:
    using TCheckPasswordEvent = std::function<bool(int id, const QString &password)>;

    TfrmInputPSW(int mode, int fingerprintOwnerId, TCheckPasswordEvent check, int defaultId,
                 const QString &captionSuffix, const QString &rightName, const ShellServices &services,
                 QWidget *parent = nullptr);
    ~TfrmInputPSW() override;

    // Creates, shows and frees the prompt; true when it was confirmed. What
    // the check raised (the card locked by this very entry) is raised here,
    // to the caller that asked, once the prompt is closed.
    static bool Execute(const ShellServices &services, int mode, int fingerprintOwnerId, TCheckPasswordEvent check, int defaultId,
                        const QString &captionSuffix, const QString &rightName, QWidget *parent = nullptr);

    void btnOKClick();
    void OnVerifyResult(bool matched);

    QComboBox *cboUser = nullptr;
    QLabel *lblUser = nullptr;
    QLineEdit *edtPassword = nullptr;
    QLabel *lblMessage = nullptr;
    QLabel *imgFingerprint = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnChangePsw = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const ShellServices &m_services;
    int m_mode;
    int m_fingerprintOwnerId;
    TCheckPasswordEvent m_check;
    int m_defaultId;
    // What the check raised when the button was pressed.
    std::exception_ptr m_raised;
};

} // namespace quellix
