// Queues the rebuilds of one day and works them off again and again until it
// is killed: argument 1 the database file, argument 2 the day.
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "reports/Tdm_BackCalc.h"

#include <QCoreApplication>

#include <cstdio>

using namespace quellix;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QDate day = QDate::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd"));
    DbLock lock;
    Tdm_BackCalc::Context context;
    context.Now = [] { return QDateTime::currentDateTime(); };
    Tdm_BackCalc backCalc(DbSettings{file}, lock, context);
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
