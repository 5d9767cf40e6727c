/*
 * Shows the shops in a combo box and hands back the id stored with the picked entry. SelectShop
 * runs the dialog modally and reads the choice through ChosenShopId, where a negative value means
 * that nothing is selected. Id 0 is a real answer, so callers must test the optional and not the
 * number.
 */
#include "Tfm_GetMobileCodeSelectShop.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

Tfm_GetMobileCodeSelectShop::Tfm_GetMobileCodeSelectShop(const QStringList &items, const QList<int> &shopIds,
                                                         QWidget *parent)
    : QDialog(parent), m_shops(new QComboBox(this))
{
    setObjectName(QStringLiteral("fmGetMobileCodeSelectShop"));
    setWindowTitle(QStringLiteral("选择连锁以内提取会员号码的店铺"));
    m_shops->setObjectName(QStringLiteral("cbShops"));
    m_shops->setMinimumWidth(320);
    // The two lists are matched by position. With three items and two ids, the third entry gets id
    // 0.
    for (int i = 0; i < items.size(); ++i)
        m_shops->addItem(items[i], i < shopIds.size() ? shopIds[i] : 0);
    // An empty list has no current entry, which makes ChosenShopId return -1.
    m_shops->setCurrentIndex(items.isEmpty() ? -1 : 0);
    auto *ok = new QPushButton(QStringLiteral("确定选择"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_shops);
    layout->addLayout(buttons);
}

int Tfm_GetMobileCodeSelectShop::ChosenShopId() const
{
    return m_shops->currentIndex() >= 0 ? m_shops->currentData().toInt() : -1;
}

std::optional<int> Tfm_GetMobileCodeSelectShop::SelectShop(const QStringList &items, const QList<int> &shopIds,
                                                           QWidget *parent)
{
    Tfm_GetMobileCodeSelectShop dialog(items, shopIds, parent);
    // An accepted dialog without entries gives the same result as a cancelled one.
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenShopId() < 0)
        return std::nullopt;
    return dialog.ChosenShopId();
}

} // namespace quellix
