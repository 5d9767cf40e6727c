// Queues the rebuilds of one day and works them off again and again until it
// is killed: argument 1 the database file, argument 2 the day.
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/IRunContext.h"
#include "reports/Tdm_BackCalc.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace quellix;

namespace {

// The computer's clock, no log, no run parameters, no pay modes, no server.
struct Quiet : IRunContext, Tdm_BackCalc::IShopLinks
{
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    void SetRunParam(const QString &, const QString &) override {}
    void Log(const QString &, int) override {}
    QDateTime GetNow() override { return QDateTime::currentDateTime(); }
    QList<Tdm_BackCalc::ExtraPayMode> ExtraPayModes() override { return {}; }
    void SendFeedback(const QString &, const QString &) override {}
    void RefreshBusinessGroup(int, const QDate &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    const char *usage = "usage: backcalc_rebuild_helper DATABASE DAY\n"
                        "Queues the day rebuilds of DAY (yyyy-MM-dd) in the database file DATABASE and works\n"
                        "them off again and again until it is killed; prints \"queued\" once they are queued.\n";
    // Help is looked for among all the arguments before they are checked, so -h works beside a
    // wrong day or count; it goes to stdout with exit code 0, a usage error to stderr with 2.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    // Any count other than two arguments gives a null date, so a missing argument and an
    // impossible day such as 2026-02-30 both end in the one check below.
    const QDate day = argc == 3 ? QDate::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!day.isValid()) {
        std::fputs(usage, stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    DbLock lock;
    Quiet quiet;
    // The one Quiet object serves both as the run context and as the shop links.
    Tdm_BackCalc backCalc(DbSettings{file}, lock, quiet, quiet);
    bool announced = false;
    for (;;) {
        // The same day is queued again on each pass, so RunDueTasks has work whenever the process
        // is killed.
        for (int type : {1, 11, 12, 10})
            backCalc.AddDayTask(type, 0, day);
        if (!announced) {
            std::puts("queued");
            // Into a pipe stdout is buffered and this loop never ends normally, so without the
            // flush a waiting parent process would not see the line.
            std::fflush(stdout);
            announced = true;
        }
        backCalc.RunDueTasks(2);
    }
}
