/*
 * Lets the user move column titles between a list of hidden and a list of shown columns, then
 * applies the choice to a table view. SetGrid must come before Execute, since it takes the column
 * flags from the grid and fills both lists. Moves change the lists and the flags together, while
 * the grid itself stays untouched until Confirm writes the flags to it. Cancelling therefore has
 * nothing to undo.
 */
#include "TfrmSetDBGEhCols.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

TfrmSetDBGEhCols::TfrmSetDBGEhCols(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("添加/删除列"));
    lstAvailable = new QListWidget(this);
    lstShown = new QListWidget(this);
    auto *lblAvailable = new QLabel(QStringLiteral("可用列(&A)："), this);
    lblAvailable->setBuddy(lstAvailable);
    auto *lblShown = new QLabel(QStringLiteral("显示列(&E)："), this);
    lblShown->setBuddy(lstShown);
    btnAdd = new QPushButton(QStringLiteral("添加(&D) -->"), this);
    btnRemove = new QPushButton(QStringLiteral("<-- 删除(&R)"), this);
    btnDefault = new QPushButton(QStringLiteral("还原默认值(&S)"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    chkSave = new QCheckBox(QStringLiteral("保存设置在下次使用"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(lblAvailable, 0, 0);
    grid->addWidget(lblShown, 0, 2);
    grid->addWidget(lstAvailable, 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnAdd);
    middle->addWidget(btnRemove);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(lstShown, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkSave);
    bottom->addStretch();
    bottom->addWidget(btnDefault);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    resize(520, 380);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmSetDBGEhCols::AddSelected);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSetDBGEhCols::RemoveSelected);
    connect(btnDefault, &QPushButton::clicked, this, &TfrmSetDBGEhCols::RestoreDefaults);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetDBGEhCols::Confirm);
    // Escape and the window's close button don't run this handler; they still give ResultCancel
    // because Execute sets it before the dialog opens.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_result = ResultCancel;
        reject();
    });
    // The double-clicked item is also the current one, so the slot can do without the signal's
    // argument and work from currentItem().
    connect(lstAvailable, &QListWidget::itemDoubleClicked, this, &TfrmSetDBGEhCols::AddSelected);
    connect(lstShown, &QListWidget::itemDoubleClicked, this, &TfrmSetDBGEhCols::RemoveSelected);
}

QString TfrmSetDBGEhCols::titleOf(int column) const
{
    return m_grid->model()->headerData(column, Qt::Horizontal).toString();
}

// A null grid or one without a model counts as zero columns, which leaves both lists empty and
// keeps titleOf from touching a missing model. When defaults is shorter than the column count, the
// remaining columns default to shown: {false} on three columns gives false, true, true.
void TfrmSetDBGEhCols::SetGrid(QTableView *grid, const QList<bool> &defaults)
{
    m_grid = grid;
    const int count = grid && grid->model() ? grid->model()->columnCount() : 0;
    m_defaults.clear();
    for (int c = 0; c < count; ++c)
        m_defaults << (c < defaults.size() ? defaults.at(c) : true);
    QList<bool> visible;
    for (int c = 0; c < count; ++c)
        visible << !grid->isColumnHidden(c);
    // "ID" columns keep their flag off until the defaults are restored.
    m_flags.clear();
    for (int c = 0; c < count; ++c)
        m_flags << (titleOf(c) != QLatin1String("ID") && visible.at(c));
    fillLists(visible);
}

// Columns are walked in model order, so a refill puts titles back in that order, whereas a moved
// title goes to the end of its list. Grid order is unaffected, as flags are kept by column index.
void TfrmSetDBGEhCols::fillLists(const QList<bool> &flags)
{
    lstAvailable->clear();
    lstShown->clear();
    for (int c = 0; c < flags.size(); ++c) {
        const QString title = titleOf(c);
        if (title == QLatin1String("ID"))
            continue;
        (flags.at(c) ? lstShown : lstAvailable)->addItem(title);
    }
}

void TfrmSetDBGEhCols::SetSaveBoxVisible(bool visible) { chkSave->setVisible(visible); }

// List items carry just a title, no column index, so the title is the key here and columns sharing
// it change together.
void TfrmSetDBGEhCols::setFlagsOfTitle(const QString &title, bool on)
{
    for (int c = 0; c < m_flags.size(); ++c)
        if (titleOf(c) == title)
            m_flags[c] = on;
}

void TfrmSetDBGEhCols::AddSelected()
{
    QListWidgetItem *item = lstAvailable->currentItem();
    if (!item)
        return;
    const QString title = item->text();
    // takeItem hands ownership to the caller, hence the delete; the title is copied first because
    // item is gone afterwards.
    delete lstAvailable->takeItem(lstAvailable->row(item));
    lstShown->addItem(title);
    setFlagsOfTitle(title, true);
}

void TfrmSetDBGEhCols::RemoveSelected()
{
    QListWidgetItem *item = lstShown->currentItem();
    // Keeps at least one title in the shown list, so removing columns can't empty the grid.
    if (!item || lstShown->count() <= 1)
        return;
    const QString title = item->text();
    delete lstShown->takeItem(lstShown->row(item));
    lstAvailable->addItem(title);
    setFlagsOfTitle(title, false);
}

void TfrmSetDBGEhCols::RestoreDefaults()
{
    fillLists(m_defaults);
    m_flags = m_defaults;
}

void TfrmSetDBGEhCols::Confirm()
{
    for (int c = 0; m_grid && c < m_flags.size(); ++c)
        m_grid->setColumnHidden(c, !m_flags.at(c));
    // isHidden() is true just when the box itself was hidden, whereas isVisible() would also be
    // false while the dialog is not on screen. A ticked but hidden box gives ResultOK.
    m_result = !chkSave->isHidden() && chkSave->isChecked() ? ResultSave : ResultOK;
    accept();
}

int TfrmSetDBGEhCols::Execute()
{
    m_result = ResultCancel;
    exec();
    return m_result;
}

} // namespace quellix
