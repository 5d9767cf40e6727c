/*
 * Maintains the kinds of extra card account and, for the selected kind, the items its money may
 * and may not pay for. m_editing holds the categories and m_shown maps grid rows to them. A change
 * in a cell copies the row's category into m_edit, which stays apart until PostEdit saves or drops
 * it or CancelEdit discards it. Leaving the row, adding, changing the status, toggling the
 * disabled ones and closing call PostEdit first and stop when it returns false. Rules are stored
 * at once by the panel buttons, and LoadRules and SetButtons then bring the panels and buttons in
 * line with the current row.
 */
#include "Tfm_CardExtraAccountCateSetting.h"

#include "cards/CardStores.h"
#include "Tfm_ExtraAccountCateItemPriceSetting.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_DateTimeTools.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

using Cate = CardExtraAccountCateEditing::Cate;

// The order must follow the header labels set in the constructor, and the column count there must
// equal the number of values here.
enum CateColumn { ColCode, ColName, ColGlobal, ColFundOnce, ColDays, ColDate, ColStatus };

// In a dialog, an auto-default button could be clicked by Enter; turning that off keeps Enter in
// the grid from starting an action.
QPushButton *cateButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

Tfm_CardExtraAccountCateSetting::Tfm_CardExtraAccountCateSetting(const CardTypeServices &services, QWidget *parent)
    : QDialog(parent), m_s(services), m_items(services.stores.ExtraAccountItems()), m_editing(services.server, m_items)
{
    setObjectName(QStringLiteral("fmCardExtraAccountCateSetting"));
    setWindowTitle(QStringLiteral("定制套餐卡附加卡金账户种类"));

    auto *cateBox = new QGroupBox(QStringLiteral(" 附加卡金账户种类"), this);
    m_grid = new QTableWidget(cateBox);
    m_grid->setObjectName(QStringLiteral("gridCates"));
    m_grid->setColumnCount(7);
    // The validity columns share the title "有效周期" above their own.
    const QString validity = QStringLiteral("有效周期");
    m_grid->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("账户名称"), QStringLiteral("公共种类"),
                                       QStringLiteral("仅充一次"), validity + QStringLiteral("\n天数"),
                                       validity + QStringLiteral("\n到期日期"), QStringLiteral("状态")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    m_addCate = cateButton(QStringLiteral("增加账户种类"), "btnAddCate", this);
    m_disable = cateButton(QStringLiteral("禁用账户种类"), "btnDisable", this);
    m_enable = cateButton(QStringLiteral("启用账户种类"), "btnEnable", this);
    m_save = cateButton(QStringLiteral("保存记录"), "btnSave", this);
    m_cancel = cateButton(QStringLiteral("取消修改"), "btnCancel", this);
    m_prices = cateButton(QStringLiteral("设置账户种类对应的项目价格"), "btnPrices", this);
    m_showDisabled = new QCheckBox(QStringLiteral("显示被禁用的账户种类"), this);
    m_showDisabled->setObjectName(QStringLiteral("chkShowDisabled"));
    auto *cateButtons = new QHBoxLayout;
    for (QPushButton *b : {m_addCate, m_disable, m_enable, m_save, m_cancel, m_prices})
        cateButtons->addWidget(b);
    cateButtons->addStretch(1);
    cateButtons->addWidget(m_showDisabled);
    auto *cateLayout = new QVBoxLayout(cateBox);
    cateLayout->addWidget(m_grid, 1);
    cateLayout->addLayout(cateButtons);

    auto *allowedBox = new QGroupBox(QStringLiteral("本种类卡金允许消费的项目"), this);
    auto *forbiddenBox = new QGroupBox(QStringLiteral("本种类卡金不允许消费的项目"), this);
    // Each panel's type must already be set here, because BuildRulePanel ends by filling the
    // choices for that type.
    BuildRulePanel(m_allowed, QStringLiteral("allowed"), allowedBox);
    BuildRulePanel(m_forbidden, QStringLiteral("forbidden"), forbiddenBox);
    auto *panels = new QHBoxLayout;
    panels->addWidget(allowedBox);
    panels->addWidget(forbiddenBox);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cateBox, 1);
    layout->addLayout(panels, 1);
    setFixedSize(900, 640);

    connect(m_addCate, &QPushButton::clicked, this, [this] { AddCate(); });
    connect(m_disable, &QPushButton::clicked, this, [this] { SetStatus(1); });
    connect(m_enable, &QPushButton::clicked, this, [this] { SetStatus(0); });
    connect(m_save, &QPushButton::clicked, this, [this] { PostEdit(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelEdit(); });
    connect(m_prices, &QPushButton::clicked, this, [this] { ShowItemPrices(); });
    connect(m_showDisabled, &QCheckBox::toggled, this, [this] {
        // Read before PostEdit, which refills the grid and may move the selection. A new category
        // has no id yet, so after it is saved the first row is selected.
        const std::optional<Cate> current = CurrentCate();
        if (m_edit && !PostEdit())
            return;
        FillGrid(current ? current->id : std::nullopt);
    });
    // The table emits this for changes made by code as well, so m_filling must be set around every
    // fill.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) { CellChanged(row, column); });
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) { CurrentRowChanged(row, previous); });
    // The price dialog is reached through this function member, and ShowItemPrices calls whatever
    // it holds.
    OpenItemPrices = [this](int cateId, const QString &name) {
        Tfm_ExtraAccountCateItemPriceSetting::ShowItemPriceSetting(m_s, cateId, name, this);
    };

    // The loading runs none of the checks of a save.
    m_editing.Load();
    // Needs the loaded categories, and also brings up the rules and button states of the first
    // row.
    FillGrid();
}

Tfm_CardExtraAccountCateSetting::~Tfm_CardExtraAccountCateSetting() = default;

void Tfm_CardExtraAccountCateSetting::ShowExtraAccountCateSetting(const CardTypeServices &services, QWidget *parent)
{
    Tfm_CardExtraAccountCateSetting dialog(services, parent);
    dialog.exec();
}

// Builds one of the two rule panels and ties its buttons to it. The panels differ in their type,
// titles and rules, so the handlers take the panel as a parameter.
void Tfm_CardExtraAccountCateSetting::BuildRulePanel(RulePanel &panel, const QString &title, QWidget *box)
{
    panel.category = new QComboBox(box);
    panel.category->setObjectName(title + QStringLiteral("Category"));
    panel.choice = new QComboBox(box);
    panel.choice->setObjectName(title + QStringLiteral("Choice"));
    panel.grid = new QTableWidget(box);
    panel.grid->setObjectName(title + QStringLiteral("Rules"));
    panel.grid->setColumnCount(2);
    panel.grid->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("项目名称")});
    panel.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panel.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    panel.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    panel.grid->verticalHeader()->setVisible(false);
    panel.grid->horizontalHeader()->setStretchLastSection(true);
    panel.add = cateButton(QStringLiteral("加入项目"), "btnAddRule", box);
    panel.remove = cateButton(QStringLiteral("清除项目"), "btnRemoveRule", box);
    panel.clear = cateButton(QStringLiteral("清除全部"), "btnClearRules", box);
    auto *choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("项目种类"), box), 0, 0);
    choices->addWidget(panel.category, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("选择项目"), box), 1, 0);
    choices->addWidget(panel.choice, 1, 1);
    choices->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(panel.add);
    buttons->addWidget(panel.remove);
    buttons->addWidget(panel.clear);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(choices);
    layout->addWidget(panel.grid, 1);
    layout->addLayout(buttons);

    // The value 0 is handed to RuleChoices while no category is chosen.
    panel.category->addItem(QStringLiteral("[项目分类]"), 0);
    for (const ExtraAccountCateItems::Choice &c : m_items.ItemCategories(true, true, true))
        panel.category->addItem(c.text, c.id);
    // The handlers keep this pointer, so the panel must live as long as the dialog, as the members
    // m_allowed and m_forbidden do.
    RulePanel *p = &panel;
    connect(panel.category, &QComboBox::currentIndexChanged, this, [this, p] { FillRuleChoices(*p); });
    connect(panel.add, &QPushButton::clicked, this, [this, p] { AddRule(*p); });
    connect(panel.remove, &QPushButton::clicked, this, [this, p] { RemoveRule(*p); });
    connect(panel.clear, &QPushButton::clicked, this, [this, p] { ClearRules(*p); });
    // The combo was filled before its signal was connected, so the first list of choices is loaded
    // by hand.
    FillRuleChoices(panel);
}

void Tfm_CardExtraAccountCateSetting::Refuse(const QString &text)
{
    MessageService::warning(text, MessageService::hintCaption(), this);
}

// Gives the categories in grid order, with the row in edit as the user has typed it so far. The
// edit test has to come first: the row of a new category has no entry in m_shown, and looking it
// up would run past the end.
QList<Cate> Tfm_CardExtraAccountCateSetting::ShownCates() const
{
    QList<Cate> out;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        out.append(m_edit && row == m_editRow ? *m_edit : m_editing.Cates().at(m_shown.at(row)));
    return out;
}

// Returns a copy, empty when no row is selected. For a row in edit it is the unsaved state, whose
// id is empty if the category is new; callers that need a stored category must check the id.
std::optional<Cate> Tfm_CardExtraAccountCateSetting::CurrentCate() const
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount())
        return std::nullopt;
    if (m_edit && row == m_editRow)
        return m_edit;
    return m_editing.Cates().at(m_shown.at(row));
}

void Tfm_CardExtraAccountCateSetting::FillRowCells(int row, const Cate &c)
{
    // The old value is restored at the end, not simply set to false, because FillGrid calls this
    // with the flag already on and still has rows to fill.
    const bool wasFilling = m_filling;
    m_filling = true;
    const auto cell = [&](int column, const QString &text, bool editable) {
        auto *item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (editable)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        m_grid->setItem(row, column, item);
        return item;
    };
    const auto check = [&](int column, bool on, bool editable) {
        QTableWidgetItem *item = cell(column, QString(), false);
        // Without the user-checkable flag the box still shows its state but cannot be clicked. The
        // cell is never text-editable, so a check column takes no typing.
        item->setFlags(editable ? item->flags() | Qt::ItemIsUserCheckable : item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // The shared column is read-only (info colour) unless this shop may share.
        if (!editable)
            item->setBackground(palette().color(QPalette::ToolTipBase));
    };
    cell(ColCode, c.code, false);
    cell(ColName, c.name, true);
    check(ColGlobal, c.isGlobal, m_editing.CanSetGlobal());
    check(ColFundOnce, c.fundOnceOnly, true);
    // No limit in days shows as an empty cell, while a stored 0 would show as "0". CellChanged
    // reads an empty cell back as no limit.
    cell(ColDays, c.lifeDays ? QString::number(*c.lifeDays) : QString(), true);
    cell(ColDate, c.lifeDate.isValid() ? c.lifeDate.toString(QStringLiteral("yy-MM-dd")) : QString(), true);
    cell(ColStatus, c.status == 0 ? QStringLiteral("启用") : QStringLiteral("禁用"), false);
    m_filling = wasFilling;
}

// Rebuilds the rows from the stored categories. With the statuses 0, 1, 0 and disabled ones
// hidden, m_shown becomes {0, 2}, so grid row 1 is category 2. A new category in m_edit gets one
// more row at the end, here row 2, without an entry in m_shown.
void Tfm_CardExtraAccountCateSetting::FillGrid(std::optional<int> keepId)
{
    // Resizing and filling the table emit change signals; the flag makes CellChanged and
    // CurrentRowChanged ignore them, so no edit starts by itself.
    m_filling = true;
    m_shown.clear();
    const QList<Cate> &cates = m_editing.Cates();
    int current = 0;
    for (int i = 0; i < cates.size(); ++i) {
        if (cates.at(i).status != 0 && !m_showDisabled->isChecked())
            continue;
        // If keepId is not among the shown rows, as after disabling a category while disabled ones
        // are hidden, current stays 0 and the first row is selected.
        if (keepId && cates.at(i).id == keepId)
            current = int(m_shown.size());
        m_shown.append(i);
    }
    const bool adding = m_edit && !m_edit->id;
    m_grid->setRowCount(int(m_shown.size()) + (adding ? 1 : 0));
    for (int row = 0; row < m_shown.size(); ++row)
        FillRowCells(row, m_edit && row == m_editRow ? *m_edit : cates.at(m_shown.at(row)));
    if (adding) {
        // The row in edit is known only now, after the visible categories have been counted.
        m_editRow = int(m_shown.size());
        FillRowCells(m_editRow, *m_edit);
        current = m_editRow;
    }
    m_grid->resizeColumnToContents(ColCode);
    m_filling = false;
    {
        // m_filling is off again, so the signals are blocked instead; rules and buttons are then
        // brought up to date once, below.
        const QSignalBlocker block(m_grid);
        if (m_grid->rowCount() > 0)
            m_grid->setCurrentCell(current, ColName);
    }
    LoadRules();
    SetButtons();
}

// Takes a user's change into m_edit. The first change on a row starts the edit; later ones add to
// it, since moving to another row posts the edit first.
void Tfm_CardExtraAccountCateSetting::CellChanged(int row, int column)
{
    if (m_filling || row < 0)
        return;
    if (!m_edit) {
        // Safe to index by row, because a row without an entry in m_shown exists only while m_edit
        // is set.
        m_edit = m_editing.Cates().at(m_shown.at(row));
        m_editRow = row;
    }
    QTableWidgetItem *item = m_grid->item(row, column);
    try {
        switch (column) {
        case ColName: m_edit->name = item->text(); break;
        case ColGlobal: m_edit->isGlobal = item->checkState() == Qt::Checked; break;
        case ColFundOnce: m_edit->fundOnceOnly = item->checkState() == Qt::Checked; break;
        case ColDays: {
            bool ok = false;
            // "30" gives 30 days; an empty cell or text such as "abc" is passed on as no limit.
            const int days = item->text().trimmed().toInt(&ok);
            CardExtraAccountCateEditing::SetLifeDays(*m_edit, ok ? std::optional<int>(days) : std::nullopt);
            break;
        }
        case ColDate: CardExtraAccountCateEditing::SetLifeDate(*m_edit, Tvx_DateTimeTools::GridCellDate(item->text())); break;
        default: break;
        }
    } catch (const Exception &e) {
        // Redrawn before the message opens, so the refused text is already replaced by the value
        // m_edit kept.
        FillRowCells(row, *m_edit);
        Refuse(e.message());
    }
    // Shows the values as stored in m_edit, so " 30 " becomes "30" and a date gets its usual
    // format. It replaces the row's items, so the item pointer must not be used after this.
    FillRowCells(row, *m_edit);
    SetButtons();
}

// True means that no edit is open any more, which includes an edit dropped because the category
// may not be changed. False means that saving failed and m_edit is still there, so callers must
// stop.
bool Tfm_CardExtraAccountCateSetting::PostEdit()
{
    if (!m_edit)
        return true;
    try {
        CardExtraAccountCateEditing::CheckModifiable(*m_edit);
    } catch (const Exception &e) {
        // A category this shop may not change: the edit is dropped.
        const std::optional<int> id = m_edit->id;
        // Cleared before FillGrid, which would otherwise draw the edit again instead of the stored
        // values.
        m_edit.reset();
        m_editRow = -1;
        FillGrid(id);
        Refuse(e.message());
        return true;
    }
    try {
        // Saving works on a copy, so a failure leaves m_edit as the user typed it. The copy's id
        // is then used to select the saved row.
        Cate saved = *m_edit;
        m_editing.Save(saved);
        m_edit.reset();
        m_editRow = -1;
        FillGrid(saved.id);
        return true;
    } catch (const Exception &e) {
        // Left in edit so the user may correct or cancel it.
        Refuse(e.message());
        return false;
    }
}

// Brings back the stored values. A new category has no id, so its row disappears and the first row
// is selected.
void Tfm_CardExtraAccountCateSetting::CancelEdit()
{
    if (!m_edit)
        return;
    const std::optional<int> id = m_edit->id;
    m_edit.reset();
    m_editRow = -1;
    FillGrid(id);
}

void Tfm_CardExtraAccountCateSetting::AddCate()
{
    if (m_edit && !PostEdit())
        return;
    // Exists only in m_edit until PostEdit saves it; FillGrid puts it in the last row and selects
    // it.
    m_edit = CardExtraAccountCateEditing::NewCate();
    FillGrid();
    m_grid->setFocus();
}

// Handles a move to another row. An open edit is posted first; without one, or on the edited row
// itself, the rules and buttons are simply refreshed.
void Tfm_CardExtraAccountCateSetting::CurrentRowChanged(int row, int previous)
{
    if (m_filling)
        return;
    if (m_edit && row != m_editRow) {
        // The target's id is taken before PostEdit, which rebuilds m_shown and can shift row
        // numbers. A row outside the stored ones gives no id.
        const std::optional<int> target = row >= 0 && row < m_shown.size() ? m_editing.Cates().at(m_shown.at(row)).id
                                                                             : std::nullopt;
        if (!PostEdit()) {
            // Goes back to the edited row with signals blocked, so that this method is not entered
            // again.
            const QSignalBlocker block(m_grid);
            m_grid->setCurrentCell(m_editRow, ColName);
            return;
        }
        // PostEdit has selected the row it saved, so a second fill moves the selection to the row
        // the user went to.
        FillGrid(target);
        return;
    }
    Q_UNUSED(previous);
    LoadRules();
    SetButtons();
}

// Sets 1 for disabled and 0 for enabled on the selected category, after a question.
void Tfm_CardExtraAccountCateSetting::SetStatus(int status)
{
    if (m_edit && !PostEdit())
        return;
    // Read after PostEdit, so a category that was new a moment ago already has its stored state
    // here.
    std::optional<Cate> current = CurrentCate();
    if (!current)
        return;
    if (MessageService::question(status == 1 ? QStringLiteral("确定设置当前账户种类为禁用状态 ?")
                                             : QStringLiteral("确定设置当前账户种类为启用状态 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    try {
        m_editing.SetStatus(*current, status);
    } catch (const Exception &e) {
        Refuse(e.message());
        return;
    }
    FillGrid(current->id);
}

// Shows the rules of the current category in both panels. Grid row and index in panel->rules are
// the same, and RemoveRule relies on this.
void Tfm_CardExtraAccountCateSetting::LoadRules()
{
    const std::optional<Cate> current = CurrentCate();
    for (RulePanel *panel : {&m_allowed, &m_forbidden}) {
        // Rules belong to a category's id, so an unsaved category shows empty lists.
        panel->rules = current && current->id ? m_items.Rules(*current->id, panel->type) : QList<ExtraAccountCateItems::Rule>();
        panel->grid->setRowCount(int(panel->rules.size()));
        for (int row = 0; row < panel->rules.size(); ++row) {
            panel->grid->setItem(row, 0, new QTableWidgetItem(QString::number(panel->rules.at(row).id)));
            panel->grid->setItem(row, 1, new QTableWidgetItem(panel->rules.at(row).text));
        }
        // Selecting the first rule lets the remove button work without a click in the list.
        if (!panel->rules.isEmpty())
            panel->grid->selectRow(0);
    }
}

void Tfm_CardExtraAccountCateSetting::FillRuleChoices(RulePanel &panel)
{
    panel.choice->clear();
    // Kind and id travel together as a point: a choice of kind 1 with id 42 is kept as (1, 42),
    // and AddRule reads x as the kind and y as the id.
    for (const ExtraAccountCateItems::Choice &c : m_items.RuleChoices(panel.type, panel.category->currentData().toInt()))
        panel.choice->addItem(c.text, QPoint(c.kind, c.id));
}

void Tfm_CardExtraAccountCateSetting::AddRule(RulePanel &panel)
{
    const std::optional<Cate> current = CurrentCate();
    // A rule needs a stored category, so nothing is added during an edit, without an id or without
    // a chosen item.
    if (m_edit || !current || !current->id || panel.choice->currentIndex() < 0)
        return;
    const QPoint rule = panel.choice->currentData().toPoint();
    m_items.AddRule(*current->id, panel.type, ExtraAccountCateItems::RuleKind(rule.x()), rule.y());
    LoadRules();
    SetButtons();
}

void Tfm_CardExtraAccountCateSetting::RemoveRule(RulePanel &panel)
{
    const int row = panel.grid->currentRow();
    if (row < 0 || row >= panel.rules.size())
        return;
    // Deleted at once and without a question, unlike ClearRules; cancelling a category edit does
    // not bring it back.
    m_items.DeleteRule(panel.rules.at(row).id);
    LoadRules();
    SetButtons();
}

// Removes the current category's rules of this panel's type after a question. An empty list
// returns before the question is asked.
void Tfm_CardExtraAccountCateSetting::ClearRules(RulePanel &panel)
{
    const std::optional<Cate> current = CurrentCate();
    if (!current || !current->id || panel.rules.isEmpty())
        return;
    if (MessageService::question(panel.type == ExtraAccountCateItems::Allowed ? QStringLiteral("确定要清除全部已指定的可消费项目 ?")
                                                                               : QStringLiteral("确定要清除全部已指定的不可消费项目 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_items.ClearRules(*current->id, panel.type);
    LoadRules();
    SetButtons();
}

void Tfm_CardExtraAccountCateSetting::ShowItemPrices()
{
    const std::optional<Cate> current = CurrentCate();
    // Prices are set per category id and name, so the category must be stored and have no open
    // edit whose name could still change.
    if (!current || !current->id || m_edit)
        return;
    try {
        OpenItemPrices(*current->id, current->name);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

// Reads panel->rules, so it has to run after LoadRules when the current row has changed.
void Tfm_CardExtraAccountCateSetting::SetButtons()
{
    const std::optional<Cate> current = CurrentCate();
    // Stored and not in edit. Such a category can be disabled or priced while its status is 0, and
    // enabled otherwise; adding rules is possible in both states.
    const bool saved = current && current->id && !m_edit;
    m_disable->setEnabled(saved && current->status == 0);
    m_prices->setEnabled(saved && current->status == 0);
    m_enable->setEnabled(saved && current->status != 0);
    m_save->setEnabled(m_edit.has_value());
    m_cancel->setEnabled(m_edit.has_value());
    for (RulePanel *panel : {&m_allowed, &m_forbidden}) {
        panel->add->setEnabled(saved);
        panel->remove->setEnabled(!panel->rules.isEmpty());
        panel->clear->setEnabled(!panel->rules.isEmpty());
    }
}

// A failed save keeps the window open, so the typed values are not lost.
void Tfm_CardExtraAccountCateSetting::closeEvent(QCloseEvent *event)
{
    if (m_edit && !PostEdit()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Covers the ways out that end in done, such as Esc. These post the open edit rather than cancel
// it. If closeEvent has already posted it, m_edit is empty and nothing is saved twice.
void Tfm_CardExtraAccountCateSetting::done(int result)
{
    if (m_edit && !PostEdit())
        return;
    QDialog::done(result);
}

} // namespace quellix
