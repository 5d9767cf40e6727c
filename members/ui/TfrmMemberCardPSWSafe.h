#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quellix {

// "申请会员卡密码保护": takes a card's password-protection code twice, so a
// mistyped code is never set.
class TfrmMemberCardPSWSafe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMemberCardPSWSafe(QWidget *parent = nullptr);

    // True and the code as typed after "确定(&O)"; false and empty otherwise.
    static bool Execute(QString &code, QWidget *parent = nullptr);

    void btnOKClick();
    QLineEdit *FirstEdit() const { return m_first; }
    QLineEdit *SecondEdit() const { return m_second; }
    QPushButton *OKButton() const { return m_ok; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace quellix
