// The program's main body: prove the database, hold the single instance,
// build the modules in their fixed order, show the main window and run the
// event loop.
#include "FirstStart.h"
#include "InstanceLock.h"
#include "ProgramModules.h"
#include "ShellModules.h"
#include "QuellixApplication.h"
#include "core/gui/ProgramStyle.h"
#include "core/common/OnlineUpgrader.h"
#include "core/sys/TDBHelper.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"
#include "shell/TfrmAppStartUp.h"
#include "shell/TfrmMDIMain.h"
#include "core/gui/MessageService.h"
#ifdef QUELLIX_BENCH_START
#include "shell/Tloginfrm.h"

#include <QLineEdit>
#endif

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace quellix;

namespace {

const QString kTitle = QStringLiteral("Lorvant管理软件");

const char kUsage[] =
    "usage: quellix\n"
    "Starts the shop program on the home named by $QUELLIX_HOME (else Ortik/Quellix in the\n"
    "user's data folder). Qt's own options, such as -platform, are accepted.\n";

#ifdef QUELLIX_BENCH_START
// The start-up benchmark's build never waits for a person: a message it
// would show ends the run as a failure that names the message.
[[noreturn]] void failForBench(const QString &text)
{
    std::fprintf(stderr, "quellix-bench-start: %s\n", qPrintable(text));
    std::fflush(stderr);
    std::_Exit(3);
}

void failOnMessages(const MessageService::Script &shown)
{
    if (!shown.shown().isEmpty())
        failForBench(QStringLiteral("a message box was raised: ") + shown.texts().join(QStringLiteral(" | ")));
}
#endif

// A run told to end once its first window is shown ends at the box that
// ends its start: it is shown, then closed as its button would.
void closeWhenShown()
{
    if (!qEnvironmentVariableIsSet("QUELLIX_QUIT_WHEN_SHOWN"))
        return;
    auto *closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, closer, [closer] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            closer->stop();
            closer->deleteLater();
            box->done(QDialog::Accepted);
        }
    });
    closer->start(10);
}

void showError(const QString &text)
{
#ifdef QUELLIX_BENCH_START
    failForBench(text);
#endif
    // Said on the error output too: a start from a terminal or a script
    // reads why the program ended.
    std::fprintf(stderr, "quellix: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    closeWhenShown();
    // The cause may name a file or quote the database: the program's own
    // message box shows it as its characters, never as HTML.
    MessageService::error(text, kTitle);
}

// A start that cannot go on is said in the program's words and ends the
// program with an error: a script or a service manager that started it
// sees it failed.
int endStart(const QString &text)
{
    showError(text);
    return 1;
}

// A notice the user reads before the program ends as it should.
void showNotice(const QString &text)
{
#ifdef QUELLIX_BENCH_START
    failForBench(text);
#endif
    closeWhenShown();
    MessageService::information(text, kTitle);
}

} // namespace

int main(int argc, char **argv)
{
    // Asked for its usage, the program answers without opening a window.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    // Read the zone once: without TZ glibc re-reads /etc/localtime on every
    // local date conversion, which bills and reports do by the thousand.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // 1. Formats: texts are always formatted with explicit patterns; the
    //    locale gives Chinese day and month names.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QuellixApplication app(argc, argv);
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
    // Qt takes its own options (-platform...); anything left is a mistake.
    if (const QStringList rest = QCoreApplication::arguments().mid(1); !rest.isEmpty()) {
        std::fprintf(stderr, "quellix: unknown argument %s\n%s", qPrintable(rest.first()), kUsage);
        return 2;
    }
    // 0. An upgrade killed part-way is finished or taken back before anything
    //    of the program is used, so the run never mixes old and new files.
    QString upgradeNote;
    try {
        switch (OnlineUpgrader::RecoverInterruptedInstall(QCoreApplication::applicationDirPath())) {
        case OnlineUpgrader::Recovery::Nothing:
            break;
        case OnlineUpgrader::Recovery::Finished:
            upgradeNote = QStringLiteral("上次中断的软件升级已完成");
            break;
        case OnlineUpgrader::Recovery::RolledBack:
            upgradeNote = QStringLiteral("上次中断的软件升级已撤销，程序保持升级前的版本");
            break;
        }
    } catch (const Exception &e) {
        return endStart(QStringLiteral("上次中断的软件升级无法修复(") + e.message() + QStringLiteral(") 将立即关闭"));
    }
    // The shop's data is the owner's alone.
    ProgramHome::RestrictToOwner();
    // The database upgrade script ships beside the program; the runner reads
    // it from the home, so the home's copy follows the program's.
    {
        const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/UpgradeDataBase.bas");
        const QString used = ProgramHome::file(QStringLiteral("UpgradeDataBase.bas"));
        QFile a(shipped), b(used);
        if (a.open(QIODevice::ReadOnly)) {
            const QByteArray script = a.readAll();
            if (!b.open(QIODevice::ReadOnly) || script != b.readAll()) {
                b.close();
                // On a full disk the home keeps the script it had; the
                // upgrade then says what it could not do.
                try {
                    ReplacingFile::Replace(used, script);
                } catch (const EFileWrite &e) {
                    std::fprintf(stderr, "%s\n", e.detail().toUtf8().constData());
                }
            }
        }
    }
    QApplication::setOrganizationName(QStringLiteral("Ortik"));
    QApplication::setApplicationVersion(QStringLiteral(QUELLIX_VERSION));
    // Qt's own buttons and dialogs (Yes/No, the file dialogs) in Chinese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // 2. Splash.
    auto splash = std::make_unique<TfrmAppStartUp>();
    splash->ShowNow();

    // 3. The first connection: a missing database ends here. It stays open
    //    for the system module, so the database is read in only once.
    QString reason;
    if (!TDBHelper::OpenMainConnection(&reason))
        return endStart(TDBHelper::ConnectionFailureText(reason));

    // 4. The application title. Not the display name: the platform would
    //    append it to every window's own title.
    QApplication::setApplicationName(kTitle);

    // 5. Single instance: a lock in the home folder named after the title,
    //    held by the live process alone; a second copy says the program runs
    //    already and ends (a double click that seemed to do nothing would be
    //    tried again and again), a home that takes no lock says so. The lock
    //    lives until the process ends.
    InstanceLock instanceLock(ProgramHome::file(kTitle + QStringLiteral(".lock")));
    switch (instanceLock.take()) {
    case InstanceLock::Outcome::Taken:
        break;
    case InstanceLock::Outcome::HeldByAnother:
        TDBHelper::CloseMainConnection();
        splash.reset();
        showNotice(InstanceLock::heldText(kTitle));
        return 0;
    case InstanceLock::Outcome::CannotWrite:
        TDBHelper::CloseMainConnection();
        splash.reset();
        return endStart(instanceLock.failureText());
    }

    // 5a. A home without a shop number (a new home) is set up first; the
    //     modules are then made over what was entered.
    try {
        if (FirstStart::Run(splash.get(), [&splash] { splash->hide(); }) == FirstStart::Outcome::Left)
            return 0;
    } catch (const Exception &e) {
        splash.reset();
        return endStart(QStringLiteral("程序初始化中出现错误(") + e.message() + QStringLiteral(") 将立即关闭"));
    } catch (const std::exception &e) {
        splash.reset();
        return endStart(QStringLiteral("程序初始化中出现错误(") + QString::fromUtf8(e.what()) + QStringLiteral(") 将立即关闭"));
    }
    if (splash->isHidden())
        splash->ShowNow();

    ProgramModules modules;
    try {
        // 6-15. The modules in their fixed order; 7: escaped exceptions go to
        //    the system module as soon as it exists.
        // The splash shows the upgrade of a database, seconds on a large one.
        TDMSysOptions options;
        options.progress = splash.get();
        modules.CreateModules(std::move(options));
        app.SetSystem(modules.sys.get());
        // 16, 21. The main window.
        modules.CreateMainWindow();
        // 20-29. Callbacks, the system module's start; the remote module's
        //    workers start once the log-in window is up.
        modules.WireAndStart(ProgramModules::WorkerStart::WhenLoginShown);
    } catch (const Exception &e) {
        splash.reset();
        app.SetSystem(nullptr);
        return endStart(QStringLiteral("程序初始化中出现错误(") + e.message() + QStringLiteral(") 将立即关闭"));
    } catch (const std::exception &e) {
        splash.reset();
        app.SetSystem(nullptr);
        return endStart(QStringLiteral("程序初始化中出现错误(") + QString::fromUtf8(e.what()) + QStringLiteral(") 将立即关闭"));
    }
    splash.reset();

    // 30. The event loop.
    if (!upgradeNote.isEmpty())
        modules.sys->WriteLog(upgradeNote, 2);
    modules.sys->WriteLog(QStringLiteral("*初始化完成*"), 1);
#ifdef QUELLIX_BENCH_START
    // The start-up benchmark's build: logs in with the password it is given
    // and ends once the main window's work has begun.
    // Every message is answered by the script instead of a box, and fails
    // the run.
    MessageService::Script benchMessages;
    Tloginfrm::OnShownForBench = [&benchMessages](Tloginfrm &login) {
        login.EdtPsw->setText(qEnvironmentVariable("QUELLIX_BENCH_PASSWORD"));
        login.ImgOKClick();
        failOnMessages(benchMessages);
        if (login.result() != QDialog::Accepted)
            failForBench(QStringLiteral("the log-in was not accepted"));
    };
    // The clock stops once the window is drawn with its work begun: what the
    // work starts later (its timers, the operation wizard) is never counted,
    // however long the drawing took on a loaded machine.
    modules.shell->mainWindow()->OnWorkStarted = [&modules, &benchMessages] {
        failOnMessages(benchMessages);
        modules.shell->mainWindow()->repaint();
        QCoreApplication::exit(0);
    };
#endif
    modules.shell->mainWindow()->showMaximized();
    // The program ends with its last window. Qt's own quit on that is a
    // posted request that any event loop started afterwards drops, so it
    // is asked for again as a queued call that every loop runs.
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    int code = 0;
    try {
        code = app.exec();
    } catch (const Exception &e) {
        showError(QStringLiteral("程序运行中出现错误(") + e.message() + QStringLiteral(") 将立即关闭"));
        return 1;
    } catch (const std::exception &e) {
        showError(QStringLiteral("程序运行中出现错误(") + QString::fromUtf8(e.what()) + QStringLiteral(") 将立即关闭"));
        return 1;
    }
    modules.sys->WriteLog(QStringLiteral("*系统退出运行*"), 1);
    app.SetSystem(nullptr);
    modules.Shutdown();
    return code;
}
