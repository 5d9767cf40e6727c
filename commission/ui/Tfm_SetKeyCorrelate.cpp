/*
 * Runs a dialog that sorts items into groups, with the members of the current group in one list
 * and the ungrouped items in another. The dialog keeps its own copy of the groups, while each
 * command reports to the owner's callbacks and then updates the lists. The current index of the
 * group box decides which group a command applies to, and ComboBox_CategoryChange fetches that
 * group's members again. refresh follows each change to bring buttons and counts in line with the
 * lists. Commands without a callback leave the groupings as they are.
 */
#include "Tfm_SetKeyCorrelate.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/HandlerGuard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The list given to the constructor takes in the new entry and owns it. The id travels in the user
// data, so it stays with the entry when it moves between lists.
void appendEntry(QListWidget *list, const QString &text, int id)
{
    auto *entry = new QListWidgetItem(text, list);
    entry->setData(Qt::UserRole, id);
}

} // namespace

// Puts every entry of items into the ungrouped list, so the caller should pass only items that
// belong to no group. No group is selected at the start, which leaves the member list empty.
Tfm_SetKeyCorrelate::Tfm_SetKeyCorrelate(const QString &caption, const PickList &groups, const PickList &items,
                                         KeyCorrelateCallbacks callbacks, QWidget *parent)
    : QDialog(parent), m_groups(groups), m_callbacks(std::move(callbacks))
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("建立键值对应") : caption);

    edtName = new QLineEdit(this);
    btnAppendCategory = new QPushButton(QStringLiteral("创建新分类"), this);
    cmbCategory = new QComboBox(this);
    lstMembers = new QListWidget(this);
    lstUngrouped = new QListWidget(this);
    btnAppendItem = new QPushButton(QStringLiteral("加入"), this);
    btnDeleteItem = new QPushButton(QStringLiteral("排除"), this);
    btnDeleteCategory = new QPushButton(QStringLiteral("删除当前分类"), this);
    btnClear = new QPushButton(QStringLiteral("清空全部"), this);
    stbCounts = new QStatusBar(this);
    stbCounts->setSizeGripEnabled(false);
    // refresh finds these two labels by their order in the status bar: the first shows the number
    // of groups, the second the number of ungrouped items.
    stbCounts->addWidget(new QLabel(this), 1);
    stbCounts->addWidget(new QLabel(this), 1);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("创建新的分类 名称"), this));
    top->addWidget(edtName, 1);
    top->addWidget(btnAppendCategory);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAppendItem);
    buttons->addWidget(btnDeleteItem);
    buttons->addWidget(btnDeleteCategory);
    buttons->addWidget(btnClear);
    buttons->addStretch(1);

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("当前分类"), this), 0, 0);
    lists->addWidget(cmbCategory, 1, 0);
    lists->addWidget(lstMembers, 2, 0);
    lists->addLayout(buttons, 2, 1);
    lists->addWidget(new QLabel(QStringLiteral("待分类项目"), this), 0, 2);
    lists->addWidget(lstUngrouped, 1, 2, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(stbCounts);
    setFixedSize(sizeHint().expandedTo(QSize(460, 340)));

    for (const PickItem &item : items)
        appendEntry(lstUngrouped, item.text, item.id);
    fillGroups(0);
    cmbCategory->setCurrentIndex(-1);

    // Button handlers may throw, for instance on an empty name, so each runs through HandlerGuard.
    // The returned lambda takes no parameters, which lets it fit signals with different arguments.
    auto guarded = [this](auto body) { return [this, body] { HandlerGuard::Run(nullptr, body); }; };
    connect(btnAppendCategory, &QPushButton::clicked, this, guarded([this] { Btn_AppendCategoryClick(); }));
    connect(btnDeleteCategory, &QPushButton::clicked, this, guarded([this] { Btn_DeleteCategoryClick(); }));
    connect(btnAppendItem, &QPushButton::clicked, this, guarded([this] { Btn_AppendCorrItemClick(); }));
    connect(btnDeleteItem, &QPushButton::clicked, this, guarded([this] { Btn_DeleteCorrItemClick(); }));
    connect(btnClear, &QPushButton::clicked, this, guarded([this] { Btn_ClearCorrItemClick(); }));
    // activated fires only for a choice by the user. Code that changes the index must call
    // ComboBox_CategoryChange itself, as the append and delete commands do.
    connect(cmbCategory, &QComboBox::activated, this, guarded([this] { ComboBox_CategoryChange(); }));
    connect(lstUngrouped, &QListWidget::itemDoubleClicked, this, guarded([this] { Btn_AppendCorrItemClick(); }));
    connect(lstMembers, &QListWidget::itemDoubleClicked, this, guarded([this] { Btn_DeleteCorrItemClick(); }));
    refresh();
}

Tfm_SetKeyCorrelate::~Tfm_SetKeyCorrelate() = default;

// Blocks until the dialog is closed. How it was closed does not matter, since the commands have
// already gone to the callbacks; only the changed flag is returned.
bool Tfm_SetKeyCorrelate::Execute(const QString &caption, const PickList &groups, const PickList &items,
                                  const KeyCorrelateCallbacks &callbacks, QWidget *parent)
{
    Tfm_SetKeyCorrelate dialog(caption, groups, items, callbacks, parent);
    dialog.exec();
    return dialog.Changed();
}

// Rebuilds the box from m_groups with signals blocked and selects the group with the given id; 0
// selects none.
void Tfm_SetKeyCorrelate::fillGroups(int selectId)
{
    cmbCategory->blockSignals(true);
    cmbCategory->clear();
    for (const PickItem &g : m_groups)
        cmbCategory->addItem(g.text, g.id);
    // Adding the first entry to an empty box makes it current, so "none" has to be set explicitly.
    // findData gives -1 for an unknown id, which also ends with no selection.
    cmbCategory->setCurrentIndex(selectId == 0 ? -1 : cmbCategory->findData(selectId));
    cmbCategory->blockSignals(false);
}

// Returns 0 when no group is selected, so a real group needs an id other than 0.
int Tfm_SetKeyCorrelate::currentGroup() const
{
    return cmbCategory->currentIndex() < 0 ? 0 : cmbCategory->currentData().toInt();
}

// Derives the button states from the lists and the selected group. Btn_AppendCorrItemClick and
// Btn_DeleteCorrItemClick test these states, so an outdated state would affect them as well.
void Tfm_SetKeyCorrelate::refresh()
{
    const bool group = cmbCategory->currentIndex() >= 0;
    btnDeleteItem->setEnabled(lstMembers->count() > 0);
    btnClear->setEnabled(lstMembers->count() > 0);
    btnAppendItem->setEnabled(group && lstUngrouped->count() > 0);
    btnDeleteCategory->setEnabled(group);
    const auto labels = stbCounts->findChildren<QLabel *>();
    if (labels.size() >= 2) {
        labels[0]->setText(QStringLiteral("分类数: %1").arg(m_groups.count()));
        labels[1]->setText(QStringLiteral("未分类项目数: %1").arg(lstUngrouped->count()));
    }
}

// Replaces the member list with what the owner returns for the selected group. Without a group or
// a callback the list is left empty.
void Tfm_SetKeyCorrelate::ComboBox_CategoryChange()
{
    lstMembers->clear();
    if (currentGroup() != 0 && m_callbacks.OnGetCategoryItems) {
        PickList members;
        m_callbacks.OnGetCategoryItems(currentGroup(), members);
        for (const PickItem &m : members)
            appendEntry(lstMembers, m.text, m.id);
    }
    refresh();
}

// Creates a group, or selects the existing one when the trimmed name is already in m_groups, so
// the owner is not asked to create it twice. The comparison is case-sensitive.
void Tfm_SetKeyCorrelate::Btn_AppendCategoryClick()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("未设置新分类名称"));
    if (!m_callbacks.OnAppendCategory)
        return;
    int id = 0;
    for (const PickItem &g : m_groups)
        if (g.text == name)
            id = g.id;
    if (id == 0) {
        id = m_callbacks.OnAppendCategory(name);
        m_groups.append(name, id);
    }
    fillGroups(id);
    ComboBox_CategoryChange();
    edtName->clear();
    m_changed = true;
    refresh();
}

// Deletes the selected group after a confirmation and returns its members to the ungrouped list.
void Tfm_SetKeyCorrelate::Btn_DeleteCategoryClick()
{
    if (MessageService::question(QStringLiteral("确定删除当前分类"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    const int group = currentGroup();
    if (m_groups.isEmpty() || group == 0 || !m_callbacks.OnDeleteCategory)
        return;
    m_callbacks.OnDeleteCategory(group);
    // excludeMember reads the group from the box, so the members must be moved before fillGroups
    // clears the selection. Each pass removes the first entry, which ends the loop.
    while (lstMembers->count() > 0 && m_callbacks.OnDeleteCorrItem)
        excludeMember(0);
    PickList kept;
    for (const PickItem &g : m_groups)
        if (g.id != group)
            kept.append(g.text, g.id);
    m_groups = kept;
    fillGroups(0);
    ComboBox_CategoryChange();
    m_changed = true;
    refresh();
}

// Moves the selected ungrouped item, or the first one without a selection, into the current group.
void Tfm_SetKeyCorrelate::Btn_AppendCorrItemClick()
{
    // A double click on the list also arrives here, even while the button is disabled. Testing the
    // button covers both conditions set in refresh: a selected group and a non-empty list.
    if (!btnAppendItem->isEnabled() || !m_callbacks.OnAppendCorrItem)
        return;
    const int row = lstUngrouped->currentRow() >= 0 ? lstUngrouped->currentRow() : 0;
    QListWidgetItem *item = lstUngrouped->item(row);
    // The entry moves only when the owner answers with a positive number. takeItem hands ownership
    // to the caller and addItem passes it to the other list, so the entry is neither copied nor
    // leaked.
    if (m_callbacks.OnAppendCorrItem(currentGroup(), item->data(Qt::UserRole).toInt()) > 0)
        lstMembers->addItem(lstUngrouped->takeItem(row));
    m_changed = true;
    refresh();
}

// Expects a valid row and a set OnDeleteCorrItem; the callers check both. The owner is told first,
// while the entry still holds its id in the member list.
void Tfm_SetKeyCorrelate::excludeMember(int row)
{
    QListWidgetItem *member = lstMembers->item(row);
    m_callbacks.OnDeleteCorrItem(currentGroup(), member->data(Qt::UserRole).toInt());
    lstUngrouped->addItem(lstMembers->takeItem(row));
    m_changed = true;
}

// Unlike adding, this needs an explicit selection and throws without one instead of taking the
// first entry.
void Tfm_SetKeyCorrelate::Btn_DeleteCorrItemClick()
{
    if (!btnDeleteItem->isEnabled())
        return;
    if (lstMembers->currentRow() < 0)
        throw Exception(QStringLiteral("请点击左侧列表中要排除的项目再进行“排除”"));
    if (m_callbacks.OnDeleteCorrItem)
        excludeMember(lstMembers->currentRow());
    refresh();
}

void Tfm_SetKeyCorrelate::Btn_ClearCorrItemClick()
{
    // Without a way to take members out, nothing is taken out.
    while (lstMembers->count() > 0 && m_callbacks.OnDeleteCorrItem)
        excludeMember(0);
    refresh();
}

} // namespace quellix
