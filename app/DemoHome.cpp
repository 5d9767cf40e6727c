// quellix-demo-home: makes the demo home of scripts/run. It creates the
// database only where there is none (an existing one is never touched),
// lets the upgrade script build the tables and their seed rows, gives the
// shop a demo shop number, without which nobody can log in, and points the
// services at the stand-in server scripts/run starts on the loopback
// ($QUELLIX_SERVER_PORT, 8731 by default), so the heartbeats reach it.
#include "DbConnection.h"
#include "Exceptions.h"
#include "ProgramHome.h"
#include "TDBHelper.h"
#include "TDMSys.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include <cstdio>

using namespace quellix;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dbFile = TDBHelper::GetDataPath() + TDBHelper::GetDBFileName();
    if (QFile::exists(dbFile)) {
        std::printf("The demo home already has its database: %s\n", qPrintable(dbFile));
        return 0;
    }
    if (!QFile::exists(TDBHelper::GetExePath() + QStringLiteral("UpgradeDataBase.bas"))) {
        std::fprintf(stderr, "UpgradeDataBase.bas is missing in %s\n", qPrintable(ProgramHome::path()));
        return 2;
    }
    try {
        DbConnection::createDatabaseFile(dbFile);
        TDMSys sys;
        DbConnection &db = sys.ADOConnSQL();
        if (db.scalar(QStringLiteral("select count(*) from UseCompany"), {}, 0).toInt() == 0)
            db.exec(QStringLiteral("insert into UseCompany (vhrCode, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, intShopID) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("001"), QStringLiteral("Lorvant演示店"), QStringLiteral("演示路1号"),
                     QStringLiteral("店长"), QStringLiteral("010-00000000"), 10001});
        const QString port = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QUELLIX_SERVER_PORT"),
                                                                            QStringLiteral("8731"));
        const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port.toInt() > 0 ? port.toInt() : 8731);
        const QString config = sys.GetConfigFileName();
        TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("HostUrl"), server + QLatin1Char('/'));
        TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), server);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        QFile::remove(dbFile);
        return 1;
    }
    std::printf("Demo database created: %s\n", qPrintable(dbFile));
    return 0;
}
