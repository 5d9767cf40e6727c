/*
 * A card number field fed by typing, by the card device or swipe reader, and by the menu of the
 * card printer. Init sets the mode and card id and opens the m_initialized gate. Typed numbers are
 * committed by C_CardNOUpdateData on Enter or when the focus leaves; an inserted card goes through
 * CardInserted, which runs the dialogue of the mode and reports the outcome to OnAfterInsertCard.
 * m_password holds a password only after a dialogue has accepted it, and setting or committing a
 * number clears it.
 */
#include "Tfram_MemberCardNO.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/UPublicKW.h"
#include "devices/TDM_VisualCard.h"
#include "devices/TSwipeCard.h"
#include "devices/Tdm_CardDevice.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace quellix {

namespace {

const QColor kEditableColour(0xC0, 0xDC, 0xC0);
const QColor kReadOnlyColour(0xFF, 0xFF, 0xE1);

// Held as a plain pointer: nothing here deletes it, so the installer must keep the object alive
// while it is set.
IMemberCardNOServices *defaultServices = nullptr;

// The run's card device, whichever is installed when the frame asks.
class RunCardDevice : public IMemberCardReaderView
{
public:
    // The instance is looked up on each call, so a device installed or removed later is noticed.
    // No device reads as no card, not valid and an empty number.
    bool CardPresent() override { return Tdm_CardDevice::Instance() && Tdm_CardDevice::Instance()->CardPresent(); }
    bool CardValid() override { return Tdm_CardDevice::Instance() && Tdm_CardDevice::Instance()->CardValid(); }
    QString CardNO() override { return Tdm_CardDevice::Instance() ? Tdm_CardDevice::Instance()->CardNO : QString(); }
    bool ReadPassword(QString &password, int kind) override
    {
        Tdm_CardDevice *device = Tdm_CardDevice::Instance();
        // Both dialogues take false as a given-up entry and stop, so a missing device cannot keep
        // them asking.
        if (!device)
            return false;
        bool fingerOK = false;
        const bool canUseEnroll = defaultServices && defaultServices->CanUseEnroll();
        return device->ReadCardPassword(password, fingerOK, canUseEnroll, kind, 0);
    }
};

IMemberCardReaderView &runCardDevice()
{
    // Frames keep a reference to this object, so it has to outlive them.
    static RunCardDevice device;
    return device;
}

} // namespace

IMemberCardNOServices *IMemberCardNOServices::Default() { return defaultServices; }

void IMemberCardNOServices::SetDefault(IMemberCardNOServices *services) { defaultServices = services; }

Tfram_MemberCardNO::Tfram_MemberCardNO(QWidget *parent)
    : Tfram_MemberCardNO(runCardDevice(), IMemberCardNOServices::Default(), parent)
{
    // The delegated constructor has finished by now, so a card event finds the field and the
    // callbacks in place.
    if (Tdm_CardDevice *device = Tdm_CardDevice::Instance())
        m_cardEvents = std::make_unique<CardEventOwner>(*device, [this] { CardInserted(); });
    if (TSwipeCard *swipe = TSwipeCard::Instance())
        swipe->OnSwipeCard = [this] { CardInserted(); };
}

Tfram_MemberCardNO::Tfram_MemberCardNO(IMemberCardReaderView &reader, IMemberCardNOServices *services, QWidget *parent)
    : QFrame(parent), m_reader(reader), m_services(services)
{
    // The callbacks get working defaults, so a host replaces just those it needs. Without services
    // every number counts as free.
    OnCheckMemberSameCardNO = [this](int cardId, const QString &cardNo) {
        return !m_services || m_services->CardNOFree(cardId, cardNo.trimmed());
    };
    // Hands the check result back unchanged, so one call both informs the operator and tells
    // newCardDialogue whether to go on.
    OnShowCheckCardNoInfo = [this](bool check, bool) {
        if (!check)
            MessageService::information(QStringLiteral("卡号已被使用,请输入新卡号!"), MessageService::hintCaption(),
                                        this);
        return check;
    };
    // Ignores the number and loads by the id that existingCardDialogue stored just before.
    // OnLoadMemberCard is looked up at call time, so a host that replaces only that one is still
    // reached.
    OnLoadMemberCardByCardNO = [this](const QString &) {
        return !OnLoadMemberCard || OnLoadMemberCard(m_dialogueCardId);
    };
    OnLoadMemberCard = [](int) { return true; };
    OnAfterInsertCard = [](bool) {};
    OnMakeMemberCardNO = [] { return QString(); };
    OnCardNOChange = [](QObject *) {};
    OnUpdateData = [](QObject *) {};
    build();
}

Tfram_MemberCardNO::~Tfram_MemberCardNO()
{
    // A frame going while shown is hidden here, while all of it lives: the
    // focus leaving its field runs that field's slot, which reaches the
    // members; QWidget's own hiding comes after they are gone.
    hide();

    m_initialized = false;
    // The card events go back to their previous owner, in stack order.
    m_cardEvents.reset();
    // The swipe handler captures this as well and must not outlive the frame.
    if (TSwipeCard *swipe = TSwipeCard::Instance())
        swipe->OnSwipeCard = nullptr;
}

void Tfram_MemberCardNO::build()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    C_CardNO = new QLineEdit(this);
    C_CardNO->setMinimumWidth(121);
    C_CardNO->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The filter sees keys before the line edit does, which the swipe reader, Enter as Tab and the
    // automatic number depend on.
    C_CardNO->installEventFilter(this);
    layout->addWidget(C_CardNO, 1);

    btnVisualCard = new QToolButton(this);
    btnVisualCard->setText(QStringLiteral("可视卡"));
    btnVisualCard->setToolTip(QStringLiteral("可视卡功能按钮"));
    btnVisualCard->setStyleSheet(QStringLiteral("color: blue"));
    btnVisualCard->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(btnVisualCard);
    mnuReadVisualCardNO = menu->addAction(QStringLiteral("读卡(磁卡)"));
    mnuVisualCardInput = menu->addAction(QStringLiteral("进卡"));
    mnuVisualCardOut = menu->addAction(QStringLiteral("出卡"));
    mnuVisualCardErase = menu->addAction(QStringLiteral("擦除卡"));
    mnuVisualCardClean = menu->addAction(QStringLiteral("清洗设备"));
    btnVisualCard->setMenu(menu);
    layout->addWidget(btnVisualCard);

    // Leaving the field emits editingFinished too. The flag drops the signal caused by the focus
    // move in eventFilter, where the number is already committed.
    connect(C_CardNO, &QLineEdit::editingFinished, this, [this] {
        if (!m_enterCommitting)
            C_CardNOUpdateData();
    });
    connect(C_CardNO, &QLineEdit::textChanged, this, [this] {
        // setText and clear also fire textChanged; the gate keeps the clearing in Init from being
        // reported as a change.
        if (m_initialized && OnCardNOChange)
            OnCardNOChange(this);
    });
    connect(mnuReadVisualCardNO, &QAction::triggered, this, [this] {
        // The same condition that locks the field in Init: the number of a stored card is not
        // replaced from here.
        if (m_mode == NewCard && m_cardId > 0)
            return;
        try {
            if (TDM_VisualCard *visual = TDM_VisualCard::Instance())
                SetCardNO(visual->ReadCardNO());
        } catch (const Exception &e) {
            MessageService::error(e.message(), QString(), this);
        }
    });
    // Takes a member function pointer so that the four actions share one path. The slots copy run,
    // because this helper ends with build. A missing printer counts as a failed command and gives
    // the failure message.
    const auto command = [this](QAction *action, bool (TDM_VisualCard::*run)()) {
        connect(action, &QAction::triggered, this, [this, run] {
            visualCardCommand([run] {
                TDM_VisualCard *visual = TDM_VisualCard::Instance();
                return visual && (visual->*run)();
            });
        });
    };
    command(mnuVisualCardInput, &TDM_VisualCard::CardIn);
    command(mnuVisualCardOut, &TDM_VisualCard::CardOut);
    command(mnuVisualCardErase, &TDM_VisualCard::EraseCard);
    command(mnuVisualCardClean, &TDM_VisualCard::CleanHead);
    SetReadOnly(false);
    btnVisualCard->setVisible(false);
    setFocusProxy(C_CardNO);
}

void Tfram_MemberCardNO::visualCardCommand(const std::function<bool()> &command)
{
    try {
        if (!command())
            MessageService::information(QStringLiteral("操作失败"), MessageService::hintCaption(), this);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
}

void Tfram_MemberCardNO::Init(int mode, int cardId)
{
    // Closed while the field is reset and opened again at the end, so hosts hear only of later
    // changes.
    m_initialized = false;
    m_mode = mode;
    m_cardId = cardId;
    m_password.clear();
    C_CardNO->clear();
    // NewCard with id 12 locks the field and the button; NewCard with id 0 leaves them open for a
    // new number.
    const bool locked = mode == NewCard && cardId > 0;
    C_CardNO->setReadOnly(locked);
    btnVisualCard->setEnabled(!locked);
    TDM_VisualCard *visual = TDM_VisualCard::Instance();
    btnVisualCard->setVisible(visual && visual->DeviceUsable());
    m_initialized = true;
}

QString Tfram_MemberCardNO::CardNO() const { return C_CardNO->text(); }

void Tfram_MemberCardNO::SetCardNO(const QString &value)
{
    C_CardNO->setText(halfWidthWanted() ? UPublicKW::FullWidthToHalfWidth(value) : value);
    // A password belongs to the number it was entered for, so a new number drops it.
    m_password.clear();
}

void Tfram_MemberCardNO::SetReadOnly(bool value)
{
    m_readOnly = value;
    C_CardNO->setReadOnly(value);
    QPalette palette = C_CardNO->palette();
    palette.setColor(QPalette::Base, value ? kReadOnlyColour : kEditableColour);
    C_CardNO->setPalette(palette);
    btnVisualCard->setEnabled(!value);
}

void Tfram_MemberCardNO::SetFocus()
{
    QFrame::setFocus();
    if (C_CardNO->isEnabled() && C_CardNO->isVisible())
        C_CardNO->setFocus();
}

void Tfram_MemberCardNO::C_CardNOUpdateData()
{
    if (!m_initialized)
        return;
    if (halfWidthWanted()) {
        const QString half = UPublicKW::FullWidthToHalfWidth(C_CardNO->text());
        // Set only when it differs, so text that is already half-width causes no extra change
        // signal.
        if (half != C_CardNO->text())
            C_CardNO->setText(half);
    }
    m_password.clear();
    // Only a card without an id yet is checked for a duplicate. The check informs the operator but
    // does not hold back OnUpdateData.
    if (m_mode == NewCard && m_cardId == 0 && OnCheckMemberSameCardNO && OnShowCheckCardNoInfo)
        OnShowCheckCardNoInfo(OnCheckMemberSameCardNO(0, C_CardNO->text()), true);
    if (OnUpdateData)
        OnUpdateData(this);
}

bool Tfram_MemberCardNO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == C_CardNO && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (TSwipeCard *swipe = TSwipeCard::Instance()) {
            // Keys without text, such as the arrows, pass a null character. The event itself is
            // left as it is and goes on to the field.
            QChar c = key->text().isEmpty() ? QChar() : key->text().at(0);
            swipe->KeyPress(c);
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && EnterAsTab) {
            // Moving on would commit a second time through the focus change.
            m_enterCommitting = true;
            // Commits first, then moves the focus, so the host has the number before the next
            // field is entered. Returning true keeps the key from the line edit, which would
            // otherwise emit editingFinished itself.
            C_CardNOUpdateData();
            if (QWidget *next = C_CardNO->nextInFocusChain(); next && next != C_CardNO)
                focusNextPrevChild(true);
            m_enterCommitting = false;
            return true;
        }
    } else if (watched == C_CardNO && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        // An empty or blank field is offered a generated number on focus or click. An empty answer
        // changes nothing, and the event still goes on to the field.
        if (OnMakeMemberCardNO && C_CardNO->text().trimmed().isEmpty()) {
            const QString made = OnMakeMemberCardNO();
            if (!made.isEmpty())
                C_CardNO->setText(made);
        }
    }
    return QFrame::eventFilter(watched, event);
}

void Tfram_MemberCardNO::CardInserted()
{
    // Events before Init, for a locked number or without a card present end here, so taking a card
    // out starts no dialogue.
    if (!m_initialized || (m_mode == NewCard && m_cardId > 0) || !m_reader.CardPresent())
        return;
    if (!m_reader.CardValid()) {
        MessageService::information(QStringLiteral("该卡不是本店卡."), MessageService::hintCaption(), this);
        return;
    }
    bool succeeded = false;
    m_password.clear();
    const QString cardNo = m_reader.CardNO();
    // Shown before the dialogue starts, so OnCardNOChange fires even if the card is refused
    // afterwards.
    C_CardNO->setText(cardNo);
    // An exception leaves succeeded false, so OnAfterInsertCard is still told of the failure.
    try {
        if (m_mode == NewCard)
            succeeded = newCardDialogue(cardNo);
        else if (m_mode == ExistingCard)
            succeeded = existingCardDialogue(cardNo);
        else
            succeeded = true;
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
    if (OnAfterInsertCard)
        OnAfterInsertCard(succeeded);
}

bool Tfram_MemberCardNO::newCardDialogue(const QString &cardNo)
{
    if (!OnCheckMemberSameCardNO || !OnShowCheckCardNoInfo
        || !OnShowCheckCardNoInfo(OnCheckMemberSameCardNO(m_cardId, cardNo), true))
        return false;
    int kind = Tdm_CardDevice::FirstEntry;
    QString first;
    for (;;) {
        // A card that needs no password succeeds at once, with m_password left empty from
        // CardInserted.
        if (m_services && !m_services->CardNeedsPassword(cardNo))
            return true;
        QString entry;
        if (!m_reader.ReadPassword(entry, kind))
            return false;
        // An empty entry does not count: the same kind is asked again.
        if (entry.isEmpty())
            continue;
        if (kind == Tdm_CardDevice::EntryAgain) {
            if (entry == first) {
                m_password = entry;
                return true;
            }
            MessageService::information(QStringLiteral("两次输入的密码不一致."), MessageService::hintCaption(), this);
        }
        first = entry;
        // Entries 12 and 12 match on the second round and 12 is kept. After 12 and 13 the message
        // appears and the kind returns to FirstEntry; the 13 put in first is never compared,
        // because the next entry overwrites it.
        kind = kind == Tdm_CardDevice::FirstEntry ? Tdm_CardDevice::EntryAgain : Tdm_CardDevice::FirstEntry;
    }
}

bool Tfram_MemberCardNO::existingCardDialogue(const QString &cardNo)
{
    int cardId = 0;
    QString message;
    // A wrong password is logged under the window it was typed for.
    const QString where = window()->windowTitle().isEmpty() ? QStringLiteral("会员卡") : window()->windowTitle();
    // This first call passes no password; it finds the card's id or a reason for refusal. Missing
    // services end the dialogue here, which is why the password loop can use m_services without a
    // null test.
    if (!m_services || !m_services->LoadCardForSaveMoney(cardNo, QString(), false, cardId, message, where)) {
        MessageService::information(message.isEmpty() ? QStringLiteral("请重新刷卡") : message,
                                    MessageService::hintCaption(), this);
        C_CardNO->clear();
        return false;
    }
    QString password;
    int kind = Tdm_CardDevice::FirstEntry;
    for (;;) {
        if (m_services && !m_services->CardNeedsPassword(cardNo))
            break;
        QString entry;
        // Giving up the password leaves the number in the field, unlike the refusal above, which
        // clears it.
        if (!m_reader.ReadPassword(entry, kind))
            return false;
        // The entry is checked by loading the card again, this time with true. An empty entry is
        // checked as well, not skipped as for a new card.
        if (m_services->LoadCardForSaveMoney(cardNo, entry, true, cardId, message, where)) {
            password = entry;
            break;
        }
        // From the second round on the holder is told that the last entry was wrong. There is no
        // limit on tries here; giving up the entry ends the loop.
        kind = Tdm_CardDevice::AgainAfterWrong;
    }
    bool loaded = false;
    // Must be set before the callback, since the default OnLoadMemberCardByCardNO loads by this
    // id.
    m_dialogueCardId = cardId;
    if (OnLoadMemberCardByCardNO)
        loaded = OnLoadMemberCardByCardNO(cardNo);
    else if (OnLoadMemberCard)
        loaded = OnLoadMemberCard(cardId);
    // The password is kept only when the host has really loaded the card, so a failed load leaves
    // it empty.
    if (loaded)
        m_password = password;
    return loaded;
}

} // namespace quellix
