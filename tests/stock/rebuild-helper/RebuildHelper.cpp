// Rebuilds one product of a database, or audits one bill, and kills itself
// (SIGKILL, nothing cleaned up) when it writes its Nth link, as a power cut
// or a killed program would stop it.
//   stock_rebuild_helper <database file> <product id> <links before the kill>
//   stock_rebuild_helper audit <database file> <bill id> <links before the kill>
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "stock/TDM_Material.h"
#include "tests/testmain/FakeStockOperator.h"

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <cstring>

using namespace quellix;

int main(int argc, char **argv)
{
    const char *usage = "usage: stock_rebuild_helper <database> <product> <links>\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    const bool audit = argc == 5 && QByteArray(argv[1]) == "audit";
    if (audit) {
        ++argv;
        --argc;
    }
    if (argc != 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    DbConnection db(DbSettings{QString::fromLocal8Bit(argv[1])}, QStringLiteral("rebuild-helper"));
    db.open();
    TDM_Model_BasicData_SystemProfile profile(db);
    const int killAt = QByteArray(argv[3]).toInt();
    int links = 0;
    quellix::test::FakeStockOperator keeper;
    // Every link the rebuild writes asks the clock once.
    keeper.clock = [&] {
        if (++links == killAt)
            ::kill(::getpid(), SIGKILL);
        return QDateTime(QDate(2026, 1, 31), QTime(10, 0));
    };
    TDM_Material material(db, profile, keeper);
    if (audit) {
        material.AuditBill(QByteArray(argv[2]).toInt());
        std::printf("audited\n");
        return 0;
    }
    material.RebuildProductStock(QByteArray(argv[2]).toInt());
    std::printf("rebuilt\n");
    return 0;
}
