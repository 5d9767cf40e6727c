/*
 * Lets the user choose a gift and an amount and book the exchange against a card's points.
 * CentConvertGiftExchange holds the state and does the reckoning; the boxes only mirror it through
 * showValues. Input goes from a box to the exchange and back to all boxes, with m_filling set
 * while code writes to them so that their signals are not taken for user input. SetCard comes
 * first, then ChooseGift and the amount, then Convert.
 */
#include "TFram_CentConvertGift.h"

#include "TfrmGiftList.h"
#include "core/gui/MessageService.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

QDoubleSpinBox *centGiftNumber(QWidget *parent, const char *name, bool readOnly)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // A spin box starts with a range of 0 to 99.99 and would cut larger stocks or points to it;
    // negative values must be shown too.
    box->setRange(-1e9, 1e9);
    box->setDecimals(2);
    box->setReadOnly(readOnly);
    if (readOnly)
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

} // namespace

TFram_CentConvertGift::TFram_CentConvertGift(CentConvertGiftExchange &exchange, GiftCatalogue &catalogue,
                                             QWidget *parent)
    : QWidget(parent), m_exchange(exchange), m_catalogue(catalogue)
{
    // Nothing of an exchange an earlier window left behind is booked here.
    m_exchange.SetCard(0, QString(), 0, QString(), QString());
    setObjectName(QStringLiteral("FramCentConvertGift"));
    PickGift = [this] { return TfrmGiftList::SelectGift(m_catalogue, TfrmGiftList::Pick, this); };
    Warn = [this](const QString &text) { MessageService::warning(text, MessageService::hintCaption(), this); };

    auto *choose = new QGroupBox(QStringLiteral("选择礼品"), this);
    auto *chooseForm = new QFormLayout(choose);
    m_gift = new QComboBox(choose);
    m_gift->setObjectName(QStringLiteral("cbGift"));
    m_gift->setMinimumWidth(160);
    m_list = new QPushButton(QStringLiteral("礼品列表"), choose);
    m_list->setObjectName(QStringLiteral("btnGiftList"));
    m_list->setAutoDefault(false);
    auto *giftRow = new QHBoxLayout;
    giftRow->addWidget(m_gift, 1);
    giftRow->addWidget(m_list);
    chooseForm->addRow(QStringLiteral("礼品："), giftRow);
    m_stock = centGiftNumber(choose, "edtStock", true);
    chooseForm->addRow(QStringLiteral("库存量："), m_stock);

    auto *convert = new QGroupBox(QStringLiteral("积分兑换"), this);
    auto *convertForm = new QFormLayout(convert);
    m_amount = centGiftNumber(convert, "edtAmount", false);
    m_price = centGiftNumber(convert, "edtCentPrice", true);
    m_total = centGiftNumber(convert, "edtTotalCent", true);
    convertForm->addRow(QStringLiteral("兑换数量："), m_amount);
    convertForm->addRow(QStringLiteral("兑换单价："), m_price);
    convertForm->addRow(QStringLiteral("兑换积分："), m_total);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(choose);
    layout->addWidget(convert);
    layout->addStretch();

    connect(m_gift, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Filling the list also changes the index, and an emptied list reports -1; neither is a
        // choice by the user.
        if (!m_filling && index >= 0)
            ChooseGift(m_gift->itemData(index).toInt());
    });
    connect(m_list, &QPushButton::clicked, this, [this] {
        const int id = PickGift();
        // An id of 0 or below means no gift was picked, and the present choice stays.
        if (id > 0)
            ChooseGift(id);
    });
    connect(m_amount, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_filling)
            return;
        // The exchange takes the amount first, then all boxes are refreshed, so the total follows
        // the typing and an amount the exchange has changed is shown as it stands there.
        m_exchange.SetAmount(value);
        showValues();
    });
    // Brings the new frame into its starting state by the same path as a later change of card.
    SetCard(0, QString(), 0, QString(), QString());
}

void TFram_CentConvertGift::fillGifts()
{
    m_filling = true;
    m_gift->clear();
    for (const GiftCatalogue::Gift &g : m_catalogue.ActiveGifts())
        m_gift->addItem(g.name, g.id);
    // The first item added to an empty combo box becomes current by itself; -1 makes the user
    // choose. This has to happen while m_filling is still set.
    m_gift->setCurrentIndex(-1);
    m_filling = false;
}

void TFram_CentConvertGift::SetCard(int cardId, const QString &cardNo, double centBalance, const QString &cardTypeName,
                                    const QString &memberName)
{
    // The exchange must know the card before the rest runs, because the values shown and Enabled
    // are read from it. The gift list is emptied in any case and filled again only if an exchange
    // is possible, so no gifts of the previous card remain.
    m_exchange.SetCard(cardId, cardNo, centBalance, cardTypeName, memberName);
    m_filling = true;
    m_gift->clear();
    m_filling = false;
    showValues();
    setEnabled(m_exchange.Enabled());
    if (m_exchange.Enabled())
        fillGifts();
}

void TFram_CentConvertGift::ChooseGift(int giftId)
{
    // Serves both the combo box and the list window. Setting the index below under m_filling keeps
    // the combo box from calling this method a second time.
    const QStringList warnings = m_exchange.ChooseGift(giftId);
    m_filling = true;
    const int index = m_gift->findData(giftId);
    if (index >= 0)
        m_gift->setCurrentIndex(index);
    m_filling = false;
    showValues();
    // The warnings come last, so the boxes already show the new gift while a message is open.
    for (const QString &w : warnings)
        Warn(w);
}

void TFram_CentConvertGift::showValues()
{
    // Without the flag, setting the amount would fire valueChanged and write back into the
    // exchange. It is a plain flag, not a counter: this method clears it at the end, so a caller
    // must finish its own filling before calling.
    m_filling = true;
    m_stock->setValue(m_exchange.Stock());
    m_amount->setValue(m_exchange.Amount());
    m_price->setValue(m_exchange.UnitPrice());
    m_total->setValue(m_exchange.TotalCent());
    m_filling = false;
}

bool TFram_CentConvertGift::Convert()
{
    // The amount is handed over once more, so what is booked starts from the figure in the box,
    // with its two decimals.
    m_exchange.SetAmount(m_amount->value());
    const bool booked = m_exchange.Convert();
    // Refreshed whether or not the booking succeeded, as the exchange may have changed its values
    // either way.
    showValues();
    return booked;
}

} // namespace quellix
