#pragma once

#include "FunctionCall.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace quellix {

class TDMSys;
class TDMBasicDataPurview;

// The dispatcher of function numbers: every command of the menu, the tool
// bar, the navigation page and the desk runs through RunFunction, which
// checks the logged-in user's right each time and then calls the opener that
// the function's folder registered at start-up. It also owns the main menu
// (its leaves carry their function numbers) and the close query of the main
// window. The shell never includes another folder's forms: an unregistered
// function of the menu answers "功能尚未提供".
class TdmSystemWin : public QObject
{
    Q_OBJECT

public:
    // Returns false when the function ended with a message in call.message.
    using Opener = std::function<bool(FunctionCall &call)>;

    TdmSystemWin(TDMSys &sys, TDMBasicDataPurview &purview, QObject *parent = nullptr);
    ~TdmSystemWin() override;

    // What a function opens: a form takes the read-only flag of right 2 and
    // must then let nothing be written; a command has no form to hold the
    // flag, so right 2 runs it as right 1 does, with all its messages.
    enum class Kind { Form, Command };

    // Each folder calls this for its own numbers at start-up; a later
    // registration of the same number replaces the earlier one.
    void RegisterFunction(int functionId, Opener opener, Kind kind = Kind::Form);
    bool IsRegistered(int functionId) const { return m_openers.contains(functionId); }

    // Runs one function; false with a message when it ended with one.
    bool RunFunction(int functionId, QString &message);
    // The click of a menu item or bound control: runs its number and shows
    // a non-empty message.
    void FunctionControlClick(QObject *sender);

    // The main menu: one submenu per group, then "关于"; bound once here.
    QMenu *MainMenu() const { return m_mainMenu.get(); }
    void BindMenuItems(QAction *item);
    // Binds every child of the form that carries a "functionId" property > 0.
    void BindFunctionControls(QWidget *form);

    // The close query of the main window; true when it may close.
    bool MainFormCloseQuery(QWidget *form);
    // The backup made on close; true when it was made. It takes the menu
    // backup's path: compressed on a worker behind the wait dialog.
    bool AutoBackupOnClose(QWidget *parent = nullptr);

    // The manual backup (706): asks where, copies the database there and
    // remembers the folder; false when the user cancelled. Raises
    // "数据备份文件不能为空" and "数据备份失败".
    bool BackupDatabase(QWidget *parent);
    // The compaction (712): reports by message boxes.
    void CompactDatabase(QWidget *parent);
    // The save dialog of the manual backup (title, start folder, proposed
    // name, filter, extension): nothing when cancelled. Tests replace it.
    std::function<std::optional<QString>(QWidget *parent, const QString &title, const QString &folder,
                                         const QString &proposedName, const QString &filter,
                                         const QString &suffix)>
        ChooseBackupFile;

    // The number being run, as text (the report list takes it as its group).
    QString CurrentFunctionText;
    // True while the new-style cashier (508) is open.
    bool NewCashierOpen = false;

    // The main window's activation hooks, called around every function.
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    // The close dialog: answers the choice 1-4, or 0 when the user returned.
    std::function<int(QWidget *parent)> CloseChoice;

    // The function numbers after which the queued recalculations run at once.
    static bool ForcesRecalculation(int functionId);

private:
    void buildMainMenu();

    TDMSys &m_sys;
    TDMBasicDataPurview &m_purview;
    struct Registered
    {
        Opener opener;
        Kind kind = Kind::Form;
    };
    QHash<int, Registered> m_openers;
    std::unique_ptr<QMenu> m_mainMenu;
};

} // namespace quellix
