#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quellix {

struct ShellServices;

// The password hint of the log-in: the user answers his own question and,
// when the answer is right, sets a new password. The old password is never
// shown; three wrong answers close the hint. A wrong answer counts as a
// wrong log-in password of that user (the same count and waits, kept across
// a restart), so the hint is no cheaper way to guess; while the user's wait
// runs no answer is checked.
class TfrmPswPrompt : public QDialog
{
    Q_OBJECT

public:
    TfrmPswPrompt(const ShellServices &services, int userId, const QString &userName, const QString &question,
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

    const ShellServices &m_services;
    int m_userId;
    QString m_userName;
    QString m_question;
    int m_wrong = 0;
};

} // namespace quellix
