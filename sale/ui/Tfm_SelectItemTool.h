#pragma once

#include "sale/SaleItemPickList.h"
#include "sale/ui/SaleItemPicker.h"

class QLabel;

namespace quellix {

class TDM_Sale;

// The short-code item picker ("选择项目"): the operator types the pinyin
// short code of a sellable item and picks it with Enter or Space. One
// instance serves the run; its list shows the data of its last reopening.
class Tfm_SelectItemTool : public SaleItemPicker
{
    Q_OBJECT

public:
    explicit Tfm_SelectItemTool(QWidget *parent = nullptr);

    // Binds the list to the sale data module when one is given, then reopens it.
    void SetSource(TDM_Sale *sale);
    // Starts with the typed character as key; the chosen item's id, or 0.
    int Execute(QChar first, int kind, bool headShopOnly);

    QString Key() const { return m_key; }

protected:
    void choose() override;
    void backspace() override;
    void typed(const QString &text) override;

private:
    void refilter();

    TDM_Sale *m_sale = nullptr;
    SaleItemPickList m_list;
    std::vector<SaleItemPickList::Row> m_shown;
    QLabel *m_keyLabel = nullptr;
    QString m_key;
    int m_kind = 1;
    bool m_headShopOnly = false;
    int m_answer = 0;
};

} // namespace quellix
