#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quellix {

// "发送短信": the numbers and the text of an SMS about to go, both editable,
// shown by every screen that sends one. "发送" confirms, "取消" or Esc stops.
class TFrmSMSSendContent : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancel = 2;

    TFrmSMSSendContent(const QString &hint, const QStringList &numbers, const QString &content,
                       QWidget *parent = nullptr);

    // The dialog's result (1 sent, 2 cancelled); the numbers (one a line, as
    // the user left them) and the text always come back.
    static int Execute(const QString &hint, QStringList &numbers, QString &content, QWidget *parent = nullptr);

    QStringList Numbers() const;
    QString Content() const;

private:
    QLabel *m_hint = nullptr;
    QPlainTextEdit *m_numbers = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace quellix
