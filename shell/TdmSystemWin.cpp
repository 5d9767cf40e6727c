#include "TdmSystemWin.h"

#include "AutoBackupLog.h"
#include "CommonWiring.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FunctionCatalog.h"
#include "HandlerGuard.h"
#include "ShellGlobals.h"
#include "MessageService.h"
#include "TDBHelper.h"
#include "TDMBasicDataPurview.h"
#include "TDMSys.h"
#include "TDMSysGui.h"
#include "Tdm_Common.h"
#include "TfrmClose.h"
#include "UBackupDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
    ChooseBackupFile = [](QWidget *parent, const QString &title, const QString &folder, const QString &proposedName,
                          const QString &filter, const QString &suffix) -> std::optional<QString> {
        QFileDialog dialog(parent, title, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    };
    buildMainMenu();
}

TdmSystemWin::~TdmSystemWin() = default;

void TdmSystemWin::RegisterFunction(int functionId, Opener opener, Kind kind)
{
    m_openers.insert(functionId, Registered{std::move(opener), kind});
}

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
        call.readOnly = level == plReadOnly && found->kind == Kind::Form;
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
            if (!found->opener(call)) {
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
            MessageService::information(message, QStringLiteral("提示"), QApplication::activeWindow());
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
    // A large database takes a while to compress: the closing window keeps
    // painting and the wait dialog appears when it is slow.
    return AutoBackupLog::LogAutoBackup(folder, count, m_sys.GetNow(), [parent](const QString &target) {
        return UBackupDatabase::BackupDatabase(target, true, parent);
    });
}

bool TdmSystemWin::BackupDatabase(QWidget *parent)
{
    const QString config = m_sys.GetConfigFileName();
    QString folder = TDMSys::ReadIniValue(config, QStringLiteral("DBBackUp"), QStringLiteral("BackUpPath"), QString());
    // The first backup starts in the home's backup folder, not wherever the
    // program happened to be started from.
    if (folder.trimmed().isEmpty()) {
        folder = TDBHelper::GetBackupPath();
        QDir().mkpath(folder);
    }
    const bool zipped = ShellGlobals::instance().RunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("1")).trimmed().toInt() != 0;
    const QString suffix = zipped ? QStringLiteral("mdbbkz") : QStringLiteral("mdbbak");
    const QString proposed = m_sys.GetNow().toString(QStringLiteral("yyyyMMdd HHmm")) + QLatin1Char('_')
                             + QString::number(m_sys.ShopID) + QLatin1Char('.') + suffix;
    const std::optional<QString> chosen =
        ChooseBackupFile ? ChooseBackupFile(parent, QStringLiteral("数据备份位置"), folder, proposed,
                                            QStringLiteral("数据备份文件 (*.%1)").arg(suffix), suffix)
                         : std::nullopt;
    if (!chosen)
        return false;
    if (chosen->trimmed().isEmpty())
        throw Exception(QStringLiteral("数据备份文件不能为空"));

    m_sys.CloseConnections();
    // The wait panel closes and the connections open again on every way out.
    struct Restore
    {
        TDMSys &sys;
        bool plain;
        ~Restore()
        {
            if (plain)
                TDMSysGui::CloseWaitForm();
            try {
                sys.OpenConnections();
            } catch (...) {
            }
        }
    } restore{m_sys, !zipped};
    // A compressed backup shows its own wait dialog with progress.
    if (!zipped)
        TDMSysGui::ShowWaitFormText(QStringLiteral("正在备份数据，请稍等... ..."));
    QCoreApplication::processEvents();
    if (!UBackupDatabase::BackupDatabase(*chosen, true, parent))
        throw Exception(QStringLiteral("数据备份失败"));
    TDMSys::WriteIniValue(config, QStringLiteral("DBBackUp"), QStringLiteral("BackUpPath"),
                          QFileInfo(*chosen).absolutePath());
    return true;
}

void TdmSystemWin::CompactDatabase(QWidget *parent)
{
    Tdm_Common *common = ShellGlobals::instance().common;
    if (!common)
        throw NotYetProvided();
    const QString damaged = QStringLiteral("当前数据库可能已经出现损坏，请联系客服人员进行处理");
    if (!common->CheckDataBase()) {
        MessageService::information(damaged, QStringLiteral("提示"), parent);
        return;
    }
    if (MessageService::question(QStringLiteral("确定要压缩数据吗?"), QStringLiteral("提示"),
                                 MessageService::Buttons::OkCancel, parent)
        != MessageService::Answer::Ok)
        return;
    const QString file = m_sys.ADOConnSQL().settings().databaseFile;
    const qint64 before = QFileInfo(file).size();
    TDMSysGui::ShowWaitFormText(QStringLiteral("正在压缩数据，请稍等... ..."));
    bool done = false;
    try {
        done = CommonWiring::CompactDatabase(m_sys, *common);
    } catch (const Exception &e) {
        m_sys.WriteLog(QStringLiteral("数据压缩失败: ") + e.message(), 2);
    } catch (const std::exception &e) {
        m_sys.WriteLog(QStringLiteral("数据压缩失败: ") + QString::fromUtf8(e.what()), 2);
    }
    TDMSysGui::CloseWaitForm();
    if (done) {
        const qint64 after = QFileInfo(file).size();
        const double mb = 1024.0 * 1024.0;
        MessageService::information(
            Format(QStringLiteral("数据压缩完成!\r\n压缩前大小: %0:n MB (%1:.0n 字节)\r\n压缩后大小: %2:n MB (%3:.0n 字节)"),
                   {double(before) / mb, double(before), double(after) / mb, double(after)}),
            QStringLiteral("提示"), parent);
    } else {
        MessageService::information(QStringLiteral("数据压缩失败!"), QStringLiteral("提示"), parent);
    }
    if (!common->CheckDataBase())
        MessageService::information(damaged, QStringLiteral("提示"), parent);
}

} // namespace quellix
