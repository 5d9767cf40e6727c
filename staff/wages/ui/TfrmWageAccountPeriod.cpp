/*
 * Asks for a year and a month in a small modal dialog. Execute builds the dialog on the stack,
 * presets it, runs it and writes the choice into its reference arguments only on acceptance, so a
 * rejected dialog leaves the caller's values alone.
 */
#include "TfrmWageAccountPeriod.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace quellix {

TfrmWageAccountPeriod::TfrmWageAccountPeriod(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置启用月份"));
    // A fixed dialog without a close box: the start month is answered with OK.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    edtYear = new QSpinBox(this);
    edtYear->setRange(1999, 9999);
    cbxMonth = new QComboBox(this);
    // The item index is the month minus one; Execute converts in both directions.
    for (int m = 1; m <= 12; ++m)
        cbxMonth->addItem(QString::number(m));
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->hide();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("年份"), edtYear);
    form->addRow(QStringLiteral("月份"), cbxMonth);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmWageAccountPeriod::Execute(int &year, int &month, const QDate &today, QWidget *parent)
{
    TfrmWageAccountPeriod dialog(parent);
    // Both values must be positive to be used: 2024 with month 0 on a day in March 2025 shows 2025
    // and index 2, which is month 3.
    const bool preset = year > 0 && month > 0;
    dialog.edtYear->setValue(preset ? year : today.year());
    dialog.cbxMonth->setCurrentIndex((preset ? month : today.month()) - 1);
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        year = dialog.edtYear->value();
        month = dialog.cbxMonth->currentIndex() + 1;
    }
    return result;
}

} // namespace quellix
