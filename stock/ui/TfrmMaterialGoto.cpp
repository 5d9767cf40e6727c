/*
 * Asks for a bill code in a small modal dialog and returns the trimmed text; looking the bill up
 * is left to the caller.
 */
#include "TfrmMaterialGoto.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmMaterialGoto::TfrmMaterialGoto(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("转到"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入单据号："), this));
    edtCode = new QLineEdit(this);
    layout->addWidget(edtCode);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    // Makes Return in the input confirm the dialog.
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(300, 110);
}

QString TfrmMaterialGoto::Execute(QWidget *parent)
{
    // A scripted answer is returned as it is, without trimming and without creating the dialog.
    if (ScriptedAnswer)
        return ScriptedAnswer();
    TfrmMaterialGoto dialog(parent);
    // Cancelling and confirming a blank input both give an empty string, so callers cannot tell
    // them apart.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.edtCode->text().trimmed();
}

} // namespace quellix
