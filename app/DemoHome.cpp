// quellix-demo-home: makes the demo home of scripts/run. It creates the
// database only where there is none (an existing one is never touched),
// lets the upgrade script build the tables and their seed rows, gives the
// shop a demo shop number, without which nobody can log in, and points the
// services at the stand-in server scripts/run starts on the loopback
// ($QUELLIX_SERVER_PORT, 8731 by default), so the heartbeats reach it.
//
// On every run it also publishes, in the stand-in server's data folder, the
// signed upgrade information of the version just built, so both upgrade
// checks find the program up to date. The demo signs with a key of its own,
// made here on first use and kept only in the demo home (never in the
// repository, never served); the demo home's config.ini names its public key,
// so only this demo program trusts it.
#include "core/common/ProgramVersion.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/UpgradeInfo.h"
#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDBHelper.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <zip.h>

#include <cstdio>

using namespace quellix;

namespace {

const char kUsage[] =
    "usage: quellix-demo-home\n"
    "Makes the demo home named by $QUELLIX_HOME (its database on the first run) and points it\n"
    "at the stand-in server on 127.0.0.1:$QUELLIX_SERVER_PORT (8731 by default).\n";

QByteArray demoSigningKey()
{
    const QString file = ProgramHome::file(QStringLiteral("demo-upgrade-signing.key"));
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
        const auto key = QByteArray::fromBase64Encoding(in.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (key && (*key).size() == 64)
            return *key;
        in.close();
        QFile::remove(file);
    }
    const QByteArray key = UpgradeInfo::NewSecretKey();
    QFile out(file);
    const QByteArray text = key.toBase64() + '\n';
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        out.write(text) != text.size() || !out.flush())
        throw Exception(QStringLiteral("无法写入 %1: %2").arg(file, out.errorString()));
    return key;
}

void writeDemoPackage(const QString &file, const QString &version)
{
    QFile::remove(file);
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    const QByteArray text = "Quellix demo upgrade package " + version.toUtf8() + "\n";
    zip_source_t *src = z ? zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0) : nullptr;
    if (!src || zip_file_add(z, "demo-upgrade.txt", src, ZIP_FL_ENC_UTF_8) < 0 || zip_close(z) != 0) {
        if (src && z)
            zip_source_free(src);
        if (z)
            zip_discard(z);
        throw Exception(QStringLiteral("无法写入 %1").arg(file));
    }
}

void publishDemoUpgrade()
{
    const QByteArray key = demoSigningKey();
    const QString version = ProgramVersion::GetVersionText();
    const QList<int> parts = ProgramVersion::Parts(version);
    const QString root = ProgramHome::file(QStringLiteral("server/upgrade")) + QLatin1Char('/');
    const QList<std::pair<QString, int>> places{
        {TDMSysUpgrade::GetUpgradePath(), TDMSysUpgrade::FirstUpgraderNumber},
        {QStringLiteral("VerUpgrade/Quellix/%1.%2").arg(parts[0]).arg(parts[1]), parts[3]}};
    for (const auto &[folder, number] : places) {
        QDir().mkpath(root + folder);
        const QString package = root + folder + QStringLiteral("/Quellix-demo.zip");
        writeDemoPackage(package, version);
        UpgradeInfo info;
        info.version = version;
        info.number = number;
        info.package = QStringLiteral("Quellix-demo.zip");
        info.DescribePackage(package);
        info.Sign(key);
        QFile out(root + folder + QStringLiteral("/upgrade.inf"));
        const QByteArray text = info.ToText();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
            throw Exception(QStringLiteral("无法写入 %1: %2").arg(out.fileName(), out.errorString()));
    }
    IniFile(TDBHelper::GetConfigFileName())
        .write(QStringLiteral("Online"), QStringLiteral("UpgradePublicKey"),
               QString::fromLatin1(UpgradeInfo::PublicKeyOf(key).toBase64()));
    std::printf("Demo upgrade information published for %s\n", qPrintable(version));
}

int publishOrFail()
{
    try {
        publishDemoUpgrade();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// Points the services at the stand-in server on the loopback, on every run:
// scripts/run starts the server on $QUELLIX_SERVER_PORT each time.
void pointAtStandInServer()
{
    const QString port = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QUELLIX_SERVER_PORT"),
                                                                        QStringLiteral("8731"));
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port.toInt() > 0 ? port.toInt() : 8731);
    const QString config = TDBHelper::GetConfigFileName();
    TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("HostUrl"), server + QLatin1Char('/'));
    TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), server);
    // The stand-in also plays the client-access service and the pages.
    TDMSys::WriteIniValue(config, QStringLiteral("Online"), QStringLiteral("ClientAccessBaseUrl"), server + QStringLiteral("/Halvorine"));
    for (const char *key : {"WeixinShopBaseUrl", "ZelvaneMallBaseUrl", "LorvantMallBaseUrl"})
        TDMSys::WriteIniValue(config, QStringLiteral("Online"), QLatin1String(key), server);
}

} // namespace

int main(int argc, char **argv)
{
    // Asked for its usage, the tool does nothing else.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "quellix-demo-home: unknown argument %s\n%s", argv[i], kUsage);
        return 2;
    }
    // The demo home is always named: made anywhere else it would land in a
    // shop's real home or beside the program.
    if (qEnvironmentVariableIsEmpty("QUELLIX_HOME")) {
        std::fprintf(stderr, "quellix-demo-home: QUELLIX_HOME is not set\n%s", kUsage);
        return 2;
    }
    QCoreApplication app(argc, argv);
    ProgramHome::RestrictToOwner();
    const QString dbFile = TDBHelper::GetDataPath() + TDBHelper::GetDBFileName();
    if (QFile::exists(dbFile)) {
        std::printf("The demo home already has its database: %s\n", qPrintable(dbFile));
        // A run on another port finds the services there too.
        pointAtStandInServer();
        return publishOrFail();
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
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        QFile::remove(dbFile);
        return 1;
    }
    pointAtStandInServer();
    std::printf("Demo database created: %s\n", qPrintable(dbFile));
    return publishOrFail();
}
