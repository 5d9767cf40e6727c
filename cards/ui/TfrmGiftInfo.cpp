/*
 * Edits one gift's name, points price and stock, and stores them through the catalogue. EditGift
 * runs the dialog and returns the saved id, or 0 if it was cancelled. An id above 0 loads that
 * gift first; otherwise the form starts blank, and the id is passed on to Save unchanged.
 */
#include "TfrmGiftInfo.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quellix {

TfrmGiftInfo::TfrmGiftInfo(GiftCatalogue &catalogue, int giftId, QWidget *parent)
    : QDialog(parent), m_catalogue(catalogue), m_id(giftId)
{
    setObjectName(QStringLiteral("frmGiftInfo"));
    setWindowTitle(QStringLiteral("礼品信息"));
    auto *form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_price = new QDoubleSpinBox(this);
    m_price->setObjectName(QStringLiteral("edtCentPrice"));
    m_stock = new QDoubleSpinBox(this);
    m_stock->setObjectName(QStringLiteral("edtTotalAmount"));
    for (QDoubleSpinBox *box : {m_price, m_stock}) {
        // The range must be set before a gift is loaded, as setValue clamps to it: with the
        // default upper limit of 99.99, a price of 250 would show as 99.99.
        box->setRange(-1e9, 1e9);
        box->setDecimals(2);
    }
    form->addRow(QStringLiteral("礼品名称："), m_name);
    form->addRow(QStringLiteral("兑换积分："), m_price);
    form->addRow(QStringLiteral("库存量："), m_stock);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("btnSave"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    form->addRow(buttons);
    // Enter moves to the next field.
    connect(m_name, &QLineEdit::returnPressed, m_price, [this] { m_price->setFocus(); });
    if (giftId > 0) {
        // Loading happens in the constructor outside any try block, so an error reaches whoever
        // opens the dialog.
        const GiftCatalogue::Gift gift = m_catalogue.Load(giftId);
        m_name->setText(gift.name);
        m_price->setValue(gift.centPrice);
        m_stock->setValue(gift.stock);
    }
}

void TfrmGiftInfo::btnSaveClick()
{
    try {
        // The returned id is stored before accept, because EditGift reads it once exec returns. If
        // Save throws, the dialog stays open with the entries intact.
        m_saved = m_catalogue.Save({m_id, m_name->text(), m_price->value(), m_stock->value()});
        accept();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

int TfrmGiftInfo::EditGift(GiftCatalogue &catalogue, int giftId, QWidget *parent)
{
    TfrmGiftInfo dialog(catalogue, giftId, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.SavedID() : 0;
}

} // namespace quellix
