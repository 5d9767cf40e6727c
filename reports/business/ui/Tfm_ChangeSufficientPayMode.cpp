/*
 * Builds a small modal dialog that shows a deposit's present pay mode in a locked combo beside a
 * second combo for the new one. Both are filled from the same list with the mode id as item data,
 * so the choice is read back by id and not by position. Execute writes the caller's payMode only
 * after the dialog was accepted; on cancel it keeps its value.
 */
#include "Tfm_ChangeSufficientPayMode.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

Tfm_ChangeSufficientPayMode::Tfm_ChangeSufficientPayMode(const QList<IDepositCorrections::PayMode> &modes, int payMode,
                                                         QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmChangeSuffientPayMode"));
    setWindowTitle(QStringLiteral("修改充值结算方式"));
    cbOld = new QComboBox(this);
    cbNew = new QComboBox(this);
    for (const auto &m : modes) {
        cbOld->addItem(m.name, m.payMode);
        cbNew->addItem(m.name, m.payMode);
    }
    // Added to the old side only: it can be shown as the present mode, but this line does not
    // offer it as a new one. When findData has no match it gives -1 and the combo starts without a
    // selection.
    cbOld->addItem(QStringLiteral("[混合方式]"), 10000);
    cbOld->setCurrentIndex(cbOld->findData(payMode));
    cbOld->setEnabled(false);
    cbNew->setCurrentIndex(cbNew->findData(payMode));
    btnOK = new QPushButton(QStringLiteral("确定修改"), this);
    btnCancel = new QPushButton(QStringLiteral("取消返回"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("老结算方式"), cbOld);
    form->addRow(QStringLiteral("新结算方式"), cbNew);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(320, 130);
    // OK needs a selection that differs from the old mode. Both combos start on the same mode, so
    // the button stays disabled until the user picks another.
    auto refresh = [this] { btnOK->setEnabled(cbNew->currentIndex() >= 0 && cbNew->currentData() != cbOld->currentData()); };
    connect(cbNew, &QComboBox::currentIndexChanged, this, refresh);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

int Tfm_ChangeSufficientPayMode::NewPayMode() const { return cbNew->currentData().toInt(); }

bool Tfm_ChangeSufficientPayMode::Execute(const QList<IDepositCorrections::PayMode> &modes, int &payMode, QWidget *parent)
{
    Tfm_ChangeSufficientPayMode dialog(modes, payMode, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    payMode = dialog.NewPayMode();
    return true;
}

} // namespace quellix
