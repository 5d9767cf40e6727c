/*
 * Lets the user pick one of a member's cards. The pager asks for the card count and loads one page
 * at a time into Cards, and the tabs filter those loaded rows. Selecting a grid row moves the
 * cursor of Cards, and Confirm reads the chosen ID and number from that cursor. The static
 * functions wrap this: SelectMemberCard runs the dialog, while GetSingleCardNO fetches the number
 * without a window when there is exactly one card.
 */
#include "TfrmMemberCardSel.h"

#include "CardGridColumns.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"
#include "members/ui/MemberLogPager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The sale kind shown by its name.
class SaleKindDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes only the displayed text; the model keeps the number. A 2 appears as 次卡, and a value
    // outside 1 to 3 is shown as it is.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        switch (value.toInt()) {
        case 1: return QStringLiteral("金额");
        case 2: return QStringLiteral("次卡");
        case 3: return QStringLiteral("套餐卡");
        default: return QStyledItemDelegate::displayText(value, locale);
        }
    }
};

const QString kNoCards = QStringLiteral("没有找到会员卡信息");

} // namespace

TfrmMemberCardSel::TfrmMemberCardSel(TDM_Member &member, int memberId, QWidget *parent)
    : QDialog(parent), m_member(member), m_memberId(memberId)
{
    setObjectName(QStringLiteral("frmMemberCardSel"));
    setWindowTitle(QStringLiteral("选择会员卡"));
    resize(860, 460);

    Cards.setFields(TDM_Member::CardFields(false));
    const QList<QPair<QString, QString>> shown{
        {QStringLiteral("CardNO"), QStringLiteral("卡号")},        {QStringLiteral("MemberName"), QStringLiteral("姓名")},
        {QStringLiteral("CardTypeName"), QStringLiteral("卡类型")}, {QStringLiteral("Discount"), QStringLiteral("折扣")},
        {QStringLiteral("Credit"), QStringLiteral("信用额")},       {QStringLiteral("SaleType"), QStringLiteral("消费方式")},
        {QStringLiteral("Time"), QStringLiteral("剩余次数")},       {QStringLiteral("Balance"), QStringLiteral("余额")},
        {QStringLiteral("JF"), QStringLiteral("积分")},             {QStringLiteral("StatusReason"), QStringLiteral("状态")},
        {QStringLiteral("ShopName"), QStringLiteral("所属店铺")}};
    // Everything is hidden first, so a field appears only if the list above names it. A new field
    // from CardFields stays invisible until it is added there.
    for (int f = 0; f < Cards.fieldCount(); ++f)
        Cards.fieldDef(f).visible = false;
    for (const auto &s : shown) {
        MemField &f = Cards.fieldDef(Cards.fieldIndexOrThrow(s.first));
        f.visible = true;
        f.displayLabel = s.second;
    }
    Cards.open();

    tabView = new QTabBar(this);
    tabView->setObjectName(QStringLiteral("tabView"));
    tabView->addTab(QStringLiteral("正常"));
    tabView->addTab(QStringLiteral("已挂失"));
    tabView->addTab(QStringLiteral("全部"));
    // Connected after the tabs are added: adding the first one makes it current and emits this
    // signal, at a time when grdCards does not exist yet.
    connect(tabView, &QTabBar::currentChanged, this, [this](int index) { SetView(index); });

    grdCards = new QTableView(this);
    grdCards->setObjectName(QStringLiteral("grdCards"));
    m_model = new MemTableModel(&Cards, this);
    grdCards->setModel(m_model);
    grdCards->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCards->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCards->setSortingEnabled(true);
    grdCards->verticalHeader()->setDefaultSectionSize(22);
    // The view does not take ownership of a delegate, so grdCards is also passed as its parent and
    // deletes it.
    grdCards->setItemDelegateForColumn(m_model->columnOfField(QStringLiteral("SaleType")), new SaleKindDelegate(grdCards));
    showVisibleFieldsOnly(grdCards, m_model);
    connect(grdCards, &QTableView::doubleClicked, this, [this] { Confirm(); });
    // Keeps the cursor of Cards on the selected row, which Confirm depends on. It has to follow
    // setModel, because that call gives the view a new selection model. An invalid index, as after
    // a cleared selection, leaves the cursor alone.
    connect(grdCards->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                if (index.isValid())
                    Cards.moveTo(index.row());
            });

    pager = new MemberLogPager([this] { return m_member.GetMemberCardCount(m_memberId); },
                               [this](int firstRow, int rows) { loadPage(firstRow, rows); }, this, PageSize);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblInfo, 1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabView);
    layout->addWidget(grdCards, 1);
    layout->addWidget(pager);
    layout->addLayout(buttons);
    SetView(Normal);
}

void TfrmMemberCardSel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can receive several show events; the first page is loaded only at the first. The
    // flag is set before loading, so a failed load is reported once and not repeated at the next
    // show.
    if (m_opened)
        return;
    m_opened = true;
    try {
        pager->Click(MemberLogPager::First);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
    showInfo();
    grdCards->setFocus();
}

void TfrmMemberCardSel::loadPage(int firstRow, int rows)
{
    m_member.LoadMemberCardsPage(m_memberId, firstRow, rows, Cards);
    // Applies the filter of the current tab to the new rows and puts the cursor on the first one.
    SetView(tabView->currentIndex());
    showInfo();
}

void TfrmMemberCardSel::showInfo()
{
    lblInfo->setText(Cards.isEmpty() ? kNoCards : QString());
    // A negative current row, meaning none, is raised to 0, so a list with rows has a selection.
    // Selecting also moves the cursor through the handler connected in the constructor.
    if (!Cards.isEmpty())
        grdCards->selectRow(std::max(0, Cards.currentRow()));
}

void TfrmMemberCardSel::SetView(int view)
{
    // The view value is also the tab index, as the comparison further down shows. The order of the
    // tabs and the enumerators must therefore stay in step.
    switch (view) {
    case Normal:
        Cards.setFilter([](const MemRow &r) { return r.value(QStringLiteral("Status")).toInt() == 0; });
        break;
    case Lost:
        // Status 1 alone is not enough: the reason must be 挂失 too. A card with status 1 and
        // another reason shows up only under the last tab, which has no filter.
        Cards.setFilter([](const MemRow &r) {
            return r.value(QStringLiteral("Status")).toInt() == 1
                && r.asString(QStringLiteral("StatusReason")) == QStringLiteral("挂失");
        });
        break;
    default: Cards.setFilter({}); break;
    }
    if (tabView->currentIndex() != view) {
        // Without the blocker, setting the index would emit currentChanged and call SetView a
        // second time. When the call comes from the tab bar the index already matches and this is
        // skipped.
        const QSignalBlocker block(tabView);
        tabView->setCurrentIndex(view);
    }
    if (!Cards.isEmpty()) {
        Cards.first();
        grdCards->selectRow(0);
    }
}

void TfrmMemberCardSel::Confirm()
{
    // Confirming without a current row counts as cancelling.
    if (Cards.isEmpty() || Cards.currentRow() < 0) {
        reject();
        return;
    }
    m_cardId = Cards.value(QStringLiteral("ID")).toInt();
    m_cardNo = Cards.value(QStringLiteral("CardNO")).toString();
    // An ID below 1 is no usable card. Both results are reset before rejecting, so the accessors
    // do not return half a choice.
    if (m_cardId < 1) {
        m_cardId = 0;
        m_cardNo.clear();
        reject();
        return;
    }
    accept();
}

bool TfrmMemberCardSel::SelectMemberCard(TDM_Member &member, int memberId, int &cardId, QString &cardNo,
                                         QWidget *parent)
{
    TfrmMemberCardSel dialog(member, memberId, parent);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // Both outputs are written in either case; after a cancel they are 0 and an empty text,
    // whatever the caller had in them.
    cardId = chosen ? dialog.CardID() : 0;
    cardNo = chosen ? dialog.CardNO() : QString();
    return chosen;
}

// Returns the number of cards and fills cardNo only when that number is 1. With three cards it
// returns 3 and an empty number, so the caller has to let the user choose. A member ID of 0 or
// less gives 0 without a query.
int TfrmMemberCardSel::GetSingleCardNO(TDM_Member &member, int memberId, QString &cardNo)
{
    cardNo.clear();
    if (memberId <= 0)
        return 0;
    const int count = member.GetMemberCardCount(memberId);
    if (count == 1) {
        // Loads one row from position 0 into the member module's second card table, so whatever
        // another user of that table had there should not be relied on afterwards.
        member.LoadMemberCardsPage(memberId, 0, 1, member.dxMD_MemberCard2);
        member.dxMD_MemberCard2.first();
        cardNo = member.dxMD_MemberCard2.value(QStringLiteral("CardNO")).toString();
    }
    return count;
}

} // namespace quellix
