/*
 * Asks for a bill number in a small modal dialog. Execute builds the dialog on the stack, runs it
 * and writes the trimmed number to the caller's string, which stays untouched when it returns
 * false.
 */
#include "sale/ui/TfrmSaleGoto.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmSaleGoto::TfrmSaleGoto(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("转到"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入单据号："), this));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtBillCode"));
    m_code->setMinimumWidth(220);
    layout->addWidget(m_code);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    // As the default button it also answers Enter pressed in the edit field.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmSaleGoto::BillCode() const { return m_code->text().trimmed(); }

bool TfrmSaleGoto::Execute(QString &billCode, QWidget *parent)
{
    TfrmSaleGoto dialog(parent);
    // Confirming a blank field counts as cancelling: three spaces are trimmed to an empty text,
    // and the result is false.
    if (dialog.exec() != QDialog::Accepted || dialog.BillCode().isEmpty())
        return false;
    billCode = dialog.BillCode();
    return true;
}

} // namespace quellix
