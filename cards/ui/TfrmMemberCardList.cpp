/*
 * Shows member cards a page at a time in a grid and runs commands on the current one, in a mode
 * fixed at construction. A click on a card type or a search sets m_filter and sends the pager to
 * the first page; LoadPage then fills the member service's table dxMD_MemberCard and refresh draws
 * the grid from it. Commands read and change that table's current record, so anything that moves
 * it changes which card they act on. Prepare has to run before exec. Exceptions thrown inside a
 * command end in runCommand, which shows them as messages.
 */
#include "TfrmMemberCardList.h"

#include "TfrmCentEdit.h"
#include "cards/CardCentEditing.h"
#include "core/gui/MessageService.h"
#include "core/sys/IShopUser.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "members/ui/MemberListBars.h"
#include "members/ui/MemberLogPager.h"
#include "members/ui/TFram_FindByLookUp.h"
#include "core/widgets/FrozenColumns.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString cardListGrouped(const QVariant &value)
{
    // A field without a value stays blank instead of showing 0.00.
    if (!value.isValid())
        return QString();
    QLocale c(QLocale::C);
    // The C locale starts out omitting group separators; resetting the options brings them back,
    // so 1234.5 becomes 1,234.50.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(value.toDouble(), 'f', 2);
}

QString cardListSaleType(const QVariant &value)
{
    switch (value.toInt()) {
    case 1: return QStringLiteral("金额");
    case 2: return QStringLiteral("次卡");
    case 3: return QStringLiteral("套餐卡");
    // A missing value converts to 0 and ends here too, as a blank cell.
    default: return QString();
    }
}

QString cardListStatus(const QVariant &value)
{
    // Needed because an invalid value converts to 0 and would otherwise read as an enabled card.
    if (!value.isValid())
        return QString();
    return value.toInt() == 0 ? QStringLiteral("启用") : value.toInt() == 1 ? QStringLiteral("禁用") : QString();
}

QString cardListLunar(const QVariant &value) { return value.toInt() == 1 ? QStringLiteral("农历") : QString(); }

} // namespace

TfrmMemberCardList::TfrmMemberCardList(const CardListServices &services, ICardListScreens &screens, QWidget *parent)
    : TfrmMemberCardList(services, &screens, Manage, parent)
{
}

// The enumerators of Use are defined by those of Mode, so the cast gives a valid m_mode. No
// screens are passed, which is why Run has to keep the card commands out of these modes.
TfrmMemberCardList::TfrmMemberCardList(const CardListServices &services, Use use, QWidget *parent)
    : TfrmMemberCardList(services, nullptr, int(use), parent)
{
}

TfrmMemberCardList::TfrmMemberCardList(const CardListServices &services, ICardListScreens *screens, int mode,
                                       QWidget *parent)
    : TfListFormBase(parent), m_s(services), m_screens(screens), m_mode(mode)
{
    setObjectName(QStringLiteral("frmMemberCardList"));
    // A second table with the card fields, separate from the page in the member service: a card
    // window puts its result here and copyInto carries it over to the page.
    m_dialog.setFields(TDM_Member::CardFields(true));
    m_dialog.open();
    EditCardCent = [this](int cardId, const QString &cardNo, double current, const QString &typeName,
                          const QString &memberName, double &newValue) {
        return TfrmCentEdit::EditCardCent(m_s.controller, cardId, cardNo, current, typeName, memberName, newValue, this);
    };
    build();
}

void TfrmMemberCardList::build()
{
    setWindowTitle(m_mode == Points ? QStringLiteral("会员卡积分修改") : QStringLiteral("会员卡信息管理"));
    // The order matters. The first six columns, shop to holder's name, are frozen by count, and
    // the last two are hidden by position, here indexes 26 and 27 of 28. A column appended at the
    // end would be hidden in place of Balance2, so new ones belong before it.
    m_columns = {{QStringLiteral("ShopName"), QStringLiteral("所属店铺"), {}},
                 {QStringLiteral("CardNO"), QStringLiteral("会员卡号"), {}},
                 {QStringLiteral("vhrParentCardNo"), QStringLiteral("主卡卡号"), {}},
                 {QStringLiteral("CardTypeName"), QStringLiteral("会员卡类型"), {}},
                 {QStringLiteral("MemberCode"), QStringLiteral("顾客编码"), {}},
                 {QStringLiteral("MemberName"), QStringLiteral("姓名"), {}},
                 {QStringLiteral("SaleType"), QStringLiteral("消费方式"), &cardListSaleType},
                 {QStringLiteral("Balance"), QStringLiteral("账户余额"), &cardListGrouped},
                 {QStringLiteral("TimeMoney"), QStringLiteral("次数金额"), {}},
                 {QStringLiteral("TimeRate"), QStringLiteral("次数比"), {}},
                 {QStringLiteral("Time"), QStringLiteral("剩余次数"), {}},
                 {QStringLiteral("JF"), QStringLiteral("积分"), &cardListGrouped},
                 {QStringLiteral("Discount"), QStringLiteral("折扣"), {}},
                 {QStringLiteral("Credit"), QStringLiteral("信用额度"), {}},
                 {QStringLiteral("Sex"), QStringLiteral("性别"), {}},
                 {QStringLiteral("Birth"), QStringLiteral("生日"), {}},
                 {QStringLiteral("IsCNBirth"), QStringLiteral("农历"), &cardListLunar},
                 {QStringLiteral("CardID"), QStringLiteral("身份证号"), {}},
                 {QStringLiteral("Status"), QStringLiteral("状态"), &cardListStatus},
                 {QStringLiteral("StatusReason"), QStringLiteral("状态说明"), {}},
                 {QStringLiteral("Tel"), QStringLiteral("联系电话"), {}},
                 {QStringLiteral("MobilePhone"), QStringLiteral("移动电话"), {}},
                 {QStringLiteral("CreateMan"), QStringLiteral("创建人"), {}},
                 {QStringLiteral("CreateTime"), QStringLiteral("创建时间"), &MemberGrid::DateTimeText},
                 {QStringLiteral("EditMan"), QStringLiteral("修改人"), {}},
                 {QStringLiteral("EditTime"), QStringLiteral("修改时间"), &MemberGrid::DateTimeText},
                 {QStringLiteral("Balance2"), QStringLiteral("可用金额"), &cardListGrouped},
                 {QStringLiteral("Time2"), QStringLiteral("可用次数"), {}}};

    // The commands of the manage mode: menu items and tool buttons do the same.
    struct Item
    {
        Command command;
        const char *menuText;
        const char *buttonText; // none: menu only
        int menu;               // 0 操作, 1 管理, 2 查看
    };
    const QList<Item> items{
        {NewMoneyCard, "新办金额卡(&N)...", "新办金额卡", 0},
        {NewCountCard, "新办次卡(&T)...", "新办次卡", 0},
        {NewPackageCard, "新办套餐卡(&P)", "新办套餐卡", 0},
        {EditCard, "修改(&E)...", "修改", 0},
        {AccountHistory, "会员卡账户明细(&A)", "账户", 0},
        {Password, "密码修改(&P)", "密码", 1},
        {Deposit, "存款(&I)", "存款", 1},
        {Withdrawal, "取款(&O)", "取款", 1},
        {Loss, "挂失(&L)", "挂失", 1},
        {Activate, "激活(&A)", "激活", 1},
        {ChangeCard, "换卡(&C)", "换卡", 1},
        {ReturnCard, "退卡(&B)", "退卡", 1},
        {ShowStopped, "显示停用卡(&S)", nullptr, 2},
        {Close, "关闭(&X)", "关闭", 2},
    };
    const QList<QMenu *> menus{addListMenu(QStringLiteral("操作(&O)")), addListMenu(QStringLiteral("管理(&M)")),
                               addListMenu(QStringLiteral("查看(&V)"))};
    listMenuBar()->setObjectName(QStringLiteral("MainMenu"));
    listToolBar()->setObjectName(QStringLiteral("ToolBar"));
    for (const Item &item : items) {
        // Copied out of the item because the lambda below outlives the items list.
        const Command command = item.command;
        const QString toolText = item.buttonText ? QString::fromUtf8(item.buttonText) : QString();
        QAction *action = command == Close
            ? addExitCommand(menus.at(item.menu), QString::fromUtf8(item.menuText), toolText)
            : addCommand(menus.at(item.menu), QString::fromUtf8(item.menuText), toolText, [this, command] { Run(command); });
        // The names carry the enum's number: NewMoneyCard is act0 and ReturnCard act11. Inserting
        // a value into Command renames the actions of all later ones.
        action->setObjectName(QStringLiteral("act%1").arg(int(command)));
        // A command without button text, such as ShowStopped, is in the menu only, so there may be
        // no tool action to name.
        if (QAction *tool = toolActionOf(action))
            tool->setObjectName(QStringLiteral("btn%1").arg(int(command)));
        m_actions.insert(command, action);
        if (command == AccountHistory)
            menus.at(1)->addAction(QStringLiteral("追加存款单"))->setObjectName(QStringLiteral("actAppendFundBill"));
    }
    m_actions.value(ShowStopped)->setCheckable(true);

    // The points mode's own bar.
    m_pointsBar = new QWidget(this);
    m_pointsBar->setObjectName(QStringLiteral("PointsBar"));
    auto *points = new QHBoxLayout(m_pointsBar);
    points->setContentsMargins(0, 0, 0, 0);
    for (const auto &[command, caption] : QList<std::pair<Command, const char *>>{
             {EditCent, "修改积分"}, {ClearCent, "积分清零"}, {ClearAllCent, "全部清零"}, {Close, "关闭"}}) {
        auto *b = new QPushButton(QString::fromUtf8(caption), m_pointsBar);
        b->setObjectName(QStringLiteral("btnCent%1").arg(int(command)));
        // Keeps Enter from clicking a points button when the focus is elsewhere in the dialog.
        b->setAutoDefault(false);
        // Before C++20 a lambda cannot capture a structured binding, so the command is copied to a
        // plain variable.
        const Command c = command;
        connect(b, &QPushButton::clicked, this, [this, c] { Run(c); });
        points->addWidget(b);
    }
    points->addStretch();

    // The card types: the root lists every card.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvCardType"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(160);
    // Each node holds its card type id in UserRole, with 0 on the root. Only a click is connected,
    // so selecting or clearing an item from code does not load anything.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        runCommand([this, item] { ChooseCardType(item->data(0, Qt::UserRole).toInt()); });
    });

    // Also sets m_lookUp, which Prepare and Find use afterwards.
    QHBoxLayout *findBar = MemberListBars::FindBar(
        this, TFram_FindByLookUp::MemberCards, [this] { Find(); },
        [this](const std::function<void()> &command) { runCommand(command); }, m_lookUp);

    TDM_Member *member = &m_s.member;
    // The callbacks read m_filter when they run, not when the pager is built, so a new filter has
    // to be stored before the pager is clicked.
    m_pager = MemberListBars::ListPager(
        this, [this, member] { return member->GetMemberCardTotalRecordsByLookUp(m_filter); },
        member->dxMD_MemberCard, [this] { refresh(); }, [this](int page) { LoadPage(page); }, PageSize);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grdMemberCard"));
    MemberGrid::Setup(m_grid, m_columns);
    // The available balance and uses travel with the row but are not shown.
    m_grid->setColumnHidden(int(m_columns.size()) - 2, true);
    m_grid->setColumnHidden(int(m_columns.size()) - 1, true);
    // The shop, card, type and holder stay beside the figures scrolled to.
    FrozenColumns::Attach(m_grid, 6);
    // The grid reports an activated row through gridActivated. The sort state lives in this window
    // so that LoadPage can reset it.
    MemberGrid::BindList(m_grid, member->dxMD_MemberCard, m_columns, m_sortColumn, m_sortDescending,
                         [this] { gridActivated(); }, [this] { refresh(); });

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(findBar);
    rightLayout->addWidget(m_grid, 1);
    rightLayout->addWidget(m_pager);
    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);

    QVBoxLayout *layout = layOutList();
    layout->addWidget(m_pointsBar);
    layout->addWidget(split, 1);

    // Layout by mode.
    listMenuBar()->setVisible(m_mode == Manage);
    listMenuBar()->setEnabled(m_mode == Manage);
    listToolBar()->setVisible(m_mode == Manage);
    m_pointsBar->setVisible(m_mode == Points);
    // In the pick mode the menu, the tool bar, the points bar and the tree are all hidden, leaving
    // the find bar, the grid and the pager.
    m_tree->setVisible(m_mode != Pick);
    resize(1000, 600);
}

QWidget *TfrmMemberCardList::ToolBar() const { return listToolBar(); }

void TfrmMemberCardList::ShowMemberCardList(const CardListServices &services, ICardListScreens &screens,
                                            QWidget *parent)
{
    TfrmMemberCardList list(services, screens, parent);
    list.Prepare();
    list.exec();
}

void TfrmMemberCardList::ShowMemberCardList(const CardListServices &services, Use use, QWidget *parent)
{
    TfrmMemberCardList list(services, use, parent);
    list.Prepare();
    list.exec();
}

QString TfrmMemberCardList::SelectMemberCard(const CardListServices &services, QWidget *parent)
{
    TfrmMemberCardList list(services, Use::PickCard, parent);
    list.Prepare();
    // In the pick mode gridActivated accepts the dialog only with a card on the current row.
    // Result is read while the list still exists, from the record that was current at that moment.
    return list.exec() == QDialog::Accepted ? list.Result() : QString();
}

void TfrmMemberCardList::Prepare()
{
    const QString last = m_s.member.GetLastMemberCardFindItem();
    if (last.isEmpty())
        m_lookUp->SetFieldIndex(0);
    else
        m_lookUp->SetFieldText(last);
    // The remembered field name may match no entry of the combo box, which leaves no selection;
    // the first field is then used.
    if (m_lookUp->FieldCombo()->currentIndex() < 0)
        m_lookUp->SetFieldIndex(0);
    // Picking runs no query here: the grid shows the rows the member service's table already
    // holds, until a search or a page change loads others. The tree is hidden in this mode, so it
    // is not filled either.
    if (m_mode == Pick) {
        refresh();
        return;
    }
    runCommand([this] {
        m_tree->clear();
        auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("全部会员卡")});
        root->setData(0, Qt::UserRole, 0);
        QStringList ids, names;
        m_s.member.GetCardTypeItems(-1, 0, ids, names);
        // Ids and names come as parallel lists; the loop stops at the shorter one.
        for (int i = 0; i < ids.size() && i < names.size(); ++i) {
            auto *node = new QTreeWidgetItem(root, {names.at(i)});
            node->setData(0, Qt::UserRole, ids.at(i).toInt());
        }
        root->setExpanded(true);
        m_tree->setCurrentItem(root);
        // Setting the current item sends no click, so the first page has to be requested
        // explicitly. Inside runCommand a failure of the load is shown as a message too.
        ChooseCardType(0);
    });
}

void TfrmMemberCardList::ChooseCardType(int cardTypeId)
{
    m_cardTypeId = cardTypeId;
    m_filter.clear();
    // Type 7 gives the filter CardTypeID=7; 0, the root, leaves it empty, which lists every card.
    if (cardTypeId > 0)
        m_filter = QStringLiteral("CardTypeID=") + QString::number(cardTypeId);
    // The page list belongs to the previous filter, so it is emptied before the pager goes to the
    // first page of the new one.
    m_pager->PageList()->clear();
    m_pager->Click(MemberLogPager::First);
    m_grid->setFocus();
}

void TfrmMemberCardList::Find()
{
    // Stored before the search, so that Prepare can select the same field the next time the window
    // opens.
    m_s.member.SetLastMemberCardFindItem(m_lookUp->GetFieldText());
    m_filter = m_lookUp->GetLookUp();
    // A search replaces the type filter instead of narrowing it. With the type back at 0, a card
    // issued afterwards starts without the type chosen earlier in the tree.
    m_cardTypeId = 0;
    m_pager->PageList()->clear();
    m_pager->Click(MemberLogPager::First);
    m_grid->setFocus();
    // The rows no longer belong to one type, so no node stays marked. Clicking any node, even the
    // one used before, loads its list again.
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);
}

void TfrmMemberCardList::LoadPage(int page)
{
    {
        // The inner block ends the wait object's life before the grid is redrawn, and also when
        // the query throws.
        TDM_Member::Wait wait(m_s.member, QStringLiteral("正在组织数据，请稍等... ..."));
        // Pages count from 1 and the row offset from 0: page 1 passes 0 and 15, page 3 passes 30
        // and 15.
        m_s.member.GetMemberCardByLookUp(m_filter, (page - 1) * PageSize, PageSize);
    }
    // The rows just read come in the service's order, so a sort chosen on the previous page no
    // longer describes them.
    m_sortColumn = -1;
    refresh();
}

// Draws from the table in memory and runs no query, so it is cheap to call after each local
// change.
void TfrmMemberCardList::refresh() { MemberGrid::Fill(m_grid, m_s.member.dxMD_MemberCard, m_columns); }

// Returns 0 when the table is closed or has no rows; the commands take an id of 0 or less to mean
// that no card is selected.
int TfrmMemberCardList::currentID() const
{
    MemTable &page = m_s.member.dxMD_MemberCard;
    return page.isActive() && !page.isEmpty() ? page.asInteger(QStringLiteral("ID")) : 0;
}

QString TfrmMemberCardList::currentText(const QString &field) const
{
    MemTable &page = m_s.member.dxMD_MemberCard;
    return page.isActive() && !page.isEmpty() ? page.asString(field) : QString();
}

QString TfrmMemberCardList::Result() const
{
    if (currentID() <= 0)
        return QString();
    QString result;
    for (const char *field : {"CardID", "CardNO", "MemberCode", "MemberName", "SaleType"}) {
        const QString name = QString::fromLatin1(field);
        // In the table CardID is the holder's identity number, while the card's own key is in ID.
        // The result uses the name CardID for the key, so a row with ID 12 yields a CardID of 12;
        // the other names match their fields.
        Tvx_StrTools::SetParamValue(result, name, currentText(name == QLatin1String("CardID") ? QStringLiteral("ID") : name));
    }
    return result;
}

void TfrmMemberCardList::runCommand(const std::function<void()> &command)
{
    try {
        // EAbort ends a command without a message. Its handler stands before the general one, so
        // that such an abort is never shown as an error.
        command();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), this);
    }
}

// Refuses by throwing, so a caller needs no result to check but has to run under runCommand, as
// the commands started by Run do.
void TfrmMemberCardList::needRight(int functionId) const
{
    if (m_s.user.Purview(functionId) == 0)
        throw Exception(QStringLiteral("没有操作权限"));
}

void TfrmMemberCardList::Run(Command command)
{
    // The commands up to ReturnCard open a card window: the manage mode's.
    if (m_mode != Manage && command <= ReturnCard)
        return;
    // The test above compares enum positions, so a new command that opens a card window must stand
    // at or before ReturnCard in Command, and others after it.
    runCommand([this, command] {
        switch (command) {
        case NewMoneyCard: issueCard(1); break;
        case NewCountCard: issueCard(2); break;
        case NewPackageCard: issueCard(3); break;
        case EditCard: editCard(); break;
        case AccountHistory: accountHistory(); break;
        // The first number is the right to check, the second the page handed to ShowCardManage: a
        // deposit checks 306 and passes page 1.
        case Password: cardOperation(309, 7); break;
        case Deposit: cardOperation(306, 1); break;
        case Withdrawal: cardOperation(307, 2); break;
        case Loss: cardOperation(304, 3); break;
        case Activate: cardOperation(311, 4); break;
        case ChangeCard: cardOperation(303, 5); break;
        case ReturnCard: cardOperation(305, 6); break;
        case ShowStopped:
            // The server's card query takes no word for stopped cards: the
            // mark is kept and the list read again.
            m_pager->PageList()->clear();
            m_pager->Click(MemberLogPager::First);
            break;
        case Close: reject(); break;
        case EditCent: editCent(); break;
        case ClearCent: clearCent(); break;
        case ClearAllCent: clearAllCent(); break;
        }
    });
}

// Double use of one gesture: activating a row edits the card, picks it or edits its points,
// depending on the mode. When picking, a row without a card id leaves the window open.
void TfrmMemberCardList::gridActivated()
{
    switch (m_mode) {
    case Manage: Run(EditCard); break;
    case Pick:
        if (currentID() > 0)
            accept();
        break;
    case Points: Run(EditCent); break;
    }
}

void TfrmMemberCardList::keyPressEvent(QKeyEvent *event)
{
    // QDialog answers Enter by clicking its default button, so the key is taken first, but only
    // while the grid has the focus; in the look-up field it keeps its usual effect.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_grid->hasFocus()) {
        gridActivated();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Carries the card window's rows into the page without a query. With append each row becomes a new
// record; otherwise only the first row is used, written over the current record.
void TfrmMemberCardList::copyInto(bool append)
{
    MemTable &page = m_s.member.dxMD_MemberCard;
    // Nothing handed back means nothing to copy; in particular no blank record is appended.
    if (m_dialog.isEmpty())
        return;
    for (m_dialog.first(); !m_dialog.eof(); m_dialog.next()) {
        if (append)
            page.append();
        else
            page.edit();
        // Past the record number both tables begin with, by name: the
        // dialog's row has its own field order.
        for (int i = 1; i < page.fieldCount(); ++i) {
            // Fields are matched by name, and only a positive index counts, which leaves out the
            // first field of the dialog's row as well. Fields without a match and read-only ones
            // keep the value they have.
            const int from = m_dialog.fieldIndex(page.field(i).name);
            if (from > 0 && !page.field(i).readOnly)
                page.setValue(i, m_dialog.value(from));
        }
        page.post();
        if (!append)
            break;
    }
    refresh();
}

// Reached only by the card commands, which run in the manage mode alone.
ICardListScreens &TfrmMemberCardList::screens() const
{
    return *m_screens;
}

void TfrmMemberCardList::issueCard(int saleType)
{
    needRight(302);
    // Emptied first, so rows left by an earlier card window cannot be copied into the page again.
    m_dialog.emptyTable();
    // Card id 0 asks for a new card, with the type chosen in the tree as its starting type. Only a
    // positive result counts as issued.
    if (screens().ShowCardDialog(0, saleType, m_cardTypeId, m_dialog, this) > 0)
        copyInto(true);
}

void TfrmMemberCardList::editCard()
{
    const int id = currentID();
    if (id <= 0)
        return;
    m_dialog.emptyTable();
    // The sale kind comes from the row and the type is passed as 0. The result is written to the
    // table's current record, so nothing between reading the id and copying may move to another
    // row.
    if (screens().ShowCardDialog(id, currentText(QStringLiteral("SaleType")).toInt(), 0, m_dialog, this) > 0)
        copyInto(false);
}

void TfrmMemberCardList::cardOperation(int functionId, int page)
{
    needRight(functionId);
    // Taken before the window opens, because the reload below replaces the rows they come from.
    // With no row listed the card number is empty and the window is opened all the same.
    const int id = currentID();
    const QString cardNo = currentText(QStringLiteral("CardNO"));
    screens().ShowCardManage(page, cardNo, this);
    // The card may have changed on the server: read the page again and go
    // back to it when it is still there.
    const int current = m_pager->CurrentPage();
    // A page number of 0 means that no page has been loaded, so there is nothing to read again.
    if (current > 0)
        LoadPage(current);
    // LoadPage has already drawn the grid, but locate then moves the current record, so it is
    // drawn once more. If the card is no longer on this page, the position stays where the load
    // left it.
    if (id > 0 && m_s.member.dxMD_MemberCard.locate(QStringLiteral("ID"), id))
        refresh();
}

void TfrmMemberCardList::accountHistory()
{
    const int id = currentID();
    // Thrown so that runCommand shows the text; the account window never opens without a card
    // number.
    if (id < 1 || currentText(QStringLiteral("CardNO")).trimmed().isEmpty())
        throw Exception(QStringLiteral("没有找到会员卡信息,请选择会员卡."));
    screens().ShowAccountHistory(id, this);
}

// Ends the calling command by throwing when CardCentEditing refuses the card for the user's shop.
// The callers run it before they ask or change anything.
void TfrmMemberCardList::checkOwnCard() const
{
    MemTable &page = m_s.member.dxMD_MemberCard;
    const QString refusal = CardCentEditing::ForeignCardRefusal(m_s.user.ShopID(),
                                                                page.asInteger(QStringLiteral("ShopID")),
                                                                page.asString(QStringLiteral("CardProperty")));
    if (!refusal.isEmpty())
        throw Exception(refusal);
}

void TfrmMemberCardList::editCent()
{
    const int id = currentID();
    if (id <= 0)
        return;
    checkOwnCard();
    MemTable &page = m_s.member.dxMD_MemberCard;
    double newValue = 0;
    // The editor books the change itself and reports the new value; on false the row stays as it
    // was.
    if (!EditCardCent(id, page.asString(QStringLiteral("CardNO")), page.asFloat(QStringLiteral("JF")),
                      page.asString(QStringLiteral("CardTypeName")), page.asString(QStringLiteral("MemberName")), newValue))
        return;
    page.edit();
    // Only the copy in the page is brought up to date, which saves reading the page again.
    page.setValue(QStringLiteral("JF"), newValue);
    page.post();
    refresh();
    MessageService::information(CardCentEditing::EditedText(), MessageService::hintCaption(), this);
}

void TfrmMemberCardList::clearCent()
{
    const int id = currentID();
    if (id <= 0)
        return;
    checkOwnCard();
    MemTable &page = m_s.member.dxMD_MemberCard;
    if (MessageService::question(CardCentEditing::ConfirmClearText(page.asString(QStringLiteral("CardNO"))),
                                 MessageService::hintCaption(), MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    // The controller goes first: if it throws, the lines below are skipped and the row keeps
    // showing its old points.
    m_s.controller.InitializeCardCent(id);
    page.edit();
    page.setValue(QStringLiteral("JF"), 0.0);
    page.post();
    refresh();
    MessageService::information(CardCentEditing::ClearedText(), MessageService::hintCaption(), this);
}

void TfrmMemberCardList::clearAllCent()
{
    if (MessageService::show(MessageService::Kind::Warning, CardCentEditing::ConfirmClearAllText(),
                             MessageService::hintCaption(), MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    // Called before any row is touched, so a failure leaves the figures on the page unchanged.
    m_s.controller.InitializeShopCent();
    MemTable &page = m_s.member.dxMD_MemberCard;
    // The loop moves the table's current record, so the position is remembered and restored;
    // otherwise the next command would act on the last row instead of the card the user had
    // selected.
    const int current = page.currentRow();
    // Only the loaded page is held in memory, normally up to 15 rows. Other pages are read from
    // the service when they are opened.
    for (int r = 0; r < page.rowCount(); ++r) {
        page.moveTo(r);
        page.edit();
        page.setValue(QStringLiteral("JF"), 0.0);
        page.post();
    }
    // Guards the return to the old row when the table had no current record or no rows.
    if (current >= 0 && current < page.rowCount())
        page.moveTo(current);
    refresh();
    MessageService::information(CardCentEditing::ClearedText(), MessageService::hintCaption(), this);
}

} // namespace quellix
