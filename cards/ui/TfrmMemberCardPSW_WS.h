#pragma once

#include "cards/CardOperationServices.h"
#include "cards/CardPasswordChange.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

// "会员卡密码修改": a card's holder changes its password with the old one,
// or, having forgotten it, after typing the card's protection code; the
// protection code can be set here too.
class TfrmMemberCardPSW_WS : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardPSW_WS(const CardOperationServices &services, const QString &cardNo, QWidget *parent = nullptr);
    ~TfrmMemberCardPSW_WS() override;

    // Shows the dialog modally with the number filled in; its result.
    static int ShowChangePassword(const CardOperationServices &services, const QString &cardNo,
                                  QWidget *parent = nullptr);

    void btnCheckClick();
    void btnOKClick();
    void btnForgotClick();
    void btnSafeKeyClick();

    QLineEdit *CardNOEdit() const { return DBEh_OldCardNO; }
    QLineEdit *OldPasswordEdit() const { return DBEh_OldPsw; }
    QLineEdit *NewPasswordEdit() const { return DBEh_NewPSW; }
    QLineEdit *ConfirmEdit() const { return DBEh_NewRePSW; }
    QLabel *StateLabel() const { return m_state; }
    QPushButton *ForgotButton() const { return m_forgot; }
    QPushButton *SafeKeyButton() const { return m_safeKey; }
    CardPasswordChange &Rules() { return *m_rules; }

    // Asks the protection code (cancelled: false); tests answer for it.
    std::function<bool(QString &code)> AskSafeKey;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    void showOutcome(const CardPasswordChange::Outcome &o);
    void focusOn(CardPasswordChange::Focus focus);
    bool passwordEntered();

    const CardOperationServices &m_s;
    std::unique_ptr<CardPasswordChange> m_rules;
    QLineEdit *DBEh_OldCardNO = nullptr;
    QLineEdit *DBEh_OldPsw = nullptr;
    QLineEdit *DBEh_NewPSW = nullptr;
    QLineEdit *DBEh_NewRePSW = nullptr;
    QPushButton *m_check = nullptr;
    QLabel *m_state = nullptr;
    QPushButton *m_forgot = nullptr;
    QPushButton *m_safeKey = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quellix
