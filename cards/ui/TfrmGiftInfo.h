#pragma once

#include "cards/GiftCatalogue.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;

namespace quellix {

// "礼品信息": one gift's name, points price and stock, stored as entered.
class TfrmGiftInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmGiftInfo(GiftCatalogue &catalogue, int giftId, QWidget *parent = nullptr);

    // The saved gift's id, or 0 when cancelled.
    static int EditGift(GiftCatalogue &catalogue, int giftId, QWidget *parent = nullptr);

    void btnSaveClick();
    int SavedID() const { return m_saved; }
    QLineEdit *NameEdit() const { return m_name; }
    QDoubleSpinBox *PriceEdit() const { return m_price; }
    QDoubleSpinBox *StockEdit() const { return m_stock; }

private:
    GiftCatalogue &m_catalogue;
    int m_id;
    int m_saved = 0;
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QDoubleSpinBox *m_stock = nullptr;
};

} // namespace quellix
