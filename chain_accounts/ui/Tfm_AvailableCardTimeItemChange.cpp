/*
 * Asks for the item that replaces the current one: SelectNewItem runs the dialog modally and
 * returns the chosen id, or 0 when nothing was chosen.
 */
#include "Tfm_AvailableCardTimeItemChange.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quellix {

Tfm_AvailableCardTimeItemChange::Tfm_AvailableCardTimeItemChange(const QString &currentItem, const QStringList &names,
                                                                 const QList<int> &ids, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAvailableCardTimeItemChange"));
    setWindowTitle(QStringLiteral("更改计次项目"));
    auto *form = new QFormLayout(this);
    auto *old = new QLineEdit(currentItem, this);
    old->setObjectName(QStringLiteral("edtOldItem"));
    old->setReadOnly(true);
    m_new = new QComboBox(this);
    m_new->setObjectName(QStringLiteral("cbNewItem"));
    m_new->setMinimumWidth(220);
    // Names and ids are paired by position; a surplus in either list is left out.
    for (int i = 0; i < names.size() && i < ids.size(); ++i)
        m_new->addItem(names.at(i), ids.at(i));
    // A combo box selects its first entry as soon as one is added. Clearing that makes the user
    // choose, so a quick confirmation cannot switch to the first item by accident.
    m_new->setCurrentIndex(-1);
    form->addRow(QStringLiteral("原计次项目"), old);
    form->addRow(QStringLiteral("新计次项目"), m_new);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定更改"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消退出"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    form->addRow(buttons);
}

int Tfm_AvailableCardTimeItemChange::SelectNewItem(const QString &currentItem, const QStringList &names,
                                                   const QList<int> &ids, QWidget *parent)
{
    Tfm_AvailableCardTimeItemChange dialog(currentItem, names, ids, parent);
    // Confirming without a choice leaves the index at -1 and counts as a cancel, so callers need
    // to test for 0 only.
    if (dialog.exec() != QDialog::Accepted || dialog.NewItem()->currentIndex() < 0)
        return 0;
    return dialog.NewItem()->currentData().toInt();
}

} // namespace quellix
