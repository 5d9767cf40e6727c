/*
 * Shows the rows of a caller's SELECT in a read-only grid with a totals row beneath, and lets the
 * user search, refresh, print and export them. Prepare wraps the SELECT as a derived table and
 * sets up fields and columns; Find, RunCondition, Reopen and FirstActivation then build or reuse a
 * where text and hand it to RunQuery, which refills the MemTable behind the grid. The totals live
 * in a separate header view whose model updateFooter fills and whose geometry syncFooter copies
 * from the grid. The row hooks must be wired before Prepare, since it decides there which buttons
 * show.
 */
#include "TfQueryList.h"

#include "core/tools/ShownDate.h"

#include "GridPrint.h"
#include "TfQueryListFind.h"
#include "TfrmSetDBGEhCols.h"
#include "core/common/GridExport.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/gui/TDMSysGui.h"
#include "core/gui/UPublicKWGui.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TDateTime.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Shows a column's values in its display format, or a key as its list text.
class FieldDelegate : public QStyledItemDelegate
{
public:
    FieldDelegate(const TQueryField &field, QObject *parent) : QStyledItemDelegate(parent), m_field(field) {}

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        // An empty figure stays empty rather than showing as 0.
        if (!value.isValid() || value.isNull())
            return QString();
        // No date, stored as the zero date, shows empty (a time of day sits
        // on the zero date by design).
        const FieldType type = m_field.field.type;
        if ((type == FieldType::DateTime || type == FieldType::Date) && IsEmptyDate(value.toDateTime()))
            return QString();
        if (!m_field.keyList.isEmpty()) {
            // Keys and texts pair up by position: with keys 0, 1 and texts No, Yes, a value of 1
            // is found at index 1 and shows Yes. A key that is not listed, or has no text at its
            // position, falls through to the formats below.
            const int at = m_field.keyList.indexOf(value.toString());
            if (at >= 0 && at < m_field.pickList.size())
                return m_field.pickList.at(at);
        }
        if (!m_field.displayFormat.isEmpty()) {
            if (MemTable::isFloatType(m_field.field.type))
                return FormatFloat(m_field.displayFormat, value.toDouble());
            if (MemTable::isDateTimeType(m_field.field.type))
                return FormatDateTime(m_field.displayFormat, value.toDateTime());
        }
        return QStyledItemDelegate::displayText(value, locale);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = m_field.alignment | Qt::AlignVCenter;
    }

private:
    TQueryField m_field;
};

QString sumText(const TQueryField &f, double sum)
{
    if (!f.displayFormat.isEmpty())
        return FormatFloat(f.displayFormat, sum);
    return FloatToStr(sum);
}

} // namespace

TfQueryList::TfQueryList(IQuerySource &source, QWidget *parent)
    : QDialog(parent), m_querySource(source), m_data(std::make_unique<MemTable>())
{
    setObjectName(QStringLiteral("fQueryList"));
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [bar](const QString &text) {
        auto *b = new QToolButton(bar);
        b->setText(text);
        b->setMinimumWidth(56);
        bar->addWidget(b);
        return b;
    };
    btnPreview = button(QStringLiteral("预览"));
    btnPrint = button(QStringLiteral("打印"));
    btnExport = button(QStringLiteral("导出"));
    btnColumns = button(QStringLiteral("±列"));
    bar->addSeparator();
    btnAdd = button(QStringLiteral("新增"));
    btnView = button(QStringLiteral("查看"));
    btnDelete = button(QStringLiteral("删除"));
    bar->addSeparator();
    btnFind = button(QStringLiteral("查找"));
    btnRefresh = button(QStringLiteral("刷新"));
    btnExit = button(QStringLiteral("退出"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TitlePanel"));
    panel->setStyleSheet(QStringLiteral("#TitlePanel { background: #dbe6f4; }"));
    m_title = new QLabel(panel);
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_title->setFont(big);
    m_condition = new QLabel(QStringLiteral("条件："), panel);
    m_count = new QLabel(QStringLiteral("共计："), panel);
    m_condition->setWordWrap(true);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_title);
    auto *lines = new QHBoxLayout;
    lines->addWidget(m_condition, 1);
    lines->addWidget(m_count);
    panelLayout->addLayout(lines);

    m_grid = new QTableView(this);
    m_model = new MemTableModel(m_data.get(), this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->verticalHeader()->setDefaultSectionSize(24);

    m_footerModel = new QStandardItemModel(this);
    // A bare header view serves as the totals row: its section titles are the totals, held in
    // m_footerModel with one column per field.
    m_footer = new QHeaderView(Qt::Horizontal, this);
    m_footer->setModel(m_footerModel);
    m_footer->setSectionResizeMode(QHeaderView::Fixed);
    m_footer->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_footer->setFixedHeight(26);
    m_footer->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    resize(900, 600);

    connect(btnExit, &QToolButton::clicked, this, &QDialog::close);
    connect(btnFind, &QToolButton::clicked, this, [this] { Find(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { Reopen(); });
    connect(btnColumns, &QToolButton::clicked, this, [this] { ChooseColumns(); });
    connect(btnPreview, &QToolButton::clicked, this, [this] { Preview(); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { Print(); });
    connect(btnExport, &QToolButton::clicked, this, [this] { Export(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { if (OnAdd) OnAdd(); });
    connect(btnView, &QToolButton::clicked, this, [this] { if (OnView) OnView(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { if (OnDelete) OnDelete(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        UPublicKWGui::SortMemGridByTitle(m_grid, column);
    });
    // A double click goes through btnView, so it does what the button does, including nothing when
    // OnView is unset.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            btnView->click();
    });
    // The footer follows the grid's columns as they are sized and scrolled.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { syncFooter(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { syncFooter(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { syncFooter(); });
    // The scroll bar counts columns, not pixels: the footer takes the
    // grid's own header offset, set by the time this runs.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_footer->setOffset(m_grid->horizontalHeader()->offset() - footerShift());
    });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncFooter(); });

    FindDialog = [this](QTableView *grid, TQueryCondition &condition, std::unique_ptr<MemTable> &rows,
                        QString &readable) {
        return TfQueryListFind::Execute(m_querySource, grid, condition, rows, readable, this);
    };
}

TfQueryList::~TfQueryList()
{
    // The grid must go while m_data still exists: left to the QObject child cleanup, it would be
    // destroyed after the members, with its model's table already gone.
    delete m_grid;
    m_grid = nullptr;
}

void TfQueryList::Prepare(const QString &caption, const QString &sql, const QString &fixedCondition,
                          const QList<TQueryField> &fields, bool openFind, bool runAtOnce, const QVariantList &sqlParams)
{
    setWindowTitle(caption);
    m_title->setText(caption);
    // A report list has no rows to add or delete: a button that would do
    // nothing is not shown.
    for (const auto &[button, offered] : {std::pair{btnAdd, bool(OnAdd)}, std::pair{btnView, bool(OnView)},
                                          std::pair{btnDelete, bool(OnDelete)}}) {
        // Hiding the button itself would not hold, because the tool bar manages its widgets
        // through actions; the action that owns the button is looked up and shown or hidden
        // instead.
        auto *bar = static_cast<QToolBar *>(button->parentWidget());
        for (QAction *action : bar->actions())
            if (bar->widgetForAction(action) == button)
                action->setVisible(offered);
    }
    // Wrapping the SELECT as table a lets the where text name its result columns. With the SQL
    // select id from t and the where text Where id=5, the statement becomes Select * From (select
    // id from t) a Where id=5.
    m_source = QStringLiteral(" (") + sql + QStringLiteral(") a ");
    // Parameters of the inner SELECT are kept apart, as their placeholders come before those of
    // the where text.
    m_sourceParams = sqlParams;
    m_fixed = fixedCondition;
    m_fields = fields;
    m_openFind = openFind;
    m_runAtOnce = runAtOnce;
    QList<MemField> defs;
    for (const TQueryField &f : fields)
        defs << f.field;
    // The table is closed before its fields are replaced, and the columns are built last because
    // hiding and sizing them by index needs the new fields in place.
    m_data->close();
    m_data->setFields(defs);
    BuildColumns();
}

bool TfQueryList::ShowQuery(const QString &caption, const QString &sql, const QString &fixedCondition,
                            const QList<TQueryField> &fields, bool openFind, bool runAtOnce, const QVariantList &sqlParams)
{
    Prepare(caption, sql, fixedCondition, fields, openFind, runAtOnce, sqlParams);
    exec();
    return true;
}

void TfQueryList::BuildColumns()
{
    bool footer = false;
    for (int c = 0; c < m_fields.size(); ++c) {
        const TQueryField &f = m_fields.at(c);
        m_grid->setColumnHidden(c, !f.field.visible);
        m_grid->setItemDelegateForColumn(c, new FieldDelegate(f, m_grid));
        m_grid->setColumnWidth(c, f.displayWidth);
        footer = footer || f.tag == 1 || f.tag == 2;
    }
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Visibility is set before the texts, as updateFooter stops early when the footer is hidden.
    m_footer->setVisible(footer);
    updateFooter();
}

QStringList TfQueryList::FooterTexts() const
{
    QStringList out;
    for (int c = 0; c < m_footerModel->columnCount(); ++c)
        out << m_footerModel->headerData(c, Qt::Horizontal).toString();
    return out;
}

void TfQueryList::updateFooter()
{
    m_footerModel->clear();
    m_footerModel->setColumnCount(int(m_fields.size()));
    // isVisibleTo asks whether the footer would show along with the dialog, so this works before
    // the dialog itself is on screen. Without totals the model keeps blank columns.
    if (!m_footer->isVisibleTo(this))
        return;
    int first = -1;
    for (int c = 0; c < m_fields.size(); ++c) {
        const TQueryField &f = m_fields.at(c);
        QString text;
        QVariant value;
        // Totals are computed from the rows in memory. With a tag 1 column holding 2, 3.5 and an
        // empty cell the sum is 5.5, as an empty value converts to 0; a tag 2 column shows 3.
        if (f.tag == 1 && m_data->isActive()) {
            double sum = 0;
            for (int r = 0; r < m_data->rowCount(); ++r)
                sum += m_data->valueAt(r, c).toDouble();
            text = sumText(f, sum);
            value = sum;
        } else if (f.tag == 2 && m_data->isActive()) {
            text = QString::number(m_data->rowCount());
            value = m_data->rowCount();
        }
        if (first < 0 && f.field.visible)
            first = c;
        // The text is for the screen and the printout; the unformatted value sits beside it under
        // ValueRole for Export. Both stay empty for a column without a total.
        m_footerModel->setHeaderData(c, Qt::Horizontal, text);
        m_footerModel->setHeaderData(c, Qt::Horizontal, value, GridExport::ValueRole);
    }
    // The word for total goes under the first visible field unless that column already has a total
    // of its own, which must not be overwritten.
    if (first >= 0 && m_footerModel->headerData(first, Qt::Horizontal).toString().isEmpty())
        m_footerModel->setHeaderData(first, Qt::Horizontal, QStringLiteral("合计"));
    syncFooter();
}

int TfQueryList::footerShift() const
{
    // The footer's sections start where the grid's cells start, after the row header.
    return m_grid->verticalHeader()->width() + m_grid->frameWidth();
}

void TfQueryList::syncFooter()
{
    if (!m_footer || !m_grid)
        return;
    const QHeaderView *header = m_grid->horizontalHeader();
    for (int c = 0; c < m_footerModel->columnCount() && c < header->count(); ++c) {
        m_footer->setSectionHidden(c, header->isSectionHidden(c));
        m_footer->resizeSection(c, header->sectionSize(c));
    }
    // Columns the user moved sit in the same places in the footer.
    for (int visual = 0; visual < header->count() && header->count() == m_footer->count(); ++visual) {
        // Positions are settled from left to right, so a move does not disturb those already done.
        // With grid order 2, 0, 1 and footer order 0, 1, 2, section 2 moves from place 2 to 0,
        // giving 2, 0, 1, and the other places already match.
        const int logical = header->logicalIndex(visual);
        const int at = m_footer->visualIndex(logical);
        if (at != visual && at >= 0)
            m_footer->moveSection(at, visual);
    }
    // A negative offset pushes the sections right: scrolled to 0 with a shift of 30, the offset is
    // -30 and the first section starts 30 pixels in.
    m_footer->setOffset(header->offset() - footerShift());
}

QString TfQueryList::ConditionLine() const { return m_condition->text(); }
QString TfQueryList::CountLine() const { return m_count->text(); }
QString TfQueryList::TitleLine() const { return m_title->text(); }

namespace {

// A search shorter than this shows the wait text alone; a longer one shows
// its time too, the windows painted this often.
constexpr qint64 kQuietMsec = 300;
constexpr qint64 kPaintMsec = 100;

} // namespace

bool TfQueryList::RunQuery(const QString &where, const QVariantList &params, const QString &conditionText)
{
    TDMSysGui::WaitAviFile = ProgramHome::file(QStringLiteral("AVI/write.avi"));
    TDMSysGui::WaitText = QStringLiteral("正在组织数据，请稍等... ...");
    TDMSysGui::ShowWaitForm();
    bool ok = false;
    try {
        // Stored before the query runs, so LastSql also returns a statement that failed.
        m_lastSql = QStringLiteral("Select * From ") + m_source + QLatin1Char(' ') + where;
        QElapsedTimer started;
        started.start();
        // The grid is not to follow the table row by row during the fill; both the normal and the
        // failing path must turn the controls on again.
        m_data->disableControls();
        m_data->close();
        m_data->open();
        // A search that runs longer than a moment (a whole history without
        // a condition) shows for how long under the wait text and keeps the
        // windows painted; typing and clicks wait for the rows.
        QElapsedTimer painted;
        painted.start();
        // Source parameters come first because the wrapped SELECT stands before the where text.
        // The callback sits out the first 300 ms and then acts at most once per 100 ms: a call at
        // 250 ms does nothing, one at 350 paints, one at 400 is skipped and one at 460 paints
        // again. The seconds are whole numbers here, so 1250 ms shows as 1.
        m_querySource.FillRowsWatched(m_lastSql, m_sourceParams + params, *m_data, [&started, &painted] {
            if (started.elapsed() < kQuietMsec || painted.elapsed() < kPaintMsec)
                return;
            painted.restart();
            TDMSysGui::ShowWaitProgress(QStringLiteral("已用时%1秒").arg(started.elapsed() / 1000), 0, 0);
        });
        m_data->first();
        m_data->enableControls();
        m_open = true;
        m_count->setText(QStringLiteral("共计：") + QString::number(m_data->rowCount())
                         + QStringLiteral("条记录(取数时间：") + QString::number(started.elapsed() / 1000.0)
                         + QStringLiteral("秒)"));
        m_condition->setText(QStringLiteral("条件：") + conditionText);
        // Closing the wait form lets queued input run (an export or a print
        // clicked while the rows came): the totals must be those of the rows.
        updateFooter();
        TDMSysGui::CloseWaitForm();
        ok = true;
    } catch (const Exception &) {
        // The failure may have come before or after the controls were turned back on, so the state
        // is asked first.
        if (m_data->controlsDisabled())
            m_data->enableControls();
        // The list stays closed; the condition line keeps what it showed.
        m_data->close();
        m_data->open();
        m_open = false;
        updateFooter();
        TDMSysGui::CloseWaitForm();
        MessageService::information(QStringLiteral("组织数据时出错！"), QStringLiteral("提示"), this);
    }
    m_grid->setFocus();
    return ok;
}

bool TfQueryList::RunCondition(const TQueryCondition &condition, const QString &readable)
{
    if (condition.isEmpty())
        return false;
    // Bracketed both, so an "或者" row of the search cannot reach past the
    // list's own filter.
    const QString combined = m_fixed.trimmed().isEmpty()
                                 ? condition.sql
                                 : QStringLiteral(" (") + m_fixed + QStringLiteral(") and (") + condition.sql
                                       + QStringLiteral(") ");
    // With the fixed filter dept=3 and the search a=1 or b=2 this gives Where (dept=3) and (a=1 or
    // b=2). Text and parameters are kept for Reopen. The fixed filter contributes no parameters,
    // so it must not contain placeholders.
    m_where = QStringLiteral(" Where ") + combined;
    m_whereParams = condition.params;
    return RunQuery(m_where, m_whereParams, readable);
}

void TfQueryList::Find()
{
    m_where.clear();
    m_whereParams.clear();
    // A list that is not open is first run with a condition no row meets, so it opens empty behind
    // the dialog. If that fails, RunQuery has reported it and the dialog still appears.
    if (!m_open)
        RunQuery(QStringLiteral(" where 1<>1 "), {}, QString());
    TQueryCondition condition;
    QString readable;
    if (!FindDialog || !FindDialog(m_grid, condition, m_findRows, readable))
        return;
    if (condition.isEmpty())
        return;
    RunCondition(condition, readable);
}

void TfQueryList::Reopen()
{
    if (!m_open)
        return;
    // Row and condition text are read before the query, which moves to the first row and rewrites
    // the label.
    const int row = m_data->currentRow();
    // RunQuery puts the prefix on again, so its three characters are cut off here.
    const QString conditionText = m_condition->text().mid(QStringLiteral("条件：").size());
    RunQuery(m_where, m_whereParams, conditionText);
    // The row is restored by position, not by key: row 9 is selected again if at least ten rows
    // came back, otherwise no row is restored.
    if (row >= 0 && row < m_data->rowCount()) {
        m_data->moveTo(row);
        m_grid->selectRow(row);
    }
}

void TfQueryList::ChooseColumns()
{
    TfrmSetDBGEhCols chooser(this);
    chooser.SetGrid(m_grid);
    chooser.SetSaveBoxVisible(false);
    chooser.Execute();
    syncFooter();
}

void TfQueryList::Preview()
{
    // The preview function is optional; without it the command does nothing. The callback draws
    // the grid when the preview asks for it, and passes no footer texts if the totals row is
    // hidden.
    if (GridPrint::ShowPreview)
        GridPrint::ShowPreview(this, [this](QPrinter &printer) {
            GridPrint::Print(m_grid, windowTitle(), printer, m_footer->isVisibleTo(this) ? FooterTexts() : QStringList());
        });
}

void TfQueryList::Print()
{
    QPrinter printer;
    if (GridPrint::ChoosePrinter && GridPrint::ChoosePrinter(this, printer))
        GridPrint::Print(m_grid, windowTitle(), printer, m_footer->isVisibleTo(this) ? FooterTexts() : QStringList());
}

void TfQueryList::Export()
{
    // The file holds what the screen and the printout show: the totals row too.
    QList<GridExport::FooterCell> footer;
    if (m_footer->isVisibleTo(this))
        for (int c = 0; c < m_footerModel->columnCount(); ++c)
            footer.append({m_footerModel->headerData(c, Qt::Horizontal).toString(),
                           m_footerModel->headerData(c, Qt::Horizontal, GridExport::ValueRole)});
    TGridExportDlg::ExportGrid(m_grid, footer);
}

void TfQueryList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // The zero timer hands the work to the event loop, so that the window is up before a modal
    // find dialog or the wait form appears over it.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void TfQueryList::FirstActivation()
{
    // Each flag is dropped before its work starts, so a second call repeats nothing. Clicking the
    // button rather than calling Find keeps one path for both.
    if (m_openFind) {
        m_openFind = false;
        btnFind->click();
    }
    if (m_runAtOnce) {
        m_runAtOnce = false;
        // Without a fixed filter the where text is empty and the whole source is read. The fixed
        // filter stands alone here, so no brackets are needed.
        m_where = m_fixed.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + m_fixed;
        m_whereParams.clear();
        RunQuery(m_where, {}, QString());
    }
}

} // namespace quellix
