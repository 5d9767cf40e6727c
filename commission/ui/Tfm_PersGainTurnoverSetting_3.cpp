/*
 * Builds an editor for tiered commission, in which a job or one of its employees gets values per
 * category, turnover band and component. m_rules holds the stored rules, m_bandRows the bands read
 * for the chosen job and employee over their categories, and m_shownBands the indexes of those in
 * the chosen category, one per grid row. A change of job, employee or turnover mode goes through
 * loadBandRows, and a change of category through showBands, which redraws the band grid. Typed
 * values return through onCellChanged and EnterValue to m_rules. m_filling is set while code fills
 * the widgets, so that those changes are not taken for input.
 */
#include "Tfm_PersGainTurnoverSetting_3.h"

#include "BandEditorParts.h"
#include "EditorGridParts.h"
#include "RuleGridText.h"

#include "commission/CommissionStores.h"
#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {

namespace {

// Reads one band limit, ignoring blanks around it. A failed conversion is reported with the band
// message instead of the converter's own, so callers need no handling for bad text.
double tieredLimit(const QString &text)
{
    try {
        return StrToFloat(text.trimmed());
    } catch (const Exception &) {
        throw Exception(QStringLiteral("提成区段数值有误"));
    }
}

} // namespace

// Creates the widgets and connections only; the boxes and grids stay empty until Load runs.
// chkSync and the legend come from the base class and are merely placed in the layout here.
Tfm_PersGainTurnoverSetting_3::Tfm_PersGainTurnoverSetting_3(CommissionStores &stores, bool distSpecify,
                                                             bool distBillKind, QWidget *parent)
    : TurnoverGainEditor(stores, distSpecify, distBillKind, parent), m_rules(stores.CategoryBands(distSpecify, 1))
{
    setWindowTitle(QStringLiteral("员工(工种)区分项目类别业绩分段提成设置"));
    resize(1000, 600);

    auto *menuBar = new QMenuBar(this);
    QMenu *special = menuBar->addMenu(QStringLiteral("特殊操作"));
    actInitialiseMoney = special->addAction(QStringLiteral("初始化金额业绩分段提成设置"));
    actInitialiseCount = special->addAction(QStringLiteral("初始化客数业绩分段提成设置"));

    const BandEditorParts::OwnerBar owners = BandEditorParts::MakeOwnerBar(QStringLiteral("提成工种"),
                                                                           QStringLiteral("提成员工"), this);
    cmbJob = owners.jobs;
    cmbEmployee = owners.employees;
    btnGroups = owners.groups;

    tabTurnoverMode = new QTabBar(this);
    tabTurnoverMode->addTab(QStringLiteral("1.金额业绩分段提成设置"));
    tabTurnoverMode->addTab(QStringLiteral("2.客数业绩分段提成设置"));

    tabCategory = new QTabBar(this);
    grdCategories = EditorGridParts::MakePickGrid(2, 230, this);

    edtLower = new QLineEdit(QStringLiteral("0"), this);
    edtUpper = new QLineEdit(QStringLiteral("0"), this);
    edtLower->setMaximumWidth(100);
    edtUpper->setMaximumWidth(100);
    btnAppend = new QPushButton(QStringLiteral("增加区段"), this);
    btnDelete = new QPushButton(QStringLiteral("删除当前区段"), this);
    auto *bandTools = new QHBoxLayout;
    bandTools->addWidget(new QLabel(QStringLiteral("下限"), this));
    bandTools->addWidget(edtLower);
    bandTools->addWidget(new QLabel(QStringLiteral("上限"), this));
    bandTools->addWidget(edtUpper);
    bandTools->addWidget(btnAppend);
    bandTools->addWidget(btnDelete);
    bandTools->addStretch(1);

    // The grid has all ten value columns from the start, and applyColumns hides the ones that do
    // not apply, so a column number means the same under every setting.
    grdBands = new QTableWidget(0, FirstValueColumn + 10, this);
    grdBands->verticalHeader()->hide();
    grdBands->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBands->horizontalHeader()->setMinimumSectionSize(70);

    auto *syncLine = new QHBoxLayout;
    syncLine->addWidget(chkSync);
    syncLine->addWidget(new QLabel(SyncCaption(), this));
    syncLine->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(tabCategory);
    left->addWidget(grdCategories, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(bandTools);
    right->addWidget(grdBands, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(owners.layout);
    layout->addWidget(tabTurnoverMode);
    layout->addLayout(body, 1);
    layout->addLayout(syncLine);
    layout->addWidget(inheritedLegend());

    connect(actInitialiseMoney, &QAction::triggered, this, guarded([this] { InitialiseMoneyClick(); }));
    connect(actInitialiseCount, &QAction::triggered, this, guarded([this] { InitialiseCountClick(); }));
    connect(btnAppend, &QPushButton::clicked, this, guarded([this] { Btn_AppendSectionClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, guarded([this] { Btn_DeleteSectionClick(); }));
    connect(btnGroups, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(cmbJob, &QComboBox::currentIndexChanged, this, guarded([this] { chooseJob(); }));
    connect(cmbEmployee, &QComboBox::currentIndexChanged, this, guarded([this] { loadBandRows(); }));
    connect(tabTurnoverMode, &QTabBar::currentChanged, this,
            guarded([this] { SetTurnoverMode(tabTurnoverMode->currentIndex() + 1); }));
    connect(tabCategory, &QTabBar::currentChanged, this, guarded([this] { fillCategories(); }));
    connect(grdCategories, &QTableWidget::currentCellChanged, this, guarded([this] { showBands(); }));
    // itemChanged also fires when showBands puts items into the grid. Without the m_filling test
    // each redraw would be handled as typed values and stored again.
    connect(grdBands, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling)
            HandlerGuard::Run(nullptr, [this, item] { onCellChanged(item); });
    });
}

Tfm_PersGainTurnoverSetting_3::~Tfm_PersGainTurnoverSetting_3() = default;

// Reads the rules first because the tab captions depend on the statistics mode they carry. The
// employee box is filled last, by chooseJob, which also reads the band rows; until then the grid
// can show only what m_bandRows already held.
void Tfm_PersGainTurnoverSetting_3::Load()
{
    m_filling = true;
    m_rules.Load();
    BandEditorParts::FillCategoryTabs(tabCategory, m_rules.StatisticsMode(), QStringLiteral("1.服务分类"),
                                      QStringLiteral("2.产品分类"));
    const QString band = m_rules.TurnoverMode() == 2 ? QStringLiteral("客数业绩分段\n(人)")
                                                     : QStringLiteral("金额业绩分段\n(元)");
    BandEditorParts::FillJobs(cmbJob, m_stores.Dao());
    applyColumns();
    // Set after applyColumns, which rewrites all the header labels and only carries over whatever
    // text column 1 had before.
    grdBands->setHorizontalHeaderItem(1, new QTableWidgetItem(band));
    m_filling = false;
    fillCategories();
    chooseJob();
}

void Tfm_PersGainTurnoverSetting_3::applyColumns()
{
    // Tag t of column t + 1: component (t - 1) mod 5, card bills above 5.
    QStringList titles{QStringLiteral("序号"), QString()};
    // Worked example: t = 7 gives component (7 - 1) % 5 = 1 on card bills and lands in column 8.
    for (int t = 1; t <= 10; ++t) {
        const int component = (t - 1) % 5;
        const QString bill = m_distBillKind ? (t > 5 ? QStringLiteral("划卡|") : QStringLiteral("非划卡|")) : QString();
        titles << RuleGridText::Title(bill + BandEditorParts::ComponentTitle(component, m_distSpecify));
    }
    // setHorizontalHeaderLabels below overwrites column 1 with the empty title in the list, so its
    // current text is saved here and put back afterwards.
    const QString band = grdBands->horizontalHeaderItem(1) ? grdBands->horizontalHeaderItem(1)->text() : QString();
    grdBands->setHorizontalHeaderLabels(titles);
    grdBands->setHorizontalHeaderItem(1, new QTableWidgetItem(band));
    for (int t = 1; t <= 10; ++t) {
        const int component = (t - 1) % 5;
        const bool designated = component >= 3;
        // Columns are hidden rather than removed, which keeps the t + 1 numbering that showBands
        // and EnterValue rely on. With both distinctions off, only t = 1 to 3 stay visible.
        grdBands->setColumnHidden(t + 1, (t > 5 && !m_distBillKind) || (designated && !m_distSpecify));
    }
}

// Initialisation and cell editing are switched here; the band buttons also depend on the selection
// and are left to setControls.
void Tfm_PersGainTurnoverSetting_3::applyReadOnly()
{
    actInitialiseMoney->setEnabled(!m_readOnly);
    actInitialiseCount->setEnabled(!m_readOnly);
    EditorGridParts::SetValuesEditable(grdBands, m_readOnly);
    setControls();
}

// Serves both the tab handler and direct calls. From the tab the index already matches and the
// first block is skipped; a direct call moves the tab with m_filling set. Tab indexes start at 0
// and modes at 1, so mode 2 is tab 1.
void Tfm_PersGainTurnoverSetting_3::SetTurnoverMode(int mode)
{
    if (tabTurnoverMode->currentIndex() != mode - 1) {
        m_filling = true;
        tabTurnoverMode->setCurrentIndex(mode - 1);
        m_filling = false;
    }
    m_rules.SetTurnoverMode(mode);
    grdBands->setHorizontalHeaderItem(1, new QTableWidgetItem(mode == 2 ? QStringLiteral("客数业绩分段\n(人)")
                                                                         : QStringLiteral("金额业绩分段\n(元)")));
    // The rows in m_bandRows belong to the previous mode, so they are read again once m_rules has
    // been switched.
    loadBandRows();
}

// Refills the employee box for the chosen job under m_filling, then reads the bands once, with the
// box in its final state.
void Tfm_PersGainTurnoverSetting_3::chooseJob()
{
    m_filling = true;
    const int job = cmbJob->currentData().toInt();
    BandEditorParts::FillEmployees(cmbEmployee, m_stores.Dao(), job);
    m_filling = false;
    loadBandRows();
}

// Fills the category grid for the current tab, by statistics categories or by item kinds depending
// on the mode in m_rules. The band rows are not read again, since m_bandRows is not limited to one
// category.
void Tfm_PersGainTurnoverSetting_3::fillCategories()
{
    m_filling = true;
    const bool statistics = m_rules.StatisticsMode();
    const QString prefix = statistics ? QStringLiteral("业绩统计分类|") : QStringLiteral("项目种类|");
    grdCategories->setHorizontalHeaderLabels({RuleGridText::Title(prefix + QStringLiteral("编号")),
                                              RuleGridText::Title(prefix + QStringLiteral("名称"))});
    BandEditorParts::FillCategoryRows(grdCategories, m_rules.Categories(statistics, tabCategory->currentIndex() + 1), 0);
    // Selects the first category so that bands appear at once. In an empty grid no row is current,
    // currentCategory returns 0 and adding a band is disabled.
    if (grdCategories->rowCount() > 0)
        grdCategories->setCurrentCell(0, 0);
    m_filling = false;
    showBands();
}

// Returns the id kept in the user data of the row's first cell, or 0 when no row is current or the
// cell does not exist yet. Callers treat 0 as no category.
int Tfm_PersGainTurnoverSetting_3::currentCategory() const
{
    const int row = grdCategories->currentRow();
    return row < 0 || !grdCategories->item(row, 0) ? 0 : grdCategories->item(row, 0)->data(Qt::UserRole).toInt();
}

// Replaces m_bandRows with what the rules return for this job and employee. A band that was only
// added in memory by Btn_AppendSectionClick is lost here unless the rules return it. showBands
// must follow, because m_shownBands still holds indexes into the old list.
void Tfm_PersGainTurnoverSetting_3::loadBandRows()
{
    m_bandRows = m_rules.BandRows(cmbJob->currentData().toInt(), cmbEmployee->currentData().toInt(), m_distBillKind);
    showBands();
}

// Rebuilds m_shownBands and the whole band grid from m_bandRows and the rules. It has to run after
// every change to m_bandRows, since grid rows find their band only through these indexes.
void Tfm_PersGainTurnoverSetting_3::showBands()
{
    m_filling = true;
    const int category = currentCategory();
    const int job = cmbJob->currentData().toInt();
    const int employee = cmbEmployee->currentData().toInt();
    m_shownBands.clear();
    for (int i = 0; i < m_bandRows.size(); ++i)
        if (m_bandRows[i].categoryId == category)
            m_shownBands.append(i);
    // Bands read as text: "1000~2000" comes before "500~1000".
    std::stable_sort(m_shownBands.begin(), m_shownBands.end(),
                     [this](int a, int b) { return m_bandRows[a].text < m_bandRows[b].text; });
    // Going through zero rows drops the old items and the current row, so after a redraw no band
    // is selected until one is clicked.
    grdBands->setRowCount(0);
    grdBands->setRowCount(int(m_shownBands.size()));
    for (int r = 0; r < m_shownBands.size(); ++r) {
        const CategoryBandRules::BandRow &band = m_bandRows[m_shownBands[r]];
        const QString texts[] = {QString::number(r + 1), band.text};
        for (int c = 0; c < FirstValueColumn; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdBands->setItem(r, c, item);
        }
        for (int t = 1; t <= 10; ++t) {
            // Turns the column tag into a rule slot: t = 7 becomes bill kind 2 and component 1.
            // EnterValue does the same conversion, and the two must stay alike or a value would be
            // stored under another slot than the one shown.
            const CategoryBandRules::Slot slot{category, t > 5 ? 2 : 1, band.begin, band.end,
                                               CategoryBandRules::Component((t - 1) % 5)};
            const CategoryBandRules::Cell cell = m_rules.Show(job, employee, slot);
            // A slot without a value gives an empty cell, which keeps it apart from a value of
            // zero.
            auto *item = new QTableWidgetItem(cell.value ? RuleGridText::HashDecimals(*cell.value) : QString());
            item->setData(Qt::UserRole, cell.inherited);
            item->setForeground(cell.inherited ? QBrush(InheritedGrey) : QBrush());
            grdBands->setItem(r, t + 1, item);
        }
    }
    m_filling = false;
    setControls();
}

// Sets the controls that depend on the selection, so showBands calls it after each redraw. Adding
// needs a category.
void Tfm_PersGainTurnoverSetting_3::setControls()
{
    cmbEmployee->setEnabled(cmbJob->count() > 0);
    btnAppend->setEnabled(!m_readOnly && currentCategory() != 0);
    // Deleting needs at least one band and the job level: the deletion names a job and no
    // employee, so it is off while an employee is chosen.
    btnDelete->setEnabled(!m_readOnly && grdBands->rowCount() > 0 && cmbEmployee->currentData().toInt() == 0);
    grdBands->setEnabled(grdBands->rowCount() > 0);
    btnGroups->setEnabled(!m_readOnly);
}

// Adds a band to the chosen category in memory only. Nothing is stored until a value is typed into
// its row, as m_rules is not touched here. A refused entry throws before anything changes and
// leaves the typed limits in place.
void Tfm_PersGainTurnoverSetting_3::Btn_AppendSectionClick()
{
    if (m_readOnly || currentCategory() == 0)
        return;
    const double begin = tieredLimit(edtLower->text());
    const double end = tieredLimit(edtUpper->text());
    if (begin < 0 || end < 0)
        throw Exception(QStringLiteral("提成数值有误"));
    // Equal limits are refused too: 500 and 500 would make an empty band.
    if (begin >= end)
        throw Exception(QStringLiteral("提成上限不能小于或等于提成下限"));
    // Only the bands of the shown category are compared, so another category may have the same
    // limits.
    for (const int i : m_shownBands)
        if (m_bandRows[i].begin == begin && m_bandRows[i].end == end)
            throw Exception(QStringLiteral("已经存在完全相同的提成区段"));
    // The text shows whole numbers, such as 1000~2000, while begin and end keep the parsed values
    // used for comparing and storing.
    m_bandRows.append({currentCategory(), begin, end, Format(QStringLiteral("%.0f~%.0f"), {begin, end})});
    edtLower->setText(QStringLiteral("0"));
    edtUpper->setText(QStringLiteral("0"));
    showBands();
    grdBands->setFocus();
}

// Deletes the selected band after a confirmation. Without a selection the first row is taken; in
// an empty grid row 0 is already out of range, so the method returns before asking.
void Tfm_PersGainTurnoverSetting_3::Btn_DeleteSectionClick()
{
    const int row = grdBands->currentRow() >= 0 ? grdBands->currentRow() : 0;
    if (m_readOnly || row >= m_shownBands.size() || cmbEmployee->currentData().toInt() != 0)
        return;
    if (MessageService::question(QStringLiteral("确定删除当前提成区段以及已设定的该区段的所有提成参数 ?"),
                                 MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    // takeAt shifts the later entries, so the indexes in m_shownBands are stale from here until
    // showBands rebuilds them.
    const CategoryBandRules::BandRow band = m_bandRows.takeAt(m_shownBands[row]);
    m_stores.Dao().DeleteTurnoverBand(cmbJob->currentData().toInt(), band.begin, band.end);
    // The deletion goes through the DAO and not through m_rules, so the rules are read again
    // before the cells are redrawn from them.
    m_rules.Load();
    showBands();
}

// Read-only is tested first, so the question is not even asked then. The mode passed to Initialise
// is fixed by the menu entry, whichever mode tab is open, and the rows are then read again for the
// current mode.
void Tfm_PersGainTurnoverSetting_3::InitialiseMoneyClick()
{
    if (m_readOnly
        || MessageService::question(QStringLiteral("确定初始化金额业绩的设置 ?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes)
        return;
    m_rules.Initialise(1);
    MessageService::information(QStringLiteral("初始化金额业绩的设置已完成"), MessageService::hintCaption(), this);
    loadBandRows();
}

// Counterpart of InitialiseMoneyClick for mode 2, the customer-count bands.
void Tfm_PersGainTurnoverSetting_3::InitialiseCountClick()
{
    if (m_readOnly
        || MessageService::question(QStringLiteral("确定初始化客数业绩的设置 ?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes)
        return;
    m_rules.Initialise(2);
    MessageService::information(QStringLiteral("初始化客数业绩的设置已完成"), MessageService::hintCaption(), this);
    loadBandRows();
}

// Passes on position and text. The item must not be used after this call, because a redraw by
// showBands deletes and replaces the grid's items.
void Tfm_PersGainTurnoverSetting_3::onCellChanged(QTableWidgetItem *item)
{
    if (item->column() < FirstValueColumn)
        return;
    EnterValue(item->row(), item->column(), item->text());
}

// Stores the text of one cell under the slot that its row and column stand for. The method is
// public, so it checks the ranges itself; the row number and band columns are ignored.
void Tfm_PersGainTurnoverSetting_3::EnterValue(int row, int column, const QString &text)
{
    if (m_readOnly || row < 0 || row >= m_shownBands.size() || column < FirstValueColumn
        || column >= FirstValueColumn + 10)
        return;
    // Copies the band, so the slot does not depend on m_bandRows staying unchanged. Column 8 gives
    // t = 7, which is component 1 on card bills.
    const CategoryBandRules::BandRow band = m_bandRows[m_shownBands[row]];
    const int t = column - 1;
    const CategoryBandRules::Slot slot{band.categoryId, t > 5 ? 2 : 1, band.begin, band.end,
                                       CategoryBandRules::Component((t - 1) % 5)};
    const int employee = cmbEmployee->currentData().toInt();
    storeEntry(
        text,
        [&](std::optional<double> entry) {
            // The synchronise option counts only for a value entered at job level; for a single
            // employee it is passed as false even when the box is ticked.
            m_rules.Store(cmbJob->currentData().toInt(), employee, slot, entry, employee == 0 && chkSync->isChecked());
        },
        [this] { showBands(); });
}

} // namespace quellix
