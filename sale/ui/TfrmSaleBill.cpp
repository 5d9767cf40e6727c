// The cashier window: its parts put together, its state and the commands
// that open, save, show and walk through bills.
#include "sale/ui/TfrmSaleBill.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/gui/MessageService.h"
#include "sale/ui/CashierErrors.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "devices/TDM_CustomerDisplay.h"
#include "core/tools/DelphiFormat.h"
#include "devices/Tdm_CardDevice.h"
#include "payment/CardAccountHooks.h"
#include "data_access/Tdm_DAO.h"
#include "payment/ui/Tfm_SelectChildCardOfMasterCard.h"
#include "payment/ui/Tfrm_BillMultiPay.h"
#include "sale/SaleBillList.h"
#include "sale/SaleSettings.h"
#include "sale/SaleUnionBills.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/TFram_SaleBillList.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/Tfm_ConsumeItemInput.h"
#include "sale/ui/Tfm_PackageItemAppendInnerItem.h"
#include "sale/ui/Tfm_UnionBillOperate.h"
#include "sale/ui/SaleBillFinder.h"
#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TFram_SaleBillSide.h"
#include "sale/ui/TFram_SaleBillTitle.h"
#include "sale/ui/TfrmSaleGoto.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

const QString kVoided = QStringLiteral("单据已作废！");
const QString kSettled = QStringLiteral("单据已结算！");

} // namespace

// Carries the old entry frame's questions back to the window. Each answer is read from the window
// when it is asked and never stored here, so a change of m_state or m_editable is seen at once.
// The object is made only in the old-style branch of buildLinesFrame.
class TfrmSaleBill::OldEntryAnswers final : public TFram_SaleOldEntry::Host
{
public:
    explicit OldEntryAnswers(TfrmSaleBill &window) : w(window) {}

    void DiscountTotalChanged() override { w.discountTotalChanged(); }
    bool IsEditable() override { return w.m_editable; }
    int EditState() override { return w.m_state; }
    bool IsBackOut() override { return w.billVoided(); }
    bool IsAccounted() override { return w.billSettled(); }
    void LineChanged() override { w.billRowEdited(); }
    // The employee dialog writes the line's rows at once: the bill is saved
    // without a word and stays open, never offered for settling.
    bool SaveBill() override { return w.saveBill(false); }
    void PushTotalsToPay() override { w.PushTotalsToPay(); }

private:
    TfrmSaleBill &w;
};

// The way by which the bill flow talks to the cashier without knowing the window. The constructor
// makes it before m_flow, which is given a reference to it, and every box or dialog it opens gets
// the window as its parent.
class TfrmSaleBill::Prompts final : public ISaleBillPrompts
{
public:
    explicit Prompts(TfrmSaleBill &window) : w(window) {}

    void Inform(const QString &text) override { MessageService::information(text, MessageService::hintCaption(), &w); }
    void Refuse(const QString &text) override { w.showError(text); }
    bool Confirm(const QString &question) override
    {
        return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, &w)
               == MessageService::Answer::Yes;
    }
    bool AdminCheck(const QString &right) override { return w.m_s.shell.AdminCheck(right, &w); }
    std::optional<QString> ChooseChildCard(const QDomElement &childCards) override
    {
        QString chosen;
        // A result of zero or less becomes an empty optional, so the caller can tell that no card
        // was chosen from a choice whose text happens to be empty.
        if (Tfm_SelectChildCardOfMasterCard::Execute(childCards, chosen, &w) <= 0)
            return std::nullopt;
        return chosen;
    }
    bool AskCardPassword(int memberId, int cardId, const std::function<bool(const QString &)> &check) override
    {
        return w.m_s.shell.AskCardPassword(memberId, cardId, check, &w);
    }
    void ShowMemberImage(const QString &imageName) override { w.showMemberImage(imageName); }

private:
    TfrmSaleBill &w;
};

// The order of the steps matters. The flow and the frames take references to m_bill, and the side
// frame to m_billList, so both exist before buildLayout. The command bars ask m_linesFrame what it
// offers and hang on the layout, so they follow it, and readOptions comes later still because it
// looks up one of the commands by name.
TfrmSaleBill::TfrmSaleBill(const SaleBillServices &services, bool newStyle, int billId, QWidget *parent)
    : QDialog(parent), m_s(services), m_sale(services.sale), m_startBillId(billId)
{
    setWindowTitle(QStringLiteral("前台收银"));
    setObjectName(QStringLiteral("TfrmSaleBill"));
    m_bill = std::make_unique<SaleBill>(SaleBill::Services{m_sale, m_s.system, m_s.members, m_s.stock, m_s.accounts, &m_s.dao,
                                                           m_s.cardTypeDiscounts},
                                        newStyle, SaleBill::CashierLineOptions(m_sale, m_s.system));
    m_prompts = std::make_unique<Prompts>(*this);
    m_flow = std::make_unique<SaleBillFlow>(*m_bill, m_sale, m_s.system, m_s.members, m_s.remote, *m_prompts);
    m_billList = m_sale.MakeBillList();
    buildLayout();
    m_bars = new SaleBillCommandBars(*this, {m_s.shell.HasHelp(), m_linesFrame->HasEmployeeCommand(), m_bill->NewStyle(), visualCardEnabled()});
    layout()->setMenuBar(m_bars);
    // The line grid's own pop-up.
    m_linesFrame->OfferLineCommands([this] { mnuAddLineClick(); }, [this] { mnuDeleteLineClick(); });
    connectBill();
    tmrSaleBillList = new QTimer(this);
    tmrSaleBillList->setSingleShot(true);
    tmrSaleBillList->setInterval(5000);
    connect(tmrSaleBillList, &QTimer::timeout, this, [this] {
        if (m_side->Fram_SaleBillList1->isVisible())
            m_side->Fram_SaleBillList1->Reload();
    });
    TFram_SaleBillList *list = m_side->Fram_SaleBillList1;
    // Opening from the list goes through the same leave prompt as the other ways out of a bill; if
    // the cashier cancels, nothing is loaded and the current bill stays.
    list->OnOpenBill = [this](int id) {
        if (ConfirmLeaveBill())
            LoadBillByID(id);
    };
    list->OnHandTagOptionChanged = [this](bool shown) { m_sale.SetFindBillByRotateCards(shown); };
    // The business day's bills: after midnight and before the day's start
    // they are still the day before's.
    list->Init(QDateTime(businessDate(), now().time()), m_sale.GetFindBillByRotateCards());
    // The day's open bills stand in the list from the start.
    list->FindClick();
    readOptions();
    // Set on the whole application, so keys bound for any child field pass through eventFilter
    // before the field gets them. The price is that events of other windows arrive there too, and
    // eventFilter has to sort them out itself.
    qApp->installEventFilter(this);
    // The reader's card events come here while the window is open; the
    // owner before it gets them back when it closes.
    if (Tdm_CardDevice *device = Tdm_CardDevice::Instance())
        m_cardOwner = std::make_unique<CardEventOwner>(*device, [this] { cardStatusChanged(); });
}

void TfrmSaleBill::cardStatusChanged()
{
    Tdm_CardDevice *device = Tdm_CardDevice::Instance();
    // Taking the card away also changes the status, hence the test for a present card. The test
    // for the active window keeps a card laid on the reader while a dialog has the focus from
    // being bound to the bill behind it.
    if (!device || !device->CardPresent() || !isActiveWindow())
        return;
    const std::optional<QString> number = device->ValidCardNO();
    // An empty optional means the card was read but does not count as one of this shop's; that is
    // told to the cashier and no card is bound.
    if (!number) {
        showError(QStringLiteral("该卡不是本店卡."));
        return;
    }
    CardSwiped(*number);
}

void TfrmSaleBill::clearCustomerDisplay()
{
    if (TDM_CustomerDisplay *display = TDM_CustomerDisplay::Instance())
        display->Clear();
}

TfrmSaleBill::~TfrmSaleBill()
{
    // A window closed while shown (the program ending with the cashier open)
    // is hidden here, while the bill lives: hiding takes the focus out of a
    // header field, whose slot writes into the bill. QDialog's own hide comes
    // after the bill is gone.
    hide();
    // The reader is given back before anything is torn down, so no card event can call
    // cardStatusChanged on a window that has already lost some of its parts.
    m_cardOwner.reset();
    qApp->removeEventFilter(this);
    m_s.qrCode.ReleaseQRReader();
    if (m_s.accounts)
        m_s.accounts->ClearCache();
    // Every frame shows the bill or reaches the window's parts: they all go
    // before the bill and the window's parts do.
    m_itemInput.reset();
    // Only direct children are listed, as each deletes its own children in turn. m_itemInput has
    // to be reset before this: it is a child of the window and also held by a unique_ptr, so it
    // would otherwise be deleted here and then a second time by the pointer.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_sale.ADOQ_Bill().close();
}

void TfrmSaleBill::ShowSaleBill(const SaleBillServices &services, bool newStyle, int billId, QWidget *parent)
{
    // The window lives on the stack and exec() returns only once it has closed, so by the time the
    // caller goes on the destructor has given back the reader, the event filter and the bill
    // dataset.
    TfrmSaleBill form(services, newStyle, billId, parent);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    form.exec();
}

// ---- layout ------------------------------------------------------------------------------

void TfrmSaleBill::buildLayout()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 0, 4, 4);
    m_title = new TFram_SaleBillTitle(*m_bill, this);
    root->addWidget(m_title);
    auto *body = new QHBoxLayout;
    root->addLayout(body, 1);
    auto *left = new QVBoxLayout;
    body->addLayout(left, 1);
    m_header = new TFram_SaleBillHeader(*m_bill, m_sale, {m_s.memberForms, m_s.visualCard}, this);
    left->addWidget(m_header);
    left->addLayout(SaleBillCommandBars::MemberTools(*this));
    buildLinesFrame(left);
    frm_BillMultiPay1 = new Tfrm_BillMultiPay(m_bill->Pay(), this);
    left->addWidget(frm_BillMultiPay1);

    m_side = new TFram_SaleBillSide(*m_bill, *m_billList, m_sale, this);
    body->addWidget(m_side);

    connect(m_side->btnNew, &QPushButton::clicked, this, &TfrmSaleBill::mnuNewClick);
    connect(m_side->btnSave, &QPushButton::clicked, this, [this] { mnuSaveClick(); });
    connect(m_side->btnAccount, &QPushButton::clicked, this, &TfrmSaleBill::mnuAccountClick);
    connect(m_side->btnUnionBill, &QPushButton::clicked, this, &TfrmSaleBill::mnuUnionBillClick);
    connect(m_side->Btn_AllBillAlipay, &QPushButton::clicked, this, &TfrmSaleBill::Btn_AllBillAlipayClick);
    connect(m_side->Btn_AllBillWeiXin, &QPushButton::clicked, this, &TfrmSaleBill::Btn_AllBillWeiXinClick);
    connectHeader();
    if (frm_BillMultiPay1->AmountEdit())
        frm_BillMultiPay1->AmountEdit()->installEventFilter(this);
    // Enter moves between the fields here; no button waits for it.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
}

void TfrmSaleBill::connectHeader()
{
    TFram_SaleBillHeader *h = m_header;
    connect(h->btnChooseCustomer, &QPushButton::clicked, this, &TfrmSaleBill::ChooseCustomer);
    connect(h->Btn_QRCode, &QPushButton::clicked, this, &TfrmSaleBill::Btn_QRCodeClick);
    connect(h->btnMemberEnroll, &QPushButton::clicked, this, &TfrmSaleBill::btnMemberEnrollClick);
    connect(h, &TFram_SaleBillHeader::HandTagRead, this, [this](const QString &number) { handTagRead(number, true); });
    connect(h, &TFram_SaleBillHeader::Edited, this, &TfrmSaleBill::billRowEdited);
    connect(h, &TFram_SaleBillHeader::BuyerTypeChosen, this, &TfrmSaleBill::BuyerTypeChosen);
    // Confirming the buyer type leads to one of two places: straight to the item input when the
    // setting is on, otherwise through BuyerTypeEnter to the card number or the lines.
    connect(h, &TFram_SaleBillHeader::BuyerTypeConfirmed, this, [this] {
        if (m_sale.GetFlag(SaleSettings::SaleBillCardNONewPOS))
            mnuItemInputClick();
        else
            BuyerTypeEnter();
    });
    // childCardLookUp() is called inside the lambda, so it is asked anew for each number entered
    // and not once when the signal is connected.
    connect(h, &TFram_SaleBillHeader::CardNumberEntered, this,
            [this](const QString &number) { BindCardByNumber(number, childCardLookUp()); });
    connect(h, &TFram_SaleBillHeader::PreferentialChanged, this, &TfrmSaleBill::receivableChanged);
    connect(h, &TFram_SaleBillHeader::GainMoneyRoteChanged, this, &TfrmSaleBill::gainRoteChanged);
    connect(h, &TFram_SaleBillHeader::SaveAsked, this, [this] { mnuSaveClick(); });
    h->cxDBCE_GainMoneyRote->installEventFilter(this);
}

void TfrmSaleBill::ShowHelp()
{
    m_s.shell.ShowHelp(this);
}

QString TfrmSaleBill::runParam(const QString &name, const QString &defaultValue) const
{
    return m_s.system.RunParam(name, defaultValue);
}

bool TfrmSaleBill::runFlag(const QString &name, bool defaultValue) const
{
    return m_s.system.RunFlag(name, defaultValue);
}

QDateTime TfrmSaleBill::now() const
{
    return m_s.system.Now();
}

QDate TfrmSaleBill::businessDate() const
{
    return m_s.system.BusinessDate();
}

bool TfrmSaleBill::systemFlag(int row) const
{
    return m_s.system.SystemFlag(row);
}

int TfrmSaleBill::memberSetting(int row) const
{
    return m_s.members.MemberSetting(row);
}

void TfrmSaleBill::readOptions()
{
    // While this is set, gainRoteChanged ignores the values that filling the fields sends out, so
    // reading the options does not write a rate into the bill.
    m_filling = true;
    PickList tags;
    m_s.dao.GetRotateCardList(tags);
    m_header->ReadOptions(tags, runFlag(QStringLiteral("SaleBillRefreshHandCardEnabled"), false),
                          m_s.fingerprint.EnrollEnabled(), m_s.fingerprint.CanUseEnroll(), visualCardEnabled());
    PickList categories;
    m_s.dao.GetPriceCategoryList(categories);
    m_side->ReadPriceCategories(categories);
    m_bill->LoadPayModes();
    // Renumbering all bills is a right of its own, not a user number.
    Action(QStringLiteral("重新生成收银单据号"))->setVisible(m_s.system.HasRight(QStringLiteral("重新生成收银单据号")));
    m_linesFrame->ReadCashierOptions();
    // The payment frame starts empty.
    frm_BillMultiPay1->LoadBill(0);
    m_filling = false;
    showPayButtons();
}

void TfrmSaleBill::showPayButtons()
{
    // The button needs both the run parameter and an editable bill, so this method has to run
    // again after m_editable changes, as LoadBillByID and mnuNewClick do.
    m_header->Btn_QRCode->setVisible(runFlag(QStringLiteral("EnableMemberCardQRCode"), false) && m_editable);
    m_side->ShowPayButtons(m_editable);
}

void TfrmSaleBill::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window reappears, for instance after being minimised.
    // m_shown lets formShow open its bill the first time only; later it would replace the bill
    // being worked on.
    if (!m_shown)
        formShow();
}

void TfrmSaleBill::formShow()
{
    m_linesFrame->FirstShown();
    // Must be set before mnuNewClick below: BuyerTypeChosen returns at once while m_shown is
    // false, and the new bill would go without its first buyer type.
    m_shown = true;
    if (m_startBillId <= 0) {
        // Opened here, not on a timer or a posted call: those wait for the
        // end of whatever handler opened the cashier, and the window would
        // stand there without a bill meanwhile.
        mnuNewClick();
        return;
    }
    LoadBillByID(m_startBillId);
    // LoadBillByID sets the state to Idle, so this has to come after it. A bill the window was
    // opened for counts as being edited from the start, and mnuItemInputClick then stores its
    // lines as soon as the item input is closed.
    m_state = Edited;
}

void TfrmSaleBill::closeEvent(QCloseEvent *event)
{
    // Cancelling the prompt, or answering Yes when the save then fails, returns false; ignoring
    // the event keeps the window open with the bill still in it.
    if (!ConfirmLeaveBill()) {
        event->ignore();
        return;
    }
    tmrSaleBillList->stop();
    event->accept();
}

void TfrmSaleBill::buildLinesFrame(QVBoxLayout *area)
{
    // A bill that has entry lines gets the new-style frame, one without them the old-style frame.
    // Afterwards both are reached through m_linesFrame for their behaviour and m_linesWidget for
    // their place in the layout. frm_SvrItemInput1 and m_itemInput stay null in the old style,
    // m_oldEntry in the new one, so code that uses them has to know the style first.
    if (SaleEntryLines *lines = m_bill->Lines()) {
        frm_SvrItemInput1 = new Tfrm_SvrItemInput(m_sale, *lines, this);
        // m_s.dispatch may be null; without it the item arrangement is switched off, just as when
        // it is there but not enabled.
        frm_SvrItemInput1->SetItemArrange(m_s.arrange, m_s.dispatch && m_s.dispatch->Enabled());
        frm_SvrItemInput1->OnTotalsChanged = [this](Tfrm_SvrItemInput &) { lineTotalsChanged(); };
        frm_SvrItemInput1->ChooseInnerItem = [this](int &kind, int &id) {
            // The categories are asked afresh: another station may have added one.
            const QDomDocument cates = m_s.accounts ? m_s.accounts->GetExtraAccountCateSet() : QDomDocument();
            return Tfm_PackageItemAppendInnerItem::Execute(m_s.dao, cates, kind, id, this);
        };
        m_linesFrame = frm_SvrItemInput1;
        m_linesWidget = frm_SvrItemInput1;
        m_itemInput = std::make_unique<Tfm_ConsumeItemInput>(this);
        m_itemInput->Configure(m_sale);
        m_itemInput->SetPriceEditable(!m_sale.GetFlag(SaleSettings::IsPriceReadOnly));
    } else {
        // Made before the two that use it, the old lines and the entry frame, because both are
        // handed this one object.
        m_oldEntryAnswers = std::make_unique<OldEntryAnswers>(*this);
        m_bill->OldLines()->SetCashier(m_oldEntryAnswers.get());
        m_oldEntry = new TFram_SaleOldEntry(m_sale, *m_bill->OldLines(), *m_oldEntryAnswers, this);
        m_linesFrame = m_oldEntry;
        m_linesWidget = m_oldEntry;
    }
    area->addWidget(m_linesWidget, 1);
}

// ---- the bill row ----------------------------------------------------------------------------

bool TfrmSaleBill::unsavedChanges() const
{
    // Whatever changed in the bill row since it was shown or saved counts,
    // not only what the header's own fields write.
    return billEditing() || m_linesFrame->LinesModified() || (m_editable && m_sale.BillRowChanged());
}

void TfrmSaleBill::billRowEdited()
{
    // A saved or merely shown bill the cashier changes is being edited
    // again, as a line changed makes it.
    if (m_editable && hasBillRow() && (m_state == Idle || m_state == Saved)) {
        m_state = Edited;
        m_sale.SetEditState(Edited);
    }
}

int TfrmSaleBill::BuyerType() const
{
    return m_header->BuyerType();
}

bool TfrmSaleBill::refuseLineChange()
{
    // True means the change was refused and the cashier has been told, so callers simply return. A
    // bill that is both voided and settled is reported as voided.
    if (billVoided() || billSettled()) {
        MessageService::information(billVoided() ? kVoided : kSettled, MessageService::hintCaption(), this);
        return true;
    }
    return false;
}

void TfrmSaleBill::showError(const QString &text) { ShowCashierError(this, text); }

void TfrmSaleBill::guarded(const std::function<void()> &work) { RunTellingCashierErrors(this, work); }

void TfrmSaleBill::log(const QString &step)
{
    m_s.system.Log(now().toString(QStringLiteral("yy-MM-dd hh:mm:ss ")) + step);
}

void TfrmSaleBill::showHeader()
{
    m_title->ShowBill();
    m_header->ShowBill();
}

void TfrmSaleBill::setEditableControls(bool on)
{
    // The member tools and the payment frame stay usable on a closed bill;
    // the fingerprint button follows the reader, not the bill.
    m_header->SetEditable(on, m_s.fingerprint.CanUseEnroll());
    m_linesFrame->SetLinesEditable(on);
}

void TfrmSaleBill::billShown()
{
    if (!hasBillRow()) {
        m_billId = 0;
        m_editable = true;
        // Nothing to show (the day's first bill was deleted, say): the
        // window is emptied rather than left with the bill that went.
        m_linesFrame->ReadBillLines(0);
        m_linesFrame->BillLinesShown();
        showHeader();
        m_header->ShowCard();
        frm_BillMultiPay1->LoadBill(0);
        return;
    }
    m_billId = m_sale.CurrentBillID();
    m_linesFrame->ReadBillLines(m_billId);
    reloadBillCard();
    // Worked out anew for each bill shown, and before setEditableControls and showPayButtons,
    // which both depend on it.
    m_editable = !billSettled() && !billVoided();
    setEditableControls(m_editable);
    m_linesFrame->BillLinesShown();
    showHeader();
    if (m_editable) {
        // An open bill starts with an empty payment frame and, once it has an id, receives its
        // current totals to be paid. A closed bill instead shows the payments stored under its id.
        frm_BillMultiPay1->LoadBill(0);
        if (m_billId > 0)
            PushTotalsToPay();
    } else {
        frm_BillMultiPay1->LoadBill(m_billId);
    }
    showPayButtons();
}

void TfrmSaleBill::LoadBillByID(int billId)
{
    // Nothing in here asks about the bill being left, so changes not yet saved are lost. Commands
    // that may leave such a bill call ConfirmLeaveBill first. An id that yields no bill row ends
    // in the emptied window of billShown.
    m_state = Idle;
    ClearBoundCard();
    m_bill->Load(billId);
    m_sale.SetEditState(Idle);
    m_bindSource = billValue(QStringLiteral("intCardBandCate")).toInt();
    billShown();
    showPayButtons();
    // Showing a bill fills in what it shows; only what the cashier changes
    // after that is to be kept or dropped.
    m_sale.KeepBillRowAsStored();
}

// ---- leave prompt, new bill, save ----------------------------------------------------------

void TfrmSaleBill::reloadBillCard()
{
    // The card of the bill is reloaded without asking anything.
    const QString cardCode = billValue(QStringLiteral("vhrBuyerCardCode")).toString();
    if (cardCode.isEmpty())
        return;
    bool cancelled = false;
    // A card that cannot be loaded is reported here and the error goes no further, so billShown
    // still goes on to show the rest of the bill.
    try {
        LoadMemberCard(cardCode, true, cancelled, true, false, false, false);
    } catch (const Exception &e) {
        showError(e.message());
    }
}

bool TfrmSaleBill::emptyNewBill()
{
    return m_state == Opened && !m_bill->HasItemLines();
}

bool TfrmSaleBill::ConfirmLeaveBill()
{
    // A bill opened and left without a single line has nothing to keep:
    // asking to save it only makes the cashier answer a question.
    if (hasBillRow() && emptyNewBill()) {
        m_state = Idle;
        return true;
    }
    if (!unsavedChanges() || !hasBillRow())
        return true;
    // The result says whether the window may leave the bill. Yes runs the full mnuSaveClick, with
    // its message and possibly the settling that follows a save, and passes on whether it worked;
    // No gives the changes up; cancelling or closing the box keeps the bill.
    switch (MessageService::question(QStringLiteral("是否保存当前单据[") + billCode() + QStringLiteral("]？"),
                                     MessageService::hintCaption(), MessageService::Buttons::YesNoCancel, this)) {
    case MessageService::Answer::Yes:
        return mnuSaveClick();
    case MessageService::Answer::No:
        m_state = Idle;
        // The changes are dropped: the next command need not ask again.
        m_sale.KeepBillRowAsStored();
        return true;
    default:
        return false;
    }
}

void TfrmSaleBill::assignBillCode()
{
    m_bill->AssignCode();
    m_title->ShowCode();
}

void TfrmSaleBill::focusFirst()
{
    m_header->FocusFirst();
}

void TfrmSaleBill::mnuNewClick()
{
    m_s.shell.WaitShow(QStringLiteral("正在开单,请稍候..."));
    // Only remembered inside the block and acted on at the very end, so the item input opens after
    // the wait window has gone and not while it still covers the screen.
    bool openInput = false;
    try {
        log(QStringLiteral("开单=1"));
        // A window that already holds a freshly opened bill keeps it: asking for a new bill twice
        // in a row neither prompts nor starts over.
        if (m_state != Opened && ConfirmLeaveBill()) {
            log(QStringLiteral("开单=2"));
            m_bill->New();
            m_linesFrame->ReadBillLines(0);
            m_state = Opened;
            // A new bill has no id until it is first saved. Zero tells the navigation commands
            // that there is no position to step from, and billShown uses the same value for an
            // empty window.
            m_billId = 0;
            ClearBoundCard();
            // A new bill asks the server afresh: a member's credit repaid or
            // spent at another desk since the last bill is not shown stale.
            if (m_s.accounts)
                m_s.accounts->ClearCache();
            clearCustomerDisplay();
            log(QStringLiteral("开单=3"));
            m_bill->TakeNewBillDefaults(businessDate());
            log(QStringLiteral("开单=4"));
            m_editable = true;
            setEditableControls(true);
            m_linesFrame->BillLinesShown();
            showHeader();
            // Has to follow the setting of m_state and m_editable, because BuyerTypeChosen does
            // nothing for a bill that is not being edited or may not be.
            BuyerTypeChosen(1);
            focusFirst();
            log(QStringLiteral("开单=5"));
            openInput = m_bill->NewStyle() && m_sale.GetFlag(SaleSettings::AutoShowConsumeItemInput);
        }
    } catch (const Exception &e) {
        // The wait window is closed before the error is shown, so that it does not stand in the
        // way of the message the cashier has to answer.
        m_s.shell.WaitClose();
        showError(e.message());
    }
    m_s.shell.WaitClose();
    showPayButtons();
    if (openInput)
        mnuItemInputClick();
}

bool TfrmSaleBill::ValidateBill()
{
    // A refusal carries both the text to show and the field it concerns, so the cursor can be put
    // where the correction is needed.
    if (const auto refusal = m_header->Check()) {
        showError(refusal->text);
        m_header->FocusRefused(refusal->field);
        return false;
    }
    // The lines' totals go into the header where the lines keep them apart.
    lineTotalsChanged();
    if (!m_linesFrame->CheckLines())
        return false;
    // Reached only after the header and the lines have passed their checks, so a refused bill
    // takes no code here; a bill that already has a code keeps it.
    if (m_state == Opened && billCode().isEmpty())
        assignBillCode();
    return true;
}

bool TfrmSaleBill::saveLines(const QString &failure)
{
    try {
        m_linesFrame->SaveLinesApart(m_billId);
        return true;
    } catch (const Exception &e) {
        // The text decides whether the reason is added. One that ends in a full-width colon, as in
        // saveBill, is followed by the exception's message; the one from mnuItemInputClick, which
        // asks to try again later, is shown as it stands.
        showError(failure + (failure.endsWith(QStringLiteral("：")) ? e.message() : QString()));
        return false;
    }
}

bool TfrmSaleBill::mnuSaveClick()
{
    return saveBill(true);
}

bool TfrmSaleBill::saveBill(bool aloud)
{
    // Moving the focus makes the field being typed in hand its value to the bill. Without it the
    // last entry could be missed by the test for unsaved changes just below, and so not be saved.
    focusNextChild();
    // Nothing to save counts as success, so leaving a bill is not blocked by it. This path shows
    // no message and does not go on to settling.
    if (!unsavedChanges()) {
        startListRefresh();
        return true;
    }
    // The header, then the lines under the id the header was saved with.
    const auto store = [this] {
        // ValidateBill has to run before saveInput() is called, as it brings the lines' totals
        // into the header and may assign the code. The short-circuit guarantees that order and
        // skips the save after a refusal.
        if (!ValidateBill() || !m_sale.SaveBill(saveInput()))
            return false;
        // A new bill gets its id from the save just made. It has to be taken over before
        // saveLines, which stores the lines under m_billId.
        m_billId = m_sale.CurrentBillID();
        if (m_billId <= 0) {
            showError(QStringLiteral("保存失败.单据ID为零！"));
            return false;
        }
        return saveLines(QStringLiteral("保存消费明细出错："));
    };
    // While this is set BuyerTypeChosen ignores the header's signals, so nothing that happens
    // during the save can clear the card or change the buyer type. Each way out has to lower it
    // again, including the early return.
    m_busy = true;
    bool saved = false;
    try {
        if (!store()) {
            m_busy = false;
            return false;
        }
        m_title->ShowCode();
        if (aloud)
            MessageService::information(QStringLiteral("保存成功.单据号:") + billCode(), MessageService::hintCaption(), this);
        m_state = Saved;
        m_sale.SetEditState(Saved);
        // Set before the steps that follow the save: if one of them throws, the error is shown but
        // the bill still counts as saved, and a caller waiting to leave it may go on.
        saved = true;
        if (aloud)
            mnuInputPayMoneyClick();
        startListRefresh();
    } catch (const Exception &e) {
        showError(e.message());
    }
    m_busy = false;
    // Settling starts only after m_busy is lowered, and only for a save the cashier asked for; the
    // quiet save made for the employee dialog never leads to it.
    if (saved && aloud && m_flow->SettleAfterSave())
        mnuAccountClick();
    return saved;
}

void TfrmSaleBill::startListRefresh()
{
    // Starting a running single-shot timer begins its five seconds again, so saves close together
    // share one reload: with saves at 0 and 3 seconds the list is read at 8.
    if (m_sale.GetFlag(SaleSettings::IsAutoLoadSaleList))
        tmrSaleBillList->start();
}

// ---- header edits ------------------------------------------------------------------------------

void TfrmSaleBill::BuyerTypeChosen(int kind)
{
    if (!m_shown || !m_editable || m_busy || !hasBillRow() || !billEditing()) {
        // Before the window is shown the choice is only displayed.
        return;
    }
    m_header->ShowBuyerType(kind);
    // The card bound so far belongs to the former buyer, so it is let go before the new type is
    // written into the bill.
    ClearBoundCard();
    // Type 3 is the one identified by a card: BuyerTypeEnter sends the cursor to the card number
    // for it. The name therefore cannot be typed, and ChooseCustomer goes by this same read-only
    // flag when it declines to pick a customer.
    m_header->vhrBuyerName->setReadOnly(kind == 3);
    m_bill->SetBuyerType(kind);
    showHeader();
    cardChanged();
    PushTotalsToPay();
    // An empty optional leaves the lines' discount as it is, while any value that is present, even
    // zero, is passed on to them.
    if (const std::optional<double> discount = m_bill->GuestDiscount(kind))
        m_linesFrame->SetGuestDiscount(*discount);
}

void TfrmSaleBill::BuyerTypeEnter()
{
    const int kind = BuyerType();
    // For a card buyer the bill is not changed yet; that waits for the card number. The other
    // types are written at once and the cursor goes on to the lines.
    if (kind == 3) {
        ClearBoundCard();
        m_header->DBEh_MemberCardNO->setFocus();
        return;
    }
    BuyerTypeChosen(kind);
    m_linesFrame->FocusLines();
}

void TfrmSaleBill::ChooseCustomer()
{
    if (m_header->vhrBuyerName->isReadOnly() || !hasBillRow())
        return;
    std::optional<CashierCustomer> customer;
    guarded([&] { customer = m_s.memberForms.PickCustomer(this); });
    if (!customer || customer->id <= 0)
        return;
    // Called only after a customer was really picked, so opening the choice and cancelling it does
    // not turn a saved bill back into an edited one.
    billRowEdited();
    m_bill->TakeCustomer(*customer);
    showHeader();
}

void TfrmSaleBill::discountTotalChanged()
{
    // The automatic reduction is put into the bill first, so that the receivable amount worked out
    // next already takes it into account.
    m_bill->TakeAutoPreferential();
    receivableChanged();
    // The old style's receive field shows what the totals brought (a count
    // card's uses follow the services).
    if (m_oldEntry)
        m_oldEntry->RefreshReceiveField();
}

void TfrmSaleBill::receivableChanged()
{
    const double receivable = m_bill->TakeReceivable();
    showHeader();
    PushTotalsToPay();
    if (TDM_CustomerDisplay *display = TDM_CustomerDisplay::Instance()) {
        display->SetLamp(TDM_CustomerDisplay::ReceivedLamp);
        display->ShowValue(FloatToStr(receivable));
    }
}

void TfrmSaleBill::showReceivedOnDisplay(double received, double change)
{
    TDM_CustomerDisplay *display = TDM_CustomerDisplay::Instance();
    if (!display)
        return;
    // The customer sees what was taken from him, then what comes back,
    // each under its lamp of the display.
    display->SetLamp(TDM_CustomerDisplay::ReceivedLamp);
    display->ShowValue(FloatToStr(received));
    // With 100 received and 20 to give back, the display shows 100 and then 20, each under its own
    // lamp. When nothing comes back, the 100 stays on show and is not overwritten by a zero.
    if (change > 0) {
        display->SetLamp(TDM_CustomerDisplay::ChangeLamp);
        display->ShowValue(FloatToStr(change));
    }
}

void TfrmSaleBill::gainRoteChanged(double value)
{
    if (m_filling)
        return;
    m_bill->SetGainMoneyRote(value, m_editable);
}

// ---- navigation ----------------------------------------------------------------------------------

void TfrmSaleBill::mnuFirstClick()
{
    guarded([&] {
        if (ConfirmLeaveBill())
            LoadBillByID(m_sale.FirstBill());
    });
}

void TfrmSaleBill::mnuLastClick()
{
    guarded([&] {
        if (ConfirmLeaveBill())
            LoadBillByID(m_sale.LastBill());
    });
}

void TfrmSaleBill::mnuPriorClick()
{
    guarded([&] {
        // A bill without a stored position cannot be stepped back from, so the last one is opened.
        // mnuLastClick asks the leave question itself, which is why this comes before the prompt
        // below; the cashier would otherwise be asked twice.
        if (m_state == Opened || m_billId <= 0)
            return mnuLastClick();
        if (!ConfirmLeaveBill())
            return;
        const int id = m_sale.PriorBill(m_billId);
        // Stepping back from the first bill goes round to the last. With bills 5, 7 and 9 in that
        // order, going back from 7 opens 5, and going back from 5 finds none and opens 9.
        LoadBillByID(id > 0 ? id : m_sale.LastBill());
    });
}

void TfrmSaleBill::mnuNextClick()
{
    guarded([&] {
        if (m_state == Opened || m_billId <= 0)
            return mnuFirstClick();
        if (!ConfirmLeaveBill())
            return mnuFirstClick();
        const int id = m_sale.NextBill(m_billId);
        if (id > 0)
            LoadBillByID(id);
    });
}

void TfrmSaleBill::mnuGotoClick()
{
    QString code;
    if (!TfrmSaleGoto::Execute(code, this))
        return;
    guarded([&] {
        // The code is looked up before the leave question, so a mistyped number ends with a
        // message and the current bill is not saved or given up for it.
        const int id = m_sale.FindBillByCode(code);
        if (id <= 0) {
            MessageService::information(QStringLiteral("没有找到相关数据"), MessageService::hintCaption(), this);
            return;
        }
        if (ConfirmLeaveBill())
            LoadBillByID(id);
    });
}

void TfrmSaleBill::mnuFindClick()
{
    guarded([&] {
        // The leave question is handed over as a callback, because it is the finder that knows
        // when a choice is about to replace the bill; it is therefore not repeated here before
        // loading.
        const SaleBillFinder::Choice choice =
            SaleBillFinder::Execute(m_sale, windowTitle(), [this] { return ConfirmLeaveBill(); }, this);
        if (choice.billId > 0)
            LoadBillByID(choice.billId);
        else if (choice.newBill)
            mnuNewClick();
    });
}

// ---- lines -------------------------------------------------------------------------------------------

void TfrmSaleBill::mnuAddLineClick()
{
    if (!refuseLineChange())
        m_linesFrame->AddEmptyLine();
}

void TfrmSaleBill::mnuDeleteLineClick()
{
    if (!refuseLineChange())
        m_linesFrame->DeleteCurrentLine();
}

void TfrmSaleBill::mnuSelectEmployeeClick()
{
    if (!m_linesFrame->HasEmployeeCommand() || refuseLineChange())
        return;
    m_linesFrame->SelectLineEmployees();
}

void TfrmSaleBill::mnuInputPayMoneyClick()
{
    if (!hasBillRow() || billSettled() || billVoided())
        return;
    m_header->vhrRemark->setFocus();
    PushTotalsToPay();
}

void TfrmSaleBill::mnuItemClick()
{
    if (refuseLineChange())
        return;
    guarded([&] {
        const int itemId = m_s.items.PickItem(m_linesFrame->PickKind(), this);
        if (itemId <= 0)
            return;
        if (m_s.items.IsItemNotForSale(itemId)) {
            MessageService::information(QStringLiteral("该项目禁止外卖."), MessageService::hintCaption(), this);
            return;
        }
        m_linesFrame->AddPickedItem(itemId);
    });
}

void TfrmSaleBill::mnuItemInputClick()
{
    if (refuseLineChange())
        return;
    // The style has to be tested first: in the old style m_itemInput was never created, and the
    // short-circuit keeps it from being touched.
    if (!m_bill->NewStyle() || m_itemInput->isVisible()) {
        MessageService::information(QStringLiteral("请使用新方式收银."), MessageService::hintCaption(), this);
        return;
    }
    guarded([&] {
        // Only the setting 2 starts the input in mode 2; every other number, 0 included, starts it
        // in mode 1.
        frm_SvrItemInput1->OpenConsumeItemInput(*m_itemInput, m_sale.GetNumber(SaleSettings::SaleBillStartItemMode) == 2 ? 2 : 1);
        // The lines of a bill that already has an id are stored as soon as the input returns. A
        // newly opened bill has no id to store them under, so its lines wait for the first save of
        // the bill.
        if (m_state == Saved || (m_state == Edited && m_billId > 0)) {
            if (!saveLines(QStringLiteral("保存消费明细出错，稍后再试")))
                return;
        }
        // The cursor goes to the settle button when nothing prevents settling and the payment
        // frame takes no amount; in all other cases it goes to the payment input.
        if (m_flow->SettleRefusal(m_billId).isEmpty() && !frm_BillMultiPay1->CanInputPayMoney())
            m_side->btnAccount->setFocus();
        else
            frm_BillMultiPay1->FocusPayInput();
    });
}

// ---- other commands ------------------------------------------------------------------------------------

void TfrmSaleBill::RunFunction(int function)
{
    // An empty text means there is nothing to report; any other text is the reason to show.
    const QString message = m_s.shell.RunFunction(function);
    if (!message.isEmpty())
        showError(message);
}


void TfrmSaleBill::mnuRenumberClick()
{
    // A right of its own guards this, whoever the user is.
    if (!m_s.system.HasRight(QStringLiteral("重新生成收银单据号")))
        return;
    try {
        m_s.shell.WaitShow(QStringLiteral("正在准备重新生成收银单据号，请稍等... ..."));
        m_s.shell.WaitShow(QStringLiteral("开始重新生成收银单据号，请稍等... ..."));
        m_sale.RenumberBills();
        m_s.shell.WaitClose();
    } catch (const Exception &e) {
        m_s.shell.WaitClose();
        showError(e.message());
    }
}

void TfrmSaleBill::mnuUnionBillClick()
{
    if (!m_bill->CanMergeBills()) {
        showError(QStringLiteral("只有新方式收银才能使用此功能"));
        return;
    }
    guarded([&] {
        // A closed bill may still be looked at in the merge dialog, but it is neither checked nor
        // saved beforehand. An open one is stored first, because the dialog is given only the
        // bill's id and not what stands in the window.
        const bool readOnly = billSettled() || billVoided();
        if (!readOnly) {
            if (!ValidateBill())
                return;
            m_sale.SaveBill(saveInput());
            m_billId = m_sale.CurrentBillID();
            if (!saveLines(QStringLiteral("保存消费明细出错：")))
                return;
            m_state = Edited;
        }
        int parent = 0;
        // A bill already merged into another cannot be the base of a new merge. Its parent is
        // opened when the id is known, and in either case the command ends here.
        if (m_flow->MergedElsewhere(m_billId, parent)) {
            if (parent > 0)
                LoadBillByID(parent);
            return;
        }
        const std::unique_ptr<SaleUnionBills> merged =
            m_sale.MakeUnionBills();
        SaleUnionBills &bills = *merged;
        // Passed as a function, so the next codes are asked for only if and when the dialog calls
        // it, not merely because it was opened.
        const auto codes = [this](QString &code, QString &addCode) {
            code = m_sale.NextBillCode();
            addCode = m_sale.NextAddCode(businessDate());
        };
        if (Tfm_UnionBillOperate::Execute(bills, m_billId, codes, m_s.system.UserName(),
                                          m_s.system.UserID(), readOnly, this)) {
            // The merge has changed the stored lines, so they are read again and their totals
            // worked out before the bill is saved; otherwise the header would be stored with the
            // sums from before the merge.
            m_linesFrame->ReadBillLines(m_billId);
            lineTotalsChanged();
            mnuSaveClick();
        }
    });
}

// ---- keys --------------------------------------------------------------------------------------------------

void TfrmSaleBill::keyPressEvent(QKeyEvent *event)
{
    // QDialog answers Escape with reject(), which hides the window without a close event, so
    // closeEvent and its leave prompt would be passed over. The key is therefore left unhandled.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmSaleBill::eventFilter(QObject *watched, QEvent *event)
{
    // Selecting is put off until the event loop runs again: when a mouse click brings the focus,
    // the click itself still has to be handled after this and would take the selection away.
    if (event->type() == QEvent::FocusIn && frm_BillMultiPay1 && watched == frm_BillMultiPay1->AmountEdit())
        QTimer::singleShot(0, frm_BillMultiPay1->AmountEdit(), &QLineEdit::selectAll);
    // The header's keys wait the window's settle and new-card short cuts.
    if (event->type() == QEvent::ShortcutOverride && m_header->KeepsShortcut(watched, static_cast<QKeyEvent *>(event))) {
        // Accepting this event tells Qt to deliver the key as an ordinary key press instead of
        // firing the shortcut. Returning false still lets the event reach its widget.
        event->accept();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isActiveWindow())
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // The filter sees the keys of every window in the program, and Qt also passes a key through
    // the window object before the widget. Anything that is not a widget of this window is left
    // alone, so dialogs keep their own keys and none is handled twice.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    // The numeric pad's "*" settles and its "-" (or the configured key)
    // opens the item input; neither character is typed.
    if (keypad && key->key() == Qt::Key_Asterisk) {
        // Started from the event loop and not from inside the filter, so the key press is finished
        // before the command opens any dialog with an event loop of its own.
        QTimer::singleShot(0, this, &TfrmSaleBill::mnuAccountClick);
        return true;
    }
    const int inputKey = m_sale.GetNumber(SaleSettings::ConsumeItemInputKV);
    // The settings 0 and 109 both mean the minus key of the numeric pad; the ordinary minus key
    // does not count. Any other number is compared with the native key code, so a setting of 113
    // reacts only to the key that reports 113.
    if ((inputKey == 109 || inputKey == 0) ? (keypad && key->key() == Qt::Key_Minus) : key->nativeVirtualKey() == quint32(inputKey)) {
        QTimer::singleShot(0, this, &TfrmSaleBill::mnuItemInputClick);
        return true;
    }
    // The header's fields get their say before the general rules for Enter and the arrows below,
    // so a key with a special meaning there is not used up by moving the focus.
    if (m_header->HandleKey(watched, key))
        return true;
    // Inside the line grids Enter and the arrows belong to the grid, so neither of the rules below
    // applies there.
    const bool inLineGrids = m_linesFrame->OwnsKeys(widget);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !inLineGrids
        && (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
            || qobject_cast<QAbstractSpinBox *>(widget))) {
        focusNextChild();
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !inLineGrids) {
        // Left leaves a field only when the cursor stands at its very start with nothing selected,
        // and Right only at its end. In "12" with the cursor after the 1 both arrows still move
        // within the text; in an empty field either one leaves at once.
        if (key->key() == Qt::Key_Left && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            focusPreviousChild();
            return true;
        }
        if (key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
