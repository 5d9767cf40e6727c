/*
 * Lets the user enter search conditions in a small grid and turns them into a query condition.
 * Execute reads the searchable columns from a list's grid, refills the rows of the last search,
 * runs the dialog and hands back condition, readable text and a copy of the rows. The rows live in
 * a MemTable that holds keys; ConditionDelegate shows them as texts, picks the editors and writes
 * back through RowValue and SetRowValue. onCurrentChanged keeps the user from leaving incomplete
 * rows once showEvent has turned the rules on, and Confirm turns them off while it builds the
 * condition.
 */
#include "TfQueryListFind.h"

#include "core/data/MemTable.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/gui/PickListDelegate.h"

#include <QAbstractProxyModel>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

namespace {

constexpr int kRowCount = 11;

// Shows the keys of a condition row as their texts and edits each cell with
// the editor its column and the row's chosen grid column call for.
class ConditionDelegate : public QStyledItemDelegate
{
public:
    // The delegate reads and writes the dialog's table by the index's row and column, so no
    // sorting or filtering proxy may stand between the condition grid and m_rows.
    explicit ConditionDelegate(TfQueryListFind &dialog) : QStyledItemDelegate(&dialog), m_dialog(dialog) {}

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        return QStyledItemDelegate::displayText(value, locale);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base class fills the text from the model, which holds the key; here it is replaced
        // by the readable text.
        option->text = shownText(index.row(), index.column());
    }

    QString shownText(int row, int column) const
    {
        const QString raw = m_dialog.RowValue(row, column);
        switch (column) {
        case TfQueryListFind::colLG:
            return QueryCondition::LogicText(raw);
        // The name cell stores a column id: 3 shows the title of the column with id 3, and an id
        // that is not among the columns shows nothing, while an unknown comparison below shows its
        // raw value.
        case TfQueryListFind::colName:
            if (const TQueryColumn *c = m_dialog.ColumnByKey(raw))
                return c->titleName;
            return QString();
        case TfQueryListFind::colCompare:
            for (const TQuerySymbol &s : m_dialog.Symbols())
                if (s.value == raw)
                    return s.name;
            return raw;
        default:
            return raw;
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int row = index.row();
        switch (index.column()) {
        case TfQueryListFind::colLG: {
            auto *box = new QComboBox(parent);
            box->addItem(QStringLiteral("并且"), QStringLiteral("1"));
            box->addItem(QStringLiteral("或者"), QStringLiteral("2"));
            box->setMaxVisibleItems(10);
            return box;
        }
        case TfQueryListFind::colName: {
            auto *box = new QComboBox(parent);
            for (const TQueryColumn &c : m_dialog.Columns())
                box->addItem(c.titleName, QString::number(c.id));
            box->setMaxVisibleItems(10);
            return box;
        }
        case TfQueryListFind::colCompare: {
            auto *box = new QComboBox(parent);
            // Comparisons depend on the type of the column chosen in the same row; until one is
            // chosen, the whole set is offered.
            const TQueryColumn *c = m_dialog.ColumnByKey(m_dialog.RowValue(row, TfQueryListFind::colName));
            const QList<TQuerySymbol> symbols = c ? m_dialog.SymbolsOf(c->dataType) : m_dialog.Symbols();
            for (const TQuerySymbol &s : symbols)
                box->addItem(s.name, s.value);
            box->setMaxVisibleItems(10);
            return box;
        }
        case TfQueryListFind::colValue: {
            const TQueryColumn *c = m_dialog.ColumnByKey(m_dialog.RowValue(row, TfQueryListFind::colName));
            // A column with a pick list gets a combo whatever its type, so this test precedes the
            // type tests. Where values run short, the text is its own key: items A, B, C with
            // values 1, 2 give C the key C.
            if (c && (!c->items.isEmpty() || !c->values.isEmpty())) {
                auto *box = new QComboBox(parent);
                for (int i = 0; i < c->items.size(); ++i)
                    box->addItem(c->items.at(i), i < c->values.size() ? c->values.at(i) : c->items.at(i));
                box->setMaxVisibleItems(10);
                return box;
            }
            if (c && c->dataType == TQueryDataType::Date) {
                auto *edit = new QDateEdit(parent);
                edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
                edit->setCalendarPopup(true);
                return edit;
            }
            if (c && c->dataType == TQueryDataType::Number) {
                auto *spin = new QDoubleSpinBox(parent);
                spin->setDecimals(4);
                // Numbers keep four decimals: a stored 1.23456 opens as 1.2346. Values outside
                // plus or minus 1e12 are held at the limit.
                spin->setRange(-1e12, 1e12);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
                return spin;
            }
            return new QLineEdit(parent);
        }
        default:
            return nullptr;
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString raw = m_dialog.RowValue(index.row(), index.column());
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            QString key = raw;
            // For a value the stored key decides, since the visible text may differ from it; rows
            // without a key fall back to the text, looked up first among the keys and then among
            // the texts. Other columns with an unknown key open with nothing chosen.
            if (index.column() == TfQueryListFind::colValue) {
                const QString stored = m_dialog.RowValue(index.row(), TfQueryListFind::colKeyValue);
                key = stored.isEmpty() ? raw : stored;
            }
            const int at = box->findData(key);
            box->setCurrentIndex(at >= 0 ? at : (index.column() == TfQueryListFind::colValue ? box->findText(raw) : -1));
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            // Text that does not yield a valid date opens the editor on today.
            const QDate d = QDate::fromString(QueryCondition::DateValue(raw), QStringLiteral("yyyy-MM-dd"));
            date->setDate(d.isValid() ? d : QDate::currentDate());
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            spin->setValue(raw.toDouble());
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(raw);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // An editor closed without a choice changes nothing in the row.
            if (box->currentIndex() < 0)
                return;
            const QString key = box->currentData().toString();
            if (column == TfQueryListFind::colValue) {
                if (m_dialog.RowValue(row, TfQueryListFind::colName).isEmpty() || box->currentText().trimmed().isEmpty())
                    return;
                // Text and key are stored as a pair, the text for display and the key for finding
                // the entry again when the cell is edited.
                m_dialog.SetRowValue(row, TfQueryListFind::colValue, box->currentText());
                m_dialog.SetRowValue(row, TfQueryListFind::colKeyValue, key);
                return;
            }
            if (column == TfQueryListFind::colName) {
                // Choosing the same column again must not wipe the comparison and value already
                // entered.
                if (m_dialog.RowValue(row, column) == key)
                    return;
                // The new id is stored first because NameChanged reads it back to propose a
                // comparison.
                m_dialog.SetRowValue(row, column, key);
                m_dialog.NameChanged(row);
                return;
            }
            m_dialog.SetRowValue(row, column, key);
        } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
            if (!m_dialog.RowValue(row, TfQueryListFind::colName).isEmpty() && date->date().isValid())
                m_dialog.SetRowValue(row, column, date->date().toString(QStringLiteral("yyyy/MM/dd")));
        } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
            // Fifteen significant digits without trailing zeros: 12.5 is stored as 12.5, not
            // 12.5000, and 1e12 as 1000000000000 with no exponent.
            if (!m_dialog.RowValue(row, TfQueryListFind::colName).isEmpty())
                m_dialog.SetRowValue(row, column, QString::number(spin->value(), 'g', 15));
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            m_dialog.SetRowValue(row, column, line->text());
        }
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Enter in an editor takes the value and goes on to the next cell.
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (auto *editor = qobject_cast<QWidget *>(object)) {
                    // The value must be committed before the editor is closed, or it would be
                    // lost; returning true keeps the base class from handling the key a second
                    // time.
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TfQueryListFind &m_dialog;
};

// The model a grid shows, through any proxies in between.
const QAbstractItemModel *sourceModelOf(const QAbstractItemModel *model)
{
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return model;
}

QString between(const QString &text, QChar open, QChar close)
{
    // Customer [CUST_NAME] gives CUST_NAME: the brackets stand at 9 and 19, so 9 characters are
    // taken from 10. A missing bracket gives an empty string.
    const int a = text.indexOf(open);
    if (a < 0)
        return QString();
    const int b = text.indexOf(close, a + 1);
    return b < 0 ? QString() : text.mid(a + 1, b - a - 1);
}

} // namespace

TfQueryListFind::TfQueryListFind(IQuerySource &source, QWidget *parent)
    : QDialog(parent), m_source(source), m_rows(std::make_unique<MemTable>())
{
    setWindowTitle(QStringLiteral("查找"));
    // The table needs its fields before the model and the grid are set on it, and
    // SetupConditionGrid relies on them too.
    QueryCondition::DefineRows(*m_rows);
    m_symbols = m_source.Symbols();

    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("条件"));
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("ConditionGrid"));
    m_model = new MemTableModel(m_rows.get(), this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ConditionDelegate(*this));
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->installEventFilter(this);
    btnInsert = new QPushButton(QStringLiteral("插入"), page);
    btnDelete = new QPushButton(QStringLiteral("删除"), page);
    btnDeleteAll = new QPushButton(QStringLiteral("全删"), page);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(m_grid, 1);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnInsert, btnDelete, btnDeleteAll})
        side->addWidget(b);
    side->addStretch();
    pageLayout->addLayout(side);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(bottom);
    resize(600, 420);

    SetupConditionGrid();
    // The selection model exists once setModel has run, so the rules are connected after it; a
    // later setModel would bring a new one without this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfQueryListFind::onCurrentChanged);
    connect(btnInsert, &QPushButton::clicked, this, &TfQueryListFind::insertRow);
    connect(btnDelete, &QPushButton::clicked, this, &TfQueryListFind::clearRow);
    connect(btnDeleteAll, &QPushButton::clicked, this, [this] { ResetRows(); });
    connect(btnOK, &QPushButton::clicked, this, &TfQueryListFind::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfQueryListFind::~TfQueryListFind()
{
    // The view goes before the table it shows.
    m_rulesOn = false;
    // With the rules off, cell changes during teardown trigger no checks or messages.
    delete m_grid;
    m_grid = nullptr;
}

// Condition, readable text and rows are written after OK alone; on cancel the caller's values stay
// as they were.
bool TfQueryListFind::Execute(IQuerySource &source, QTableView *grid, TQueryCondition &condition,
                              std::unique_ptr<MemTable> &rows, QString &readable, QWidget *parent)
{
    TfQueryListFind dialog(source, parent);
    dialog.LoadColumns(grid);
    if (rows && rows->isActive() && !rows->isEmpty())
        dialog.CopyRowsFrom(*rows);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    condition = dialog.Condition();
    readable = dialog.Readable();
    auto copy = std::make_unique<MemTable>();
    // The dialog's table dies with the dialog, so its rows are copied into a table the caller
    // owns, with the same fields defined first.
    QueryCondition::DefineRows(*copy);
    copy->appendAllFrom(dialog.Rows(), MemTable::CopyBy::Name);
    rows = std::move(copy);
    return true;
}

QList<TQueryColumn> TfQueryListFind::ColumnsOf(const QTableView *grid)
{
    QList<TQueryColumn> out;
    if (!grid || !grid->model())
        return out;
    const QAbstractItemModel *model = grid->model();
    const QAbstractItemModel *source = sourceModelOf(model);
    const auto *memModel = qobject_cast<const MemTableModel *>(source);
    const auto *sqlModel = qobject_cast<const QSqlQueryModel *>(source);
    for (int c = 0; c < model->columnCount(); ++c) {
        // Columns hidden in the list cannot be searched. The id remains the position in the grid's
        // model: with column 1 of three hidden, the ids are 0 and 2. Saved rows refer to these
        // ids, so they fit a grid with the same columns.
        if (grid->isColumnHidden(c))
            continue;
        TQueryColumn column;
        column.id = c;
        column.titleName = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString hint = between(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                                     QLatin1Char('['), QLatin1Char(']'));
        QString fieldName = model->headerData(c, Qt::Horizontal, MemTableModel::FieldNameRole).toString();
        // The field is taken from the source model at the same index c, which holds as long as
        // proxies keep the column order.
        if (memModel && memModel->table() && c < memModel->table()->fieldCount()) {
            const MemField &f = memModel->table()->field(c);
            fieldName = f.name;
            column.dataType = QueryCondition::DataTypeOf(f.type);
        } else if (sqlModel) {
            const QSqlField f = sqlModel->record().field(c);
            fieldName = f.name();
            switch (f.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                column.dataType = TQueryDataType::Number;
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
            case QMetaType::QTime:
                column.dataType = TQueryDataType::Date;
                break;
            default:
                break;
            }
        }
        // A name in square brackets in the header's tool tip wins over the field name, and the
        // title is the last resort. A tool tip ending in [b.name] makes b.name the name used,
        // whatever the field is called.
        column.fieldName = hint.isEmpty() ? (fieldName.isEmpty() ? column.titleName : fieldName) : hint;
        if (auto *pick = qobject_cast<PickListDelegate *>(grid->itemDelegateForColumn(c))) {
            column.items = pick->pickList();
            column.values = pick->keyList();
        }
        out << column;
    }
    return out;
}

void TfQueryListFind::LoadColumns(const QTableView *grid) { SetColumns(ColumnsOf(grid)); }

void TfQueryListFind::SetColumns(const QList<TQueryColumn> &columns) { m_columns = columns; }

QList<TQuerySymbol> TfQueryListFind::SymbolsOf(TQueryDataType type, QString *defaultValue)
{
    return m_source.SymbolsOf(type, defaultValue);
}

const TQueryColumn *TfQueryListFind::ColumnByKey(const QString &key) const
{
    // Ids are stored as text; a blank or non-numeric key finds nothing. The pointer leads into
    // m_columns and is valid until SetColumns replaces the list.
    bool ok = false;
    const int id = key.trimmed().toInt(&ok);
    if (!ok)
        return nullptr;
    for (const TQueryColumn &c : m_columns)
        if (c.id == id)
            return &c;
    return nullptr;
}

void TfQueryListFind::ResetRows()
{
    m_rows->emptyTable();
    for (int i = 0; i < kRowCount; ++i)
        m_rows->appendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    m_rows->first();
    if (m_grid && m_grid->model())
        m_grid->setCurrentIndex(m_model->index(0, colName));
}

void TfQueryListFind::CopyRowsFrom(MemTable &rows)
{
    m_rows->emptyTable();
    m_rows->appendAllFrom(rows, MemTable::CopyBy::Name);
    m_rows->first();
}

QString TfQueryListFind::RowValue(int row, int field) const
{
    // A row outside the table reads as empty, so callers may pass the -1 of an invalid index.
    if (row < 0 || row >= m_rows->rowCount())
        return QString();
    return m_rows->textAt(row, field);
}

void TfQueryListFind::SetRowValue(int row, int field, const QString &text)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    // Writing moves the table's current record to this row and leaves it there.
    m_rows->moveTo(row);
    m_rows->edit();
    m_rows->setAsString(field, text);
    m_rows->post();
}

void TfQueryListFind::NameChanged(int row)
{
    // The old comparison and value, with its key, belong to the former column and may not fit the
    // new type. A proposed comparison is set if the source names one, so the user can then go
    // straight to the value.
    SetRowValue(row, colCompare, QString());
    SetRowValue(row, colValue, QString());
    SetRowValue(row, colKeyValue, QString());
    if (const TQueryColumn *c = ColumnByKey(RowValue(row, colName))) {
        QString proposed;
        SymbolsOf(c->dataType, &proposed);
        if (!proposed.isEmpty())
            SetRowValue(row, colCompare, proposed);
    }
}

void TfQueryListFind::SetupConditionGrid()
{
    // Titles and widths go to the first four fields in this order; the key field stays hidden
    // because it just backs the value cell.
    static const char *titles[] = {"逻辑", "名称", "比较关系", "数值"};
    for (int i = 0; i < 4; ++i)
        m_rows->fieldDef(i).displayLabel = QString::fromUtf8(titles[i]);
    m_grid->setColumnHidden(colKeyValue, true);
    const int widths[] = {60, 180, 100, 100};
    for (int i = 0; i < 4; ++i)
        m_grid->setColumnWidth(i, widths[i]);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
}

void TfQueryListFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_rows->isEmpty())
        ResetRows();
    SetupConditionGrid();
    m_rulesOn = true;
    // An empty first row starts with the first column and its proposed comparison, which leaves
    // the value to enter.
    if (RowValue(0, colName).isEmpty() && !m_columns.isEmpty()) {
        SetRowValue(0, colName, QString::number(m_columns.first().id));
        NameChanged(0);
    }
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_model->index(0, colName));
}

bool TfQueryListFind::rowBlank(int row) const
{
    // The hidden key does not count: a row the user sees as empty is blank.
    for (int f : {colLG, colName, colCompare, colValue})
        if (!RowValue(row, f).trimmed().isEmpty())
            return false;
    return true;
}

bool TfQueryListFind::rowMayBeLeft(int row) const
{
    if (rowBlank(row))
        return true;
    // A row may be left when blank or complete. Row 0 needs no logic since nothing precedes it; a
    // row 2 with name, comparison and value but no logic holds the user there.
    const bool set = !RowValue(row, colName).isEmpty() && !RowValue(row, colCompare).isEmpty()
                     && !RowValue(row, colValue).isEmpty();
    return set && (row == 0 || !RowValue(row, colLG).isEmpty());
}

void TfQueryListFind::onCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // m_reverting stops the jump back from being checked as a move of its own, which could refuse
    // it in turn.
    if (!m_rulesOn || m_reverting || !previous.isValid() || !current.isValid())
        return;
    const int row = previous.row();
    auto revert = [this, previous] {
        m_reverting = true;
        m_grid->setCurrentIndex(previous);
        m_reverting = false;
    };
    // Changing rows tests the whole row; moving within the row tests just the cell being left and
    // names what is missing.
    if (current.row() != row) {
        // The move is refused without a word.
        if (!rowMayBeLeft(row))
            revert();
        return;
    }
    if (current.column() == previous.column() || rowBlank(row))
        return;
    QString message;
    switch (previous.column()) {
    case colName:
        if (RowValue(row, colName).isEmpty())
            message = QStringLiteral("名称不能为空！");
        break;
    case colCompare:
        if (RowValue(row, colCompare).isEmpty())
            message = QStringLiteral("比较关系不能为空！");
        break;
    case colValue:
        if (RowValue(row, colValue).isEmpty())
            message = QStringLiteral("数值不能为空！");
        break;
    case colLG:
        if (row > 0 && RowValue(row, colLG).isEmpty())
            message = QStringLiteral("逻辑不能为空！");
        break;
    default:
        break;
    }
    if (message.isEmpty())
        return;
    MessageService::information(message, QStringLiteral("提示"), this);
    revert();
}

bool TfQueryListFind::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the grid itself only while no editor is open.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex at = m_grid->currentIndex();
            // Enter on the value of a blank row means the input is finished, so the focus goes to
            // OK.
            if (at.column() == colValue && rowBlank(at.row())) {
                btnOK->setFocus();
                return true;
            }
            // Enter goes cell by cell: from the value in row 2 to the logic in row 3, from a name
            // to the comparison beside it. Past the last row it stays put. onCurrentChanged may
            // still send the move back.
            const int nextRow = at.column() >= colValue ? at.row() + 1 : at.row();
            const int nextColumn = at.column() >= colValue ? colLG : at.column() + 1;
            if (nextRow < m_rows->rowCount())
                m_grid->setCurrentIndex(m_model->index(nextRow, nextColumn));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfQueryListFind::insertRow()
{
    // Without a current cell the row is -1, which counts as row 0 here.
    const int at = std::max(0, m_grid->currentIndex().row());
    if (m_rows->isEmpty()) {
        m_rows->appendRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        return;
    }
    m_rows->moveTo(at);
    m_rows->insert();
    m_rows->post();
}

void TfQueryListFind::clearRow()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0)
        return;
    // The row stays and just its fields are blanked, the hidden key included, since a leftover key
    // could be matched with a value entered later.
    for (int f : {colLG, colName, colCompare, colValue, colKeyValue})
        SetRowValue(row, f, QString());
}

void TfQueryListFind::Confirm()
{
    // Taking the focus back must not be stopped by a check, so the rules rest until the condition
    // is built.
    m_rulesOn = false;
    // An editor still open hands its value over as it loses the focus.
    if (QWidget *focused = QApplication::focusWidget(); focused && focused != m_grid && m_grid->isAncestorOf(focused))
        m_grid->setFocus();
    // Build reads m_rows, so the open editor's value must have arrived by now. The dialog is
    // accepted even when the condition comes out empty; TfQueryList::Find tests for that.
    m_condition = QueryCondition::Build(*m_rows, m_columns, m_symbols, m_readable);
    m_rulesOn = true;
    accept();
}

} // namespace quellix
