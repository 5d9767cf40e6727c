/*
 * Asks for a new base date and turns the three ways out into one date: the chosen one, an invalid
 * one for cleared, or the starting one for cancelled. m_result starts as the current date, and the
 * confirm and clear buttons replace it just before they accept.
 */
#include "Tfm_ChangeServiceChargeBaseDate.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

Tfm_ChangeServiceChargeBaseDate::Tfm_ChangeServiceChargeBaseDate(const QDate &current, QWidget *parent)
    : QDialog(parent), m_result(current)
{
    setObjectName(QStringLiteral("fmChangeServiceChargeBaseDate"));
    setWindowTitle(QStringLiteral("更改服务费收费基准日期"));
    // A date edit cannot hold an invalid date, so today stands in; confirming without a change
    // then yields today.
    const QDate start = current.isValid() ? current : QDate::currentDate();
    auto *now = new QDateEdit(start, this);
    now->setObjectName(QStringLiteral("dtpCurrent"));
    now->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    now->setEnabled(false);
    if (!current.isValid())
        now->setSpecialValueText(QStringLiteral(" "));
    m_new = new QDateEdit(start, this);
    m_new->setObjectName(QStringLiteral("dtpNew"));
    m_new->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_new->setCalendarPopup(true);
    m_sameForAll = new QCheckBox(QStringLiteral("修改基准日期和状态相同的所有卡"), this);
    m_sameForAll->setObjectName(QStringLiteral("chkSameForAll"));
    m_ok = new QPushButton(QStringLiteral("确定修改"), this);
    m_clear = new QPushButton(QStringLiteral("清除日期"), this);
    m_cancel = new QPushButton(QStringLiteral("取消退出"), this);
    // Without this, pressing Enter in the dialog could trigger one of the buttons, including the
    // one that clears the date.
    for (QPushButton *b : {m_ok, m_clear, m_cancel})
        b->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_result = m_new->date();
        accept();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // A null date is the signal for cleared, so callers must test isValid before using the
        // result.
        m_result = QDate();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前日期"), now);
    form->addRow(QStringLiteral("新的日期"), m_new);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sameForAll);
    layout->addLayout(buttons);
}

bool Tfm_ChangeServiceChargeBaseDate::SameForAll() const { return m_sameForAll->isChecked(); }

QDate Tfm_ChangeServiceChargeBaseDate::AskNewBaseDate(const QDate &current, bool &sameForAll, QWidget *parent)
{
    Tfm_ChangeServiceChargeBaseDate dialog(current, parent);
    // Escape and the window's close button end up here too, and the caller gets back exactly what
    // it passed, even an invalid date.
    if (dialog.exec() != QDialog::Accepted)
        dialog.m_result = current;
    // Filled in after a cancel as well, so it has meaning only together with a changed date.
    sameForAll = dialog.SameForAll();
    return dialog.m_result;
}

} // namespace quellix
