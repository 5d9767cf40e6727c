// The semi-offline mirror loads what the server's download brings into the
// shop's database: any reply is loaded or refused, never a crash.
// fuzz-links: quellix_chain_accounts quellix_members quellix_remote quellix_data_access quellix_core_sys quellix_core_data quellix_core_tools

#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/tools/Exceptions.h"

#include "FuzzQtApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace quellix;

namespace {

struct Mirror
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    DbLock lock;
    // A fixed clock, no log, no server.
    struct FixedMirrorHost : IMirrorContext
    {
        QDateTime Now() override { return QDateTime(QDate(2026, 1, 1), QTime(10, 0)); }
        void Log(const QString &, int) override {}
        bool CanRemoteCall() override { return false; }
    } host;
    std::unique_ptr<Tdm_SvrReduData> mirror;

    Mirror()
    {
        const QString file = dir.path() + QStringLiteral("/QuellixDB.db");
        DbConnection::createDatabaseFile(file);
        db = std::make_unique<DbConnection>(DbSettings{file}, QString());
        db->open();
        QFile script(QStringLiteral(QUELLIX_UPGRADE_SCRIPT));
        if (!script.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no upgrade script at %s\n", QUELLIX_UPGRADE_SCRIPT);
            std::abort();
        }
        Tvx_DataBaseUpgradeTools tools;
        QSqlDatabase sql = db->database();
        tools.Execute(sql, script, 1);
        Tdm_SvrReduData::Context context{.settings = db->settings(),
                                         .dbLock = lock,
                                         .host = host,
                                         .passwordSalt = QByteArrayLiteral("fuzz-salt")};
        mirror = std::make_unique<Tdm_SvrReduData>(std::move(context));
    }
};

Mirror &shopMirror()
{
    static Mirror m;
    return m;
}

// The database is built before the first input.
[[maybe_unused]] const bool setUpFirst = (fuzz::FuzzSetUp = [] { shopMirror(); }, true);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Mirror &m = shopMirror();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QDomDocument doc = Tvx_XMLTools::ParseXml(bytes);
        QString cause;
        if (!Tvx_XMLTools::CheckResult(doc, cause))
            return 0;
        m.mirror->SetSyncDocument(doc);
        m.mirror->LoadSyncDataToMirror();
    } catch (const Exception &) {
    }
    // Nothing runs an event loop here: what the input posted is handled now.
    QCoreApplication::sendPostedEvents();
    return 0;
}
