// Queues the rebuilds of one day and works them off again and again until it
// is killed: argument 1 the database file, argument 2 the day.
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/IRunContext.h"
#include "reports/Tdm_BackCalc.h"

#include <QCoreApplication>

#include <cstdio>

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
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QDate day = QDate::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd"));
    DbLock lock;
    Quiet quiet;
    Tdm_BackCalc backCalc(DbSettings{file}, lock, quiet, quiet);
    bool announced = false;
    for (;;) {
        for (int type : {1, 11, 12, 10})
            backCalc.AddDayTask(type, 0, day);
        if (!announced) {
            std::puts("queued");
            std::fflush(stdout);
            announced = true;
        }
        backCalc.RunDueTasks(2);
    }
}
