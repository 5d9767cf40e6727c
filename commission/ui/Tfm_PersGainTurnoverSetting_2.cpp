/*
 * Runs a dialog that edits commission values by item category and turnover band for one chosen job
 * or one of its employees. Picking a job makes chooseJob() refill the employees and read that
 * job's bands into m_bands, from which buildGrid() derives the columns; picking an employee only
 * redraws. slotOf() turns a grid position into the key under which redraw() reads and EnterValue()
 * stores a value, so the column layout and slotOf() must change together. Load() has to run first,
 * as it fills the rules, tabs and jobs the other steps read.
 */
#include "Tfm_PersGainTurnoverSetting_2.h"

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

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

// distSpecify goes both to the base class and to the choice of rules, so the columns and the
// stored components follow the same switch.
Tfm_PersGainTurnoverSetting_2::Tfm_PersGainTurnoverSetting_2(CommissionStores &stores, bool distSpecify,
                                                             bool distBillKind, QWidget *parent)
    : TurnoverGainEditor(stores, distSpecify, distBillKind, parent), m_rules(stores.CategoryBands(distSpecify))
{
    setWindowTitle(QStringLiteral("员工(工种)区分项目类别营业额提成设置"));
    resize(1000, 600);

    const BandEditorParts::OwnerBar owners = BandEditorParts::MakeOwnerBar(QStringLiteral("选择工种"),
                                                                           QStringLiteral("选择员工"), this);
    cmbJob = owners.jobs;
    cmbEmployee = owners.employees;
    btnGroups = owners.groups;

    const BandEditorParts::BandLimits limits = BandEditorParts::MakeBandLimits(this);
    edtLower = limits.lower;
    edtUpper = limits.upper;
    btnAppend = limits.append;
    cmbBands = limits.bands;
    btnDelete = limits.remove;

    tabCategory = new QTabBar(this);
    grdValues = new QTableWidget(0, FirstBandColumn, this);
    grdValues->verticalHeader()->hide();
    grdValues->setSelectionMode(QAbstractItemView::SingleSelection);
    grdValues->horizontalHeader()->setMinimumSectionSize(70);

    chkSync->setText(SyncCaption());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(owners.layout);
    layout->addWidget(limits.box);
    layout->addWidget(tabCategory);
    layout->addWidget(grdValues, 1);
    layout->addWidget(chkSync);
    layout->addWidget(inheritedLegend());

    // Connected only once the widgets exist, since the handlers reach across them: a job change,
    // for example, touches the employee box, the band box and the grid.
    connect(btnAppend, &QPushButton::clicked, this, guarded([this] { Btn_AppendSectionClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, guarded([this] { Btn_DeleteSectionClick(); }));
    connect(btnGroups, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
    connect(cmbJob, &QComboBox::currentIndexChanged, this, guarded([this] { chooseJob(); }));
    connect(cmbEmployee, &QComboBox::currentIndexChanged, this, guarded([this] { redraw(); }));
    connect(cmbBands, &QComboBox::currentIndexChanged, this, guarded([this] { setControls(); }));
    connect(tabCategory, &QTabBar::currentChanged, this, guarded([this] { buildGrid(); }));
    // Filling cells raises itemChanged just as typing does; the flag keeps figures written by
    // redraw() from being stored again.
    connect(grdValues, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling)
            HandlerGuard::Run(nullptr, [this, item] { onCellChanged(item); });
    });
}

Tfm_PersGainTurnoverSetting_2::~Tfm_PersGainTurnoverSetting_2() = default;

// The rules are loaded before the tabs because StatisticsMode() decides how these are filled. The
// last step calls chooseJob() directly, so employees, bands and grid are set up for whichever job
// the box then holds.
void Tfm_PersGainTurnoverSetting_2::Load()
{
    m_filling = true;
    m_rules.Load();
    BandEditorParts::FillCategoryTabs(tabCategory, m_rules.StatisticsMode(), QStringLiteral("1.服务项目分类"),
                                      QStringLiteral("2.销售产品分类"));
    BandEditorParts::FillJobs(cmbJob, m_stores.Dao());
    m_filling = false;
    chooseJob();
}

void Tfm_PersGainTurnoverSetting_2::applyReadOnly()
{
    EditorGridParts::SetValuesEditable(grdValues, m_readOnly);
    setControls();
}

// Replaces m_bands with the bands the DAO returns for the job, so the list never mixes two jobs.
// An empty job box yields id 0; the DAO is then not asked for bands and BandsOf() gets an empty
// list.
void Tfm_PersGainTurnoverSetting_2::chooseJob()
{
    m_filling = true;
    const int job = cmbJob->currentData().toInt();
    BandEditorParts::FillEmployees(cmbEmployee, m_stores.Dao(), job);
    QStringList texts;
    if (job != 0)
        m_stores.Dao().GetEmployeeTurnoverBands(texts, job);
    m_bands = TurnoverBandRules::BandsOf(texts);
    m_filling = false;
    // The band box must follow m_bands at once, because deleting uses the box's data as an index
    // into that list.
    fillBandBox();
    buildGrid();
}

void Tfm_PersGainTurnoverSetting_2::fillBandBox()
{
    m_filling = true;
    BandEditorParts::FillBandBox(cmbBands, m_bands);
    m_filling = false;
    setControls();
}

// Lays out the columns as band, then bill kind, then component, the nesting slotOf() takes apart
// again. With two bands, both bill kinds and four components this makes 2 + 2 * 2 * 4 = 18
// columns.
void Tfm_PersGainTurnoverSetting_2::buildGrid()
{
    m_filling = true;
    const bool statistics = m_rules.StatisticsMode();
    const QString fixed = statistics ? QStringLiteral("业绩统计分类|") : QStringLiteral("项目种类|");
    QStringList titles{fixed + QStringLiteral("编号"), fixed + QStringLiteral("名称")};
    for (const auto &band : m_bands) {
        const QString limits = FloatToStr(band.begin) + QLatin1Char('~') + FloatToStr(band.end);
        for (int group = 1; group <= (m_distBillKind ? 2 : 1); ++group) {
            const QString bill = !m_distBillKind ? QString()
                                 : group == 1    ? QStringLiteral("|非划卡")
                                                 : QStringLiteral("|划卡");
            for (int c = 0; c < Components(); ++c)
                titles << limits + bill + QLatin1Char('|') + BandEditorParts::ComponentTitle(c, m_distSpecify);
        }
    }
    for (QString &t : titles)
        t = RuleGridText::Title(t);
    grdValues->setColumnCount(int(titles.size()));
    grdValues->setHorizontalHeaderLabels(titles);

    // The column count must be set by now, since the number of value cells per row is taken from
    // it. The rows in turn must exist before redraw(), which uses their items without a null
    // check.
    BandEditorParts::FillCategoryRows(grdValues, m_rules.Categories(statistics, tabCategory->currentIndex() + 1),
                                      grdValues->columnCount() - FirstBandColumn);
    m_filling = false;
    redraw();
    setControls();
}

// Expects a value column and an existing row; it checks neither. If a band has eight columns and
// four components, column 15 has offset 13: band 1, remainder 5, hence bill kind 2 (划卡) and
// component 1. Without the split by bill kind the remainder stays below Components(), so the kind
// is 1. The slot carries the band's limits rather than its index, so it doesn't depend on the
// band's place in the list.
CategoryBandRules::Slot Tfm_PersGainTurnoverSetting_2::slotOf(int row, int column) const
{
    const int t = column - FirstBandColumn;
    const int r = t % ColumnsPerBand();
    const auto &band = m_bands[t / ColumnsPerBand()];
    return {grdValues->item(row, 0)->data(Qt::UserRole).toInt(), r >= Components() ? 2 : 1, band.begin, band.end,
            CategoryBandRules::Component(r % Components())};
}

// Asks the rules for job and employee together; employee 0 means the job itself is being edited.
// Text, inherited mark and colour are all rewritten, so nothing remains from the owner shown
// before.
void Tfm_PersGainTurnoverSetting_2::redraw()
{
    m_filling = true;
    const int job = cmbJob->currentData().toInt();
    const int employee = cmbEmployee->currentData().toInt();
    for (int r = 0; r < grdValues->rowCount(); ++r) {
        for (int c = FirstBandColumn; c < grdValues->columnCount(); ++c) {
            const CategoryBandRules::Cell cell = m_rules.Show(job, employee, slotOf(r, c));
            QTableWidgetItem *item = grdValues->item(r, c);
            item->setText(cell.value ? FloatToStr(*cell.value) : QString());
            item->setData(Qt::UserRole, cell.inherited);
            item->setForeground(cell.inherited ? QBrush(InheritedGrey) : QBrush());
        }
    }
    m_filling = false;
}

void Tfm_PersGainTurnoverSetting_2::setControls()
{
    cmbEmployee->setEnabled(cmbJob->count() > 0);
    cmbBands->setEnabled(cmbBands->count() > 0);
    // The buttons depend on the band box's current entry, which is why fillBandBox() and
    // buildGrid() both end by coming here.
    btnDelete->setEnabled(!m_readOnly && cmbBands->currentIndex() >= 0);
    btnAppend->setEnabled(!m_readOnly && cmbJob->count() > 0);
    btnGroups->setEnabled(!m_readOnly);
}

void Tfm_PersGainTurnoverSetting_2::Btn_AppendSectionClick()
{
    if (m_readOnly)
        return;
    // The new band goes into m_bands only; this method writes nothing to the DAO, and values reach
    // the rules later through EnterValue(). If InsertBand() throws, the typed limits remain in
    // their boxes.
    TurnoverBandRules::InsertBand(m_bands, edtLower->text(), edtUpper->text());
    fillBandBox();
    buildGrid();
    edtLower->setText(QStringLiteral("0"));
    edtUpper->setText(QStringLiteral("0"));
}

// With no band selected, currentData() converts to 0, which would pass for the first band; the
// separate test of currentIndex() rules that out.
void Tfm_PersGainTurnoverSetting_2::Btn_DeleteSectionClick()
{
    const int index = cmbBands->currentData().toInt();
    if (m_readOnly || cmbBands->currentIndex() < 0 || index >= m_bands.size())
        return;
    if (!BandEditorParts::ConfirmBandDelete(this))
        return;
    const TurnoverBandRules::Band band = m_bands.takeAt(index);
    // Deletes by job and limits, not by employee. The call goes to the DAO and bypasses m_rules,
    // so the rules are loaded again before the grid is rebuilt from them.
    m_stores.Dao().DeleteTurnoverBand(cmbJob->currentData().toInt(), band.begin, band.end);
    m_rules.Load();
    fillBandBox();
    buildGrid();
}

void Tfm_PersGainTurnoverSetting_2::onCellChanged(QTableWidgetItem *item)
{
    if (item->column() < FirstBandColumn)
        return;
    EnterValue(item->row(), item->column(), item->text());
}

// Returns without storing in read-only mode, for the two fixed columns and for positions outside
// the grid, which also keeps slotOf() within its preconditions.
void Tfm_PersGainTurnoverSetting_2::EnterValue(int row, int column, const QString &text)
{
    if (m_readOnly || row < 0 || row >= grdValues->rowCount() || column < FirstBandColumn
        || column >= grdValues->columnCount())
        return;
    const int job = cmbJob->currentData().toInt();
    const int employee = cmbEmployee->currentData().toInt();
    storeEntry(
        text,
        [&](std::optional<double> entry) {
            // The sync flag is passed on only for a job's own value; with an employee chosen it is
            // false even if the box is ticked.
            m_rules.Store(job, employee, slotOf(row, column), entry, employee == 0 && chkSync->isChecked());
        },
        [this] { redraw(); });
}

} // namespace quellix
