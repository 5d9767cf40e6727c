/*
 * Lets the user check and edit an SMS, its numbers and its text, before it goes out; the sending
 * itself is left to the caller. Execute runs the dialog modally, and the two buttons end it
 * through done() with the class's own result codes. The numbers travel as one text, joined with
 * line breaks by the constructor and split again by Numbers().
 */
#include "TFrmSMSSendContent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TFrmSMSSendContent::TFrmSMSSendContent(const QString &hint, const QStringList &numbers, const QString &content,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSMSSendContent"));
    setWindowTitle(QStringLiteral("发送短信"));
    // The label's own text is replaced by the caller's hint, even an empty one.
    m_hint = new QLabel(QStringLiteral("在【[系统运行参数】中可以设置结算后，是否发送短信！"), this);
    m_hint->setText(hint);
    m_hint->setObjectName(QStringLiteral("lblHint"));
    m_hint->setWordWrap(true);
    m_numbers = new QPlainTextEdit(numbers.join(QLatin1Char('\n')), this);
    m_numbers->setObjectName(QStringLiteral("memNumbers"));
    m_content = new QPlainTextEdit(content, this);
    m_content->setObjectName(QStringLiteral("memContent"));
    m_send = new QPushButton(QStringLiteral("发送"), this);
    m_send->setObjectName(QStringLiteral("btnSend"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // done() is used instead of accept() and reject() because ResultCancel is 2, while QDialog's
    // own rejection code is 0.
    connect(m_send, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });

    auto *numbersBox = new QVBoxLayout;
    numbersBox->addWidget(new QLabel(QStringLiteral("电话号码："), this));
    numbersBox->addWidget(m_numbers, 1);
    auto *contentBox = new QVBoxLayout;
    contentBox->addWidget(new QLabel(QStringLiteral("短信内容："), this));
    contentBox->addWidget(m_content, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(numbersBox, 1);
    middle->addLayout(contentBox, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(520, 300);
    // With the focus on this button, Enter confirms at once; inside either text box Enter only
    // adds a line.
    m_send->setDefault(true);
    m_send->setFocus();
}

QStringList TFrmSMSSendContent::Numbers() const
{
    // Splitting an empty text gives one empty string, which is turned into an empty list below.
    // Blank lines between numbers stay: "a", an empty line and "b" come back as three entries.
    QStringList lines = m_numbers->toPlainText().split(QLatin1Char('\n'));
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return lines;
}

QString TFrmSMSSendContent::Content() const { return m_content->toPlainText(); }

int TFrmSMSSendContent::Execute(const QString &hint, QStringList &numbers, QString &content, QWidget *parent)
{
    TFrmSMSSendContent dialog(hint, numbers, content, parent);
    // Gives 1 or 2 from the buttons, and 0 when Esc or the window frame closed the dialog.
    const int result = dialog.exec();
    numbers = dialog.Numbers();
    content = dialog.Content();
    // Esc and closing the window count as "取消".
    return result == ResultOK ? ResultOK : ResultCancel;
}

} // namespace quellix
