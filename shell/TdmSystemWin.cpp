#include "TdmSystemWin.h"

#include "Exceptions.h"
#include "FunctionCatalog.h"
#include "HandlerGuard.h"
#include "ShellGlobals.h"
#include "ShellMessages.h"
#include "TDMBasicDataPurview.h"
#include "TDMSys.h"
#include "TfrmClose.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWidget>

namespace quellix {

namespace {

const char *kFunctionId = "functionId";

// Settings row of the cashier: whether the new-style cashier has a right of
// its own (else right 501 decides).
constexpr int kNewSalePurviewEnabled = 211;

bool isCatalogued(int functionId)
{
    if (FunctionCatalog::HiddenFunctions().contains(functionId))
        return true;
    for (const FunctionCatalog::Entry &e : FunctionCatalog::Entries())
        if (e.id == functionId)
            return true;
    return false;
}

} // namespace

TdmSystemWin::TdmSystemWin(TDMSys &sys, TDMBasicDataPurview &purview, QObject *parent)
    : QObject(parent), m_sys(sys), m_purview(purview)
{
    CloseChoice = [](QWidget *parent) {
        TfrmClose dialog(parent);
        return dialog.exec() == QDialog::Accepted ? dialog.Choice() : 0;
    };
    buildMainMenu();
}

TdmSystemWin::~TdmSystemWin() = default;

void TdmSystemWin::RegisterFunction(int functionId, Opener opener) { m_openers.insert(functionId, std::move(opener)); }

bool TdmSystemWin::ForcesRecalculation(int functionId)
{
    switch (functionId) {
    case 208: case 301: case 302: case 306: case 307: case 318: case 334: case 501: case 508: case 609:
        return true;
    default:
        return false;
    }
}

bool TdmSystemWin::RunFunction(int functionId, QString &message)
{
    message.clear();
    int level = 0;
    if (functionId == 508 && !m_sys.SystemProfile().GetBool(kNewSalePurviewEnabled, false))
        level = m_sys.GetPurview(501);
    else
        level = m_sys.GetPurview(functionId);

    if (OnDeactivate)
        OnDeactivate();
    if (level == plRefuse) {
        message = QStringLiteral("没有操作权限");
        return false;
    }
    CurrentFunctionText = QString::number(functionId);

    const auto found = m_openers.constFind(functionId);
    if (found == m_openers.constEnd()) {
        // A number of the menu whose form is not built yet says so; any
        // other number has no action.
        if (isCatalogued(functionId)) {
            message = NotYetProvided().message();
            return false;
        }
    } else {
        FunctionCall call;
        call.functionId = functionId;
        call.purviewLevel = level;
        call.readOnly = level == plReadOnly;
        call.parent = QApplication::activeWindow();
        // Checked before the form opens: a function started from inside the
        // new-style cashier does not recalculate under it.
        const bool fromCashier = NewCashierOpen;
        struct CashierFlag
        {
            bool &flag;
            bool set;
            CashierFlag(bool &f, bool s) : flag(f), set(s) { if (set) flag = true; }
            ~CashierFlag() { if (set) flag = false; }
        } cashier(NewCashierOpen, functionId == 508);
        try {
            if (!found.value()(call)) {
                message = call.message;
                return false;
            }
        } catch (...) {
            NewCashierOpen = false;
            throw;
        }
        bool recalc = ForcesRecalculation(functionId);
        if (functionId == 302 || functionId == 306 || functionId == 307)
            recalc = !fromCashier;
        if (functionId == 208)
            recalc = m_sys.GetPurview(207) != plRefuse;
        if (recalc && ShellGlobals::instance().RunQueueNow)
            ShellGlobals::instance().RunQueueNow(1);
        if (!call.message.isEmpty())
            message = call.message;
    }
    if (OnActivate)
        OnActivate();
    return true;
}

void TdmSystemWin::FunctionControlClick(QObject *sender)
{
    if (!sender)
        return;
    int functionId = 0;
    if (auto *action = qobject_cast<QAction *>(sender); action && action->data().isValid())
        functionId = action->data().toInt();
    else
        functionId = sender->property(kFunctionId).toInt();
    if (functionId <= 0)
        return;
    HandlerGuard::Run([&] {
        QString message;
        RunFunction(functionId, message);
        if (!message.isEmpty())
            ShellMessages::Show(QApplication::activeWindow(), message);
    });
}

void TdmSystemWin::buildMainMenu()
{
    m_mainMenu = std::make_unique<QMenu>();
    QHash<int, QMenu *> groups;
    for (const FunctionCatalog::Group &g : FunctionCatalog::Groups()) {
        QMenu *sub = m_mainMenu->addMenu(g.caption);
        sub->menuAction()->setData(g.tag);
        groups.insert(g.tag, sub);
    }
    for (const FunctionCatalog::Entry &e : FunctionCatalog::Entries()) {
        QMenu *target = groups.value(e.group, m_mainMenu.get());
        if (e.id == 0) {
            target->addSeparator();
            continue;
        }
        QAction *a = target->addAction(e.caption);
        a->setData(e.id);
    }
    for (QAction *top : m_mainMenu->actions())
        BindMenuItems(top);
}

void TdmSystemWin::BindMenuItems(QAction *item)
{
    if (!item)
        return;
    const int tag = item->data().toInt();
    if (QMenu *sub = item->menu()) {
        item->setVisible(m_purview.IsFunctionAvailable(tag));
        if (item->isVisible())
            for (QAction *child : sub->actions())
                BindMenuItems(child);
        return;
    }
    if (tag <= 0)
        return;
    item->setVisible(m_purview.IsFunctionAvailable(tag));
    if (item->isVisible())
        connect(item, &QAction::triggered, this, [this, item] { FunctionControlClick(item); });
}

void TdmSystemWin::BindFunctionControls(QWidget *form)
{
    if (!form)
        return;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const int tag = w->property(kFunctionId).toInt();
        if (tag <= 0)
            continue;
        if (!m_purview.IsFunctionAvailable(tag)) {
            w->setVisible(false);
            continue;
        }
        w->setVisible(true);
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->disconnect(this);
            connect(button, &QAbstractButton::clicked, this, [this, button] { FunctionControlClick(button); });
        }
    }
}

bool TdmSystemWin::MainFormCloseQuery(QWidget *form)
{
    ShellGlobals &g = ShellGlobals::instance();
    if (g.UpgraderBusy && g.UpgraderBusy())
        return true;
    // The queued recalculations run (and the periodic worker stops) only
    // once the user has confirmed closing: returning keeps it running.
    const int choice = CloseChoice ? CloseChoice(form) : 0;
    if (choice < 1 || choice > 4)
        return false;
    if (g.RunQueueNow)
        g.RunQueueNow(2);
    if (choice == 2 || choice == 4) {
        try {
            if (g.ShowManualUpload)
                g.ShowManualUpload(form);
        } catch (const NotYetProvided &e) {
            // Upload is not built yet: say so and go on closing.
            ShellMessages::Show(form, e.message());
        }
    }
    if (choice == 3 || choice == 4) {
        QString message;
        const bool ran = RunFunction(706, message);
        // A refused right says nothing here; anything else is shown.
        if (!message.isEmpty() && (ran || message != QStringLiteral("没有操作权限")))
            ShellMessages::Show(form, message);
    }
    return true;
}

bool TdmSystemWin::AutoBackupOnClose()
{
    QString folder = m_sys.GetAutoBackUpPath();
    // An empty answer means the folder could not be made.
    if (folder.trimmed().isEmpty())
        return false;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const int count = m_sys.GetAutoBackUpCount();
    if (!QDir(folder).exists())
        return false;
    m_sys.CloseConnections();
    struct Reopen
    {
        TDMSys &sys;
        ~Reopen()
        {
            try {
                sys.OpenConnections();
            } catch (...) {
            }
        }
    } reopen{m_sys};
    ShellGlobals &g = ShellGlobals::instance();
    return g.LogAutoBackup && g.LogAutoBackup(folder, count, m_sys.GetNow());
}

} // namespace quellix
