/*
 * Shows cards in an upper grid and the bills of the chosen card in a lower one, for deposits or
 * for withdrawals as fixed at construction. Query fills the card table from a typed number, then
 * SelectCard loads the bills for a row; moving through the card grid calls SelectCard as well.
 * Printing and the text message both work on the intID at the bill table's current record. The
 * card and bill tables are shared by all these steps, so a card must be loaded before its bills
 * can be.
 */
#include "TfrmCardBillList.h"

#include "cards/ICardManageContext.h"
#include "cards/CardStores.h"
#include "CardBillPrinting.h"
#include "CardGridColumns.h"

#include "cards/CardBillLists.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/UPublicKW.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Both grids are set up alike: read-only, with one whole row selected at a time. The view does not
// own the model it is given.
QTableView *billListGrid(QWidget *parent, MemTableModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

TfrmCardBillList::TfrmCardBillList(const CardOperationServices &services, bool deposits, QWidget *parent)
    : QDialog(parent), m_s(services), m_deposits(deposits)
{
    // The bill source is made once and kept for the dialog's life, since each SelectCard call
    // loads through it.
    m_lists = services.stores->BillLists(services.manage.member, services.PayModeNames());
    setWindowTitle(deposits ? QStringLiteral("会员卡充值账单") : QStringLiteral("取款账单"));
    m_cards.setFields(TDM_Member::CardFields(false));
    const QHash<QString, QString> cardCaptions{
        {QStringLiteral("RecNo"), QStringLiteral("序号")},       {QStringLiteral("CardNO"), QStringLiteral("卡号")},
        {QStringLiteral("MemberName"), QStringLiteral("姓名")},   {QStringLiteral("CardTypeName"), QStringLiteral("卡类型")},
        {QStringLiteral("Sex"), QStringLiteral("性别")},          {QStringLiteral("MobilePhone"), QStringLiteral("移动电话")},
        {QStringLiteral("Discount"), QStringLiteral("折扣")}};
    // The caption table also decides what is shown: a field missing from it is hidden and gets an
    // empty label. ID is such a field; it stays in the table because SelectCard reads it.
    for (int f = 0; f < m_cards.fieldCount(); ++f) {
        MemField &field = m_cards.fieldDef(f);
        field.visible = cardCaptions.contains(field.name);
        field.displayLabel = cardCaptions.value(field.name);
    }
    m_cards.open();
    // The layout chosen here must match the loader that SelectCard picks from the same flag.
    m_bills.setFields(deposits ? CardBillLists::SaveMoneyBillFields() : CardBillLists::WithdrawalFields());
    m_bills.open();

    auto *root = new QVBoxLayout(this);
    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("会员卡："), this));
    m_cardNo = new QLineEdit(this);
    find->addWidget(m_cardNo, 1);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    find->addWidget(query);
    find->addStretch(1);
    root->addLayout(find);

    auto *cardGroup = new QGroupBox(QStringLiteral("会员卡信息"), this);
    auto *cardBox = new QVBoxLayout(cardGroup);
    m_cardModel = new MemTableModel(&m_cards, this);
    m_cardGrid = billListGrid(this, m_cardModel);
    showVisibleFieldsOnly(m_cardGrid, m_cardModel);
    cardBox->addWidget(m_cardGrid);
    root->addWidget(cardGroup, 1);

    auto *billGroup = new QGroupBox(deposits ? QStringLiteral(" 充值账单") : QStringLiteral(" 取款账单"), this);
    auto *billBox = new QVBoxLayout(billGroup);
    m_billModel = new MemTableModel(&m_bills, this);
    m_billGrid = billListGrid(this, m_billModel);
    showVisibleFieldsOnly(m_billGrid, m_billModel);
    billBox->addWidget(m_billGrid);
    root->addWidget(billGroup, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The message button exists for deposits only, as its handler sends a deposit notice.
    if (deposits) {
        auto *sms = new QPushButton(QStringLiteral("发送短信"), this);
        buttons->addWidget(sms);
        connect(sms, &QPushButton::clicked, this, &TfrmCardBillList::btnSendSMSClick);
    }
    auto *print = new QPushButton(QStringLiteral("打印账单"), this);
    buttons->addWidget(print);
    root->addLayout(buttons);

    connect(query, &QPushButton::clicked, this, [this] { Query(m_cardNo->text()); });
    connect(m_cardNo, &QLineEdit::returnPressed, this, [this] { Query(m_cardNo->text()); });
    connect(print, &QPushButton::clicked, this, &TfrmCardBillList::btnPrintClick);
    // The selection model exists only once the view has its model, and a later setModel would
    // replace it and lose this connection. An invalid index has row -1, which SelectCard accepts.
    connect(m_cardGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { SelectCard(current.row()); });
    resize(820, 560);
}

// Defined here, where CardBillLists is a complete type, because the unique_ptr member needs that
// to delete it.
TfrmCardBillList::~TfrmCardBillList() = default;

void TfrmCardBillList::ShowBills(const CardOperationServices &services, bool deposits, const QString &cardNo,
                                 QWidget *parent)
{
    TfrmCardBillList form(services, deposits, parent);
    // With no card number the dialog opens without a query and waits for the user to type one.
    if (!cardNo.isEmpty()) {
        form.m_cardNo->setText(cardNo);
        form.Query(cardNo);
    }
    form.exec();
}

// Trims the number and, if the context asks for it, narrows full-width characters, so that １２３ is
// looked up as 123. A failed lookup is reported, and the steps below still run on whatever the
// card table then holds.
void TfrmCardBillList::Query(const QString &cardNo)
{
    QString no = cardNo.trimmed();
    if (m_s.manage.context.ToHalfWidth())
        no = UPublicKW::FullWidthToHalfWidth(no);
    try {
        m_s.manage.member.LoadCardByCardNO(no, m_cards);
    } catch (const std::exception &e) {
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    // The bills are loaded by a direct call because selectRow signals only when the current row
    // changes. With no card found, row -1 leads to a load for card 0.
    SelectCard(m_cards.isEmpty() ? -1 : 0);
    if (!m_cards.isEmpty())
        m_cardGrid->selectRow(0);
}

void TfrmCardBillList::SelectCard(int row)
{
    // A row outside the table leaves the ID at 0, and the load below still runs with it instead of
    // being skipped.
    int cardId = 0;
    if (row >= 0 && row < m_cards.rowCount()) {
        // The table must be moved to the row first, since asInteger reads from the current record.
        m_cards.moveTo(row);
        cardId = m_cards.asInteger(QStringLiteral("ID"));
    }
    if (m_deposits)
        m_lists->LoadSaveMoneyBills(cardId, m_bills);
    else
        m_lists->LoadWithdrawals(cardId, m_bills);
    // Loading lays the table out anew: hide its key columns again.
    showVisibleFieldsOnly(m_billGrid, m_billModel);
}

void TfrmCardBillList::btnPrintClick()
{
    // Without settings the mode is 0; otherwise deposits and withdrawals each have their own print
    // mode.
    const int mode = !m_s.settings ? 0 : m_deposits ? m_s.settings->SaveMoneyPrintMode() : m_s.settings->WithdrawalPrintMode();
    // An empty refusal means printing may go ahead. The check also covers an empty bill table, so
    // intID is read only after it has passed.
    const QString refusal = CardBillLists::PrintRefusal(mode, !m_bills.isEmpty(), m_deposits);
    if (!refusal.isEmpty()) {
        MessageService::information(refusal, MessageService::hintCaption(), this);
        return;
    }
    // The print was asked for: a preview when the shop previews, else at once.
    CardBillPrinting::Print(m_s, m_deposits, m_bills.asInteger(QStringLiteral("intID")),
                            mode == CardBillPrinting::Preview ? CardBillPrinting::Preview : CardBillPrinting::Direct,
                            this);
}

void TfrmCardBillList::btnSendSMSClick()
{
    // Without a bill there is no intID to send, so the click does nothing.
    if (m_bills.isEmpty())
        return;
    QString message;
    try {
        m_s.manage.controller.SendSaveMoneyNotice(m_bills.asInteger(QStringLiteral("intID")), true, false, message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    // The controller's own message and an exception's text end in the same box; an empty message
    // shows nothing.
    if (!message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
}

} // namespace quellix
