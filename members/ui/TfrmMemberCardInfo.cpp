/*
 * Edits a member card together with its customer, each in a frame of its own that holds the typed
 * data while the dialog coordinates the two. Prepare stores the request and must run before the
 * dialog is shown, because the first show calls Setup, which works from those values. OK and Apply
 * both go through SaveAll, which checks both sides, stores the customer, gives its id to the card
 * and stores the card. OK then closes, while Apply clears the ids and runs Setup again for the
 * next card.
 */
#include "TfrmMemberCardInfo.h"

#include "IMemberCardFrame.h"
#include "TFram_MemberEnroll.h"
#include "TFram_MemberInfo.h"
#include "TfrmMemberCardPSWSafe.h"
#include "TfrmMemberList.h"

#include "core/data/MemTable.h"
#include "core/gui/MessageService.h"
#include "core/gui/WindowPlacement.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/TDM_Member.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString cardCaption(int saleType)
{
    switch (saleType) {
    case 2:
        return QStringLiteral("会员卡信息－－次卡");
    case 3:
        return QStringLiteral("会员卡信息－－套餐卡");
    // Sale type 1 and any value not listed get the money-card title.
    default:
        return QStringLiteral("会员卡信息－－金额卡");
    }
}

void setButtonRed(QPushButton *button, bool red)
{
    button->setStyleSheet(red ? QStringLiteral("color: red;") : QString());
}

// Runs a command of the dialog; what it raises is shown, the dialog stays.
void runShown(QWidget *dialog, const std::function<void()> &command)
{
    // Only Exception is caught here; anything else passes on to the caller.
    try {
        command();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), dialog);
    }
}

} // namespace

TfrmMemberCardInfo::TfrmMemberCardInfo(MemberFormServices services, QWidget *parent)
    : QDialog(parent), m_s(std::move(services))
{
    setObjectName(QStringLiteral("frmMemberCardInfo"));
    setWindowTitle(QStringLiteral("会员卡信息"));
    // Both hooks are public and can be replaced after construction. The first one reads m_s
    // through this, so it must not be called once the dialog is gone.
    SelectMemberID = [this](QWidget *owner) { return TfrmMemberList::SelectMemberID(m_s, owner); };
    AskPSWSafe = [](QString &code, QWidget *owner) { return TfrmMemberCardPSWSafe::Execute(code, owner); };

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
        // one; keyPressEvent uses that key to change fields.
        b->setAutoDefault(false);
        return b;
    };
    m_memberGroup = new QGroupBox(QStringLiteral("顾客信息"), this);
    m_memberFrame = new TFram_MemberInfo(m_s, m_memberGroup);
    m_memberFrame->OnChangeCardOwner = [this](int) { runShown(this, [this] { ChangeCardOwner(); }); };
    m_selectMember = button(QStringLiteral("选择老顾客"), "btnSelectMember");
    m_newMember = button(QStringLiteral("新顾客"), "btnNewMember");
    auto *memberButtons = new QHBoxLayout;
    memberButtons->addWidget(m_selectMember);
    memberButtons->addWidget(m_newMember);
    memberButtons->addStretch();
    auto *memberLayout = new QVBoxLayout(m_memberGroup);
    memberLayout->addLayout(memberButtons);
    memberLayout->addWidget(m_memberFrame, 1);

    auto *cardGroup = new QGroupBox(QStringLiteral("会员卡信息"), this);
    m_cardFrame = m_s.screens.MakeCardFrame(cardGroup);
    // The card frame asks back for a number because the decision depends on the customer frame,
    // which it is not given here.
    m_cardFrame->SetOnMakeCardNO([this] { return MakeCardNO(); });
    auto *cardLayout = new QVBoxLayout(cardGroup);
    cardLayout->addWidget(m_cardFrame->Widget(), 1);

    m_pswSafe = button(QStringLiteral("设置会员卡密码保护"), "btnPSWSafe");
    m_otherShop = new QLabel(QStringLiteral("异店卡"), this);
    m_otherShop->setObjectName(QStringLiteral("lblOtherShop"));
    m_otherShop->setStyleSheet(QStringLiteral("color: red;"));
    m_otherShop->hide();
    m_packageBalance = button(QStringLiteral("套餐卡余额"), "btnPackageBalance");
    m_ok = button(QStringLiteral("确定(&O)"), "btnOK");
    m_apply = button(QStringLiteral("应用"), "btnApply");
    m_cancel = button(QStringLiteral("取消(&C)"), "btnCancel");
    // These handlers let exceptions out, so they are wrapped here. OK, Apply and the package
    // balance deal with theirs inside the click method.
    connect(m_selectMember, &QPushButton::clicked, this, [this] { runShown(this, [this] { btnSelectMemberClick(); }); });
    connect(m_newMember, &QPushButton::clicked, this, [this] { runShown(this, [this] { btnNewMemberClick(); }); });
    connect(m_pswSafe, &QPushButton::clicked, this, [this] { runShown(this, [this] { btnPSWSafeClick(); }); });
    connect(m_packageBalance, &QPushButton::clicked, this, [this] { btnPackageBalanceClick(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pswSafe);
    bottom->addWidget(m_otherShop);
    bottom->addStretch();
    bottom->addWidget(m_packageBalance);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_apply);
    bottom->addWidget(m_cancel);
    auto *groups = new QHBoxLayout;
    // Each group keeps the width its fields ask for; equal halves squeezed
    // the customer's fields while the card's had room to spare.
    groups->addWidget(m_memberGroup);
    groups->addWidget(cardGroup);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(bottom);
}

// Defined here because the header only forward-declares IMemberCardFrame, and the unique_ptr needs
// the complete type to delete it.
TfrmMemberCardInfo::~TfrmMemberCardInfo() = default;

bool TfrmMemberCardInfo::purview(int functionId) const { return m_s.context.Purview(functionId) != 0; }

void TfrmMemberCardInfo::Prepare(int cardId, int memberId, int saleType, int cardTypeId, bool canApply,
                                 const QString &params)
{
    m_cardId = cardId;
    m_memberId = memberId;
    m_saleType = saleType;
    m_cardTypeId = cardTypeId;
    m_canApply = canApply;
    m_params = params;
    // A payment switch is on when its text converts to a number above zero. A missing parameter
    // yields "0" and text such as "true" converts to 0, so both count as off.
    const auto realPay = [this](const char *name) {
        return m_s.run.GetRunParam(QLatin1String(name), QStringLiteral("0")).toInt() > 0;
    };
    m_alipay = realPay("Alipay_CanRealPay");
    m_weixinPay = realPay("WeiXin_CanRealPay");
    m_apply->setVisible(canApply);
}

void TfrmMemberCardInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_setupDone)
        return;
    // A dialog gets a show event each time it is shown again, and a second Setup would load the
    // card over what the user has typed. The flag is set before the call so that a failed set-up
    // is not tried again either.
    m_setupDone = true;
    try {
        Setup();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        // The dialog is still being shown at this point, so closing it is left to the event loop.
        QTimer::singleShot(100, this, &QDialog::reject);
    }
    // The set-up hides what this card does not use; the rest opens inside
    // the screen.
    const QSize before = size();
    WindowPlacement::FitToScreen(this);
    if (size() != before)
        WindowPlacement::CentreOnScreen(this);
}

// Also runs after each successful Apply, so it must undo what the previous card left behind; the
// package button, for instance, is hidden first and shown again only if it applies.
void TfrmMemberCardInfo::Setup()
{
    m_packageBalance->hide();
    m_pswSafe->setVisible(m_s.member.GetNeedCardPSWSafe());
    setWindowTitle(cardCaption(m_saleType));

    IMemberCardFrame &card = *m_cardFrame;
    card.SetCanInputFirstMoney(purview(306));
    card.SetDefGainType(m_s.settings.DefCardEmpGainType());
    card.LoadCard(m_cardId, m_saleType, m_weixinPay, m_alipay, m_cardTypeId);
    const bool hasSafe = !card.PSWSafe().isEmpty();
    m_pswSafe->setText(hasSafe ? QStringLiteral("已设置会员卡密码保护") : QStringLiteral("设置会员卡密码保护"));
    // A stored card decides its own customer, whatever id was passed to Prepare; a new card keeps
    // the passed one. This needs LoadCard to have run.
    if (m_cardId > 0)
        m_memberId = card.MemberID();

    // Creating and changing are separate permissions: 301 or 323 for the customer, 302 or 325 for
    // the card below. The order matters: card 15 opened with member id 0 but owned by customer 7
    // has m_memberId 7 by now, so 323 is asked and not 301.
    m_memberReadOnly = !purview(m_memberId == 0 ? 301 : 323);
    m_memberFrame->SetReadOnly(m_memberReadOnly);
    m_memberFrame->ShowBottomPanel = false;
    m_memberFrame->CanShowChangeLink = m_cardId > 0;
    m_memberFrame->LoadMember(m_memberId);

    m_cardReadOnly = !purview(m_cardId == 0 ? 302 : 325);
    card.SetReadOnly(m_cardReadOnly);
    // Saving depends on the card permission alone. An existing customer that is read-only does not
    // block it, since SaveAll then takes that customer as stored.
    m_ok->setEnabled(!m_cardReadOnly);
    m_apply->setEnabled(!m_cardReadOnly);
    m_pswSafe->setEnabled(!m_cardReadOnly && !hasSafe);
    // Picking an existing customer only links the card, so it follows the card permission;
    // entering a new one writes customer data and follows the customer permission.
    m_selectMember->setEnabled(!m_cardReadOnly);

    m_newMember->setEnabled(!m_memberReadOnly);

    m_selectMember->setVisible(m_memberId == 0);
    m_newMember->setVisible(m_memberId == 0);
    if (m_memberId == 0) {
        // Without a customer the dialog starts out on a new one, so red marks that button to match
        // the record appended below.
        setButtonRed(m_selectMember, false);
        setButtonRed(m_newMember, true);
    } else if (m_saleType == 3) {
        m_packageBalance->show();
    }

    // The frame is asked, not m_memberId, so a new record is also opened when loading left the
    // frame without a customer. The record has to exist before the name and mobile number are
    // filled in.
    if (m_memberFrame->MemberID() == 0) {
        m_memberFrame->AppendNew();
        const QString name = Tvx_StrTools::GetParamValue(m_params, QStringLiteral("MemberName"));
        const QString mobile = Tvx_StrTools::GetParamValue(m_params, QStringLiteral("MobilePhone"));
        if (!name.isEmpty())
            m_memberFrame->Edit(QStringLiteral("Name"))->setText(name);
        if (!mobile.isEmpty())
            m_memberFrame->Edit(QStringLiteral("MobilePhone"))->setText(mobile);
    }

    // A new card has id 0 and is never marked. A shared card of shop A reads "异店卡,共享会员卡,店铺:A".
    const bool otherShop = m_cardId > 0 && !card.IsLocalShopCard();
    if (otherShop) {
        QString text = QStringLiteral("异店卡");
        if (card.IsSharedCard())
            text += QStringLiteral(",共享会员卡");
        text += QStringLiteral(",店铺:") + card.CardShopName();
        m_otherShop->setText(text);
    }
    m_otherShop->setVisible(otherShop);
    m_shownCardNO = card.CardNO();
}

void TfrmMemberCardInfo::markChosen(QPushButton *chosen)
{
    setButtonRed(m_selectMember, chosen == m_selectMember);
    setButtonRed(m_newMember, chosen == m_newMember);
}

void TfrmMemberCardInfo::btnSelectMemberClick()
{
    const int memberId = SelectMemberID(this);
    if (memberId == 0)
        return;
    // The warning belongs to an owner change only; choosing a customer for a new card goes
    // straight through.
    if (m_changeMember
        && MessageService::question(QStringLiteral("在这里更换会员之后可能在查询历史经营数据时会产生一些变化，"
                                                   "确定要更换卡所属会员吗?"),
                                    MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes)
        return;
    m_memberFrame->LoadMember(memberId);
    markChosen(m_selectMember);
    // An owner change must reach the card now, because SaveAll fills in an owner only where the
    // card has none.
    if (m_changeMember)
        m_cardFrame->SetMemberID(memberId);
}

void TfrmMemberCardInfo::ChangeCardOwner()
{
    // The flag turns the ordinary selection into an owner change for one call. It is cleared on
    // the exception path too, or the next plain selection would ask the warning and rewrite the
    // card's owner.
    m_changeMember = true;
    try {
        btnSelectMemberClick();
    } catch (...) {
        m_changeMember = false;
        throw;
    }
    m_changeMember = false;
}

void TfrmMemberCardInfo::btnNewMemberClick()
{
    // Loading id 0 first lets go of a customer picked earlier, so the new record does not build on
    // that one.
    m_memberFrame->LoadMember(0);
    m_memberFrame->AppendNew();
    markChosen(m_newMember);
}

void TfrmMemberCardInfo::btnPSWSafeClick()
{
    // SaveAll calls this as well, so hiding the button is not enough: without the check, saving an
    // unprotected card would ask for a code even where the setting is off.
    if (!m_s.member.GetNeedCardPSWSafe())
        return;
    QString code;
    if (AskPSWSafe(code, this))
        m_cardFrame->SetPSWSafe(code);
}

void TfrmMemberCardInfo::btnPackageBalanceClick()
{
    // The comparison is exact, so "True" or "1" leaves the new style off.
    const bool newStyle =
        m_s.run.GetRunParam(QStringLiteral("EnableACNewStyle"), QStringLiteral("false")) == QLatin1String("true");
    const bool purview327 = m_s.context.Purview(327) > 0;
    runShown(this, [&] {
        m_s.screens.ShowAccountBalance(m_cardFrame->CardID(), newStyle, purview327, !m_cardReadOnly, this);
    });
}

// A number is made only when enrolment is usable, automatic numbering is on and the enrol frame
// has a finger. Otherwise the result is empty and the number remains to be typed.
QString TfrmMemberCardInfo::MakeCardNO() const
{
    const bool enrollUsable = m_s.settings.CanUseEnroll();
    if (!enrollUsable || !m_s.member.GetAutoMakeCardNO() || !m_memberFrame->EnrollFrame()->HasFinger())
        return QString();
    QString cardNo;
    m_s.member.MakeAutoCardNO(cardNo);
    return cardNo;
}

// Returns 0 when a check refuses or the card gets no id, and throws when the customer cannot be
// stored. Both callers keep the dialog open in either case.
int TfrmMemberCardInfo::SaveAll()
{
    IMemberCardFrame &card = *m_cardFrame;
    // Only a new card gets a number made for it, and before the checks so that they see it. A
    // stored card whose number was cleared is left to the validation.
    if (card.CardID() == 0 && card.CardNO().trimmed().isEmpty())
        card.SetCardNO(MakeCardNO());
    // A customer the user may not change (or one of another shop) is taken
    // as it is stored: the card still needs its owner's id.
    const bool keepCustomer = m_memberFrame->ReadOnly() && m_memberFrame->MemberID() > 0;
    if (!keepCustomer && !m_memberFrame->Validate())
        return 0;
    // Checked before the customer is written, so that a plain mistake in the card fields does not
    // leave a new customer stored without a card.
    if (!card.ValidateInput())
        return 0;
    const int memberId = keepCustomer ? m_memberFrame->MemberID() : m_memberFrame->Save();
    if (memberId <= 0)
        throw Exception(QStringLiteral("顾客信息保存失败"));
    // Fills a gap only: a card that already names customer 7 keeps 7.
    if (card.MemberID() <= 0)
        card.SetMemberID(memberId);
    card.SetMemberName(m_memberFrame->Edit(QStringLiteral("Name"))->text());
    // The owner and the name have just been put into the card, so it is checked again in its final
    // state. A refusal here comes after the customer was stored.
    if (!card.ValidateInput())
        return 0;
    // Offers the protection once more before saving. Cancelling that prompt does not stop the
    // save; the card is simply stored without a code.
    if (card.PSWSafe().isEmpty())
        btnPSWSafeClick();
    QString message;
    int cardId = 0;
    {
        // The card service hashes the card's password and safe key, which
        // takes a moment: the window shows it is busy.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back even if SaveCard throws, and the block ends before the
        // message below so that the box does not appear under a wait cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        cardId = card.SaveCard(message);
    }
    // A message may come with success or failure; the id alone decides which it was.
    if (!message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
    if (cardId <= 0)
        return 0;
    // Reloading replaces the typed values with the stored ones, so the record the callers copy
    // into the target table shows the card as saved.
    card.LoadCard(cardId, m_saleType, m_weixinPay, m_alipay, m_cardTypeId);
    return cardId;
}

void TfrmMemberCardInfo::btnOKClick()
{
    // The button is off while saving so that a repeated click cannot start a second save. Its
    // earlier state is put back, not simply true, because Setup may have disabled it.
    const bool enabled = m_ok->isEnabled();
    m_ok->setEnabled(false);
    try {
        const int cardId = SaveAll();
        if (cardId > 0) {
            m_savedId = cardId;
            if (m_target) {
                // Without Apply the table holds just this one card. With Apply it collects them:
                // two cards applied and a third saved with OK give three rows.
                if (!m_canApply)
                    m_target->emptyTable();
                m_target->append();
                m_target->copyRecordFrom(m_cardFrame->CardRecord(), MemTable::CopyBy::Name, 1);
                m_target->post();
            }
            accept();
        }
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    m_ok->setEnabled(enabled);
}

void TfrmMemberCardInfo::btnApplyClick()
{
    try {
        const int cardId = SaveAll();
        if (cardId <= 0)
            return;
        // Noted at once, so that a later cancel still reports this card through Result.
        m_lastAppliedId = cardId;
        if (m_target) {
            m_target->append();
            m_target->copyRecordFrom(m_cardFrame->CardRecord(), MemTable::CopyBy::Name, 1);
            m_target->post();
        }
        // The next card is of the same kind, for a new customer.
        m_cardId = 0;
        m_memberId = 0;
        // With both ids at 0 the create permissions are asked again. The sale type and card type
        // are left as they were, which makes the next card the same kind.
        Setup();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

// Card 41 applied and 42 saved with OK gives 42; 41 applied and then a cancel gives 41; a cancel
// with nothing saved gives 0.
int TfrmMemberCardInfo::Result() const { return result() == QDialog::Accepted ? m_savedId : m_lastAppliedId; }

void TfrmMemberCardInfo::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next field; it never closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Esc on a customer or a card number typed in and not saved asks first;
    // a stray key loses nothing.
    const auto typed = [this] {
        // A read-only side is left out, as nothing typed there could be saved.
        return (!m_memberFrame->ReadOnly() && m_memberFrame->HasChanges())
               || (!m_cardReadOnly && m_cardFrame->CardNO() != m_shownCardNO);
    };
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && typed()
        && MessageService::question(QStringLiteral("确定放弃修改吗?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes)
        return;
    QDialog::keyPressEvent(event);
}

int TfrmMemberCardInfo::ExecuteNew(const MemberFormServices &services, int cardId, int memberId, int saleType,
                                   int cardTypeId, bool canApply, const QString &params, QWidget *parent)
{
    TfrmMemberCardInfo dialog(services, parent);
    dialog.Prepare(cardId, memberId, saleType, cardTypeId, canApply, params);
    dialog.exec();
    return dialog.Result();
}

int TfrmMemberCardInfo::ExecuteToDataSet(const MemberFormServices &services, int cardId, int memberId,
                                         MemTable *dataset, bool canApply, int cardTypeId, int saleType,
                                         QWidget *parent)
{
    TfrmMemberCardInfo dialog(services, parent);
    dialog.Prepare(cardId, memberId, saleType, cardTypeId, canApply, QString());
    dialog.SetTargetDataSet(dataset);
    // With Apply the table is emptied before the dialog opens, because rows arrive while it is
    // open. Without Apply the old rows stay until OK replaces them, so a cancel leaves the table
    // as it was.
    if (dataset && canApply)
        dataset->emptyTable();
    dialog.exec();
    return dialog.Result();
}

} // namespace quellix
