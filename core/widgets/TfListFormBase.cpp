/*
 * Builds the shared parts of a list window: menu bar, tool bar, guarded commands, and a find
 * dialog that remembers its last rows. The menu action is the primary command; its tool-bar action
 * is linked to it in m_toolActions, and both join m_writeCommands when the command writes, so one
 * call can hide them together. The constructor creates the bars, derived windows then add
 * commands, and layOutList puts the bars into the window's layout.
 */
#include "TfListFormBase.h"

#include "HandlerGuard.h"
#include "TfQueryListFind.h"
#include "core/data/MemTable.h"

#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

TfListFormBase::TfListFormBase(QWidget *parent) : QDialog(parent)
{
    m_menuBar = new QMenuBar(this);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

TfListFormBase::~TfListFormBase() = default;

QMenu *TfListFormBase::addListMenu(const QString &title) { return m_menuBar->addMenu(title); }

QAction *TfListFormBase::addCommand(QMenu *menu, const QString &menuText, const QString &toolText,
                                    std::function<void()> run, bool writes)
{
    QAction *command = menu->addAction(menuText);
    // The work goes through the virtual runGuarded, so a derived window's override takes effect
    // for commands added here.
    connect(command, &QAction::triggered, this, [this, run = std::move(run)] { runGuarded(run); });
    if (writes)
        m_writeCommands << command;
    if (!toolText.isEmpty()) {
        QAction *tool = m_toolBar->addAction(toolText);
        connect(tool, &QAction::triggered, command, &QAction::trigger);
        m_toolActions.insert(command, tool);
        if (writes)
            m_writeCommands << tool;
    }
    return command;
}

QAction *TfListFormBase::addExitCommand(QMenu *menu, const QString &menuText, const QString &toolText)
{
    QAction *command = menu->addAction(menuText);
    // Closing bypasses runGuarded, and the tool button is wired to reject directly rather than
    // through the menu action.
    connect(command, &QAction::triggered, this, &QDialog::reject);
    if (!toolText.isEmpty()) {
        QAction *tool = m_toolBar->addAction(toolText);
        connect(tool, &QAction::triggered, this, &QDialog::reject);
        m_toolActions.insert(command, tool);
    }
    return command;
}

void TfListFormBase::setWriteCommandsVisible(bool visible)
{
    for (QAction *a : m_writeCommands)
        a->setVisible(visible);
}

bool TfListFormBase::findCondition(IQuerySource &source, QTableView *grid, TQueryCondition &condition, QString &readable)
{
    // m_findRows goes by reference: Execute replaces it after OK and leaves it alone on cancel.
    return TfQueryListFind::Execute(source, grid, condition, m_findRows, readable, this);
}

QVBoxLayout *TfListFormBase::layOutList()
{
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    return layout;
}

void TfListFormBase::runGuarded(const std::function<void()> &work) { HandlerGuard::Run(nullptr, work); }

} // namespace quellix
