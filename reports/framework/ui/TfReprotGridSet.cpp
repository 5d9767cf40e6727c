/*
 * Asks for a grid row height in a small modal dialog and hands it back through a reference.
 */
#include "TfReprotGridSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quellix {

TfReprotGridSet::TfReprotGridSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fReprotGridSet"));
    setWindowTitle(QStringLiteral("报表设置"));
    spnHeight = new QSpinBox(this);
    spnHeight->setObjectName(QStringLiteral("spnHeight"));
    // setValue clamps to this range, so a height of 0 is shown as 1 and 240 as 200.
    spnHeight->setRange(1, 200);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("行高："), this));
    row->addWidget(spnHeight);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

bool TfReprotGridSet::Execute(int &height, QWidget *parent)
{
    TfReprotGridSet dialog(parent);
    dialog.spnHeight->setValue(height);
    // height is written only after an accept; closing the dialog any other way leaves the caller's
    // value untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    height = dialog.spnHeight->value();
    return true;
}

} // namespace quellix
