/*
 * Shows the text of an electronic coupon in a modal dialog and returns whether the cashier
 * confirmed its use. Execute keeps the dialog on the stack and waits in exec; the two buttons end
 * that wait through accept and reject, so Escape or closing the window also counts as not used.
 */
#include "Tfm_EMoneyTicketComfirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

Tfm_EMoneyTicketComfirm::Tfm_EMoneyTicketComfirm(const QString &description, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("电子优惠券"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("电子优惠券优惠内容：")));
    auto *text = new QLabel(description);
    // Wrapping makes a long description grow downwards instead of widening the window.
    text->setWordWrap(true);
    text->setMinimumWidth(320);
    layout->addWidget(text, 1);
    auto *buttons = new QHBoxLayout;
    auto *used = new QPushButton(QStringLiteral("确定已使用了该优惠券"));
    auto *cancel = new QPushButton(QStringLiteral("取消退出"));
    buttons->addStretch();
    buttons->addWidget(used);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(used, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfm_EMoneyTicketComfirm::Execute(const QString &description, QWidget *parent)
{
    Tfm_EMoneyTicketComfirm dialog(description, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quellix
