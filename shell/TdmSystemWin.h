#pragma once

#include "core/gui/FunctionRegistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include "core/tools/Hook.h"

class QAction;
class QMenu;
class QWidget;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;
struct ShellServices;

// The dispatcher of function numbers: every command of the menu, the tool
// bar, the navigation page and the desk runs through RunFunction, which
// checks the logged-in user's right each time and then calls the opener that
// the function's folder declared at start-up. It also owns the main menu,
// built from the declared functions in their groups, and the close query of
// the main window. The shell knows only the menu's groups: which numbers
// exist, where they stand and how they run is each folder's own declaration.
class TdmSystemWin : public QObject, public FunctionRegistry
{
    Q_OBJECT

public:
    using Opener = FunctionEntry::Opener;
    using Kind = FunctionKind;

    TdmSystemWin(TDMSys &sys, TDMBasicDataPurview &purview, ShellServices &services, QObject *parent = nullptr);
    ~TdmSystemWin() override;

    void Declare(FunctionEntry entry) override;
    // Gives a number its opener and kind, keeping what its folder declared
    // about it (a number nobody declared runs but is not in the menu).
    void RegisterFunction(int functionId, Opener opener, Kind kind = Kind::Form) override;
    bool IsRegistered(int functionId) const;
    // The declared functions in menu order: group by group, then the top level.
    QList<FunctionEntry> MenuEntries() const;

    // Runs one function; false with a message when it ended with one.
    bool RunFunction(int functionId, QString &message) override;
    // True while the function is open (perhaps with others opened from it).
    bool IsRunning(int functionId) const { return m_running.contains(functionId); }
    // The click of a menu item or bound control: runs its number and shows
    // a non-empty message.
    void FunctionControlClick(QObject *sender);

    // The main menu: one submenu per group, then the top-level items; built
    // on first use from what the folders declared until then.
    QMenu *MainMenu();
    void BindMenuItems(QAction *item);
    // Binds every child of the form that carries a "functionId" property > 0.
    void BindFunctionControls(QWidget *form);

    // The close query of the main window; true when it may close.
    bool MainFormCloseQuery(QWidget *form);
    // The backup made on close; true when it was made. It takes the menu
    // backup's path: compressed on a worker behind the wait dialog.
    bool AutoBackupOnClose(QWidget *parent = nullptr);

    // The number being run, as text (the report list takes it as its group).
    QString CurrentFunctionText;

    // The main window's activation hooks, called around every function.
    Hook<void()> OnActivate{"TdmSystemWin::OnActivate"};
    Hook<void()> OnDeactivate{"TdmSystemWin::OnDeactivate"};
    // The close dialog: answers the choice 1-4, or 0 when the user returned.
    std::function<int(QWidget *parent)> CloseChoice;
    // Called once closing is confirmed, before the close's upload and backup
    // run: the main window stops its timers then.
    Hook<void()> OnCloseConfirmed{"TdmSystemWin::OnCloseConfirmed"};

    // The menu's top-level groups in order: tag and caption.
    struct Group
    {
        int tag = 0;
        QString caption;
    };
    static const QList<Group> &Groups();

private:
    void buildMainMenu();

    TDMSys &m_sys;
    TDMBasicDataPurview &m_purview;
    ShellServices &m_services;
    QHash<int, FunctionEntry> m_entries;
    QList<int> m_running;
    std::unique_ptr<QMenu> m_mainMenu;
};

} // namespace quellix
