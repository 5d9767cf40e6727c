/*
 * Declares the two-step password reset dialog. The check and the change share one m_rules object,
 * and the change is handed only the passwords, so the card it applies to is the one that object
 * kept from the check.
 */
#pragma once

#include "cards/CardOperationServices.h"
#include "cards/MemberCardPSWReSet.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace quellix {

// "重新设置会员卡密码": a new six-digit password after the holder is
// identified by the member's mobile number or identity-card number.
class TfrmMemberCardPSWReSet : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardPSWReSet(const CardOperationServices &services, const QString &cardNo, QWidget *parent = nullptr);
    ~TfrmMemberCardPSWReSet() override;

    // Builds the dialog, runs it modally and returns the exec result, 1 for a changed password and
    // 0 otherwise.
    static int ShowPasswordReset(const CardOperationServices &services, const QString &cardNo, QWidget *parent = nullptr);

    void btnVerifyClick();
    void btnSetClick();
    QLineEdit *CardNOEdit() const { return m_cardNo; }
    QLineEdit *MobileEdit() const { return m_mobile; }
    QLineEdit *IdCardEdit() const { return m_idCard; }
    QLineEdit *PasswordEdit() const { return m_psw; }
    QLineEdit *PasswordAgainEdit() const { return m_pswRe; }
    QGroupBox *NewPasswordGroup() const { return m_newGroup; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Created in the constructor and used by both handlers; replacing it between them would lose
    // the verified card.
    std::unique_ptr<MemberCardPSWReSet> m_rules;
    QLineEdit *m_cardNo = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_idCard = nullptr;
    QPushButton *m_verify = nullptr;
    QGroupBox *m_newGroup = nullptr;
    QLineEdit *m_psw = nullptr;
    QLineEdit *m_pswRe = nullptr;
    QPushButton *m_set = nullptr;
};

} // namespace quellix
