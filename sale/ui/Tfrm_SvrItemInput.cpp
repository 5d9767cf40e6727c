/*
 * Shows the consumption lines of a bill in one grid and, beside it, the employee slots or the
 * package contents of the current line. The data lives in SaleEntryLines; the two grid models
 * translate rows and hand edits to EditLine and EditSlot, which apply them, show a refusal and
 * queue Refresh. The current line is kept by its ref() in m_currentRef, because line indexes shift
 * when lines come and go. Refresh reloads the lines, settles m_currentRef and then lets
 * showCurrentLine fill slots, note and package contents. While m_refreshing is set, the signal
 * handlers that test it ignore changes the frame makes to its own widgets.
 */
#include "sale/ui/Tfrm_SvrItemInput.h"

#include "sale/TDM_Sale.h"
#include "sale/SaleSettings.h"

#include "core/gui/MessageService.h"
#include "core/gui/PickListDelegate.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/IItemArrange.h"
#include "sale/ui/Tfm_BillGainDetails.h"
#include "sale/ui/Tfm_BillItemArrangeOperate.h"
#include "sale/ui/Tfm_ConsumeItemInput.h"
#include "sale/ui/Tfm_SelectItemTool.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace quellix {

namespace {

// Tint of cells that cannot be edited. applyEditability writes the same colour as #ffffe1 in its
// style sheet, so the two have to be changed together.
const QColor kInfoBk(255, 255, 225);
const QColor kTurnoverGrey(170, 170, 170);

// Two decimals in all cases: 12.5 becomes 12.50.
QString svrMoneyText(double v)
{
    return QString::number(v, 'f', 2);
}

// A title such as "提成率|%" becomes two lines, "提成率" above "%".
QString twoLevel(QString path)
{
    return path.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// A value that is not set gives an empty text, which keeps it apart from a value of 0, shown as
// "0".
QString svrOptionalText(const SaleEntryLines::Money &m)
{
    return m ? QString::number(*m) : QString();
}

// The item column: a list of the kind's items to choose from, or a code or
// bar code typed in.
class SvrItemDelegate : public QStyledItemDelegate
{
public:
    explicit SvrItemDelegate(Tfrm_SvrItemInput &frame) : QStyledItemDelegate(&frame), m_frame(frame) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        // The list is built anew for each editor, from the items of the kind shown at that moment.
        // The item id travels as user data behind the text, and setEditorData and setModelData
        // read it from there.
        for (const SaleEntryLines::Item *item : m_frame.Lines().SaleItems(m_frame.Lines().ItemKind()))
            box->addItem(m_frame.ItemText(item->id), item->id);
        // Matching anywhere in the text lets the cashier type a part of the name as well as the
        // start of the code.
        box->completer()->setFilterMode(Qt::MatchContains);
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // The model gives the item id for the edit role. A blank line has id 0, which is not in
        // the list, so the editor opens empty instead of on the first item.
        const int at = box->findData(index.data(Qt::EditRole));
        box->setCurrentIndex(at);
        if (at < 0)
            box->setEditText(QString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString text = box->currentText().trimmed();
        int itemId = 0;
        // A text that equals a list entry takes the id of that entry; anything else is tried as a
        // code. So a picked "A01.Wash" is found in the list, while a typed "A01" goes to
        // FindItemByCode. If neither gives an id above 0, the model is not touched and the line
        // keeps its item.
        const int at = box->findText(text);
        if (at >= 0)
            itemId = box->itemData(at).toInt();
        else
            itemId = m_frame.Lines().FindItemByCode(text);
        if (itemId > 0)
            model->setData(index, itemId, Qt::EditRole);
    }

private:
    Tfrm_SvrItemInput &m_frame;
};

} // namespace

// ---- the line grid's model ------------------------------------------------------------------

class Tfrm_SvrItemInput::LinesModel : public QAbstractTableModel
{
public:
    explicit LinesModel(Tfrm_SvrItemInput &frame) : m_frame(frame) {}

    void reload()
    {
        beginResetModel();
        m_rows = m_frame.Lines().VisibleLines();
        endResetModel();
    }
    // A row outside the map, including the -1 of an invalid index, gives -1, and data and setData
    // stop on that.
    int lineAt(int row) const { return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : -1; }
    int rowOf(int line) const
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] == line)
                return int(i);
        return -1;
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : LineColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        const bool product = m_frame.Lines().ItemKind() == 2;
        switch (section) {
        case ColUnion: return QStringLiteral("合");
        case ColPaid: return QStringLiteral("结");
        case ColItem: return product ? QStringLiteral("销售产品名称") : QStringLiteral("服务项目名称");
        case ColAmount: return product ? QStringLiteral("数量") : QStringLiteral("次数");
        case ColOrgPrice: return QStringLiteral("原价");
        case ColPrice: return QStringLiteral("售价");
        case ColTotal: return QStringLiteral("金额");
        case ColDiscount: return QStringLiteral("折扣");
        case ColAfterDiscount: return QStringLiteral("折后额");
        case ColEmployee: return QStringLiteral("提成员工");
        case ColArrange: return QStringLiteral("派");
        default: return QVariant();
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int line = lineAt(index.row());
        if (line < 0)
            return QVariant();
        const SaleEntryLines &lines = m_frame.Lines();
        const SaleEntryLines::Line &l = lines.LineAt(line);
        if (role == Qt::BackgroundRole) {
            // The tint is derived from flags, so a cell's colour follows the same rules as its
            // editability.
            const bool editable = (flags(index) & Qt::ItemIsEditable) != 0;
            return editable ? QVariant() : QVariant(kInfoBk);
        }
        if (role == Qt::ForegroundRole && index.column() == ColDiscount && l.itemId != 0
            && lines.IsLineDiscountChanged(line))
            return QColor(Qt::red);
        // The range test relies on the figure columns standing side by side, from ColAmount to
        // ColAfterDiscount.
        if (role == Qt::TextAlignmentRole && index.column() >= ColAmount && index.column() <= ColAfterDiscount)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        // An editor gets the raw value and the cell a formatted text, so a price shown with two
        // decimals is still edited with the digits it has. ColTotal gives text for both roles,
        // since flags never makes it editable.
        const bool edit = role == Qt::EditRole;
        switch (index.column()) {
        case ColUnion: return lines.IsUnionLine(line) ? QStringLiteral("√") : QString();
        case ColPaid: return lines.IsLinePaid(line) ? QStringLiteral("√") : QString();
        case ColItem:
            if (edit)
                return l.itemId;
            return l.itemId == 0 ? QString() : m_frame.ItemText(l.itemId);
        case ColAmount: return edit ? QVariant(l.amount) : QVariant(QString::number(l.amount));
        case ColOrgPrice: return edit ? QVariant(l.orgPrice) : QVariant(svrMoneyText(l.orgPrice));
        case ColPrice: return edit ? QVariant(l.price) : QVariant(svrMoneyText(l.price));
        case ColTotal: return svrMoneyText(l.total);
        case ColDiscount: return edit ? QVariant(l.discount) : QVariant(QString::number(l.discount));
        case ColAfterDiscount: return edit ? QVariant(l.discountTotal) : QVariant(svrMoneyText(l.discountTotal));
        case ColEmployee: return l.employeeName;
        case ColArrange: return lines.ArrangeMark(line);
        default: return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Read-only comes before the column rules, so it also locks the employee column, whatever
        // the employee settings say.
        if (m_frame.IsReadOnly())
            return f;
        switch (index.column()) {
        case ColItem:
        case ColAmount:
        case ColDiscount:
        case ColAfterDiscount:
            return f | Qt::ItemIsEditable;
        case ColPrice:
            return m_frame.IsPriceEditable() ? f | Qt::ItemIsEditable : f;
        case ColEmployee:
            return !m_frame.IsEmployeesReadOnly() && m_frame.Lines().options().canDirectInputGainEmployee
                       ? f | Qt::ItemIsEditable
                       : f;
        default:
            return f;
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        const int line = lineAt(index.row());
        if (line < 0)
            return false;
        SaleEntryLines &lines = m_frame.Lines();
        bool ok = true;
        // Text that is no number clears ok, and the four figure columns then refuse the edit
        // before EditLine is called. The item and employee columns read the value in their own way
        // and do not look at ok.
        const double number = value.toDouble(&ok);
        switch (index.column()) {
        case ColItem:
            return m_frame.EditLine(line, [&] { lines.SetLineItem(line, value.toInt()); });
        case ColAmount:
            return ok && m_frame.EditLine(line, [&] { lines.SetLineAmount(line, number); });
        case ColPrice:
            return ok && m_frame.EditLine(line, [&] { lines.SetLinePrice(line, number); });
        case ColDiscount:
            return ok && m_frame.EditLine(line, [&] { lines.SetLineDiscount(line, number); });
        case ColAfterDiscount:
            return ok && m_frame.EditLine(line, [&] { lines.SetLineAfterDiscountMoney(line, number); });
        case ColEmployee:
            // The employee text goes through EditSlot because it sets employees and not figures of
            // the line: the line is neither copied for restoring nor posted.
            return m_frame.EditSlot([&] { lines.SetLineEmployeeText(line, value.toString()); });
        default:
            return false;
        }
    }

private:
    Tfrm_SvrItemInput &m_frame;
    std::vector<int> m_rows;
};

// ---- the slot grid's model --------------------------------------------------------------------

class Tfrm_SvrItemInput::SlotsModel : public QAbstractTableModel
{
public:
    explicit SlotsModel(Tfrm_SvrItemInput &frame) : m_frame(frame) {}

    // Takes the current line from the frame, so m_currentRef has to be settled before this is
    // called. With no current line, or one without an item, the slot list is empty.
    void reload()
    {
        const int line = m_frame.CurrentLine();
        const int ref = line >= 0 ? m_frame.Lines().LineAt(line).ref() : 0;
        std::vector<SaleEntryLines::Slot> fresh = line >= 0 && m_frame.Lines().LineAt(line).itemId != 0
                                                      ? m_frame.Lines().LineSlots(line)
                                                      : std::vector<SaleEntryLines::Slot>();
        // Two blank refs do not count as the same line: with ref 0 the model is reset each time.
        if (ref == 0 || ref != m_ref) {
            // Another line: its slots from the top.
            beginResetModel();
            m_ref = ref;
            m_slots = std::move(fresh);
            endResetModel();
            return;
        }
        // The same line after an edit: rows are changed, added or removed in
        // place, so the grid keeps its scroll position and current cell and
        // the next double-click lands where the cashier aims it.
        const int before = int(m_slots.size());
        const int after = int(fresh.size());
        // Surplus rows go from the end. With 3 rows shown and 2 fresh ones, row 2 is removed and
        // rows 0 and 1 are overwritten below. m_slots may change its size just between the begin
        // and end calls, or the view and the model disagree on the row count.
        if (after < before) {
            beginRemoveRows(QModelIndex(), after, before - 1);
            m_slots.resize(std::size_t(after));
            endRemoveRows();
        }
        for (int i = 0; i < std::min(before, after); ++i)
            m_slots[std::size_t(i)] = fresh[std::size_t(i)];
        // With no row in common there is nothing to announce, and the lower corner would be row
        // -1.
        if (std::min(before, after) > 0)
            emit dataChanged(index(0, 0), index(std::min(before, after) - 1, SlotColumnCount - 1));
        // With 2 rows shown and 4 fresh ones, rows 0 and 1 have been overwritten above and the
        // fresh rows 2 and 3 are added here.
        if (after > before) {
            beginInsertRows(QModelIndex(), before, after - 1);
            m_slots.insert(m_slots.end(), fresh.begin() + before, fresh.end());
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_slots.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : SlotColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        switch (section) {
        case ColOperate: return QStringLiteral("项目操作");
        case ColAssigner: return QStringLiteral("指定客");
        case ColSlotEmployee: return QStringLiteral("提成员工");
        default: break;
        }
        // Two-level titles: the group above, the column below.
        switch (section) {
        case ColGainRate: return twoLevel(QStringLiteral("提成率|%"));
        case ColGainValue: return twoLevel(QStringLiteral("提成率|固定"));
        case ColCostRate: return twoLevel(QStringLiteral("成本率|%"));
        case ColCostValue: return twoLevel(QStringLiteral("成本率|固定"));
        case ColTurnoverRate: return twoLevel(QStringLiteral("业绩率|%"));
        case ColTurnoverValue: return twoLevel(QStringLiteral("业绩率|金额"));
        default: return QVariant();
        }
    }

    // Columns not named here fall to turnoverValue, so callers pass nothing but the six columns
    // from ColGainRate to ColTurnoverValue.
    static SaleEntryLines::Money valueOf(const SaleEntryLines::Slot &s, int column)
    {
        switch (column) {
        case ColGainRate: return s.gainRate;
        case ColGainValue: return s.gainValue;
        case ColCostRate: return s.costRate;
        case ColCostValue: return s.costValue;
        case ColTurnoverRate: return s.turnoverRate;
        default: return s.turnoverValue;
        }
    }
    // Has to name the columns in step with valueOf, because data compares the two results for one
    // column to find values that depart from the rule.
    static SaleEntryLines::Money ruleOf(const SaleEntryLines::Slot &s, int column)
    {
        switch (column) {
        case ColGainRate: return s.rule.gainRate;
        case ColGainValue: return s.rule.gainValue;
        case ColCostRate: return s.rule.costRate;
        case ColCostValue: return s.rule.costValue;
        case ColTurnoverRate: return s.rule.turnoverRate;
        default: return s.rule.turnoverValue;
        }
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.row() < 0 || index.row() >= int(m_slots.size()))
            return QVariant();
        const SaleEntryLines::Slot &s = m_slots[std::size_t(index.row())];
        const int c = index.column();
        if (role == Qt::CheckStateRole && c == ColAssigner)
            return s.assigner ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::BackgroundRole)
            return m_frame.IsEmployeesReadOnly() ? QVariant(kInfoBk) : QVariant();
        // Red marks a value that departs from its rule. A rule of 10 with a value of 12 is red,
        // and so is a value where the rule has none; a turnover rate of 100 without a rule is not.
        // The tolerance of 1e-9 keeps floating-point noise from colouring equal figures.
        // ColTurnoverValue stays out of this test and has its own colour below.
        if (role == Qt::ForegroundRole && c >= ColGainRate && c <= ColTurnoverRate && s.employeeId > 0) {
            const SaleEntryLines::Money v = valueOf(s, c);
            const SaleEntryLines::Money rule = ruleOf(s, c);
            // A percent of 100 without a rule value is the plain default.
            const bool plainHundred = c == ColTurnoverRate && !rule && v && *v == 100;
            const bool differs = (v.has_value() != rule.has_value()) || (v && rule && std::fabs(*v - *rule) > 1e-9);
            if (differs && !plainHundred && (v || rule))
                return QColor(Qt::red);
        }
        // Grey tells the cashier that the amount shown is the slot's turnoverMoney and not a value
        // set on the slot itself.
        if (role == Qt::ForegroundRole && c == ColTurnoverValue && !s.turnoverValue)
            return kTurnoverGrey;
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        switch (c) {
        case ColOperate: return s.operation.name;
        case ColAssigner: return QVariant();
        // The edit role gives the id as text because LoadBill puts the ids into the pick list as
        // text; "0" is its entry for no employee.
        case ColSlotEmployee: return role == Qt::EditRole ? QVariant(QString::number(s.employeeId)) : QVariant(s.employeeId);
        // A value set on the slot goes first. Otherwise turnoverMoney is shown when an employee is
        // set and the money does not round to zero cents: 0.004 gives an empty cell, 0.006 gives
        // 0.01.
        case ColTurnoverValue:
            if (s.turnoverValue)
                return QString::number(*s.turnoverValue);
            if (s.employeeId > 0 && s.turnoverMoney && std::round(*s.turnoverMoney * 100) != 0)
                return svrMoneyText(*s.turnoverMoney);
            return QString();
        default: return svrOptionalText(valueOf(s, c));
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsSelectable;
        // With the employees read-only a cell is not even enabled, so neither the check box nor an
        // editor reacts.
        if (m_frame.IsEmployeesReadOnly())
            return f;
        f |= Qt::ItemIsEnabled;
        if (index.column() == ColAssigner)
            return f | Qt::ItemIsUserCheckable;
        if (index.column() == ColOperate)
            return f;
        return f | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const int line = m_frame.CurrentLine();
        if (line < 0 || index.row() < 0 || index.row() >= int(m_slots.size()))
            return false;
        SaleEntryLines &lines = m_frame.Lines();
        // The grid row is used directly as the slot number, as reload keeps m_slots in the order
        // of LineSlots.
        const int slot = index.row();
        const int c = index.column();
        if (c == ColAssigner && role == Qt::CheckStateRole)
            return m_frame.EditSlot([&] { lines.SetSlotAssigner(line, slot, value.toInt() == Qt::Checked); });
        if (role != Qt::EditRole)
            return false;
        if (c == ColSlotEmployee)
            return m_frame.EditSlot([&] { lines.SetSlotEmployee(line, slot, value.toInt()); });
        // From here on just the six rate and value columns are left, so the last branch of the
        // choice below can stand for ColTurnoverValue.
        if (c < ColGainRate)
            return false;
        // A rate typed is kept or refused aloud, never dropped.
        const QString text = value.toString();
        using V = SaleEntryLines::SlotValue;
        const V column = c == ColGainRate    ? V::GainRate
                         : c == ColGainValue ? V::GainValue
                         : c == ColCostRate  ? V::CostRate
                         : c == ColCostValue ? V::CostValue
                         : c == ColTurnoverRate ? V::TurnoverRate
                                                : V::TurnoverValue;
        return m_frame.EditSlot([&] { lines.SetSlotValueText(line, slot, column, text); });
    }

private:
    Tfrm_SvrItemInput &m_frame;
    std::vector<SaleEntryLines::Slot> m_slots;
    int m_ref = 0;   // the line whose slots are shown
};

// ---- the frame ----------------------------------------------------------------------------------

Tfrm_SvrItemInput::Tfrm_SvrItemInput(TDM_Sale &sale, const SaleEntryLines::Options &options, QWidget *parent)
    : Tfrm_SvrItemInput(sale, sale.MakeEntryLines(options), nullptr, parent)
{
}

// With this constructor the frame works on lines that belong to the caller, who has to keep them
// alive as long as the frame; the other public constructor makes lines of its own.
Tfrm_SvrItemInput::Tfrm_SvrItemInput(TDM_Sale &sale, SaleEntryLines &lines, QWidget *parent)
    : Tfrm_SvrItemInput(sale, nullptr, &lines, parent)
{
}

// One of own and shown is given. m_lines is a reference to whichever it is, so m_ownLines has to
// be initialised before m_lines is bound to what it points to.
Tfrm_SvrItemInput::Tfrm_SvrItemInput(TDM_Sale &sale, std::unique_ptr<SaleEntryLines> own, SaleEntryLines *shown,
                                     QWidget *parent)
    : QWidget(parent), m_sale(sale), m_ownLines(std::move(own)), m_lines(shown ? *shown : *m_ownLines)
{
    m_linesModel = std::make_unique<LinesModel>(*this);
    m_lines.OnTotalsChanged = [this] {
        if (!OnTotalsChanged)
            return;
        // While the hook runs, RefreshLinePayMarks does nothing. The mark is also taken back when
        // the hook throws; left set, it would silence RefreshLinePayMarks from then on.
        m_inTotals = true;
        try {
            OnTotalsChanged(*this);
        } catch (...) {
            m_inTotals = false;
            throw;
        }
        m_inTotals = false;
    };
    m_slotsModel = std::make_unique<SlotsModel>(*this);
    m_noteShown = m_lines.options().showItemNote;
    buildLayout();
}

Tfrm_SvrItemInput::~Tfrm_SvrItemInput()
{
    // The views go before the models they show.
    m_lineGrid->setModel(nullptr);
    // The frame's members, the two models among them, are destroyed before the base class deletes
    // the child widgets, so a grid still holding its model would outlive it.
    m_slotGrid->setModel(nullptr);
    // Lines of a bill outlive the frame: they no longer call it.
    m_lines.OnTotalsChanged = nullptr;
}

// Runs once, from the constructor, after both models and m_noteShown have been set, since the
// grids take their models here and the note button its first look.
void Tfrm_SvrItemInput::buildLayout()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    m_lineGrid = new QTableView(left);
    m_lineGrid->setObjectName(QStringLiteral("DBGridEh_ItemDetails"));
    m_lineGrid->setModel(m_linesModel.get());
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lineGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    m_lineGrid->setItemDelegateForColumn(ColItem, new SvrItemDelegate(*this));
    m_lineGrid->verticalHeader()->setDefaultSectionSize(24);
    m_lineGrid->horizontalHeader()->setMinimumSectionSize(28);
    // Letters and Enter pressed on the grid itself are handled in eventFilter.
    m_lineGrid->installEventFilter(this);
    leftLayout->addWidget(m_lineGrid, 1);
    m_note = new QPlainTextEdit(left);
    m_note->setObjectName(QStringLiteral("memNote"));
    m_note->setPlaceholderText(QStringLiteral("项目备注"));
    m_note->setMaximumHeight(60);
    leftLayout->addWidget(m_note);

    auto *foot = new QHBoxLayout;
    m_kindTabs = new QTabBar(left);
    m_kindTabs->setObjectName(QStringLiteral("TabSet_ItemType"));
    m_kindTabs->setShape(QTabBar::RoundedSouth);
    m_kindTabs->addTab(QStringLiteral("1.服务项目"));
    m_kindTabs->addTab(QStringLiteral("2.产品销售"));
    // Both kinds must stay in sight on a narrow screen: a tab behind scroll
    // arrows is a tab the cashier never finds.
    m_kindTabs->setUsesScrollButtons(false);
    m_kindTabs->setElideMode(Qt::ElideNone);
    m_kindTabs->setExpanding(false);
    foot->addWidget(m_kindTabs);
    m_billChooser = new QComboBox(left);
    m_billChooser->setObjectName(QStringLiteral("ComboBox_ItemBill"));
    m_billChooser->setMinimumWidth(110);
    foot->addWidget(m_billChooser);
    m_noteButton = new QPushButton(left);
    m_noteButton->setObjectName(QStringLiteral("btnNote"));
    m_noteButton->setFixedWidth(32);
    foot->addWidget(m_noteButton);
    foot->addStretch();
    const QString linkStyle = QStringLiteral(
        "QPushButton { color: navy; border: none; padding: 2px 6px; }"
        "QPushButton:hover:enabled { color: blue; text-decoration: underline; }"
        "QPushButton:disabled { color: gray; }");
    m_addLink = new QPushButton(QStringLiteral("新增消费项目"), left);
    m_addLink->setObjectName(QStringLiteral("lnkAppend"));
    m_deleteLink = new QPushButton(QStringLiteral("删除当前项目"), left);
    m_deleteLink->setObjectName(QStringLiteral("lnkDelete"));
    for (QPushButton *link : {m_addLink, m_deleteLink}) {
        link->setStyleSheet(linkStyle);
        link->setCursor(Qt::PointingHandCursor);
        link->setFlat(true);
        foot->addWidget(link);
    }
    leftLayout->addLayout(foot);

    m_slotPanel = new QGroupBox(QStringLiteral("当前项目员工提成设置"), splitter);
    m_slotPanel->setObjectName(QStringLiteral("pnlEmployees"));
    auto *right = new QVBoxLayout(m_slotPanel);
    right->setContentsMargins(4, 4, 4, 4);
    m_areaTabs = new QTabBar(m_slotPanel);
    m_areaTabs->setObjectName(QStringLiteral("TabSet_ItemArea"));
    m_areaTabs->addTab(QStringLiteral("1.员工提成"));
    m_areaTabs->addTab(QStringLiteral("2.套内项目"));
    right->addWidget(m_areaTabs);
    m_slotGrid = new QTableView(m_slotPanel);
    m_slotGrid->setObjectName(QStringLiteral("DBGridEh_ItemOperate"));
    m_slotGrid->setModel(m_slotsModel.get());
    m_slotGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_slotGrid->verticalHeader()->hide();
    m_slotGrid->verticalHeader()->setDefaultSectionSize(24);
    m_slotGrid->horizontalHeader()->setStretchLastSection(true);
    // Narrow enough that the pair of figures shown stands beside the
    // employee on a 1024-wide screen.
    const int slotWidths[] = {86, 40, 60, 48, 48, 48, 48, 48, 48};
    // A column is never narrower than its title ("提成率" over "%").
    for (int c = 0; c < SlotColumnCount; ++c)
        m_slotGrid->horizontalHeader()->resizeSection(c, std::max(slotWidths[c], m_slotGrid->horizontalHeader()->sectionSizeHint(c)));
    right->addWidget(m_slotGrid, 1);
    m_innerPanel = new QWidget(m_slotPanel);
    auto *innerLayout = new QVBoxLayout(m_innerPanel);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    m_noInner = new QLabel(QStringLiteral("该项目未定义套内项目"), m_innerPanel);
    m_noInner->setAlignment(Qt::AlignCenter);
    innerLayout->addWidget(m_noInner);
    m_innerGrid = new QTableWidget(0, 5, m_innerPanel);
    m_innerGrid->setObjectName(QStringLiteral("grdInnerItems"));
    m_innerGrid->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("套内项目"), QStringLiteral("数量"),
                                            QStringLiteral("金额"), QStringLiteral("有效日期")});
    m_innerGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
    m_innerGrid->verticalHeader()->hide();
    m_innerGrid->horizontalHeader()->setStretchLastSection(true);
    // Four widths for five columns: the last one, the date, stretches over what is left.
    const int innerWidths[] = {32, 128, 48, 64};
    for (int c = 0; c < 4; ++c)
        m_innerGrid->horizontalHeader()->resizeSection(c, innerWidths[c]);
    innerLayout->addWidget(m_innerGrid, 1);
    auto *innerBar = new QHBoxLayout;
    m_addInner = new QPushButton(QStringLiteral("+ 增加套内项目"), m_innerPanel);
    m_addInner->setObjectName(QStringLiteral("lnkAddInner"));
    m_deleteInner = new QPushButton(QStringLiteral("- 删除套内项目"), m_innerPanel);
    m_deleteInner->setObjectName(QStringLiteral("lnkDeleteInner"));
    innerBar->addWidget(m_addInner);
    innerBar->addWidget(m_deleteInner);
    innerBar->addStretch();
    innerBar->addWidget(new QLabel(QStringLiteral("套餐使用到期日期"), m_innerPanel));
    m_packageDate = new QDateEdit(m_innerPanel);
    m_packageDate->setObjectName(QStringLiteral("dtpPackageLifeLimitDate"));
    m_packageDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_packageDate->setCalendarPopup(true);
    // A package without a use-until date shows an empty box.
    m_packageDate->setMinimumDate(QDate(2000, 1, 1));
    // The edit shows this text while its date equals the minimum, so 2000-01-01 stands for no
    // date. The dateChanged handler turns that date back into an empty string, and showInnerItems
    // sets it when a line has no valid date.
    m_packageDate->setSpecialValueText(QStringLiteral(" "));
    innerBar->addWidget(m_packageDate);
    innerLayout->addLayout(innerBar);
    m_innerPanel->hide();
    right->addWidget(m_innerPanel, 1);
    m_pairBar = new QWidget(m_slotPanel);
    auto *pairs = new QHBoxLayout(m_pairBar);
    pairs->setContentsMargins(0, 0, 0, 0);
    m_valuePairs = new QButtonGroup(this);
    const QString pairTitles[] = {QStringLiteral("提成率"), QStringLiteral("成本率"), QStringLiteral("业绩率")};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(pairTitles[i], m_pairBar);
        radio->setObjectName(QStringLiteral("rbPair%1").arg(i + 1));
        // The id 0, 1 or 2 is the pair number that showValuePair computes from the column numbers.
        m_valuePairs->addButton(radio, i);
        pairs->addWidget(radio);
    }
    pairs->addStretch();
    m_detailsLink = new QPushButton(QStringLiteral("项目提成明细"), m_pairBar);
    m_detailsLink->setObjectName(QStringLiteral("lnkGainDetails"));
    m_detailsLink->setStyleSheet(linkStyle);
    m_detailsLink->setFlat(true);
    m_detailsLink->setCursor(Qt::PointingHandCursor);
    pairs->addWidget(m_detailsLink);
    right->addWidget(m_pairBar);
    m_valuePairs->button(0)->setChecked(true);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({640, 380});

    // The slot grid's employee column offers every employee.
    m_slotGrid->setItemDelegateForColumn(ColSlotEmployee, new PickListDelegate(m_slotGrid));

    // Tab 0 is kind 1 and tab 1 is kind 2. An open editor and a blank line belong to the kind
    // being left, so both are settled before SetItemKind. The test of m_refreshing keeps
    // refreshKind, which sets the tab itself, from coming back here.
    connect(m_kindTabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_refreshing)
            return;
        commitOpenEditors();
        postPending();
        m_lines.SetItemKind(tab + 1);
        refreshKind();
    });
    connect(m_areaTabs, &QTabBar::currentChanged, this, [this](int tab) {
        m_slotGrid->setVisible(tab == 0);
        m_pairBar->setVisible(tab == 0);
        m_innerPanel->setVisible(tab == 1);
        m_slotPanel->setTitle(tab == 0 ? QStringLiteral("当前项目员工提成设置") : QStringLiteral("当前项目所包含的套内项目"));
    });
    connect(m_addInner, &QPushButton::clicked, this, &Tfrm_SvrItemInput::AddInnerItem);
    connect(m_deleteInner, &QPushButton::clicked, this, &Tfrm_SvrItemInput::DeleteInnerItem);
    // The signal also comes for each cell that showInnerItems puts in place; without the test,
    // filling the table would store half-filled rows.
    connect(m_innerGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_refreshing)
            storeInnerItem(item->row());
    });
    // The minimum date is stored as an empty string, and another date with a midnight time:
    // 2031-05-01 becomes "2031-05-01 00:00:00".
    connect(m_packageDate, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        const int line = CurrentLine();
        if (m_refreshing || line < 0)
            return;
        m_lines.SetLinePackageLifeLimitDate(line, date == m_packageDate->minimumDate()
                                                      ? QString()
                                                      : date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    });
    connect(m_lineGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == ColArrange)
            OpenArrangeDialog();
    });
    // The blank line is dropped while its bill is still the chosen one. Filling the list in
    // LoadBill moves the index too, and m_refreshing keeps that from choosing a bill.
    connect(m_billChooser, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_refreshing)
            return;
        postPending();
        m_lines.ChooseBillEntry(index);
        refreshKind();
    });
    connect(m_noteButton, &QPushButton::clicked, this, &Tfrm_SvrItemInput::toggleNote);
    connect(m_addLink, &QPushButton::clicked, this, &Tfrm_SvrItemInput::AppendLine);
    connect(m_deleteLink, &QPushButton::clicked, this, &Tfrm_SvrItemInput::DeleteLine);
    connect(m_detailsLink, &QPushButton::clicked, this, &Tfrm_SvrItemInput::ShowBillGainDetails);
    connect(m_valuePairs, &QButtonGroup::idClicked, this, &Tfrm_SvrItemInput::showValuePair);
    // Setting the text from showCurrentLine raises this signal as well; m_refreshing and the
    // comparison keep that from being stored as an edit.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        const int line = CurrentLine();
        if (!m_refreshing && line >= 0 && m_lines.LineAt(line).note != m_note->toPlainText())
            m_lines.SetLineNote(line, m_note->toPlainText());
    });
    // The selection model comes into being with setModel, so this connection has to follow it, and
    // giving the grid another model would lose it.
    connect(m_lineGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                if (m_refreshing)
                    return;
                const int line = m_linesModel->lineAt(current.row());
                const int ref = line >= 0 ? m_lines.LineAt(line).ref() : 0;
                if (ref == m_currentRef)
                    return;
                // Leaving a line without item drops it.
                const int old = m_lines.IndexOfLine(m_currentRef);
                m_currentRef = ref;
                if (old >= 0 && m_lines.LineAt(old).itemId == 0) {
                    m_lines.PostLine(old);
                    Refresh();
                    return;
                }
                showCurrentLine();
            });
    // Two toggles leave m_noteShown as the options set it, but give the button its caption and
    // tooltip and the note box its visibility.
    toggleNote();
    toggleNote();
    // idClicked comes from clicks and not from setChecked, so the columns of the first pair are
    // chosen here by hand.
    showValuePair(0);
    // LoadBill brings the tabs back when the options ask for the new style; without them the panel
    // stays on the employee slots.
    m_areaTabs->setVisible(false);
}

// The picker is kept as a plain pointer and stays the caller's, so it has to live as long as the
// frame may use it. With null, itemPicker makes one of its own when it is first needed.
void Tfrm_SvrItemInput::SetItemPicker(Tfm_SelectItemTool *picker)
{
    m_picker = picker;
}

// The item delegate fills its list with these texts and matches the typed text against them, so a
// change of format affects both display and lookup. A package with a global code reads
// "A01.(公套)name", one without it "A01.(套)name".
QString Tfrm_SvrItemInput::ItemText(int itemId) const
{
    const SaleEntryLines::Item *item = m_lines.FindItem(itemId);
    if (!item) {
        // An item missing from the item list is still named from the code and name stored on a
        // line that uses it; if no line does, the text is empty.
        for (const SaleEntryLines::Line &l : m_lines.Lines())
            if (l.itemId == itemId)
                return l.itemCode + QLatin1Char('.') + l.itemName;
        return QString();
    }
    QString name = item->name;
    const bool headShop = !item->globalCode.isEmpty();
    if (headShop && item->isPackage)
        name = QStringLiteral("(公套)") + name;
    else if (headShop)
        name = QStringLiteral("(公)") + name;
    else if (item->isPackage)
        name = QStringLiteral("(套)") + name;
    return item->code + QLatin1Char('.') + name;
}

// Fills the frame for one bill. m_refreshing is held while the chooser is cleared and refilled,
// because its index changes then and the handler would choose a bill entry each time. The slot
// grid needs its pick list delegate from buildLayout, as the cast below is unchecked.
void Tfrm_SvrItemInput::LoadBill(int billId, const QStringList &slotNames, bool keepItemData)
{
    m_refreshing = true;
    m_areaTabs->setVisible(m_lines.options().newStyle);
    m_lines.LoadBill(billId, slotNames, keepItemData);
    auto *employees = static_cast<PickListDelegate *>(m_slotGrid->itemDelegateForColumn(ColSlotEmployee));
    employees->clear();
    // The empty first entry with id 0 lets the cashier take an employee out of a slot.
    employees->add(QString(), QStringLiteral("0"));
    for (const SaleEntryLines::Employee &e : m_lines.Employees())
        employees->add(e.code + QLatin1Char('.') + e.name, QString::number(e.id));
    m_billChooser->clear();
    for (const SaleEntryLines::BillEntry &e : m_lines.BillEntries())
        m_billChooser->addItem(e.text, e.billId);
    m_billChooser->setCurrentIndex(0);
    // No line is remembered from the previous bill, so Refresh settles on the first row.
    m_currentRef = 0;
    // The short-code picker shows the items as they are now.
    if (m_picker)
        m_picker->SetSource(&m_sale);
    m_refreshing = false;
    refreshKind();
    applyEditability();
}

// A blank line is dropped before saving. On failure the grids are brought up to date and the
// exception goes on to the caller, so that a transaction around this call, as in SaveLinesApart,
// learns of it. After success the first visible line becomes the current one.
void Tfrm_SvrItemInput::SaveEntries(int billId)
{
    postPending();
    try {
        m_lines.SaveEntries(billId);
    } catch (...) {
        Refresh();
        throw;
    }
    const std::vector<int> shown = m_lines.VisibleLines();
    m_currentRef = shown.empty() ? 0 : m_lines.LineAt(shown.front()).ref();
    Refresh();
}

// A refusal is shown here and not passed on, so the caller does not learn of it from an exception.
void Tfrm_SvrItemInput::SetBillDiscount(double factor)
{
    try {
        m_lines.SetBillDiscount(factor);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
    if (m_lines.IsLoaded())
        Refresh();
}

// Before a bill is loaded the setting is just remembered; LoadBill ends with applyEditability,
// which puts it into effect. The two setters below work the same way.
void Tfrm_SvrItemInput::SetPriceEditable(bool on)
{
    m_priceEditable = on;
    if (m_lines.IsLoaded())
        applyEditability();
}

void Tfrm_SvrItemInput::SetReadOnly(bool on)
{
    m_readOnly = on;
    if (m_lines.IsLoaded())
        applyEditability();
}

void Tfrm_SvrItemInput::SetEmployeesReadOnly(bool on)
{
    m_employeesReadOnly = on;
    if (m_lines.IsLoaded())
        applyEditability();
}

void Tfrm_SvrItemInput::SetItemType(int kind)
{
    m_lines.SetItemKind(kind);
    m_kindTabs->setCurrentIndex(kind == 2 ? 1 : 0);
    if (m_lines.IsLoaded())
        refreshKind();
}

void Tfrm_SvrItemInput::refreshKind()
{
    m_refreshing = true;
    // The flag covers the tab change alone, since its handler would call this method again.
    // Refresh sets and clears the flag for itself.
    m_kindTabs->setCurrentIndex(m_lines.ItemKind() - 1);
    m_refreshing = false;
    Refresh();
}

// Rebuilds the line grid and keeps the current line by its ref. If that line is gone or belongs to
// the other kind, the first row takes over; with no rows m_currentRef becomes 0 and the panels
// beside the grid show nothing.
void Tfrm_SvrItemInput::Refresh()
{
    m_refreshing = true;
    m_linesModel->reload();
    int row = m_linesModel->rowOf(m_lines.IndexOfLine(m_currentRef));
    if (row < 0 && m_linesModel->rowCount() > 0)
        row = 0;
    m_currentRef = row >= 0 ? m_lines.LineAt(m_linesModel->lineAt(row)).ref() : 0;
    if (row >= 0)
        m_lineGrid->setCurrentIndex(m_linesModel->index(row, ColItem));
    // m_refreshing is a plain flag and no counter. showCurrentLine sets and clears it too, so it
    // is called after the flag is down. It has to be called explicitly, because the row handler
    // was muted while the current cell was set.
    m_refreshing = false;
    showCurrentLine();
    applyEditability();
}

// Looked up afresh on each call, because an index kept across an added or dropped line could point
// to another line. -1 means there is no current line.
int Tfrm_SvrItemInput::CurrentLine() const
{
    return m_currentRef == 0 ? -1 : m_lines.IndexOfLine(m_currentRef);
}

// Takes a line index and not a grid row. A line that is not visible leaves the selection as it is;
// otherwise the row handler does the rest, including dropping a blank line that is left.
void Tfrm_SvrItemInput::SetCurrentLine(int index)
{
    const int row = m_linesModel->rowOf(index);
    if (row >= 0)
        m_lineGrid->setCurrentIndex(m_linesModel->index(row, ColItem));
}

// Brings a line into view even when it belongs to the other kind: the kind is switched first, and
// the ref is noted before refreshKind so that Refresh selects that row. An item type other than 1
// or 2 leaves the kind unchanged.
void Tfrm_SvrItemInput::FocusLine(int index)
{
    if (index < 0 || index >= int(m_lines.Lines().size()))
        return;
    const SaleEntryLines::Line &l = m_lines.LineAt(index);
    if (l.itemType != m_lines.ItemKind() && (l.itemType == 1 || l.itemType == 2))
        m_lines.SetItemKind(l.itemType);
    m_currentRef = l.ref();
    refreshKind();
}

void Tfrm_SvrItemInput::showCurrentLine()
{
    // The slots come first; SlotsModel keeps its scroll position when the ref is the same as
    // before and starts from the top for another line.
    m_slotsModel->reload();
    const int line = CurrentLine();
    m_refreshing = true;
    m_note->setPlainText(line >= 0 ? m_lines.LineAt(line).note : QString());
    m_refreshing = false;
    showInnerItems();
    applyEditability();
}

// Derives what is enabled and visible from the read-only settings, the options and the current
// line. It sets each state outright, so it can be called again at any time after one of these has
// changed.
void Tfrm_SvrItemInput::applyEditability()
{
    const bool hasItem = CurrentLine() >= 0 && m_lines.LineAt(CurrentLine()).itemId != 0;
    const SaleEntryLines::Options &o = m_lines.options();
    m_lineGrid->setStyleSheet(m_readOnly ? QStringLiteral("QTableView { background: #ffffe1; }") : QString());
    m_slotGrid->setEnabled(hasItem && !m_employeesReadOnly);
    m_note->setEnabled(hasItem && !m_employeesReadOnly && !m_readOnly);
    m_note->setVisible(m_noteShown);
    // With a single entry there is nothing to choose.
    m_billChooser->setEnabled(m_billChooser->count() > 1);
    m_lineGrid->setColumnHidden(ColOrgPrice, !o.showOrgPrice);
    m_lineGrid->setColumnHidden(ColArrange, !m_dispatchEnabled);
    m_detailsLink->setEnabled(m_lines.HasEntries() && o.canShowGainParam);
    m_addLink->setEnabled(!m_readOnly);
    m_deleteLink->setEnabled(hasItem && !m_readOnly);
    // Columns are just hidden here, never shown: which pair is visible is up to showValuePair, and
    // showing columns here would undo the cashier's choice of pair.
    for (int c = ColGainRate; c <= ColTurnoverValue; ++c)
        if (!o.canShowGainParam)
            m_slotGrid->setColumnHidden(c, true);
    m_pairBar->setVisible(m_areaTabs->currentIndex() == 0);
    for (QAbstractButton *b : m_valuePairs->buttons())
        b->setVisible(o.canShowGainParam);
    QHeaderView *header = m_lineGrid->horizontalHeader();
    header->resizeSection(ColUnion, 28);
    header->resizeSection(ColPaid, 28);
    header->resizeSection(ColItem, 150);
    for (int c : {ColAmount, ColOrgPrice, ColPrice, ColTotal, ColDiscount, ColAfterDiscount})
        header->resizeSection(c, c == ColAmount || c == ColDiscount ? 48 : 66);
    header->resizeSection(ColEmployee, fontMetrics().horizontalAdvance(QLatin1Char('0')) * (o.showOrgPrice ? 10 : 16));
    header->setSectionResizeMode(ColEmployee, QHeaderView::Stretch);
    header->resizeSection(ColArrange, 28);
}

// The six columns form three pairs standing side by side. Counted from ColGainRate, columns 0 and
// 1 give pair 0, 2 and 3 give pair 1, and 4 and 5 give pair 2; the other two pairs are hidden.
// Without the right to see these figures it does nothing, and applyEditability keeps all six
// hidden.
void Tfrm_SvrItemInput::showValuePair(int pair)
{
    if (!m_lines.options().canShowGainParam)
        return;
    for (int c = ColGainRate; c <= ColTurnoverValue; ++c)
        m_slotGrid->setColumnHidden(c, (c - ColGainRate) / 2 != pair);
}

void Tfrm_SvrItemInput::toggleNote()
{
    m_noteShown = !m_noteShown;
    m_noteButton->setText(m_noteShown ? QStringLiteral("隐") : QStringLiteral("备"));
    m_noteButton->setToolTip(m_noteShown ? QStringLiteral("隐藏项目备注") : QStringLiteral("显示项目备注"));
    m_note->setVisible(m_noteShown);
}

// Runs one change of a line and posts it, and tells whether the change was kept. An Exception from
// the change or from the posting is shown, and the line goes back to the copy taken at the start.
// Refresh is queued on each way out, because the grid is still inside its own edit when a model's
// setData calls this, and a model reset would pull the cell from under it.
bool Tfrm_SvrItemInput::EditLine(int index, const std::function<void()> &change)
{
    // A copy and not a reference: change() alters the stored line, and the copy is what
    // RestoreLine puts back.
    const SaleEntryLines::Line saved = m_lines.LineAt(index);
    try {
        change();
        // A row still without an item takes no figure: posting would drop
        // it under the grid's feet. It stays blank for the item to be
        // picked, and leaving it drops it as before.
        if (saved.itemId == 0 && m_lines.IndexOfLine(saved.ref()) == index && m_lines.LineAt(index).itemId == 0) {
            m_lines.RestoreLine(index, saved);
            QMetaObject::invokeMethod(this, &Tfrm_SvrItemInput::Refresh, Qt::QueuedConnection);
            return false;
        }
        m_lines.PostLine(index);
    } catch (const Exception &e) {
        // The index is checked against the ref before restoring, because the line may have been
        // removed meanwhile, and the copy would then overwrite the line that moved up into its
        // place.
        if (m_lines.IndexOfLine(saved.ref()) == index)
            m_lines.RestoreLine(index, saved);
        MessageService::error(e.message(), QString(), this);
        QMetaObject::invokeMethod(this, &Tfrm_SvrItemInput::Refresh, Qt::QueuedConnection);
        return false;
    }
    QMetaObject::invokeMethod(this, &Tfrm_SvrItemInput::Refresh, Qt::QueuedConnection);
    return true;
}

// Like EditLine it shows a refusal and reports it as false, but it takes no copy of the line and
// does not post it.
bool Tfrm_SvrItemInput::EditSlot(const std::function<void()> &change)
{
    bool done = true;
    try {
        change();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        done = false;
    }
    // The models are rebuilt once the view has finished its edit.
    QMetaObject::invokeMethod(this, &Tfrm_SvrItemInput::Refresh, Qt::QueuedConnection);
    return done;
}

void Tfrm_SvrItemInput::commitOpenEditors()
{
    // The tab bar takes no focus, so an editor still open in a grid would
    // hand its value over only after the grids were reloaded for the other
    // kind, to a view that no longer knows it: the value would be lost.
    QWidget *focused = QApplication::focusWidget();
    for (QTableView *view : {m_lineGrid, m_slotGrid}) {
        // The focus may sit on a widget inside the editor, so the search climbs until it meets a
        // direct child of the viewport, which is the editor itself. If the climb runs out of
        // parents, this grid has no focused editor.
        QWidget *editor = focused;
        while (editor && editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
        if (!editor)
            continue;
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
        if (!delegate)
            continue;
        // The view listens to these signals as if the cashier had left the cell: the value is
        // written to the model first, and then the editor is closed. NoHint keeps the view from
        // opening the next cell.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Posting a line without an item drops it, so after this the current line is either one with an
// item or none. Line indexes taken earlier may be wrong then. The grids are not updated here; the
// callers refresh after their own change.
void Tfrm_SvrItemInput::postPending()
{
    const int line = CurrentLine();
    if (line >= 0 && m_lines.LineAt(line).itemId == 0) {
        m_lines.PostLine(line);
        m_currentRef = 0;
    }
}

void Tfrm_SvrItemInput::AppendLine()
{
    if (m_readOnly)
        return;
    // Dropping the blank line first means that pressing the link twice leaves one blank line and
    // not two.
    postPending();
    const int line = m_lines.NewLine();
    m_currentRef = m_lines.LineAt(line).ref();
    Refresh();
    m_lineGrid->setFocus();
    // The row can be found just after Refresh has reloaded the model, as the new line was not in
    // the map before.
    const int row = m_linesModel->rowOf(line);
    if (row >= 0)
        m_lineGrid->setCurrentIndex(m_linesModel->index(row, ColItem));
}

// Checks read-only and asks the cashier. RemoveLine does neither, so code that calls it directly
// has to do so itself.
void Tfrm_SvrItemInput::DeleteLine()
{
    const int line = CurrentLine();
    if (line < 0 || m_readOnly)
        return;
    if (MessageService::question(QStringLiteral("确定删除当前消费项目 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    RemoveLine(line);
}

// For a dispatched line the cashier decides about the dispatch: yes cancels it first, and if that
// fails the line stays; no deletes the line and leaves the dispatch as it is.
void Tfrm_SvrItemInput::RemoveLine(int line)
{
    if (line < 0 || line >= int(m_lines.Lines().size()))
        return;
    if (m_lines.LineAt(line).arrangeId > 0 && m_lines.ItemArrange()
        && MessageService::question(QStringLiteral("该项目之前已做过派工，是否撤销之前的派工 ?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               == MessageService::Answer::Yes) {
        try {
            m_lines.CancelLineArrange(line);
        } catch (const Exception &e) {
            MessageService::error(e.message(), QString(), this);
            return;
        }
    }
    m_lines.DeleteLine(line);
    // The deleted line can no longer be current; Refresh moves to the first row.
    m_currentRef = 0;
    Refresh();
}

void Tfrm_SvrItemInput::AddItem(int itemId)
{
    const int line = CurrentLine();
    // A blank current line takes the item itself. With -1 there is no line to fill, so an item
    // picked while a filled line is current does not replace that line's item.
    const int editing = line >= 0 && m_lines.LineAt(line).itemId == 0 ? line : -1;
    try {
        const int added = m_lines.AddItem(itemId, editing);
        m_currentRef = m_lines.LineAt(added).ref();
    } catch (const Exception &e) {
        // The stock refused the item: the new line goes again.
        const int made = m_lines.Lines().empty() ? -1 : int(m_lines.Lines().size()) - 1;
        if (made >= 0 && m_lines.LineAt(made).id == 0 && m_lines.LineAt(made).itemId == itemId)
            m_lines.DeleteLine(made);
        m_currentRef = 0;
        MessageService::error(e.message(), QString(), this);
    }
    Refresh();
}

void Tfrm_SvrItemInput::RefreshLinePayMarks()
{
    // The payment side calls this from inside its totals hook too; the
    // grid is redrawn once that hook is done.
    if (m_inTotals)
        return;
    Refresh();
}

// ---- the cashier window's steps --------------------------------------------------------

void Tfrm_SvrItemInput::ReadCashierOptions()
{
    // The setting says read-only and the method takes editable, hence the negation.
    SetPriceEditable(!m_sale.GetFlag(SaleSettings::IsPriceReadOnly));
    // Just the value 2 starts with products; any other value starts with services.
    SetItemType(m_sale.GetNumber(SaleSettings::SaleBillStartItemMode) == 2 ? 2 : 1);
}

// Each call adds two more actions to the grid's context menu, so it is meant to be called once for
// a frame. Both callbacks are copied into the connections and are cut off when the frame goes.
void Tfrm_SvrItemInput::OfferLineCommands(const std::function<void()> &add, const std::function<void()> &remove)
{
    m_lineGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *addAction = new QAction(QStringLiteral("增加空行"), m_lineGrid);
    QAction *removeAction = new QAction(QStringLiteral("删除此行"), m_lineGrid);
    connect(addAction, &QAction::triggered, this, add);
    connect(removeAction, &QAction::triggered, this, remove);
    m_lineGrid->addAction(addAction);
    m_lineGrid->addAction(removeAction);
}

void Tfrm_SvrItemInput::FocusLines()
{
    m_lineGrid->setFocus();
}

// Saves the lines in a transaction of their own. SaveEntries passes its exception on, so a failed
// save leaves RunInTransaction by exception and not as if it had succeeded.
void Tfrm_SvrItemInput::SaveLinesApart(int billId)
{
    m_sale.RunInTransaction([&] { SaveEntries(billId); });
}

int Tfrm_SvrItemInput::PickKind() const
{
    return m_kindTabs->currentIndex() == 1 ? 2 : 1;
}

// The grids are redrawn after a refusal as well, so they show whatever state the lines are in.
void Tfrm_SvrItemInput::RefreshItemOperates()
{
    try {
        m_lines.RefreshItemOperates();
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
    Refresh();
}

void Tfrm_SvrItemInput::ShowBillGainDetails()
{
    const std::vector<SaleEntryLines::GainDetail> details = m_lines.BillGainDetails(!m_employeesReadOnly);
    if (details.empty()) {
        MessageService::information(QStringLiteral("当前尚未设置员工提成"), MessageService::hintCaption(), this);
        return;
    }
    const int line = CurrentLine();
    Tfm_BillGainDetails::Execute(details, true, m_lines.options().calcItemGainType.trimmed() == QLatin1String("1"),
                                 this);
    if (line >= 0)
        SetCurrentLine(line);
}

bool Tfrm_SvrItemInput::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell is edited its editor has the keys; the grid sees them
    // only between edits.
    if (watched == m_lineGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys that give no text or more than one character, such as the arrows, become a null
        // character, which is no letter, and so pass on to the grid.
        const QChar c = text.size() == 1 ? text.at(0) : QChar();
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        // A letter opens the short-code picker. Digits are not caught, so they open the cell
        // editor through the AnyKeyPressed trigger, and a code can be typed. Combinations with
        // Ctrl or Alt stay free for shortcuts.
        if (letter && !m_readOnly && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int itemId = itemPicker().Execute(c.toLower(), m_lines.ItemKind(), false);
            if (itemId > 0)
                AddItem(itemId);
            // The letter is used up even when nothing was picked; passed on, it would open the
            // cell editor with that letter in it.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter walks the cells the way Tab does.
            const QModelIndex at = m_lineGrid->currentIndex();
            // Hidden columns, such as the original price when it is switched off, are stepped
            // over. Past the last column the cursor goes to the item column of the next row, and
            // on the last row it stays where it is.
            int column = at.column() + 1;
            while (column < LineColumnCount && m_lineGrid->isColumnHidden(column))
                ++column;
            if (column < LineColumnCount)
                m_lineGrid->setCurrentIndex(m_linesModel->index(at.row(), column));
            else if (at.row() + 1 < m_linesModel->rowCount())
                m_lineGrid->setCurrentIndex(m_linesModel->index(at.row() + 1, ColItem));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quellix

namespace quellix {

// ---- dispatch -----------------------------------------------------------------------------

void Tfrm_SvrItemInput::SetItemArrange(IItemArrange *arrange, bool dispatchEnabled)
{
    m_lines.SetItemArrange(arrange);
    // The dispatch column needs both the switch and an interface to work with. The lines get the
    // interface even with the switch off, so RemoveLine can still offer to cancel an earlier
    // dispatch.
    m_dispatchEnabled = dispatchEnabled && arrange;
    if (m_lines.IsLoaded())
        Refresh();
}

// Runs a command, for instance one sent by the dispatch dialog, on the current line. The line is
// read after postPending, which may have dropped a blank one; the command then gets -1. An
// exception goes on to the caller after the grids are up to date.
void Tfrm_SvrItemInput::HandleItemCommand(const QString &command)
{
    postPending();
    const int line = CurrentLine();
    try {
        m_lines.HandleItemCommand(line, command);
    } catch (...) {
        Refresh();
        throw;
    }
    if (Tvx_StrTools::GetParamValue(command, QStringLiteral("Command")) == QLatin1String("ItemModeChanged")) {
        // The command may have changed the kind, so the tab has to follow it, which Refresh alone
        // does not do.
        refreshKind();
        return;
    }
    Refresh();
}

// The dispatch state is read before the dialog opens, and if that fails there is a message and no
// dialog. Commands given in the dialog come back through HandleItemCommand while it is open.
void Tfrm_SvrItemInput::OpenArrangeDialog()
{
    const int line = CurrentLine();
    if (m_readOnly || line < 0 || !m_lines.ItemArrange())
        return;
    SaleEntryLines::ArrangeState state;
    try {
        state = m_lines.LineArrangeState(line);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        return;
    }
    Tfm_BillItemArrangeOperate::Execute(state.arrangeId, state.status, *m_lines.ItemArrange(),
                                        [this](const QString &command) { HandleItemCommand(command); },
                                        state.changed, this);
}

// A picker given by SetItemPicker is used first; otherwise one is made on first use and kept.
// m_picker then points to the object m_ownPicker holds. Being a member, it is destroyed before the
// base class deletes the child widgets, so it is not deleted twice.
Tfm_SelectItemTool &Tfrm_SvrItemInput::itemPicker()
{
    if (!m_picker) {
        m_ownPicker = std::make_unique<Tfm_SelectItemTool>(this);
        m_ownPicker->SetSource(&m_sale);
        m_picker = m_ownPicker.get();
    }
    return *m_picker;
}

void Tfrm_SvrItemInput::OpenConsumeItemInput(Tfm_ConsumeItemInput &dialog, int kind)
{
    if (m_readOnly)
        return;
    postPending();
    // The dialog works on this frame's lines of the bill shown now; unbound
    // it opened nothing at all.
    dialog.Bind(this);
    // The settings are handed over at each opening, since they may have changed since the dialog
    // was last used.
    dialog.SetPriceEditable(m_priceEditable);
    dialog.SetDispatchEnabled(m_dispatchEnabled);
    dialog.SetItemPicker(&itemPicker());
    dialog.OnCommand = [this](const QString &command) { HandleItemCommand(command); };
    dialog.Execute(kind);
    // The dialog belongs to the caller and may outlive this frame, so it must not keep a callback
    // that captures the frame.
    dialog.OnCommand = nullptr;
    Refresh();
}

// ---- package contents ----------------------------------------------------------------------

void Tfrm_SvrItemInput::showInnerItems()
{
    // Held to the end, because filling the table and setting the date both raise signals whose
    // handlers would store the values back into the line.
    m_refreshing = true;
    const int line = CurrentLine();
    const SaleEntryLines::Item *item = line >= 0 ? m_lines.FindItem(m_lines.LineAt(line).itemId) : nullptr;
    const bool package = item && item->isPackage;
    // Maps table rows to positions in InnerItems, which storeInnerItem and DeleteInnerItem rely
    // on. It is valid until inner items are added or deleted.
    m_innerRows = line >= 0 ? m_lines.LineInnerItems(m_lines.LineAt(line).ref()) : std::vector<int>();
    m_noInner->setVisible(!package);
    for (QWidget *w : std::initializer_list<QWidget *>{m_innerGrid, m_addInner, m_deleteInner, m_packageDate})
        w->setVisible(package);
    m_innerGrid->setRowCount(int(m_innerRows.size()));
    for (std::size_t r = 0; r < m_innerRows.size(); ++r) {
        const SaleEntryLines::InnerItem &in = m_lines.InnerItems()[std::size_t(m_innerRows[r])];
        // The type decides whether the amount can be edited: for an entry that is not of
        // InnerItemType just the money, and the date if it may have one, are open.
        const bool recharge = in.type != SaleEntryLines::InnerItemType;
        const bool dated = m_lines.InnerItemCanLifeLimit(in);
        const QString texts[] = {QString::number(r + 1), m_lines.InnerItemName(in), SaleEntryLines::InnerItemAmountText(in),
                                 svrMoneyText(in.money),
                                 dated ? in.lifeLimitDate.left(10) : m_lines.InnerItemDateText(in)};
        for (int c = 0; c < 5; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            // Column 2 is the amount, 3 the money and 4 the date. The row number and the name are
            // never editable.
            const bool editable = !m_readOnly && ((c == 2 && !recharge) || c == 3 || (c == 4 && dated));
            cell->setFlags(editable ? cell->flags() | Qt::ItemIsEditable : cell->flags() & ~Qt::ItemIsEditable);
            if (!editable)
                cell->setBackground(kInfoBk);
            m_innerGrid->setItem(int(r), c, cell);
        }
    }
    const QDate date = line >= 0 ? QDate::fromString(m_lines.LineAt(line).packageLifeLimitDate.left(10), QStringLiteral("yyyy-MM-dd"))
                                 : QDate();
    m_packageDate->setDate(date.isValid() ? date : m_packageDate->minimumDate());
    m_addInner->setEnabled(package && !m_readOnly);
    m_deleteInner->setEnabled(package && !m_readOnly && !m_innerRows.empty());
    m_packageDate->setEnabled(package && !m_readOnly);
    m_refreshing = false;
}

// Stores the whole row after a change in one cell, because SetInnerItem takes amount, money and
// date together. A cell that is missing reads as empty, and a date that cannot be read is stored
// as no date.
void Tfrm_SvrItemInput::storeInnerItem(int row)
{
    if (row < 0 || row >= int(m_innerRows.size()))
        return;
    const auto text = [this, row](int c) { return m_innerGrid->item(row, c) ? m_innerGrid->item(row, c)->text().trimmed() : QString(); };
    const double amount = text(2).toDouble();
    const double money = text(3).toDouble();
    const QDate date = QDate::fromString(text(4), QStringLiteral("yyyy-MM-dd"));
    try {
        m_lines.SetInnerItem(m_innerRows[std::size_t(row)], amount, money,
                             date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00") : QString());
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
    }
    // Queued because this runs inside the table's itemChanged signal, and rebuilding the table now
    // would delete the very cell that is reporting its change. The rebuild also brings back the
    // stored values after a refusal.
    QMetaObject::invokeMethod(this, &Tfrm_SvrItemInput::showInnerItems, Qt::QueuedConnection);
}

// Needs the ChooseInnerItem callback, which fills in kind and id and returns false when nothing
// was chosen; without a callback the button does nothing.
void Tfrm_SvrItemInput::AddInnerItem()
{
    const int line = CurrentLine();
    if (line < 0 || m_readOnly || !ChooseInnerItem)
        return;
    int kind = 0;
    int id = 0;
    if (!ChooseInnerItem(kind, id))
        return;
    int added = -1;
    try {
        added = m_lines.AddInnerItem(line, kind, id);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        return;
    }
    showInnerItems();
    m_innerGrid->setFocus();
    // The new entry is found by its position in InnerItems and gets the cursor on its first
    // editable figure: the amount for an item, the money for the other types, whose amount is
    // locked.
    for (std::size_t r = 0; r < m_innerRows.size(); ++r)
        if (m_innerRows[r] == added)
            m_innerGrid->setCurrentCell(int(r), kind == SaleEntryLines::InnerItemType ? 2 : 3);
}

void Tfrm_SvrItemInput::DeleteInnerItem()
{
    const int row = m_innerGrid->currentRow();
    if (m_readOnly || row < 0 || row >= int(m_innerRows.size()))
        return;
    // Deleting shifts the positions kept in m_innerRows, so the table is rebuilt straight away.
    m_lines.DeleteInnerItem(m_innerRows[std::size_t(row)]);
    showInnerItems();
}

} // namespace quellix
