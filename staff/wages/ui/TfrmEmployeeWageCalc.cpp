/*
 * A modal question asked before wages are computed: it shows the current period and answers by
 * being accepted or rejected, and computes nothing itself. The first show event runs FormShow,
 * which gets the period from WagePeriods and copies it into the fields and into m_year and
 * m_period. After acceptance year() and period() still give the period that was on screen.
 */
#include "TfrmEmployeeWageCalc.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"
#include "staff/wages/WagePeriods.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmEmployeeWageCalc::TfrmEmployeeWageCalc(WagePeriods &periods, std::function<bool(int &, int &)> askStartMonth,
                                           QWidget *parent)
    : QDialog(parent), m_periods(periods), m_askStartMonth(std::move(askStartMonth))
{
    setWindowTitle(QStringLiteral("工资计算"));
    auto *title = new QLabel(QStringLiteral("工资计算"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    title->setFont(big);
    edtYear = new QLineEdit(this);
    edtPeriod = new QLineEdit(this);
    for (QLineEdit *e : {edtYear, edtPeriod}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(100);
    }
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("当前年度："), edtYear);
    fields->addRow(QStringLiteral("当前期间："), edtPeriod);
    auto *note = new QLabel(QStringLiteral("　　请检查当前期间的数据，要计算当前期间所有职工的工资，请点“计算”。"), this);
    note->setWordWrap(true);
    btnCalc = new QPushButton(QStringLiteral("计算"), this);
    btnCalc->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCalc);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(500, 210);
    // Both buttons only end the dialog with a result; the computing is left to whoever opened it.
    connect(btnCalc, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEmployeeWageCalc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Qt sends a show event each time the dialog becomes visible again. The flag is set before
    // FormShow runs, so even a failed preparation is not repeated by a later one.
    m_shown = true;
    HandlerGuard::Run(nullptr, [this] { FormShow(); });
}

void TfrmEmployeeWageCalc::FormShow()
{
    // A direct call counts as the first show, so a later show event does not prepare the period
    // again.
    m_shown = true;
    const auto current = m_periods.PrepareCurrent(m_askStartMonth);
    if (!current) {
        // Without a period the dialog can still be cancelled, and m_year and m_period keep their
        // 0.
        btnCalc->setEnabled(false);
        MessageService::warning(QStringLiteral("没有创建结转期间，不能进行下一步！"), QString(), this);
        return;
    }
    m_year = current->year;
    m_period = current->period;
    edtYear->setText(QString::number(m_year));
    edtPeriod->setText(QString::number(m_period));
    btnCalc->setEnabled(true);
}

} // namespace quellix
