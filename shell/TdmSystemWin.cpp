#include "TdmSystemWin.h"

#include "core/widgets/HandlerGuard.h"
#include "IShellClosingNeighbours.h"
#include "ShellServices.h"
#include "TDMBasicDataPurview.h"
#include "TfrmClose.h"
#include "core/common/AutoBackupLog.h"
#include "core/commonui/UBackupDatabase.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace quellix {

namespace {

const char *kFunctionId = "functionId";

// Marks a function as open for as long as its opener runs, however it ends.
class RunningMark
{
public:
    RunningMark(QList<int> &running, int functionId) : m_running(running) { m_running.append(functionId); }
    ~RunningMark() { m_running.removeLast(); }
    RunningMark(const RunningMark &) = delete;
    RunningMark &operator=(const RunningMark &) = delete;

private:
    QList<int> &m_running;
};

} // namespace

TdmSystemWin::TdmSystemWin(TDMSys &sys, TDMBasicDataPurview &purview, ShellServices &services, QObject *parent)
    : QObject(parent), m_sys(sys), m_purview(purview), m_services(services)
{
    CloseChoice = [](QWidget *parent) {
        TfrmClose dialog(parent);
        return dialog.exec() == QDialog::Accepted ? dialog.Choice() : 0;
    };
}

TdmSystemWin::~TdmSystemWin() = default;

const QList<TdmSystemWin::Group> &TdmSystemWin::Groups()
{
    static const QList<Group> groups = {
        {100, QStringLiteral("基础数据")}, {200, QStringLiteral("员工管理")}, {300, QStringLiteral("会员管理")},
        {800, QStringLiteral("积分管理")}, {400, QStringLiteral("进销存管理")}, {500, QStringLiteral("前台管理")},
        {600, QStringLiteral("财务管理")}, {700, QStringLiteral("系统管理")},
    };
    return groups;
}

void TdmSystemWin::Declare(FunctionEntry entry)
{
    const int id = entry.id;
    m_entries.insert(id, std::move(entry));
    // A menu built before this declaration is built again on its next use.
    m_mainMenu.reset();
}

void TdmSystemWin::RegisterFunction(int functionId, Opener opener, Kind kind)
{
    auto found = m_entries.find(functionId);
    if (found == m_entries.end()) {
        FunctionEntry entry;
        entry.id = functionId;
        entry.inMenu = false;
        found = m_entries.insert(functionId, entry);
    }
    found->opener = std::move(opener);
    found->kind = kind;
}

bool TdmSystemWin::IsRegistered(int functionId) const
{
    const auto found = m_entries.constFind(functionId);
    return found != m_entries.constEnd() && found->opener;
}

QList<FunctionEntry> TdmSystemWin::MenuEntries() const
{
    QList<FunctionEntry> out;
    for (const FunctionEntry &e : m_entries)
        if (e.inMenu && !e.caption.isEmpty())
            out << e;
    // Groups in menu order, the top level (no group) last.
    auto rank = [](int group) {
        const QList<Group> &groups = Groups();
        for (int i = 0; i < groups.size(); ++i)
            if (groups.at(i).tag == group)
                return i;
        return int(groups.size());
    };
    std::sort(out.begin(), out.end(), [&rank](const FunctionEntry &a, const FunctionEntry &b) {
        const int ra = rank(a.group), rb = rank(b.group);
        if (ra != rb)
            return ra < rb;
        if (a.order != b.order)
            return a.order < b.order;
        return a.id < b.id;
    });
    return out;
}

bool TdmSystemWin::RunFunction(int functionId, QString &message)
{
    message.clear();
    const auto found = m_entries.constFind(functionId);
    const bool declared = found != m_entries.constEnd();
    const int rightId = declared && found->rightOf ? found->rightOf() : functionId;
    const int level = m_sys.GetPurview(rightId);

    if (OnDeactivate)
        OnDeactivate();
    if (level == plRefuse) {
        message = QStringLiteral("没有操作权限");
        return false;
    }
    CurrentFunctionText = QString::number(functionId);

    if (declared) {
        // A declared number whose form is not built yet says so.
        if (!found->opener) {
            message = NotYetProvided().message();
            return false;
        }
        // Copied: an opener may declare or register functions while it runs.
        const FunctionEntry entry = *found;
        FunctionCall call;
        call.functionId = functionId;
        call.purviewLevel = level;
        call.readOnly = level == plReadOnly && entry.kind == Kind::Form;
        call.parent = QApplication::activeWindow();
        call.runningAround = m_running;
        {
            RunningMark mark(m_running, functionId);
            if (!entry.opener(call)) {
                message = call.message;
                return false;
            }
        }
        if (entry.recalculates && entry.recalculates(call))
            m_services.closing.RunQueueNow(1);
        if (!call.message.isEmpty())
            message = call.message;
    }
    // Any other number has no action.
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
    HandlerGuard::Run(&m_sys, [&] {
        QString message;
        RunFunction(functionId, message);
        if (!message.isEmpty())
            MessageService::information(message, QStringLiteral("提示"), QApplication::activeWindow());
    });
}

void TdmSystemWin::buildMainMenu()
{
    m_mainMenu = std::make_unique<QMenu>();
    QHash<int, QMenu *> groups;
    for (const Group &g : Groups()) {
        QMenu *sub = m_mainMenu->addMenu(g.caption);
        sub->menuAction()->setData(g.tag);
        groups.insert(g.tag, sub);
    }
    for (const FunctionEntry &e : MenuEntries()) {
        QMenu *target = groups.value(e.group, m_mainMenu.get());
        if (e.separatorBefore && !target->isEmpty())
            target->addSeparator();
        QAction *a = target->addAction(e.caption);
        a->setData(e.id);
    }
    for (QAction *top : m_mainMenu->actions())
        BindMenuItems(top);
}

QMenu *TdmSystemWin::MainMenu()
{
    if (!m_mainMenu)
        buildMainMenu();
    return m_mainMenu.get();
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
    IShellClosingNeighbours &closing = m_services.closing;
    if (closing.UpgraderBusy())
        return true;
    // The queued recalculations run (and the periodic worker stops) only
    // once the user has confirmed closing: returning keeps it running.
    const int choice = CloseChoice ? CloseChoice(form) : 0;
    if (choice < 1 || choice > 4)
        return false;
    // The window's own work stops once closing is confirmed: the backups
    // below turn the event loop, and a timer's dialog would come up over
    // a closing window.
    if (OnCloseConfirmed)
        OnCloseConfirmed();
    closing.RunQueueNow(2);
    if (choice == 2 || choice == 4) {
        try {
            closing.ShowManualUpload(form);
        } catch (const Exception &e) {
            // A failed upload is said; closing goes on, the rows stay queued.
            MessageService::information(e.message(), QStringLiteral("提示"), form);
        }
    }
    if (choice == 3 || choice == 4) {
        QString message;
        const bool ran = RunFunction(706, message);
        // A refused right says nothing here; anything else is shown.
        if (!message.isEmpty() && (ran || message != QStringLiteral("没有操作权限")))
            MessageService::information(message, QStringLiteral("提示"), form);
    }
    return true;
}

bool TdmSystemWin::AutoBackupOnClose(QWidget *parent)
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
    const QDateTime now = m_sys.GetNow();
    QString made;
    // The database stays open: the copy is taken through SQLite's online
    // backup on a connection of its own, consistent while the file is in
    // use, so whatever runs while the wait turns the event loop (a module's
    // timer, a server call's answer) never meets a shut database, and what
    // it saves is kept.
    // A large database takes a while to compress: the closing window keeps
    // painting and the wait dialog appears when it is slow.
    const bool backedUp = AutoBackupLog::LogAutoBackup(folder, count, now, [parent, &made](const QString &target) {
        const bool ok = UBackupDatabase::BackupDatabase(target, false, parent);
        if (ok)
            made = target;
        return ok;
    });
    // The cloud offer reads the run parameters and remembers the file.
    if (backedUp && !made.isEmpty())
        UBackupDatabase::OfferToCloud(made);
    return backedUp;
}

} // namespace quellix
