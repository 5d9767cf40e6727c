/*
 * Edits card-type commission in a modal dialog: a pick grid of jobs or employees on the left, and
 * one row per card type with four value columns on the right. Load reads the rules, builds both
 * grids and ends in redraw, which asks m_rules for the cells of the current owner. A typed value
 * travels from itemChanged through onCellChanged and EnterValue into m_rules, and redraw then
 * shows the outcome. The filter, owner and value-cell handlers do nothing while m_loaded is false,
 * so code that fills or paints the grids switches it off first and puts the earlier state back.
 */
#include "Tfm_CardOperateGainSetting2.h"

#include "EditorGridParts.h"
#include "RuleGridText.h"

#include "commission/CommissionStores.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPalette>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The order is fixed by the code below: three descriptive columns, then four whose offset from
// FirstValueColumn is cast to CardOperateGainRules::Value. Column 5, for example, is value 2, the
// fixed deposit commission.
const char *const kCardTypeTitles[] = {"会员卡种类|编号", "会员卡种类|名称", "会员卡种类|卡种",
                                       "办卡提成|固定提成", "办卡提成|提成率 %", "充值提成|固定提成",
                                       "充值提成|提成率 %"};

} // namespace

Tfm_CardOperateGainSetting2::Tfm_CardOperateGainSetting2(CommissionStores &stores, QStringList cardTypes,
                                                         QWidget *parent)
    : QDialog(parent), m_dao(stores.Dao()), m_rules(stores.CardOperateGains()), m_cardTypes(std::move(cardTypes))
{
    setWindowTitle(QStringLiteral("会员卡办卡、充值员工提成设置"));
    resize(900, 520);

    auto *menuBar = new QMenuBar(this);
    QMenu *special = menuBar->addMenu(QStringLiteral("特殊操作"));
    actInitialise = special->addAction(QStringLiteral("初始化会员卡办卡、充值员工提成设置"));

    tabMode = new QTabBar(this);
    tabMode->addTab(QStringLiteral("1.工种提成"));
    tabMode->addTab(QStringLiteral("2.员工提成"));

    const EditorGridParts::JobFilter jobFilter = EditorGridParts::MakeJobFilter(this);
    pnlJobFilter = jobFilter.box;
    cmbJobFilter = jobFilter.jobs;

    grdOwners = EditorGridParts::MakePickGrid(2, 220, this);

    grdCardTypes = new QTableWidget(0, 7, this);
    grdCardTypes->setHorizontalHeaderLabels(RuleGridText::Titles(kCardTypeTitles));
    grdCardTypes->verticalHeader()->hide();
    grdCardTypes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdCardTypes->horizontalHeader()->setMinimumSectionSize(80);
    grdCardTypes->horizontalHeader()->setStretchLastSection(true);
    grdCardTypes->setSelectionMode(QAbstractItemView::SingleSelection);

    chkKeepInStep = new QCheckBox(
        QStringLiteral("“工种”提成参数改变后“工种”所属“员工”提成参数与“工种”提成参数统一"), this);

    auto *left = new QVBoxLayout;
    left->addWidget(pnlJobFilter);
    left->addWidget(grdOwners, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(grdCardTypes, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(tabMode);
    layout->addLayout(body, 1);
    layout->addWidget(chkKeepInStep);

    connect(actInitialise, &QAction::triggered, this,
            [this] { HandlerGuard::Run(nullptr, [this] { mnuInitialiseClick(); }); });
    // Unlike the three handlers below, this one runs whatever m_loaded says, because
    // SetEmployeeMode relies on the signal to finish a switch it started itself.
    connect(tabMode, &QTabBar::currentChanged, this,
            [this](int index) { HandlerGuard::Run(nullptr, [this, index] { SetEmployeeMode(index == 1); }); });
    connect(cmbJobFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] { fillOwners(); });
    });
    connect(grdOwners, &QTableWidget::currentCellChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] { redraw(); });
    });
    // itemChanged is raised by setText and setData from code as well as by typing. Without the
    // m_loaded test, painting a cell would store the painted text as a rule.
    connect(grdCardTypes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this, item] { onCellChanged(item); });
    });
}

Tfm_CardOperateGainSetting2::~Tfm_CardOperateGainSetting2() = default;

// The flag is written back however the window was closed, as the result of exec is not looked at.
// Load comes first so that the rows exist when the read-only state is applied.
void Tfm_CardOperateGainSetting2::Execute(CommissionStores &stores, bool &keepInStep,
                                          const QStringList &cardTypes, bool readOnly, QWidget *parent)
{
    Tfm_CardOperateGainSetting2 form(stores, cardTypes, parent);
    form.chkKeepInStep->setChecked(keepInStep);
    form.Load();
    form.SetReadOnly(readOnly);
    form.exec();
    keepInStep = form.chkKeepInStep->isChecked();
}

// Also runs again after an initialisation, so it rebuilds everything from nothing: the rules, the
// card-type rows and the job filter, which goes back to its first entry.
void Tfm_CardOperateGainSetting2::Load()
{
    m_loaded = false;
    m_rules.Load();

    PickList kinds;
    m_dao.GetCardKindList(kinds);
    grdCardTypes->setRowCount(0);
    m_cardTypeIds.clear();
    for (const QString &entry : m_cardTypes) {
        const int row = grdCardTypes->rowCount();
        grdCardTypes->insertRow(row);
        // Appended in step with the inserted rows, so m_cardTypeIds[row] is the card type of that
        // grid row; redraw and EnterValue depend on it.
        m_cardTypeIds.append(Tvx_StrTools::GetParamValue(entry, QStringLiteral("intID")).toInt());
        const int saleKind = Tvx_StrTools::GetParamValue(entry, QStringLiteral("intSaleType")).toInt();
        // A sale kind that is not in the list leaves the third column blank.
        const QString texts[] = {Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrCode")),
                                 Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrName")),
                                 kinds.indexOfId(saleKind) >= 0 ? kinds.text(kinds.indexOfId(saleKind)) : QString()};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdCardTypes->setItem(row, c, item);
        }
        // Empty items are needed in the value cells because redraw uses item() there without a
        // null test.
        for (int c = FirstValueColumn; c < FirstValueColumn + 4; ++c)
            grdCardTypes->setItem(row, c, new QTableWidgetItem);
    }

    cmbJobFilter->blockSignals(true);
    cmbJobFilter->clear();
    // The entry's data 0 is what fillOwners hands to Employees when no single job is picked.
    cmbJobFilter->addItem(QStringLiteral("00000.全部"), 0);
    for (const auto &job : m_rules.Jobs())
        cmbJobFilter->addItem(job.code + QLatin1Char('.') + job.name, job.id);
    cmbJobFilter->setCurrentIndex(0);
    cmbJobFilter->blockSignals(false);

    pnlJobFilter->setVisible(tabMode->currentIndex() == 1);
    // With m_loaded still false, fillOwners skips its own redraw; the one at the end paints the
    // finished grids.
    fillOwners();
    m_loaded = true;
    redraw();
}

void Tfm_CardOperateGainSetting2::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    actInitialise->setEnabled(!readOnly);
    EditorGridParts::SetValuesEditable(grdCardTypes, readOnly);
}

// The tab bar holds the mode. Called from code with the other tab showing, this only moves the
// tab, and the signal calls it again with a matching index to do the work. SetEmployeeMode(true)
// on tab 0 thus refills the owners once, not twice.
void Tfm_CardOperateGainSetting2::SetEmployeeMode(bool employeeMode)
{
    if (tabMode->currentIndex() != (employeeMode ? 1 : 0)) {
        tabMode->setCurrentIndex(employeeMode ? 1 : 0); // comes back here through the signal
        return;
    }
    pnlJobFilter->setVisible(employeeMode);
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    fillOwners();
    m_loaded = wasLoaded;
    redraw();
}

// The earlier m_loaded is restored instead of set to true, so a call from Load or SetEmployeeMode
// leaves the handlers off and the repaint to the caller.
void Tfm_CardOperateGainSetting2::fillOwners()
{
    const bool employeeMode = tabMode->currentIndex() == 1;
    const QList<CardOperateGainRules::Owner> owners
        = employeeMode ? m_rules.Employees(cmbJobFilter->currentData().toInt()) : m_rules.Jobs();
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    EditorGridParts::FillOwners(grdOwners, employeeMode, owners);
    m_loaded = wasLoaded;
    if (m_loaded)
        redraw();
}

// Returns the id kept under Qt::UserRole in the first column, or 0 when no row is current; redraw
// then blanks the values and EnterValue ignores the input.
int Tfm_CardOperateGainSetting2::currentOwner() const
{
    const int row = grdOwners->currentRow();
    if (row < 0 || !grdOwners->item(row, 0))
        return 0;
    return grdOwners->item(row, 0)->data(Qt::UserRole).toInt();
}

void Tfm_CardOperateGainSetting2::redraw()
{
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    const bool employeeMode = tabMode->currentIndex() == 1;
    const int owner = currentOwner();
    const QBrush buttonFace = palette().brush(QPalette::Button);
    for (int row = 0; row < grdCardTypes->rowCount(); ++row) {
        for (int v = 0; v < 4; ++v) {
            QTableWidgetItem *item = grdCardTypes->item(row, FirstValueColumn + v);
            CardOperateGainRules::Cell cell;
            if (owner != 0)
                cell = m_rules.Show(m_cardTypeIds[row], employeeMode, owner, CardOperateGainRules::Value(v));
            // HashDecimals turns 12.50 into "12.5", 0.50 into ".5" and 0 into an empty text, so a
            // value of 0 looks the same as no value.
            item->setText(cell.value ? RuleGridText::HashDecimals(*cell.value) : QString());
            item->setData(Qt::UserRole, cell.inherited);
            item->setForeground(cell.inherited ? QBrush(QColor(170, 170, 170)) : QBrush());
            item->setBackground(cell.mapped ? buttonFace : QBrush());
        }
    }
    m_loaded = wasLoaded;
}

void Tfm_CardOperateGainSetting2::onCellChanged(QTableWidgetItem *item)
{
    // The first three columns describe the card type and hold no rule.
    if (item->column() < FirstValueColumn)
        return;
    EnterValue(item->row(), item->column() - FirstValueColumn, item->text());
}

// Input without an owner, outside the rows or in read-only mode is dropped without a message.
void Tfm_CardOperateGainSetting2::EnterValue(int row, int value, const QString &text)
{
    const int owner = currentOwner();
    if (m_readOnly || owner == 0 || row < 0 || row >= m_cardTypeIds.size())
        return;
    // The first callable captures locals by reference, so it has to run before EnterValue returns.
    // Parsing and storing share it: Store is reached only once TypedNumber has returned.
    EditorGridParts::StoreTyped(
        this,
        [&] {
            const std::optional<double> entered =
                EditorGridParts::TypedNumber(text, QStringLiteral("设置的提成参数数值有误"));
            m_rules.Store(m_cardTypeIds[row], tabMode->currentIndex() == 1, owner,
                          CardOperateGainRules::Value(value), entered, chkKeepInStep->isChecked());
        },
        [this] { redraw(); });
}

void Tfm_CardOperateGainSetting2::mnuInitialiseClick()
{
    // The menu action is disabled in read-only mode too, but this slot is public and can be called
    // directly.
    if (m_readOnly)
        return;
    if (MessageService::question(QStringLiteral("确定初始化会员卡办卡、充值员工提成设置 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_rules.Initialise();
    MessageService::information(QStringLiteral("提成设置初始化完成 !"), MessageService::hintCaption(), this);
    // Reads the rules back, so that the grid shows the state after the initialisation.
    Load();
}

} // namespace quellix
