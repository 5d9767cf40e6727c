/*
 * Builds a modal form for one deposit bill, filled in from a card's field map and the amounts the
 * caller passes. Execute is the way in: it turns away a card without an ID, then runs the dialog.
 * On confirmation AddBill merges the form's values with the card's fields into one record and
 * hands it to the bill store. The dialog closes only when the store reports success, so a refused
 * bill can be corrected and sent again.
 */
#include "TfrmAddToSaveMoneyBill.h"
#include "SelectOnEntry.h"

#include "cards/ICardManageContext.h"
#include "cards/CardStores.h"
#include "cards/CardBillLists.h"
#include "core/gui/MessageService.h"
#include "data_access/PickList.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quellix {

TfrmAddToSaveMoneyBill::TfrmAddToSaveMoneyBill(const CardOperationServices &services, const QVariantMap &card,
                                               int payMode, double paid, double credited, QWidget *parent)
    : QDialog(parent), m_s(services), m_card(card)
{
    setWindowTitle(QStringLiteral("追加存款单"));
    auto *root = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("存款单信息"), this);
    auto *form = new QFormLayout(group);
    const auto money = [this] {
        auto *e = new QLineEdit(this);
        e->setValidator(new QDoubleValidator(-1e9, 1e9, 2, e));
        SelectOnEntry::Install(e);
        return e;
    };
    m_billDate = new QDateTimeEdit(this);
    m_billDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_billDate->setCalendarPopup(true);
    // The starting time comes from the context's clock, and the user may change it before
    // confirming.
    m_billDate->setDateTime(services.manage.context.Now());
    m_fundSurplus = money();
    m_accountSurplus = money();
    m_timeSurplus = new QSpinBox(this);
    m_timeSurplus->setRange(0, 999999);
    m_detailId = new QSpinBox(this);
    // The upper bound is the largest value a 32-bit int holds, which is also the most a QSpinBox
    // can take. An untouched box stays at 0.
    m_detailId->setRange(0, 2147483647);
    m_paid = money();
    m_credited = money();
    m_payMode = new QComboBox(this);
    PickList modes;
    // The pay mode source may be null. The list then stays empty, currentData is an invalid
    // QVariant, and AddBill sends pay mode 0.
    if (services.payModes)
        services.payModes->BillPayModes(modes);
    for (const PickItem &m : modes)
        m_payMode->addItem(m.text, m.id);
    form->addRow(QStringLiteral("单据时间"), m_billDate);
    form->addRow(QStringLiteral("存款后实际余额"), m_fundSurplus);
    form->addRow(QStringLiteral("存款后账户余额"), m_accountSurplus);
    form->addRow(QStringLiteral("存款后剩余次数"), m_timeSurplus);
    form->addRow(QStringLiteral("存款明细ID"), m_detailId);
    form->addRow(QStringLiteral("存款实收"), m_paid);
    form->addRow(QStringLiteral("充值金额"), m_credited);
    form->addRow(QStringLiteral("结算方式"), m_payMode);
    root->addWidget(group);
    auto *hint = new QLabel(QStringList{QStringLiteral("　　本功能是增加存款单，但是不会产生充值，会员的余"),
                                        QStringLiteral("额（次数）不会有影响。可以解决没有存款单的问题，比"),
                                        QStringLiteral("如会员存款时，发生了意外或错误，卡余额已经充值成功"),
                                        QStringLiteral("，但是没有产生存款单，并且报表的存款金额也不正确。")}
                                .join(QLatin1Char('\n')),
                            this);
    hint->setStyleSheet(QStringLiteral("color: fuchsia"));
    root->addWidget(hint);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    root->addWidget(buttons);
    // Acceptance goes through AddBill instead of straight to accept, so a failed save leaves the
    // form open with its entries.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (AddBill())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_paid->setText(QString::number(paid, 'f', 2));
    m_credited->setText(QString::number(credited, 'f', 2));
    // findData returns -1 for a mode that is not listed, and qMax turns that into 0, so the first
    // mode is chosen instead of a blank box.
    m_payMode->setCurrentIndex(qMax(0, m_payMode->findData(payMode)));
    // SaleType 2 opens the remaining count for entry and locks both money balances; any other
    // value does the reverse. AddBill still reads the locked boxes: with SaleType 2 the two
    // balances are empty and go out as 0, otherwise the count goes out as 0.
    const bool count = card.value(QStringLiteral("SaleType")).toInt() == 2;
    m_fundSurplus->setReadOnly(count);
    m_accountSurplus->setReadOnly(count);
    m_timeSurplus->setReadOnly(!count);
}

bool TfrmAddToSaveMoneyBill::Execute(const CardOperationServices &services, const QVariantMap &card, int payMode,
                                     double paid, double credited, QWidget *parent)
{
    // A map without an ID key also yields 0 here, so an empty card is refused before any dialog is
    // built.
    if (card.value(QStringLiteral("ID")).toInt() <= 0) {
        MessageService::information(QStringLiteral("没有会员卡信息"), MessageService::hintCaption(), parent);
        return false;
    }
    TfrmAddToSaveMoneyBill dialog(services, card, payMode, paid, credited, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool TfrmAddToSaveMoneyBill::AddBill()
{
    CardBillLists::AddedBill bill;
    // A key missing from the card map gives an empty string, not an error.
    const auto text = [&](const char *f) { return m_card.value(QString::fromLatin1(f)).toString(); };
    bill.cardId = m_card.value(QStringLiteral("ID")).toInt();
    bill.memberId = m_card.value(QStringLiteral("MemberID")).toInt();
    bill.cardNo = text("CardNO");
    bill.cardTypeName = text("CardTypeName");
    bill.memberName = text("MemberName");
    bill.saleType = m_card.value(QStringLiteral("SaleType")).toInt();
    bill.timeMoney = m_card.value(QStringLiteral("TimeMoney")).toDouble();
    bill.timeRate = m_card.value(QStringLiteral("TimeRate")).toDouble();
    // An invalid date is not copied, which leaves billTime as the record was constructed.
    if (m_billDate->dateTime().isValid())
        bill.billTime = m_billDate->dateTime();
    bill.fundSurplus = m_fundSurplus->text().toDouble();
    bill.accountSurplus = m_accountSurplus->text().toDouble();
    bill.timeSurplus = m_timeSurplus->value();
    bill.accountDetailId = m_detailId->value();
    bill.paid = m_paid->text().toDouble();
    bill.credited = m_credited->text().toDouble();
    bill.payMode = m_payMode->currentData().toInt();
    QString message;
    bool ok = false;
    try {
        // If the store throws, ok keeps its false value and the exception text becomes the
        // message, so the failure follows the same path as a refusal.
        ok = m_s.stores->BillLists(m_s.manage.member, m_s.PayModeNames())->AddBill(bill, message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    // The message is shown on success as well as on failure; only ok decides whether the dialog
    // closes.
    if (!message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
    // The match is on the exact wording, so this text must stay the same as the one the store
    // returns, or the focus no longer moves to the date.
    if (!ok && message == QStringLiteral("单据时间不正确，请输入"))
        m_billDate->setFocus();
    return ok;
}

} // namespace quellix
