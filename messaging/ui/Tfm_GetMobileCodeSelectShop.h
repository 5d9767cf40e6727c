#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QComboBox;

namespace quellix {

// "选择连锁以内提取会员号码的店铺": a head shop picks the chain shop (or all
// shops) whose member numbers the SMS window takes.
class Tfm_GetMobileCodeSelectShop : public QDialog
{
    Q_OBJECT

public:
    Tfm_GetMobileCodeSelectShop(const QStringList &items, const QList<int> &shopIds, QWidget *parent = nullptr);

    // The chosen entry's shop id; nothing when cancelled or closed.
    static std::optional<int> SelectShop(const QStringList &items, const QList<int> &shopIds, QWidget *parent = nullptr);

    QComboBox *Shops() const { return m_shops; }
    int ChosenShopId() const;

private:
    QComboBox *m_shops;
};

} // namespace quellix
