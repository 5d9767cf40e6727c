#pragma once

#include "QueryCondition.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace quellix {

class IQuerySource;
class MemTable;

// What the list windows share: a menu whose commands may stand on the tool
// bar as well (the tool button triggers the same command), each run through
// the window's guard so a failure reaches the user in the system's words;
// the commands that write, shown or hidden together for a read-only right
// or a picker; and the find dialog over the grid, which starts from the
// conditions of the window's last search.
class TfListFormBase : public QDialog
{
    Q_OBJECT

public:
    explicit TfListFormBase(QWidget *parent = nullptr);
    ~TfListFormBase() override;

protected:
    QMenuBar *listMenuBar() const { return m_menuBar; }
    QToolBar *listToolBar() const { return m_toolBar; }
    QMenu *addListMenu(const QString &title);
    // A command of `menu` that runs `run` through runGuarded; with a tool
    // text it stands on the tool bar too. `writes` marks a command that
    // changes data.
    QAction *addCommand(QMenu *menu, const QString &menuText, const QString &toolText, std::function<void()> run,
                        bool writes = false);
    // A command that closes the window.
    QAction *addExitCommand(QMenu *menu, const QString &menuText, const QString &toolText);
    // The tool-bar twin of a command; null when it has none.
    QAction *toolActionOf(QAction *command) const { return m_toolActions.value(command); }
    // Shows or hides the write commands with their tool buttons.
    void setWriteCommandsVisible(bool visible);
    // The find dialog over the grid from the last search's conditions;
    // false when the user cancelled.
    bool findCondition(IQuerySource &source, QTableView *grid, TQueryCondition &condition, QString &readable);
    // The menu bar, the tool bar and then the body, top to bottom.
    QVBoxLayout *layOutList();

    // How a command runs; by default through the handler guard.
    virtual void runGuarded(const std::function<void()> &work);

private:
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QHash<QAction *, QAction *> m_toolActions;
    QList<QAction *> m_writeCommands;
    std::unique_ptr<MemTable> m_findRows;
};

} // namespace quellix
