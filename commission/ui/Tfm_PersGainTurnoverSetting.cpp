/*
 * Runs a dialog that edits commission values in a grid with one row per job or employee and a
 * group of columns per turnover band. Load() reads the rules, then fills the band box and the
 * grid; page and filter changes lead back to buildGrid(), which ends in redraw(). A typed value
 * goes from itemChanged through onCellChanged() and EnterValue() to the rules, with redraw()
 * handed along to refresh the cells. The code raises m_filling while it writes to the widgets
 * itself, so that its own changes aren't taken for typing.
 */
#include "Tfm_PersGainTurnoverSetting.h"

#include "BandEditorParts.h"
#include "commission/CommissionStores.h"
#include "EditorGridParts.h"
#include "RuleGridText.h"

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

namespace {

// A suffix's position is the number that redraw() and EnterValue() cast to
// TurnoverBandRules::Value, so reordering the texts would put captions over the wrong figures. The
// array length has to match ValuesPerBand().
const char *const kBandSuffixesApart[] = {"|非指定客|提成率 %", "|非指定客|固定提成", "|指定客|提成率 %",
                                          "|指定客|固定提成"};
// Values 0 and 1 serve here without a split by customer; in the four-column layout the same two
// numbers belong to the 非指定客 columns.
const char *const kBandSuffixesTogether[] = {"|提成率 %", "|固定提成"};

} // namespace

// Only builds and wires the widgets; rows and band columns appear with Load(). chkSync is not
// created here but comes from TurnoverGainEditor.
Tfm_PersGainTurnoverSetting::Tfm_PersGainTurnoverSetting(CommissionStores &stores, bool distSpecify, QWidget *parent)
    : TurnoverGainEditor(stores, distSpecify, false, parent), m_rules(stores.TurnoverBands())
{
    setWindowTitle(QStringLiteral("员工(工种)营业额提成设置"));
    resize(980, 560);

    tabPage = new QTabBar(this);
    tabPage->addTab(QStringLiteral("1.工种提成比率设置"));
    tabPage->addTab(QStringLiteral("2.员工提成比率设置"));

    cmbJobFilter = new QComboBox(this);
    cmbJobFilter->setMinimumWidth(160);
    const BandEditorParts::BandLimits limits = BandEditorParts::MakeBandLimits(this);
    edtLower = limits.lower;
    edtUpper = limits.upper;
    btnAppend = limits.append;
    cmbBands = limits.bands;
    btnDelete = limits.remove;

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("工种过滤"), this));
    filter->addWidget(cmbJobFilter);
    filter->addStretch(1);

    grdValues = new QTableWidget(0, FirstBandColumn, this);
    grdValues->verticalHeader()->hide();
    grdValues->setSelectionMode(QAbstractItemView::SingleSelection);
    grdValues->horizontalHeader()->setMinimumSectionSize(distSpecify ? 70 : 100);

    chkSync->setText(SyncCaption());
    pnlLegend = inheritedLegend();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(limits.box);
    layout->addWidget(tabPage);
    layout->addLayout(filter);
    layout->addWidget(grdValues, 1);
    layout->addWidget(chkSync);
    layout->addWidget(pnlLegend);

    // The wiring comes last because adding the first tab already emits currentChanged, and
    // SetPage() would then reach grdValues before it exists.
    connect(btnAppend, &QPushButton::clicked, this, guarded([this] { Btn_AppendSectionClick(); }));
    connect(btnDelete, &QPushButton::clicked, this, guarded([this] { Btn_DeleteSectionClick(); }));
    connect(tabPage, &QTabBar::currentChanged, this, guarded([this] { SetPage(tabPage->currentIndex() + 1); }));
    connect(cmbJobFilter, &QComboBox::currentIndexChanged, this, guarded([this] { buildGrid(); }));
    connect(cmbBands, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            setControls();
    });
    // itemChanged fires for a new text, data or brush alike, so without the flag a redraw would be
    // stored as if it had been typed.
    connect(grdValues, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling)
            HandlerGuard::Run(nullptr, [this, item] { onCellChanged(item); });
    });
}

Tfm_PersGainTurnoverSetting::~Tfm_PersGainTurnoverSetting() = default;

void Tfm_PersGainTurnoverSetting::Load()
{
    m_filling = true;
    m_rules.Load();
    cmbJobFilter->clear();
    // Id 0 stands for no filter; buildGrid() hands it to Employees() as it is.
    cmbJobFilter->addItem(QStringLiteral("00000.全部"), 0);
    for (const auto &job : m_rules.Owners().Jobs())
        cmbJobFilter->addItem(job.code + QLatin1Char('.') + job.name, job.id);
    cmbJobFilter->setCurrentIndex(0);
    // The flag is a plain bool, not a counter: fillBandBox() and buildGrid() raise and clear it on
    // their own.
    m_filling = false;
    fillBandBox();
    buildGrid();
}

void Tfm_PersGainTurnoverSetting::applyReadOnly()
{
    EditorGridParts::SetValuesEditable(grdValues, m_readOnly);
    setControls();
}

// Pages count from 1, tabs from 0. After a click the bar has already moved, so only the rebuild is
// left to do; a call from code must move the tab first, because buildGrid() reads the page from
// the bar.
void Tfm_PersGainTurnoverSetting::SetPage(int page)
{
    if (tabPage->currentIndex() != page - 1) {
        m_filling = true;
        tabPage->setCurrentIndex(page - 1);
        m_filling = false;
    }
    buildGrid();
}

void Tfm_PersGainTurnoverSetting::fillBandBox()
{
    m_filling = true;
    BandEditorParts::FillBandBox(cmbBands, m_rules.Bands());
    m_filling = false;
    setControls();
}

// Rebuilds headers and rows, then leaves the figures to redraw(). With three bands of four values
// each the grid gets 2 + 3 * 4 = 14 columns.
void Tfm_PersGainTurnoverSetting::buildGrid()
{
    m_filling = true;
    const bool employeePage = tabPage->currentIndex() == 1;
    QStringList titles;
    const QString owner = employeePage ? QStringLiteral("员工信息|") : QStringLiteral("工种信息|");
    titles << owner + QStringLiteral("编号") << owner + QStringLiteral("名称");
    for (const auto &band : m_rules.Bands())
        for (int v = 0; v < ValuesPerBand(); ++v)
            titles << FloatToStr(band.begin) + QLatin1Char('~') + FloatToStr(band.end)
                          + QString::fromUtf8(m_distSpecify ? kBandSuffixesApart[v] : kBandSuffixesTogether[v]);
    for (QString &t : titles)
        t = RuleGridText::Title(t);
    grdValues->setColumnCount(int(titles.size()));
    grdValues->setHorizontalHeaderLabels(titles);

    QList<RuleOwners::Owner> owners = employeePage ? m_rules.Owners().Employees(cmbJobFilter->currentData().toInt())
                                                   : m_rules.Owners().Jobs();
    // Going through zero rows discards the old items, so no text or colour of the previous page is
    // carried over.
    grdValues->setRowCount(0);
    grdValues->setRowCount(int(owners.size()));
    for (int r = 0; r < owners.size(); ++r) {
        auto *code = new QTableWidgetItem(owners[r].code);
        // redraw() and EnterValue() read the owner's id back from this cell, so neither needs the
        // owner list again.
        code->setData(Qt::UserRole, owners[r].id);
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        auto *name = new QTableWidgetItem(owners[r].name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grdValues->setItem(r, 0, code);
        grdValues->setItem(r, 1, name);
        // redraw() uses the items without a null check, so a value cell needs one even if it stays
        // blank.
        for (int c = FirstBandColumn; c < grdValues->columnCount(); ++c)
            grdValues->setItem(r, c, new QTableWidgetItem);
    }
    m_filling = false;
    redraw();
    setControls();
}

// Division gives a column's band, the remainder its value. With four values per band, column 7 has
// offset 5 and so shows value 1 of band 1; with two per band it shows value 1 of band 2.
void Tfm_PersGainTurnoverSetting::redraw()
{
    m_filling = true;
    const bool employeePage = tabPage->currentIndex() == 1;
    for (int r = 0; r < grdValues->rowCount(); ++r) {
        const int owner = grdValues->item(r, 0)->data(Qt::UserRole).toInt();
        for (int c = FirstBandColumn; c < grdValues->columnCount(); ++c) {
            const int band = (c - FirstBandColumn) / ValuesPerBand();
            const auto value = TurnoverBandRules::Value((c - FirstBandColumn) % ValuesPerBand());
            const TurnoverBandRules::Cell cell = m_rules.Show(employeePage, owner, band, value);
            QTableWidgetItem *item = grdValues->item(r, c);
            // A missing value leaves the cell blank instead of showing 0, and the default brush
            // takes away grey left by an earlier pass.
            item->setText(cell.value ? FloatToStr(*cell.value) : QString());
            item->setData(Qt::UserRole, cell.inherited);
            item->setForeground(cell.inherited ? QBrush(InheritedGrey) : QBrush());
        }
    }
    m_filling = false;
}

void Tfm_PersGainTurnoverSetting::setControls()
{
    const bool employeePage = tabPage->currentIndex() == 1;
    cmbJobFilter->setEnabled(employeePage);
    cmbBands->setEnabled(cmbBands->count() > 0);
    btnAppend->setEnabled(!m_readOnly);
    btnDelete->setEnabled(!m_readOnly && cmbBands->currentIndex() >= 0);
    // The box is shown only where it has an effect: EnterValue() passes it on for jobs and ignores
    // it for employees.
    chkSync->setVisible(!employeePage);
    pnlLegend->setVisible(employeePage);
}

void Tfm_PersGainTurnoverSetting::Btn_AppendSectionClick()
{
    if (m_readOnly)
        return;
    // The limit boxes are reset only after AddBand() returns, so the typed limits stay in place if
    // it throws.
    m_rules.AddBand(edtLower->text(), edtUpper->text());
    edtLower->setText(QStringLiteral("0"));
    edtUpper->setText(QStringLiteral("0"));
    fillBandBox();
    buildGrid();
}

void Tfm_PersGainTurnoverSetting::Btn_DeleteSectionClick()
{
    if (m_readOnly || cmbBands->currentIndex() < 0)
        return;
    if (!BandEditorParts::ConfirmBandDelete(this))
        return;
    m_rules.DeleteBand(cmbBands->currentData().toInt());
    fillBandBox();
    buildGrid();
}

void Tfm_PersGainTurnoverSetting::onCellChanged(QTableWidgetItem *item)
{
    if (item->column() < FirstBandColumn)
        return;
    EnterValue(item->row(), item->column(), item->text());
}

// Can be called directly as well as from the grid, so it checks its own arguments: read-only mode,
// an owner column or a position outside the grid ends the call without storing.
void Tfm_PersGainTurnoverSetting::EnterValue(int row, int column, const QString &text)
{
    if (m_readOnly || row < 0 || row >= grdValues->rowCount() || column < FirstBandColumn
        || column >= grdValues->columnCount())
        return;
    const bool employeePage = tabPage->currentIndex() == 1;
    const int owner = grdValues->item(row, 0)->data(Qt::UserRole).toInt();
    const int band = (column - FirstBandColumn) / ValuesPerBand();
    const auto value = TurnoverBandRules::Value((column - FirstBandColumn) % ValuesPerBand());
    // The storing callback captures the locals by reference and is therefore valid only until this
    // method returns.
    storeEntry(
        text,
        [&](std::optional<double> entry) {
            m_rules.Store(employeePage, owner, band, value, entry, !employeePage && chkSync->isChecked());
        },
        [this] { redraw(); });
}

} // namespace quellix
