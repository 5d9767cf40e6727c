/*
 * Shows the member module's card-type table in a grid and runs the commands that act on its
 * current row. The table is the shared state: a proxy model turns its coded values into texts,
 * while two-way connections keep the grid's highlight and the table's cursor on the same row. Run
 * reads that row, applies the checks of the chosen command, then hands over to an editor, the
 * member module or the list commands. The constructor reads the temporary-card default first,
 * builds the widgets next and loads the rows last, because loading fills widgets and selects that
 * default.
 */
#include "TfrmMemberCardTypeList.h"

#include "Tfm_CardTypeBatchChange.h"
#include "Tfm_ModifyCardTypeInfo.h"
#include "Tfm_MoneyCardTypeCardToAvailableCard.h"
#include "TfrmMemberCardTypeEdit_WS.h"
#include "cards/CardTypeServices.h"

#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "members/TDM_Member.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {

namespace {

// Pairs of field name and column title, in display order. The proxy takes its header texts from
// here and build() takes both the visible columns and their places, so a field left out stays
// hidden. Each name must match a field of the card-type table.
const std::pair<const char *, const char *> kListColumns[] = {
    {"Code", "编码"},           {"Name", "名称"},        {"IsGlobal", "共享卡类型"},     {"SaleType", "消费方式"},
    {"TimeRate", "次数比"},     {"Discount", "折扣"},    {"JFRate", "积分比"},           {"ShowNO", "序号"},
    {"IsStop", "是否停用"},     {"LifeDays", "有效期"},  {"GainMoneyRote", "提成系数"},  {"AccountMinimumMoney", "最小余额"},
    {"ServiceChargeCycle", "服务费收取方式"}, {"ServiceChargePrice", "服务费收取金额"}, {"Remark", "说明"}};

// The list's columns: the texts of the coded values, shared types in blue.
class CardTypeListView : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Must be set before the first header or data request, since both overrides read the table
    // through it without a check. build() sets it before the proxy gets its source model or a
    // view.
    MemTableModel *source = nullptr;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display texts are replaced; a field without an entry in kListColumns
        // falls through to the source model's own header.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = source->table()->field(fieldOfColumn(section)).name;
            for (const auto &[name, title] : kListColumns)
                if (field == QLatin1String(name))
                    return QString::fromUtf8(title);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    // Rows can be used directly on the table because an identity proxy keeps the source's row
    // numbers. Columns cannot, so they go through fieldOfColumn.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const MemTable *t = source->table();
        // The colour depends on the row's IsGlobal value and not on the column asked for, so a
        // shared type is blue across its whole row.
        if (role == Qt::ForegroundRole && t->valueAt(index.row(), t->fieldIndex(QStringLiteral("IsGlobal"))).toInt() == 1)
            return QColor(Qt::blue);
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QVariant v = QIdentityProxyModel::data(index, role);
        const QString field = t->field(fieldOfColumn(index.column())).name;
        const int n = v.toInt();
        // An empty text stands for a type that is not shared, which keeps the column blank except
        // where it matters.
        if (field == QLatin1String("IsGlobal"))
            return n == 1 ? QStringLiteral("共享卡类型") : QString();
        if (field == QLatin1String("SaleType"))
            return n == 1 ? QStringLiteral("金额") : n == 2 ? QStringLiteral("次卡") : n == 3 ? QStringLiteral("套餐卡") : QString();
        if (field == QLatin1String("IsStop"))
            return n == 1 ? QStringLiteral("停用") : QStringLiteral("启用");
        // The range test keeps the list index within its four texts: 2 gives 每季收取, while a value
        // such as 4 skips this branch and is shown as it is.
        if (field == QLatin1String("ServiceChargeCycle") && n >= 0 && n <= 3)
            return QStringList{QStringLiteral("不收取"), QStringLiteral("每月收取"), QStringLiteral("每季收取"),
                               QStringLiteral("每年收取")}[n];
        return v;
    }

    // The model only maps a field name to a column, so the reverse is found by trying each field
    // in turn. A column that belongs to no field yields 0, the first field, which keeps the
    // callers' field lookup on an index.
    int fieldOfColumn(int column) const
    {
        const MemTable *t = source->table();
        for (int f = 0; f < t->fieldCount(); ++f)
            if (source->columnOfField(t->field(f).name) == column)
                return f;
        return 0;
    }
};

} // namespace

TfrmMemberCardTypeList::TfrmMemberCardTypeList(const CardTypeServices &services, bool readOnly, QWidget *parent)
    : TfListFormBase(parent), m_s(services), m_commands(services), m_readOnly(readOnly)
{
    setWindowTitle(QStringLiteral("会员卡类型"));
    // Fills the saved default's type and sale kind before LoadList, which looks up m_tempTypeId to
    // select the combo's entry.
    m_commands.TempCardDefault(m_tempTypeId, m_tempKind);
    build();
    LoadList();
}

// Creates the commands before the grid, because the selection handler calls refreshStopCaption,
// which needs the StopStart action to be in m_actions already.
void TfrmMemberCardTypeList::build()
{
    QVBoxLayout *outer = layOutList();
    QMenu *menu = addListMenu(QStringLiteral("操作(&O)"));
    const auto add = [&](Command c, const QString &menuText, const QString &toolText) {
        // The command is captured by value, as the callback runs long after this lambda's
        // parameters are gone.
        QAction *a = addCommand(menu, menuText, toolText, [this, c] { Run(c); });
        m_actions.insert(c, a);
        // The tool-bar button of StopStart is a separate action with its own text, so it is
        // remembered here for refreshStopCaption to change along with the menu item.
        if (c == StopStart)
            m_stopButton = toolActionOf(a);
        return a;
    };
    add(NewMoney, QStringLiteral("新增1(金额卡类型)(&N)..."), QStringLiteral("新增1(金额卡类型)"));
    add(NewCount, QStringLiteral("新增2(次卡类型)(&T)..."), QStringLiteral("新增2(次卡类型)"));
    add(NewPackage, QStringLiteral("新增3(套餐卡类型)(&P)..."), QStringLiteral("新增3(套餐卡类型)"));
    menu->addSeparator();
    add(Convert, QStringLiteral("金额类型所属卡转为套餐卡..."), QString());
    add(BatchChange, QStringLiteral("卡类型所属卡转为其他类型..."), QString());
    add(Reapply, QStringLiteral("卡类型所属卡重新套用类型上当前的折扣(或次数比)"), QString());
    menu->addSeparator();
    add(Edit, QStringLiteral("修改(&E)..."), QStringLiteral("修改"));
    add(Delete, QStringLiteral("删除(&D)"), QStringLiteral("删除"));
    add(StopStart, QStringLiteral("停用(&U)"), QStringLiteral("停用"));
    menu->addSeparator();
    addExitCommand(menu, QStringLiteral("退出(&X)"), QStringLiteral("退出"));
    // Read-only: the list and its look-ups only.
    if (m_readOnly)
        for (QAction *a : std::as_const(m_actions)) {
            // Exit was not put into m_actions, so it stays enabled and a read-only form can still
            // be closed from its menu. A command may have no tool-bar twin, hence the null test
            // below.
            a->setEnabled(false);
            if (QAction *tool = toolActionOf(a))
                tool->setEnabled(false);
        }

    MemTable &types = m_s.member.dxMD_MemberCardType;
    m_model = new MemTableModel(&types, this);
    auto *view = new CardTypeListView(this);
    view->source = m_model;
    view->setSourceModel(m_model);
    m_grid = new QTableView;
    m_grid->setModel(view);
    // Only the list's columns, in their order, under their titles.
    for (int f = 0; f < types.fieldCount(); ++f)
        m_grid->setColumnHidden(m_model->columnOfField(types.field(f).name), true);
    // Columns are placed from left to right: Code goes to visual position 0, Name to 1, and so on.
    // Each move takes a column from its present visual position, which earlier moves may have
    // shifted, so visualIndex must be asked anew every time. Positions already filled are not
    // disturbed, because the later columns come from their right.
    int place = 0;
    for (const auto &[field, title] : kListColumns) {
        const int column = m_model->columnOfField(QString::fromLatin1(field));
        m_grid->setColumnHidden(column, false);
        m_grid->horizontalHeader()->moveSection(m_grid->horizontalHeader()->visualIndex(column), place++);
    }
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // A type the editors add or change lands in the list row by row: the
    // columns follow, so a new type's name is not cut to the title's width.
    const auto fitColumns = [this] { fitGridColumns(); };
    connect(view, &QAbstractItemModel::rowsInserted, this, fitColumns);
    connect(view, &QAbstractItemModel::dataChanged, this, fitColumns);
    connect(view, &QAbstractItemModel::modelReset, this, fitColumns);
    connect(view, &QAbstractItemModel::layoutChanged, this, fitColumns);
    outer->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        // Double-clicking bypasses the disabled actions, so read-only mode has to be tested here
        // as well.
        if (!m_readOnly)
            Run(Edit);
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // Moves the table's cursor to the highlighted row. If the table then signals the change,
        // followTable finds both rows equal and returns, which ends the round trip. The caption is
        // refreshed even for an invalid index.
        if (current.isValid())
            m_s.member.dxMD_MemberCardType.moveTo(current.row());
        refreshStopCaption();
    });
    // The other way round too: a type the editors add, or any other move of
    // the list's row, is the row highlighted, so the commands always act on
    // the row the manager sees marked.
    // A row the table takes in after a post moves its cursor without a row
    // signal; the post's state change brings the highlight along.
    const auto followTable = [this, view, table = &types] {
        const int row = table->currentRow();
        const QModelIndex current = m_grid->currentIndex();
        // Nothing to do when the table has no current row or the highlight is already there; the
        // second test also stops the two handlers from calling each other endlessly.
        if (row < 0 || (current.isValid() && current.row() == row))
            return;
        // Keeps the column the user was in, so that following the table changes only the row.
        const QModelIndex at = view->index(row, current.isValid() ? current.column() : 0);
        if (at.isValid())
            m_grid->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    connect(&types, &MemTable::currentRowChanged, this, followTable);
    connect(&types, &MemTable::stateChanged, this, followTable);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("临时电子会员卡建卡缺省卡类型")));
    m_tempCard = new QComboBox;
    m_tempCard->setMinimumWidth(220);
    bottom->addWidget(m_tempCard);
    bottom->addStretch();
    outer->addLayout(bottom);
    connect(m_tempCard, &QComboBox::currentIndexChanged, this, [this](int index) {
        // LoadList clears and refills the combo, which changes its index; m_filling keeps those
        // changes from being saved as the user's choice. An index of -1 means nothing is selected.
        if (m_filling || index < 0 || m_readOnly)
            return;
        MemTable &t = m_s.member.dxMD_MemberCardType;
        const int id = m_tempCard->itemData(index).toInt();
        // The default is saved together with the type's sale kind, which is read from the located
        // row. Locating makes that type the table's current row, so the commands now act on it
        // too.
        if (t.locate(QStringLiteral("ID"), id)) {
            m_tempTypeId = id;
            m_tempKind = t.asInteger(QStringLiteral("SaleType"));
            m_commands.SetTempCardDefault(m_tempTypeId, m_tempKind);
        }
    });
    setMinimumSize(900, 460);
}

void TfrmMemberCardTypeList::fitGridColumns()
{
    // Every column as wide as what it shows; the name, which the cashier
    // reads the type by, never narrower than a usual type name.
    m_grid->resizeColumnsToContents();
    const int name = m_model->columnOfField(QStringLiteral("Name"));
    // The minimum is measured in the grid's own font, with 12 pixels added. A name column already
    // wider than that keeps its fitted width.
    const int wanted = std::max(m_grid->columnWidth(name),
                                m_grid->fontMetrics().horizontalAdvance(QStringLiteral("会员卡类型名称")) + 12);
    m_grid->setColumnWidth(name, wanted);
}

// Reloads the table and rebuilds the temporary-card combo from it. If loading fails, the message
// is shown and the combo keeps its earlier entries. On success the cursor goes to the first row,
// so a selection made before is not kept.
void TfrmMemberCardTypeList::LoadList()
{
    TDM_Member &m = m_s.member;
    try {
        m.Progress().WaitShow(QStringLiteral("正在组织数据，请稍等... ..."));
        m.LoadCardTypeList();
    } catch (const Exception &e) {
        // The wait window is closed before the message box opens, and on the success path as well.
        m.Progress().WaitClose();
        MessageService::information(e.message(), MessageService::hintCaption(), this);
        return;
    }
    m.Progress().WaitClose();
    fitGridColumns();
    m_filling = true;
    m_tempCard->clear();
    MemTable &t = m_s.member.dxMD_MemberCardType;
    for (int row = 0; row < t.rowCount(); ++row)
        m_tempCard->addItem(t.textAt(row, t.fieldIndex(QStringLiteral("Code"))) + QLatin1Char(':')
                                + t.textAt(row, t.fieldIndex(QStringLiteral("Name"))),
                            t.valueAt(row, t.fieldIndex(QStringLiteral("ID"))).toInt());
    // When the saved type is not among the rows, findData returns -1 and the combo shows no
    // choice. The stored default stays as it is, because m_filling is still set here.
    m_tempCard->setCurrentIndex(m_tempCard->findData(m_tempTypeId));
    m_tempCard->setEnabled(m_tempCard->count() > 0 && !m_readOnly);
    m_filling = false;
    if (!t.isEmpty())
        t.first();
    // Called for an empty table too, where the caption goes back to 停用.
    refreshStopCaption();
}

void TfrmMemberCardTypeList::refreshStopCaption()
{
    const MemTable &t = m_s.member.dxMD_MemberCardType;
    const bool stopped = !t.isEmpty() && t.asInteger(QStringLiteral("IsStop")) != 0;
    m_actions[StopStart]->setText(stopped ? QStringLiteral("启用(&U)") : QStringLiteral("停用(&U)"));
    if (m_stopButton)
        m_stopButton->setText(stopped ? QStringLiteral("启用") : QStringLiteral("停用"));
}

// Compares the current row's ShopID with this shop's, so callers first make sure that there is a
// row. An empty result lets the command go on; for another shop's type, sharedText is returned if
// IsGlobal is 1 and a general refusal otherwise.
QString TfrmMemberCardTypeList::foreignRefusal(const QString &sharedText) const
{
    const MemTable &t = m_s.member.dxMD_MemberCardType;
    if (t.asInteger(QStringLiteral("ShopID")) == m_s.shop.ShopID())
        return QString();
    return t.asInteger(QStringLiteral("IsGlobal")) == 1 ? sharedText : QStringLiteral("该卡类型不是本店卡类型");
}

// Brings the package editor's result into the list. An id below 1 names no single type, so the
// whole list is reloaded; otherwise only that type is fetched, which leaves the other rows alone.
void TfrmMemberCardTypeList::afterPackageEditor(int id, bool replace)
{
    if (id < 1) {
        LoadList();
        return;
    }
    // The type is loaded into a separate table with the same fields, since loading into the list
    // itself would touch its other rows. Copying by field name then makes the result independent
    // of field order.
    MemTable scratch;
    scratch.setFields(TDM_Member::CardTypeFields());
    scratch.open();
    m_s.member.LoadCardTypeTo(id, scratch);
    MemTable &t = m_s.member.dxMD_MemberCardType;
    if (replace) {
        // Overwrites the list's current row, so the cursor must still be on the type that was
        // edited.
        t.edit();
        t.copyRecordFrom(scratch, MemTable::CopyBy::Name);
        t.post();
    } else {
        t.appendAllFrom(scratch, MemTable::CopyBy::Name);
    }
}

void TfrmMemberCardTypeList::Run(Command command)
{
    MemTable &t = m_s.member.dxMD_MemberCardType;
    const bool hasRow = !t.isEmpty();
    // Id, kind and name are copied before any dialog opens; without a row they are 0, 0 and empty.
    const int id = hasRow ? t.asInteger(QStringLiteral("ID")) : 0;
    const int kind = hasRow ? t.asInteger(QStringLiteral("SaleType")) : 0;
    const QString name = hasRow ? t.asString(QStringLiteral("Name")) : QString();
    // Despite its name this is the general notice box: success messages and caught errors go
    // through it as well.
    const auto refuse = [this](const QString &text) {
        MessageService::information(text, MessageService::hintCaption(), this);
    };
    try {
        switch (command) {
        case NewMoney:
        case NewCount:
            // Id 0 asks the editor for a new type, and the last number is its sale kind: 1 for
            // NewMoney, 2 for NewCount.
            TfrmMemberCardTypeEdit_WS::ShowCardTypeEditor(m_s.member, m_s.shop.ShopID(), 0, command == NewMoney ? 1 : 2,
                                                          false, this);
            break;
        case NewPackage:
            afterPackageEditor(Tfm_ModifyCardTypeInfo::ShowPackageCardTypeEditor(m_s, 0, false, this), false);
            break;
        case Edit: {
            if (!hasRow)
                return;
            if (const QString r = foreignRefusal(QStringLiteral("该类型是共享卡类型,不能修改")); !r.isEmpty())
                return refuse(r);
            // Sale kind 3 has its own editor, whose result must be merged into the list here;
            // money and count types use the other editor and need no such step.
            if (kind == 3)
                afterPackageEditor(Tfm_ModifyCardTypeInfo::ShowPackageCardTypeEditor(m_s, id, false, this), true);
            else
                TfrmMemberCardTypeEdit_WS::ShowCardTypeEditor(m_s.member, m_s.shop.ShopID(), id, kind, false, this);
            break;
        }
        case Delete:
            if (!hasRow)
                return;
            if (const QString r = foreignRefusal(QStringLiteral("该类型是共享卡类型,不能删除")); !r.isEmpty())
                return refuse(r);
            if (MessageService::question(QStringLiteral("是否确定要删除 ") + name, MessageService::hintCaption(),
                                         MessageService::Buttons::YesNo, this)
                != MessageService::Answer::Yes)
                return;
            // A false result ends the command without a message from here.
            if (m_s.member.DeleteCardType())
                refuse(QStringLiteral("删除成功！"));
            break;
        case StopStart:
            if (!hasRow)
                return;
            if (const QString r = foreignRefusal(QStringLiteral("该类型是共享卡类型")); !r.isEmpty())
                return refuse(r);
            if (m_s.member.StopCardType()) {
                // The list's row is changed only after the member module reports success, so the
                // grid does not show a state that was not accepted. An IsStop of 0 becomes 1, and
                // 1 becomes 0.
                t.edit();
                t.setValue(QStringLiteral("IsStop"), t.asInteger(QStringLiteral("IsStop")) != 1 ? 1 : 0);
                t.post();
            }
            refreshStopCaption();
            break;
        case Reapply:
            if (!hasRow
                || MessageService::question(QStringLiteral("确定当前卡类型所属的卡重新套用卡类型上当前设置的折扣(或次数比)吗 ?"),
                                            MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
                    != MessageService::Answer::Yes)
                return;
            m_commands.ReapplyDiscount(id);
            refuse(QStringLiteral("卡类型所属会员卡折扣已更新完成"));
            break;
        case Convert:
            if (!hasRow)
                return;
            // Only a money type (kind 1) that is not stopped may be converted, and only with the
            // new package-card style switched on. The first condition that fails gives the
            // message.
            if (kind != 1)
                return refuse(QStringLiteral("列表中当前卡类型不是金额卡类型"));
            if (t.asInteger(QStringLiteral("IsStop")) != 0)
                return refuse(QStringLiteral("该卡类型已被停用不能进行该操作"));
            if (!m_s.NewStyle())
                return refuse(QStringLiteral("要使用该功能需要在“系统运行参数-会员”中设置启用套餐卡新特性参数"));
            Tfm_MoneyCardTypeCardToAvailableCard::ShowMoneyCardToAvailableCard(m_s, m_commands, id, name, this);
            break;
        case BatchChange:
            if (!hasRow)
                return;
            Tfm_CardTypeBatchChange::ShowCardTypeBatchChange(m_commands, id, kind, name, this);
            break;
        }
    } catch (const Exception &e) {
        // An Exception thrown by any command, including the reload after an editor, ends as a
        // message, and the form stays open.
        refuse(e.message());
    }
}

void TfrmMemberCardTypeList::ShowMemberCardTypeList(const CardTypeServices &services, bool readOnly, QWidget *parent)
{
    // The form keeps only a reference to services, so these must outlive it; exec() returns after
    // the dialog closes, which keeps the caller's object alive meanwhile.
    TfrmMemberCardTypeList form(services, readOnly, parent);
    form.exec();
}

} // namespace quellix
