#pragma once

#include "cards/CentConvertGiftExchange.h"
#include "cards/GiftCatalogue.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace quellix {

// The exchange of a card's points for gifts on the card-operation window:
// the gift with its stock, the amount, the unit price and the points it
// costs. The window's exchange button calls Convert.
class TFram_CentConvertGift : public QWidget
{
    Q_OBJECT
public:
    // The exchange module is the window's; the frame starts it afresh.
    TFram_CentConvertGift(CentConvertGiftExchange &exchange, GiftCatalogue &catalogue, QWidget *parent = nullptr);

    // A card id of 0 or below disables the frame.
    void SetCard(int cardId, const QString &cardNo, double centBalance, const QString &cardTypeName,
                 const QString &memberName);
    // Checks and books the exchange; raises the refusal. True when booked.
    bool Convert();
    void ChooseGift(int giftId);

    // The catalogue in pick mode; tests answer for it.
    std::function<int()> PickGift;
    // The warnings of a gift choice; tests read them.
    std::function<void(const QString &text)> Warn;

    QComboBox *GiftCombo() const { return m_gift; }
    QDoubleSpinBox *AmountEdit() const { return m_amount; }
    CentConvertGiftExchange &Exchange() { return m_exchange; }

private:
    void fillGifts();
    void showValues();

    CentConvertGiftExchange &m_exchange;
    GiftCatalogue &m_catalogue;
    bool m_filling = false;
    QComboBox *m_gift = nullptr;
    QPushButton *m_list = nullptr;
    QDoubleSpinBox *m_stock = nullptr;
    QDoubleSpinBox *m_amount = nullptr;
    QDoubleSpinBox *m_price = nullptr;
    QDoubleSpinBox *m_total = nullptr;
};

} // namespace quellix
