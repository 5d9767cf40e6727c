/*
 * Edits commission, cost and turnover rules of services and products for a job, an employee or,
 * where enabled, a default entry. Load builds the columns from the options, then fills owners,
 * categories and items; m_mode decides which rule columns are visible, and redraw asks m_cells for
 * what those show. A typed value passes through onCellChanged and EnterValue to m_saver, after
 * which m_cells is loaded again and repainted. A grid row leads to its item through m_shownRows,
 * an index list into m_rows. The signal handlers act only while m_opened is true, so the filling
 * code turns it off and restores it.
 */
#include "Tfm_PersGainSetting.h"

#include "EditorGridParts.h"
#include "RuleGridText.h"

#include "commission/CommissionStores.h"

#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"
#include "core/widgets/FrozenColumns.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quellix {

namespace {

// These four titles stand in the same order as the texts fillItems writes into a row.
const char *const kPersGainFixedTitles[] = {"项目编号", "项目名称 -> 实际操作", "操作份额 %", "拼音简码"};
const QColor kInheritedGrey(170, 170, 170);
const QColor kMoneyGreen(192, 220, 192);

} // namespace

// The default-entry and turnover options are passed to m_cells here, so they hold for the life of
// the dialog. Rows, owners and rule columns come later, with Load.
Tfm_PersGainSetting::Tfm_PersGainSetting(CommissionStores &stores, Options options, QStringList cardTypes,
                                         QWidget *parent)
    : QDialog(parent), m_stores(stores), m_dao(stores.Dao()), m_options(options), m_cardTypes(std::move(cardTypes)),
      m_cells(stores.ItemCells(options.hasDefault, options.turnoverFromOperate)), m_saver(stores.ItemRuleSaver())
{
    setWindowTitle(QStringLiteral("员工(工种)销售提成以及业绩计算设置"));
    resize(1000, 640);

    auto *menuBar = new QMenuBar(this);
    QMenu *special = menuBar->addMenu(QStringLiteral("特殊操作"));
    actInitialiseGains = special->addAction(QStringLiteral("初始化项目提成设置"));
    actInitialiseTurnover = special->addAction(QStringLiteral("初始化项目业绩设置"));

    rbGain = new QRadioButton(QStringLiteral("员工项目提成"), this);
    rbTurnover = new QRadioButton(QStringLiteral("员工项目业绩"), this);
    rbGain->setChecked(true);
    lblCardType = new QLabel(QStringLiteral("划卡卡类型"), this);
    cmbCardType = new QComboBox(this);
    cmbCardType->setMinimumWidth(180);
    auto *top = new QHBoxLayout;
    top->addWidget(rbGain);
    top->addWidget(rbTurnover);
    top->addSpacing(24);
    top->addWidget(lblCardType);
    top->addWidget(cmbCardType);
    top->addStretch(1);

    tabPage = new QTabBar(this);
    tabPage->addTab(QStringLiteral("1.工种提成"));
    tabPage->addTab(QStringLiteral("2.员工提成"));
    const EditorGridParts::JobFilter jobFilter = EditorGridParts::MakeJobFilter(this);
    pnlJobFilter = jobFilter.box;
    cmbJobFilter = jobFilter.jobs;
    grdOwners = EditorGridParts::MakePickGrid(2, 230, this);

    tabItems = new QTabBar(this);
    tabItems->addTab(QStringLiteral("1.服务项目提成"));
    tabItems->addTab(QStringLiteral("2.销售商品提成"));
    cmbCategory = new QComboBox(this);
    cmbCategory->setMinimumWidth(180);
    edtPinyin = new QLineEdit(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("项目种类过滤"), this));
    filters->addWidget(cmbCategory);
    filters->addWidget(new QLabel(QStringLiteral("拼音简码过滤"), this));
    filters->addWidget(edtPinyin);
    filters->addStretch(1);

    grdItems = new QTableWidget(0, FirstValueColumn, this);
    grdItems->verticalHeader()->hide();
    grdItems->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItems->horizontalHeader()->setMinimumSectionSize(70);
    // The item, its share and short code stay beside the rule columns.
    FrozenColumns::Attach(grdItems, 4);

    chkSync = new QCheckBox(QStringLiteral("“工种”提成(或成本)参数改变后“工种”所属“员工”提成参数(或成本)与“工种”相应的"
                                           "参数统一"),
                            this);
    lblExplain = new QLabel(this);
    lblExplain->setTextFormat(Qt::RichText);

    auto *left = new QVBoxLayout;
    left->addWidget(tabPage);
    left->addWidget(pnlJobFilter);
    left->addWidget(grdOwners, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(tabItems);
    right->addLayout(filters);
    right->addWidget(grdItems, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addWidget(chkSync);
    layout->addWidget(lblExplain);

    // Wraps a handler so that it takes and ignores whatever arguments the signal carries. The flag
    // is tested when the signal arrives, not when it is connected, so one wrapper serves both the
    // filling and the editing phase.
    auto guarded = [this](auto body) {
        return [this, body](auto &&...) {
            if (m_opened)
                HandlerGuard::Run(nullptr, body);
        };
    };
    connect(actInitialiseGains, &QAction::triggered, this, guarded([this] { mnuInitialiseGainsClick(); }));
    connect(actInitialiseTurnover, &QAction::triggered, this, guarded([this] { mnuInitialiseTurnoverClick(); }));
    // clicked is not emitted by setChecked, so SetMode can set the radio buttons itself without
    // being called again.
    connect(rbGain, &QRadioButton::clicked, this, guarded([this] { SetMode(1); }));
    connect(rbTurnover, &QRadioButton::clicked, this, guarded([this] { SetMode(2); }));
    connect(tabPage, &QTabBar::currentChanged, this, guarded([this] { SetPage(tabPage->currentIndex() + 1); }));
    connect(tabItems, &QTabBar::currentChanged, this, guarded([this] { SetItemTab(tabItems->currentIndex() + 1); }));
    connect(cmbJobFilter, &QComboBox::currentIndexChanged, this, guarded([this] { fillOwners(); }));
    connect(cmbCategory, &QComboBox::currentIndexChanged, this, guarded([this] { fillItems(); }));
    connect(edtPinyin, &QLineEdit::textChanged, this, guarded([this] { fillItems(); }));
    // Another card type changes which rules apply but not which items are listed, so a repaint is
    // enough.
    connect(cmbCardType, &QComboBox::currentIndexChanged, this, guarded([this] {
                m_cardTypeId = cmbCardType->currentData().toInt();
                redraw();
            }));
    connect(grdOwners, &QTableWidget::currentCellChanged, this, guarded([this] { redraw(); }));
    // Connected without the wrapper because the handler needs the item, which the wrapper would
    // discard.
    connect(grdItems, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) {
                if (m_opened)
                    HandlerGuard::Run(nullptr, [this, item] { onCellChanged(item); });
            });
}

Tfm_PersGainSetting::~Tfm_PersGainSetting() = default;

// Besides the check box state, the mode is handed back too, so the caller can open the next window
// in the mode this one was left in.
void Tfm_PersGainSetting::Execute(CommissionStores &stores, bool &sync, int &mode, const Options &options,
                                  const QStringList &cardTypes, bool readOnly, QWidget *parent)
{
    Tfm_PersGainSetting form(stores, options, cardTypes, parent);
    form.chkSync->setChecked(sync);
    form.Load(mode);
    form.SetReadOnly(readOnly);
    form.exec();
    sync = form.chkSync->isChecked();
    mode = form.Mode();
}

// Runs on opening and again after each initialisation. The category, job and card-type choices
// return to their first entries, while the tabs and the short-code text keep their state.
void Tfm_PersGainSetting::Load(int mode)
{
    m_opened = false;
    // Any value other than 2 falls back to 1, the commission mode.
    m_mode = mode == 2 ? 2 : 1;
    (m_mode == 2 ? rbTurnover : rbGain)->setChecked(true);

    PickList jobs;
    m_dao.GetJobList(jobs);
    cmbJobFilter->clear();
    cmbJobFilter->addItem(QStringLiteral("00000.全部"), 0);
    for (const PickItem &job : jobs)
        cmbJobFilter->addItem(job.text, job.id);
    cmbJobFilter->setCurrentIndex(0);

    cmbCardType->clear();
    cmbCardType->addItem(QStringLiteral("不区分卡类型"), 0);
    for (const QString &entry : m_cardTypes) {
        const QString code = Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrCode"));
        const QString name = Tvx_StrTools::GetParamValue(entry, QStringLiteral("vhrName"));
        // With code "01" and name "Gold" the entry reads "01:Gold"; without a code the name stands
        // alone.
        cmbCardType->addItem(code.isEmpty() ? name : code + QLatin1Char(':') + name,
                             Tvx_StrTools::GetParamValue(entry, QStringLiteral("intID")).toInt());
    }
    cmbCardType->setCurrentIndex(0);
    // Set by hand, since the combo's handler is silent while m_opened is false. It has to agree
    // with the first entry, whose data is 0.
    m_cardTypeId = 0;
    // Rules per card type are kept only where card bills have their own.
    const bool perCardType = m_options.distCardType && m_options.distMember;
    lblCardType->setVisible(perCardType);
    cmbCardType->setVisible(perCardType);

    m_columns = ItemGainRows::Columns(m_options.distMember);
    // Must come before fillOwners, which takes its jobs and employees from m_cells.
    m_cells.Load();
    m_rows = m_stores.ItemRows();

    QStringList titles;
    for (const char *t : kPersGainFixedTitles)
        titles << QString::fromUtf8(t);
    // Both branches add four titles, so the rule columns begin at the same place either way.
    // Without the card distinction in costs, showColumns hides the second pair.
    if (m_options.distCostMember)
        titles << QStringLiteral("扣除成本比例|非划卡|成本率 %") << QStringLiteral("扣除成本比例|非划卡|固定成本")
               << QStringLiteral("扣除成本比例|划卡|成本率 %") << QStringLiteral("扣除成本比例|划卡|固定成本");
    else
        titles << QStringLiteral("扣除成本比例|成本率 %") << QStringLiteral("扣除成本比例|固定成本")
               << QStringLiteral("扣除成本比例|划卡|成本率 %") << QStringLiteral("扣除成本比例|划卡|固定成本");
    for (const auto &column : m_columns)
        titles << ItemGainRows::Title(column, m_options.distMember);
    for (QString &title : titles)
        title = RuleGridText::Title(title);
    // The count has to be final before fillItems, which creates cells up to columnCount.
    grdItems->setColumnCount(int(titles.size()));
    grdItems->setHorizontalHeaderLabels(titles);

    fillOwners();
    // Categories go before items because fillItems filters by the category combo.
    fillCategories();
    fillItems();
    showColumns();
    updateExplanation();
    // Enabled only now, so the whole build ends in a single repaint.
    m_opened = true;
    redraw();
}

void Tfm_PersGainSetting::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    actInitialiseGains->setEnabled(!readOnly);
    actInitialiseTurnover->setEnabled(!readOnly);
    EditorGridParts::SetValuesEditable(grdItems, readOnly);
}

// The columns are switched before the repaint because redraw leaves hidden ones blank; those just
// made visible would otherwise stay empty.
void Tfm_PersGainSetting::SetMode(int mode)
{
    m_mode = mode == 2 ? 2 : 1;
    (m_mode == 2 ? rbTurnover : rbGain)->setChecked(true);
    showColumns();
    redraw();
}

// Reached from the tab's signal, the index already matches. Called from code, the tab is moved
// with the handlers off, so the signal does not run the refresh a second time.
void Tfm_PersGainSetting::SetPage(int page)
{
    if (tabPage->currentIndex() != page - 1) {
        const bool wasOpened = m_opened;
        m_opened = false;
        tabPage->setCurrentIndex(page - 1);
        m_opened = wasOpened;
    }
    fillOwners();
    updateExplanation();
    redraw();
}

// Services and products have separate categories, so the category list is rebuilt, and reset to
// its first entry, before the items are filtered by it.
void Tfm_PersGainSetting::SetItemTab(int tab)
{
    const bool wasOpened = m_opened;
    m_opened = false;
    if (tabItems->currentIndex() != tab - 1)
        tabItems->setCurrentIndex(tab - 1);
    fillCategories();
    fillItems();
    m_opened = wasOpened;
    redraw();
}

void Tfm_PersGainSetting::fillOwners()
{
    const bool wasOpened = m_opened;
    m_opened = false;
    const bool employeePage = tabPage->currentIndex() == 1;
    // The job filter narrows employees only, and the sync option concerns a job's rules only, so
    // one is visible exactly when the other is not.
    pnlJobFilter->setVisible(employeePage);
    chkSync->setVisible(!employeePage);
    QList<RuleOwners::Owner> owners;
    if (employeePage) {
        // Employees whose status is neither 0 nor 1 are left out of the list.
        for (const auto &e : m_cells.Owners().Employees(cmbJobFilter->currentData().toInt()))
            if (e.status == 0 || e.status == 1)
                owners.append(e);
    } else {
        owners = m_cells.Owners().Jobs();
        if (m_options.hasDefault) {
            // The default entry has the id -1, which redraw looks for. Its code "*" sorts before
            // digits and letters, so it lands above jobs whose codes start with one; the stable
            // sort keeps jobs with equal codes in their given order.
            owners.append({-1, QStringLiteral("*"), QStringLiteral("[缺省提成设置]"), 0, 0});
            std::stable_sort(owners.begin(), owners.end(),
                             [](const RuleOwners::Owner &a, const RuleOwners::Owner &b) { return a.code < b.code; });
        }
    }
    EditorGridParts::FillOwners(grdOwners, employeePage, owners);
    // Nothing to set rules for: nothing to filter or edit either.
    const bool any = grdOwners->rowCount() > 0;
    cmbCategory->setEnabled(any);
    edtPinyin->setEnabled(any);
    grdItems->setEnabled(any);
    m_opened = wasOpened;
    if (m_opened)
        redraw();
}

// Leaves the items alone: the combo's signal is muted here, so callers run fillItems themselves
// afterwards.
void Tfm_PersGainSetting::fillCategories()
{
    const bool wasOpened = m_opened;
    m_opened = false;
    PickList categories;
    if (tabItems->currentIndex() == 1)
        m_dao.GetProductCategoryList(categories);
    else
        m_dao.GetServiceCategoryList(categories);
    cmbCategory->clear();
    cmbCategory->addItem(QStringLiteral("00000.全部"), 0);
    for (const PickItem &c : categories)
        cmbCategory->addItem(c.text, c.id);
    cmbCategory->setCurrentIndex(0);
    m_opened = wasOpened;
}

// Works in two passes: the first collects the matching indexes of m_rows, the second builds a grid
// row for each. Values are not written here but by redraw.
void Tfm_PersGainSetting::fillItems()
{
    const bool wasOpened = m_opened;
    m_opened = false;
    // The tab index doubles as the data type of the rows: 0 for services, 1 for products.
    const int dataType = tabItems->currentIndex();
    const int category = cmbCategory->currentData().toInt();
    const QString pinyin = edtPinyin->text().trimmed().toUpper();
    m_shownRows.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const ItemGainRows::Row &r = m_rows[i];
        // Category 0 and an empty short code let everything of the data type through. The code may
        // match anywhere in the text, in either case. The test uses shortCode, while the grid
        // displays shownShortCode.
        if (r.dataType != dataType || (category != 0 && r.proItemType != category)
            || (!pinyin.isEmpty() && !r.shortCode.contains(pinyin, Qt::CaseInsensitive)))
            continue;
        // If only m_rows[3] and m_rows[7] match, grid row 1 means m_rows[7]. Code that goes from a
        // grid row to an item has to take this step.
        m_shownRows.append(i);
    }
    // Going through zero rows drops the old items, so none from the previous filter remain.
    grdItems->setRowCount(0);
    grdItems->setRowCount(int(m_shownRows.size()));
    for (int g = 0; g < m_shownRows.size(); ++g) {
        const ItemGainRows::Row &r = m_rows[m_shownRows[g]];
        // A null share gives a blank cell, as does a share of 0, which HashDecimals turns into an
        // empty text.
        const QString texts[] = {r.shownCode, r.shownName,
                                 r.operateRate.isNull() ? QString() : RuleGridText::HashDecimals(r.operateRate.toDouble()),
                                 r.shownShortCode};
        for (int c = 0; c < FirstCostColumn; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdItems->setItem(g, c, item);
        }
        // Hidden columns get items as well, because redraw writes to all columns from
        // FirstCostColumn on without a null test.
        for (int c = FirstCostColumn; c < grdItems->columnCount(); ++c)
            grdItems->setItem(g, c, new QTableWidgetItem);
    }
    grdItems->resizeColumnToContents(1);
    m_opened = wasOpened;
    if (m_opened)
        redraw();
}

// Cost columns belong to the commission mode, and their card pair also needs distCostMember. A
// rule column is visible when its setting mode equals m_mode.
void Tfm_PersGainSetting::showColumns()
{
    const bool gain = m_mode == 1;
    grdItems->setColumnHidden(FirstCostColumn, !gain);
    grdItems->setColumnHidden(FirstCostColumn + 1, !gain);
    grdItems->setColumnHidden(FirstCostColumn + 2, !gain || !m_options.distCostMember);
    grdItems->setColumnHidden(FirstCostColumn + 3, !gain || !m_options.distCostMember);
    // Four fixed and four cost titles take grid columns 0 to 7, so a column with id 1 is at 1 + 7
    // = 8, the first one after them.
    for (const auto &column : m_columns)
        grdItems->setColumnHidden(column.id + 7, column.settingMode != m_mode);
}

// The grey legend names the source of inherited values: the job for an employee, and for a job
// either the default entry or the item itself, depending on hasDefault. It has to follow each
// change of page.
void Tfm_PersGainSetting::updateExplanation()
{
    QString tail;
    if (tabPage->currentIndex() == 1)
        tail = QStringLiteral("”数值的提成(或成本)数据是“员工”从所属“工种”继承的提成(或成本)数据。");
    else if (m_options.hasDefault)
        tail = QStringLiteral("”数值的提成(或成本)数据是“工种”从“缺省提成设置”上继承的提成(或成本)数据。");
    else
        tail = QStringLiteral("”数值的提成(或成本)数据是“工种”从“服务项目(或销售商品)”上继承的提成(或成本)数据。");
    // Only the tail is escaped; the opening part carries the span that colours the word grey in
    // the rich-text label.
    lblExplain->setText(QStringLiteral("注意：“<span style=\"color: rgb(170, 170, 170)\">灰色</span>")
                        + tail.toHtmlEscaped());
}

// 0 means that no row is current, and -1 is the default entry. A test for a positive id would
// therefore lose the default entry, so redraw and EnterValue test the current row instead.
int Tfm_PersGainSetting::currentOwner() const
{
    const int row = grdOwners->currentRow();
    if (row < 0 || !grdOwners->item(row, 0))
        return 0;
    return grdOwners->item(row, 0)->data(Qt::UserRole).toInt();
}

// Translates a grid column into the rule it stands for; redraw and EnterValue share it, so a cell
// is stored under the same rule it was read from. The column must not lie before FirstCostColumn.
ItemRuleCells::Column Tfm_PersGainSetting::cellColumn(int column) const
{
    using Kind = ItemRuleCells::Kind;
    if (column < FirstValueColumn) {
        // The card pair is only shown while cost tells card bills apart.
        const bool card = column >= FirstCostColumn + 2 && m_options.distCostMember;
        // Rates and fixed amounts alternate, with the rate at even offsets. Offset 3 with
        // distCostMember on gives bill kind 2 and a fixed amount; offset 0 gives bill kind 1 and a
        // rate.
        return {Kind::Cost, card ? 2 : 1, false, (column - FirstCostColumn) % 2 == 0};
    }
    const ItemGainRows::ValueColumn &v = m_columns[column - FirstValueColumn];
    return {v.settingMode == 1 ? Kind::Gain : Kind::Turnover, v.billKind, v.designated, v.rate};
}

void Tfm_PersGainSetting::redraw()
{
    const bool wasOpened = m_opened;
    m_opened = false;
    const bool employeePage = tabPage->currentIndex() == 1;
    const int owner = currentOwner();
    // Taken from the row and not from the id, as explained at currentOwner.
    const bool hasOwner = grdOwners->currentRow() >= 0;
    // Green marks the default entry, so its values are not mistaken for those of a single job.
    const QBrush background = !employeePage && owner == -1 ? QBrush(kMoneyGreen) : QBrush();
    for (int g = 0; g < m_shownRows.size(); ++g) {
        const ItemGainRows::Row &r = m_rows[m_shownRows[g]];
        for (int c = FirstCostColumn; c < grdItems->columnCount(); ++c) {
            QTableWidgetItem *item = grdItems->item(g, c);
            ItemRuleCells::Cell cell;
            // Hidden columns and a missing owner keep an empty cell, which saves the lookup and
            // clears any earlier text.
            if (hasOwner && !grdItems->isColumnHidden(c))
                cell = m_cells.Show(employeePage, owner, r.cellRow, cellColumn(c), m_cardTypeId);
            // Writing the text, data and colours can raise itemChanged, which would come back as
            // typed input if m_opened were still on.
            item->setText(cell.value ? RuleGridText::HashDecimals(*cell.value) : QString());
            item->setData(Qt::UserRole, cell.inherited);
            item->setForeground(cell.inherited ? QBrush(kInheritedGrey) : QBrush());
            item->setBackground(background);
        }
    }
    m_opened = wasOpened;
}

void Tfm_PersGainSetting::onCellChanged(QTableWidgetItem *item)
{
    // The columns before the costs describe the item and are not stored.
    if (item->column() < FirstCostColumn)
        return;
    EnterValue(item->row(), item->column(), item->text());
}

// Ignores input in read-only mode, without a current owner or outside the editable cells. What is
// left is resolved into an owner, a key and a target column before anything is parsed or stored.
void Tfm_PersGainSetting::EnterValue(int row, int column, const QString &text)
{
    if (m_readOnly || grdOwners->currentRow() < 0 || row < 0 || row >= m_shownRows.size()
        || column < FirstCostColumn || column >= grdItems->columnCount())
        return;
    const ItemGainRows::Row &r = m_rows[m_shownRows[row]];
    const ItemRuleCells::Column target = cellColumn(column);
    const bool employeePage = tabPage->currentIndex() == 1;
    const ItemGainRuleSaver::Owner owner{employeePage, currentOwner()};
    // The item with its two operation ids, the bill kind and the chosen card type identify the
    // rule. Card type 0 is the entry that makes no distinction.
    const ItemGainRuleSaver::Key key{r.itemId, r.operateId, r.operateId2, target.billKind, m_cardTypeId};
    // The check box is hidden on the employee page but keeps its state, so the page has to be
    // tested as well.
    const bool sync = !employeePage && chkSync->isChecked();
    // The first callable uses locals by reference and must run before this method returns.
    EditorGridParts::StoreTyped(
        this,
        [&] {
            const std::optional<double> entry =
                EditorGridParts::TypedNumber(text, QStringLiteral("设置的提成参数数值有误"));
            // A cost has no designated flag, so SaveCost is the one call without it.
            switch (target.kind) {
            case ItemRuleCells::Kind::Gain:
                m_saver.SaveGain(owner, key, target.designated, target.rate, entry, sync);
                break;
            case ItemRuleCells::Kind::Cost:
                m_saver.SaveCost(owner, key, target.rate, entry, sync);
                break;
            case ItemRuleCells::Kind::Turnover:
                m_saver.SaveTurnover(owner, key, target.designated, target.rate, entry, sync);
                break;
            }
            // The saver is a separate object from m_cells, so the cells are loaded again for
            // redraw to show the stored value and whatever it changed for others.
            m_cells.Load();
        },
        [this] { redraw(); });
}

// Read-only mode is tested before the question, so no prompt appears when nothing may be changed.
void Tfm_PersGainSetting::mnuInitialiseGainsClick()
{
    if (m_readOnly
        || MessageService::question(QStringLiteral("确定将项目提成设置初始化吗?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes)
        return;
    m_saver.InitialiseGains();
    // Passing m_mode keeps the user in the current mode while rules, rows and filters are built
    // afresh. The message comes after it, over a grid that is already up to date.
    Load(m_mode);
    MessageService::information(QStringLiteral("项目提成设置初始化完成 !"), MessageService::hintCaption(), this);
}

// The turnover counterpart of mnuInitialiseGainsClick, with the same order: ask, initialise, load,
// report. An answer other than Yes leaves the rules and the grid as they are.
void Tfm_PersGainSetting::mnuInitialiseTurnoverClick()
{
    if (m_readOnly
        || MessageService::question(QStringLiteral("确定将项目业绩设置初始化吗?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, this)
               != MessageService::Answer::Yes)
        return;
    m_saver.InitialiseTurnover();
    Load(m_mode);
    MessageService::information(QStringLiteral("项目业绩设置初始化完成 !"), MessageService::hintCaption(), this);
}

} // namespace quellix
