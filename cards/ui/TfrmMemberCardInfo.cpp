/*
 * Puts a customer frame above a card frame in one dialog and saves both, customer first, because
 * the card is stored under the customer's id. ExecuteNew runs it modally: Prepare fills both
 * frames for a new card, and for an existing one PrepareCard follows and replaces what Prepare
 * loaded. Save leaves the card's id in the dialog, from where ExecuteNew returns it.
 */
#include "TfrmMemberCardInfo.h"

#include "TFram_MemberCardInfo.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/ui/TFram_MemberInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quellix {

namespace {

constexpr int kRightIssueCard = 302;
constexpr int kRightEditCard = 325;

} // namespace

TfrmMemberCardInfo::TfrmMemberCardInfo(const CardIssueFormServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("frmMemberCardInfo"));
    setWindowTitle(QStringLiteral("会员卡信息"));
    m_customer = new TFram_MemberInfo(m_s.customer, this);
    m_customer->ShowBottomPanel = false;
    m_customer->CanShowChangeLink = false;
    m_card = new TFram_MemberCardInfo(m_s, this);

    btnApply = new QPushButton(QStringLiteral("应用"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in an input field
    // could click one of these and issue a card.
    for (QPushButton *b : {btnApply, btnOK, btnCancel})
        b->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // Save may just have obtained an id for a customer typed in as new. Passing m_memberId
        // back makes Prepare load that customer instead of starting another blank one, which is
        // also why no params are needed.
        if (Save() && m_card->CardID() == 0)
            Prepare(m_memberId, QString(), m_cardTypeId, m_saleType);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    lblShopCard = new QLabel(this);
    lblShopCard->setObjectName(QStringLiteral("lblShopCard"));
    lblShopCard->setStyleSheet(QStringLiteral("color: red;"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblShopCard);
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_customer);
    layout->addWidget(m_card, 1);
    layout->addLayout(buttons);
}

void TfrmMemberCardInfo::Prepare(int memberId, const QString &params, int cardTypeId, int saleType)
{
    // Kept because the handler of btnApply passes the same three values to Prepare again.
    m_memberId = memberId;
    m_saleType = saleType;
    m_cardTypeId = cardTypeId;
    if (memberId > 0) {
        m_customer->LoadMember(memberId);
    } else {
        m_customer->AppendNew();
        const QList<QPair<QString, QString>> given{{QStringLiteral("Name"), QStringLiteral("MemberName")},
                                                   {QStringLiteral("MobilePhone"), QStringLiteral("MobilePhone")}};
        for (const auto &g : given) {
            const QString value = Tvx_StrTools::GetParamValue(params, g.second);
            // The two params only prefill a blank customer; a missing or empty one leaves its
            // field untouched.
            if (QLineEdit *edit = m_customer->Edit(g.first); edit && !value.isEmpty())
                edit->setText(value);
        }
    }
    m_card->LoadCard(saleType, cardTypeId);
    // Without a Purview function no right is checked and the card stays editable; a result of 0 or
    // less makes it read-only.
    m_card->SetReadOnly(m_s.Purview && m_s.Purview(kRightIssueCard) <= 0);
}

void TfrmMemberCardInfo::PrepareCard(int cardId)
{
    lblShopCard->setText(m_card->LoadExisting(cardId));
    // Read after LoadExisting, so the card's own holder takes the place of the member id given to
    // Prepare.
    m_memberId = m_card->MemberID;
    m_customer->LoadMember(m_memberId);
    // The card's own fields only: the rights on existing cards decide.
    if (m_s.Purview && m_s.Purview(kRightEditCard) <= 0)
        m_card->SetReadOnly(true);
    btnApply->setVisible(false);
}

bool TfrmMemberCardInfo::Save()
{
    try {
        // The card's input is checked before a new customer is written, so
        // a mistake on the card leaves no customer without a card behind.
        m_card->ValidateInput();
        // A read-only customer frame is neither validated nor saved, and m_memberId keeps the id
        // it already had.
        if (!m_customer->ReadOnly()) {
            if (!m_customer->Validate())
                return false;
            const int saved = m_customer->Save();
            if (saved > 0)
                m_memberId = saved;
        }
        m_card->MemberID = m_memberId;
        m_card->MemberName = m_customer->dxMD_Member().value(QStringLiteral("Name")).toString();
        QString message;
        const int cardId = m_card->SaveCard(message);
        // Shown before the id is tested, so a message reaches the operator whether or not a card
        // was saved.
        if (!message.isEmpty())
            MessageService::information(message, MessageService::hintCaption(), this);
        if (cardId <= 0)
            return false;
        // Set only on success: a later refused save leaves the id of the last card saved.
        m_cardId = cardId;
        return true;
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
}

int TfrmMemberCardInfo::ExecuteNew(const CardIssueFormServices &services, int cardId, int memberId,
                                   const QString &params, int cardTypeId, int saleType, QWidget *parent)
{
    TfrmMemberCardInfo dialog(services, parent);
    if (cardId > 0) {
        // PrepareCard has to come second, since Prepare loads a new card and would overwrite the
        // existing one. Type 0 is enough here because the card shown is the one LoadExisting
        // brings.
        dialog.Prepare(memberId, params, 0, saleType);
        dialog.PrepareCard(cardId);
    } else {
        dialog.Prepare(memberId, params, cardTypeId, saleType);
    }
    dialog.exec();
    // The result of exec is not consulted: a card issued with btnApply is still reported when the
    // dialog is then cancelled.
    return dialog.CardID();
}

} // namespace quellix
