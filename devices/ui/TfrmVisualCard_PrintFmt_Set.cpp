/*
 * Edits the lines printed on a visual card for one category, using a grid dialog and a second
 * dialog for a single line. The grid is only a view: the commands that change lines go to
 * TDM_VisualCard, and LoadRows then rebuilds the rows from it. Column 0 of each row also carries
 * the line's id and index as hidden data, which is how a command knows its line. Add and Modify
 * open the second dialog, which loads the stored line, saves it on confirmation and answers with
 * an id, or with 0 when cancelled.
 */
#include "TfrmVisualCard_PrintFmt_Set.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "devices/TDM_VisualCard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The editor's first choice: no field, the line prints its fixed text only.
const QString kNoFieldEntry = QStringLiteral("<固定文本>");

} // namespace

TfrmVisualCard_PrintFmt_Set::TfrmVisualCard_PrintFmt_Set(TDM_VisualCard &visual, int category, QWidget *parent)
    : QDialog(parent), m_visual(visual), m_category(category)
{
    setWindowTitle(QStringLiteral("设置可视卡打印格式"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActAdd = bar->addAction(QStringLiteral("增加"), this, &TfrmVisualCard_PrintFmt_Set::Add);
    ActModify = bar->addAction(QStringLiteral("修改"), this, &TfrmVisualCard_PrintFmt_Set::Modify);
    ActDelete = bar->addAction(QStringLiteral("删除"), this, &TfrmVisualCard_PrintFmt_Set::Delete);
    ActRestore = bar->addAction(QStringLiteral("还原默认格式"), this, &TfrmVisualCard_PrintFmt_Set::RestoreDefaults);
    ActUp = bar->addAction(QStringLiteral("向上"), this, [this] { Move(-1); });
    ActDown = bar->addAction(QStringLiteral("向下"), this, [this] { Move(1); });
    bar->addSeparator();
    ActExit = bar->addAction(QStringLiteral("退出"), this, &QDialog::close);
    layout->addWidget(bar);

    Grid = new QTableWidget(0, 3, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("字段名称"), QStringLiteral("打印标题"), QStringLiteral("打印内容")});
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setColumnWidth(0, 120);
    Grid->setColumnWidth(1, 140);
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The slot is a template parameter so that the helper takes both member functions and the
    // lambdas that call Move.
    const auto menuItem = [this](const QString &text, auto slot) {
        auto *action = new QAction(text, Grid);
        connect(action, &QAction::triggered, this, slot);
        Grid->addAction(action);
    };
    menuItem(QStringLiteral("增加字段"), &TfrmVisualCard_PrintFmt_Set::Add);
    menuItem(QStringLiteral("修改字段"), &TfrmVisualCard_PrintFmt_Set::Modify);
    menuItem(QStringLiteral("删除字段"), &TfrmVisualCard_PrintFmt_Set::Delete);
    menuItem(QStringLiteral("还原默认格式"), &TfrmVisualCard_PrintFmt_Set::RestoreDefaults);
    menuItem(QStringLiteral("向上移动"), [this] { Move(-1); });
    menuItem(QStringLiteral("向下移动"), [this] { Move(1); });
    // The signal's row and column are dropped, since Modify works on the grid's current row.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { Modify(); });
    layout->addWidget(Grid);

    C_PrintRowIfFieldNotValue =
        new QCheckBox(QStringLiteral("如果打印字段没有取得数据值，或数据值为0时，是否打印该行。"), this);
    layout->addWidget(C_PrintRowIfFieldNotValue);
    resize(560, 420);

    LoadRows();
    // Set from the stored option before the connection is made. The connection uses clicked, which
    // setChecked does not emit, so only the user's own click writes the option back.
    C_PrintRowIfFieldNotValue->setChecked(m_visual.PrintRowIfFieldNotValue());
    connect(C_PrintRowIfFieldNotValue, &QCheckBox::clicked, this,
            [this](bool on) { m_visual.SetPrintRowIfFieldNotValue(on); });
}

void TfrmVisualCard_PrintFmt_Set::Execute(TDM_VisualCard &visual, int category, QWidget *parent)
{
    TfrmVisualCard_PrintFmt_Set dialog(visual, category, parent);
    dialog.exec();
}

// Answers 0 when no row is current, for example in an empty grid, where currentRow is -1. Callers
// take an id of 0 or less as nothing to work on.
qint64 TfrmVisualCard_PrintFmt_Set::CurrentID() const
{
    const int row = Grid->currentRow();
    if (row < 0 || row >= Grid->rowCount())
        return 0;
    return Grid->item(row, 0)->data(Qt::UserRole).toLongLong();
}

void TfrmVisualCard_PrintFmt_Set::LoadRows()
{
    // Read before the rows are dropped, because setRowCount(0) deletes the items that hold the
    // ids.
    const qint64 current = CurrentID();
    const QList<VisualCardPrintFmt> rows = m_visual.PrintFmtRows(m_category);
    Grid->setRowCount(0);
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const VisualCardPrintFmt &fmt = rows[r];
        auto *field = new QTableWidgetItem(fmt.fieldName);
        // Modify and Delete address a line by its id, while Move needs its index, so both are kept
        // on the item.
        field->setData(Qt::UserRole, fmt.id);
        field->setData(Qt::UserRole + 1, fmt.index);
        Grid->setItem(r, 0, field);
        Grid->setItem(r, 1, new QTableWidgetItem(fmt.displayLabel));
        Grid->setItem(r, 2, new QTableWidgetItem(fmt.value));
    }
    if (current > 0)
        selectID(current);
    else if (!rows.isEmpty())
        Grid->setCurrentCell(0, 0);
}

// Falls back to the first line when the id is no longer in the grid, so a filled grid does not end
// up without a current row.
void TfrmVisualCard_PrintFmt_Set::selectID(qint64 id)
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, 0)->data(Qt::UserRole).toLongLong() == id) {
            Grid->setCurrentCell(r, 0);
            return;
        }
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 0);
}

void TfrmVisualCard_PrintFmt_Set::Add()
{
    if (TfrmVisualCard_PrintFmt_Set_Edit::Execute(m_visual, 0, m_category, this) <= 0)
        return;
    LoadRows();
    // LoadRows has returned to the line that was current before, so the last row, where the new
    // line is expected, is selected here.
    Grid->setCurrentCell(Grid->rowCount() - 1, 0);
}

void TfrmVisualCard_PrintFmt_Set::Modify()
{
    const qint64 id = CurrentID();
    if (id <= 0)
        return;
    // The answer is not needed: the id stays current through the reload, and after a cancel the
    // same stored lines are simply shown again.
    TfrmVisualCard_PrintFmt_Set_Edit::Execute(m_visual, id, m_category, this);
    LoadRows();
}

void TfrmVisualCard_PrintFmt_Set::Delete()
{
    const qint64 id = CurrentID();
    if (id <= 0)
        return;
    if (MessageService::question(QStringLiteral("是否删除当前字段"), QStringLiteral("删除"), MessageService::Buttons::YesNo,
                                 this)
        != MessageService::Answer::Yes)
        return;
    // Remembered because LoadRows cannot find the deleted id and jumps to the top. With five
    // lines, deleting row 4 leaves four, and qMin(4, 3) selects row 3, the new last one; deleting
    // row 1 stays on row 1, which now holds the line that followed.
    const int row = Grid->currentRow();
    m_visual.DeletePrintFmt(id);
    LoadRows();
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(qMin(row, Grid->rowCount() - 1), 0);
}

void TfrmVisualCard_PrintFmt_Set::RestoreDefaults()
{
    if (MessageService::question(
            QStringLiteral("是否还原默认的打印格式?如果还原,当前格式的所有内容会被删除."), MessageService::hintCaption(),
            MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    m_visual.PrintDefaultFormats();
    LoadRows();
    MessageService::information(QStringLiteral("还原成功"), MessageService::hintCaption(), this);
}

// Moves the current line up for -1 and down for 1. A result of 0 or less from MovePrintFmt counts
// as not moved, and the grid is left as it is.
void TfrmVisualCard_PrintFmt_Set::Move(int delta)
{
    const int row = Grid->currentRow();
    if (row < 0)
        return;
    // This is the line's stored index, which need not equal its row number in the grid.
    const int index = Grid->item(row, 0)->data(Qt::UserRole + 1).toInt();
    if (m_visual.MovePrintFmt(index, delta) <= 0)
        return;
    // The moved line keeps its id: stay on it after the reload.
    LoadRows();
}

TfrmVisualCard_PrintFmt_Set_Edit::TfrmVisualCard_PrintFmt_Set_Edit(TDM_VisualCard &visual, qint64 id, int category,
                                                                   QWidget *parent)
    : QDialog(parent), m_visual(visual), m_id(id), m_category(category)
{
    setWindowTitle(QStringLiteral("打印格式字段"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    C_FieldName = new QComboBox(this);
    C_FieldName->setEditable(false);
    C_FieldName->setMinimumWidth(220);
    C_DisplayLabel = new QLineEdit(this);
    C_Value = new QLineEdit(this);
    form->addRow(QStringLiteral("字段名称"), C_FieldName);
    form->addRow(QStringLiteral("打印标题"), C_DisplayLabel);
    form->addRow(QStringLiteral("打印内容"), C_Value);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    B_OK = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    B_Cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(B_OK, &QPushButton::clicked, this, &TfrmVisualCard_PrintFmt_Set_Edit::Save);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The activated signal comes only from a choice by the user, so filling the list from code
    // leaves the title alone. A title already typed is kept, and the fixed-text entry at index 0
    // is not copied.
    connect(C_FieldName, &QComboBox::activated, this, [this] {
        if (C_DisplayLabel->text().isEmpty() && C_FieldName->currentIndex() > 0)
            C_DisplayLabel->setText(C_FieldName->currentText());
    });
    // OpenRow has to come first: it leaves the stored field name where FillFieldNames looks for
    // it. The other way round, an existing line would open showing the fixed-text entry.
    OpenRow();
    FillFieldNames();
}

qint64 TfrmVisualCard_PrintFmt_Set_Edit::Execute(TDM_VisualCard &visual, qint64 id, int category, QWidget *parent)
{
    TfrmVisualCard_PrintFmt_Set_Edit dialog(visual, id, category, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Answer() : 0;
}

// Loads the stored line into the boxes. For a new line (id 0) it does nothing, so the boxes stay
// blank and the kept category and index stay 0.
void TfrmVisualCard_PrintFmt_Set_Edit::OpenRow()
{
    if (m_id <= 0)
        return;
    const std::optional<VisualCardPrintFmt> row = m_visual.PrintFmtRow(m_id);
    if (!row)
        return;
    C_DisplayLabel->setText(row->displayLabel);
    C_Value->setText(row->value);
    m_rowCategory = row->category;
    m_rowIndex = row->index;
    // Parked as a property on the combo box because the list is not filled yet; clearing the list
    // does not remove it.
    C_FieldName->setProperty("rowField", row->fieldName);
}

void TfrmVisualCard_PrintFmt_Set_Edit::FillFieldNames()
{
    C_FieldName->clear();
    C_FieldName->addItem(kNoFieldEntry);
    // The line's own field goes directly after the fixed-text entry, so index 1 below selects it
    // whatever GetPrintFields returns. A new line or one without a field starts at index 0.
    const QString own = C_FieldName->property("rowField").toString();
    if (!own.isEmpty())
        C_FieldName->addItem(own);
    QStringList fields;
    m_visual.GetPrintFields(m_category, true, fields);
    C_FieldName->addItems(fields);
    C_FieldName->setCurrentIndex(own.isEmpty() ? 0 : 1);
}

void TfrmVisualCard_PrintFmt_Set_Edit::Save()
{
    VisualCardPrintFmt row;
    row.id = m_id;
    // Category and index are not shown in the dialog; they are carried over from the loaded line
    // so that saving passes them on.
    row.category = m_rowCategory;
    row.index = m_rowIndex;
    // The first entry is only a label for the user, so an empty name is saved in its place. On
    // reopening, the empty name leads FillFieldNames back to index 0.
    row.fieldName = C_FieldName->currentIndex() > 0 ? C_FieldName->currentText() : QString("");
    row.displayLabel = C_DisplayLabel->text();
    row.value = C_Value->text();
    // When saving throws an Exception, its message is shown and the dialog stays open with the
    // entries intact, so they can be corrected. Only a save that returns reaches accept, which
    // lets Execute pass on the answer.
    try {
        m_answer = m_visual.SavePrintFmt(row, m_category);
    } catch (const Exception &e) {
        MessageService::error(e.message(), QString(), this);
        return;
    }
    accept();
}

} // namespace quellix
