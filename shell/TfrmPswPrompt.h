#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quellix {

class TDM_Model_SysUser;

// The password hint of the log-in: the user answers his own question and,
// when the answer is right, sets a new password. The old password is never
// shown; three wrong answers close the hint.
class TfrmPswPrompt : public QDialog
{
    Q_OBJECT

public:
    TfrmPswPrompt(TDM_Model_SysUser &users, int userId, const QString &userName, const QString &question,
                  QWidget *parent = nullptr);

    QLineEdit *EdtQuestion = nullptr;
    QLineEdit *EdtPswPrompt = nullptr;
    QPushButton *BitBtnGetPsw = nullptr;
    QPushButton *BitBtnCancel = nullptr;

    static constexpr int MaxTries = 3;
    int WrongAnswers() const { return m_wrong; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtnGetPswClick();

    TDM_Model_SysUser &m_users;
    int m_userId;
    QString m_userName;
    QString m_question;
    int m_wrong = 0;
};

} // namespace quellix
