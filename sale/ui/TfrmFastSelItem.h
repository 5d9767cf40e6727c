#pragma once

#include "sale/SaleItemPickList.h"
#include "sale/ui/SaleItemPicker.h"

class QLabel;

namespace quellix {

class TDM_Sale;

// The quick item picker ("商品选择" / "服务选择"): searches codes, names and
// short codes of the sellable items of one kind as the operator types.
class TfrmFastSelItem : public SaleItemPicker
{
    Q_OBJECT

public:
    TfrmFastSelItem(TDM_Sale &sale, bool product, QWidget *parent = nullptr);

    // Runs the search for the key; the number of rows found.
    int Search(const QString &key);
    int ChosenID() const { return m_chosen; }
    QString Key() const;

    // The id of the item chosen, or 0.
    static int Execute(TDM_Sale &sale, const QString &key, bool product, QWidget *parent = nullptr);

protected:
    void choose() override;
    void backspace() override;
    void typed(const QString &text) override;

private:

    TDM_Sale &m_sale;
    bool m_product;
    std::vector<SaleItemPickList::Row> m_rows;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_keyLabel = nullptr;
    int m_chosen = 0;
};

} // namespace quellix
