/*
 * Frames a list dialog and an editor dialog whose derived classes supply the data work. A command
 * goes from its menu or tool bar action through HandlerGuard to a mnu method, which calls the
 * derived runEditor or deleteRow and then Reload. The list's MemTable holds both the rows and the
 * current position, so the id to return to has to be read before Reload. The editor runs save
 * first and then closes, goes blank or stays as it is.
 */
#include "CheckWorkListForm.h"

#include "FieldNavigation.h"
#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

CheckWorkListForm::CheckWorkListForm(const QString &title, std::span<const ListGrid::Column> columns, QWidget *parent)
    : QDialog(parent), m_list(std::make_unique<MemTable>())
{
    setWindowTitle(title);
    resize(760, 440);
    // The fields have to exist before Make, which builds the model and hides columns by walking
    // them.
    ListGrid::DefineColumns(*m_list, columns);
    m_menuBar = new QMenuBar(this);
    m_menu = m_menuBar->addMenu(QStringLiteral("操作(&O)"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_grid = ListGrid::Make(this, *m_list, m_model, false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
}

CheckWorkListForm::~CheckWorkListForm() = default;

// The work hangs on the menu action alone; the tool bar action only triggers that one, so a press
// in either place runs it once.
void CheckWorkListForm::AddCommand(const QString &caption, const QString &menuCaption, std::function<void()> work)
{
    QAction *menuAction = m_menu->addAction(menuCaption);
    QAction *toolAction = m_toolBar->addAction(caption);
    connect(menuAction, &QAction::triggered, this, [work] { HandlerGuard::Run(nullptr, work); });
    connect(toolAction, &QAction::triggered, menuAction, &QAction::trigger);
}

void CheckWorkListForm::Trigger(const QString &caption)
{
    for (QAction *a : m_toolBar->actions())
        if (a->text() == caption)
            a->trigger();
}

// Reads intID from the table's current record, so a derived list has to define that field; 0 is
// kept to mean no row.
int CheckWorkListForm::CurrentId() const
{
    return m_list->isEmpty() ? 0 : m_list->value(QStringLiteral("intID")).toInt();
}

// Falls back to the first row when the id is not in the reloaded list.
void CheckWorkListForm::GoToId(int id)
{
    if (!m_list->locate(QStringLiteral("intID"), id))
        m_list->first();
}

void CheckWorkListForm::GoLast() { m_list->last(); }

QHBoxLayout *CheckWorkListForm::ButtonRow(QDialog *dialog,
                                          std::initializer_list<std::pair<QString, std::function<void()>>> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto &[caption, work] : buttons) {
        auto *button = new QPushButton(caption, dialog);
        // Push buttons in a QDialog are auto-default, so Enter could press one; this leaves Enter
        // to the fields.
        button->setAutoDefault(false);
        if (work)
            connect(button, &QPushButton::clicked, dialog, [work = work] { HandlerGuard::Run(nullptr, work); });
        else
            connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
        row->addWidget(button);
    }
    return row;
}

void CheckWorkListForm::AddEditCommands(const QString &newCaption)
{
    AddCommand(newCaption, newCaption, [this] { mnuNewClick(); });
    AddCommand(QStringLiteral("修改"), QStringLiteral("修改"), [this] { mnuEditClick(); });
    AddCommand(QStringLiteral("删除"), QStringLiteral("删除"), [this] { mnuDelClick(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { HandlerGuard::Run(nullptr, [this] { mnuEditClick(); }); });
}

// runEditor reports no result, so the list is reloaded and moved to its end after a cancelled
// editor too.
void CheckWorkListForm::mnuNewClick()
{
    runEditor(1, 0);
    Reload();
    GoLast();
}

void CheckWorkListForm::mnuEditClick()
{
    // Taken before the editor opens, because Reload may leave another row current.
    const int id = CurrentId();
    if (id == 0)
        return;
    runEditor(2, id);
    Reload();
    GoToId(id);
}

void CheckWorkListForm::mnuDelClick()
{
    const int id = CurrentId();
    if (id == 0)
        return;
    if (MessageService::question(deleteQuestion(), MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    deleteRow(id);
    Reload();
    MessageService::information(QStringLiteral("删除成功！"), MessageService::hintCaption(), this);
}

// ---------------------------------------------------------------------------

CheckWorkEditor::CheckWorkEditor(int mode, const QString &caption, const QString &defaultTitle, QWidget *parent)
    : QDialog(parent), m_mode(mode)
{
    setWindowTitle(caption.isEmpty() ? defaultTitle : caption);
    m_showNo = new QSpinBox(this);
    // A QSpinBox stops at 99 by default; without this range a display number of 120 would be
    // clamped to 99.
    m_showNo->setRange(0, 99999);
    m_name = new QLineEdit(this);
}

// Meant for one call, after the derived editor has made its own fields, since a widget takes only
// one layout.
void CheckWorkEditor::LayOut(const QString &heading, const QString &nameLabel,
                             std::initializer_list<std::pair<QString, QWidget *>> rows)
{
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("序号"), m_showNo);
    form->addRow(nameLabel, m_name);
    auto *navigation = new FieldNavigation(this);
    navigation->watch(m_showNo);
    navigation->watch(m_name);
    for (const auto &[label, field] : rows) {
        form->addRow(label, field);
        navigation->watch(field);
    }

    auto *layout = new QVBoxLayout(this);
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading, this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout->addWidget(title);
    }
    layout->addLayout(form);
    layout->addLayout(CheckWorkListForm::ButtonRow(this, {
                                                        {QStringLiteral("确定(&O)"), [this] { BtnOKClick(); }},
                                                        {QStringLiteral("应用(&A)"), [this] { BtnApplyClick(); }},
                                                        {QStringLiteral("取消(&C)"), nullptr}}));
}

void CheckWorkEditor::BtnOKClick()
{
    if (save())
        accept();
}

void CheckWorkEditor::BtnApplyClick()
{
    // save() stands first so that it runs in both modes; mode 1 then goes on to a blank record,
    // while mode 2 keeps the edited one on screen.
    if (!save() || m_mode != 1)
        return;
    clear();
}

} // namespace quellix
