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
//
// A new demo database also gets a little shop to sell in: two services, a
// product with stock brought in on an audited stock-in bill, and two serving
// employees.
//
// The shop's web account exists on both sides: the demo home's secrets.ini
// keeps it (made once; a changed one is kept) and the stand-in server's data
// folder learns it on every run, so card types, cards and card payments work
// from the first start.
#include "StandInServerAddress.h"
#include "core/common/ProgramVersion.h"
#include "core/common/TDMSysUpgrade.h"
#include "core/common/UpgradeInfo.h"
#include "core/sys/DbConnection.h"
#include "core/sys/IniFile.h"
#include "core/sys/Secrets.h"
#include "core/sys/TDBHelper.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/Tvx_StrTools.h"
#include "messaging/Tdm_CSSMS.h"
#include "stock/TDM_Material.h"
#include "server/ChainScope.h"
#include "server/SMSServiceStore.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <zip.h>

#include <cerrno>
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
    ReplacingFile::Replace(file, key.toBase64() + '\n', true);
    return key;
}

void writeDemoPackage(const QString &file, const QString &version)
{
    QFile::remove(file);
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    const QByteArray text = "Quellix demo upgrade package " + version.toUtf8() + "\n";
    zip_source_t *src = z ? zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0) : nullptr;
    // Once added, the source is the archive's: a failed close (a full disk)
    // is cleaned up by discarding the archive alone.
    const bool added = src && zip_file_add(z, "demo-upgrade.txt", src, ZIP_FL_ENC_UTF_8) >= 0;
    if (src && !added)
        zip_source_free(src);
    errno = 0;
    if (!added || zip_close(z) != 0) {
        const int error = errno != 0 ? errno : EIO;
        if (z)
            zip_discard(z);
        throw EFileWrite(file, error, QStringLiteral("zip %1").arg(file));
    }
}

void publishDemoUpgrade(const QByteArray &key)
{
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
        ReplacingFile::Replace(root + folder + QStringLiteral("/upgrade.inf"), info.ToText());
    }
    std::printf("Demo upgrade information published for %s\n", qPrintable(version));
}

int insertRow(DbConnection &db, const QString &sql, const QVariantList &values)
{
    db.exec(sql, values);
    return int(db.lastInsertId());
}

void seedDemoShop(TDMSys &sys)
{
    DbConnection &db = sys.ADOConnSQL();
    int productId = 0;
    int productUnit = 0;
    {
        DbTransaction tx(db);
        const QString tree = QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, vhrShortCode, intShowNO, bitIsStoped,"
                                            " intType, uGUID) values (?, ?, ?, ?, 1, 0, 2, ?)");
        const auto node = [&](int parent, const char *code, const QString &name, const char *shortCode) {
            return insertRow(db, tree, {parent, QLatin1String(code), name, QLatin1String(shortCode), Tvx_StrTools::NewGuidHexStr()});
        };
        const int times = node(6, "006001", QStringLiteral("次"), "C");
        const int bottle = node(6, "006002", QStringLiteral("瓶"), "P");
        productUnit = bottle;
        const int hair = node(3, "003001", QStringLiteral("美发"), "MF");
        const int care = node(4, "004001", QStringLiteral("洗护用品"), "XHYP");
        const QString item = QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, vhrShortCode, decOutPrice,"
                                            " intProItemType, intUnit, bitIsStop, intNotSell, uGUID) values (?, ?, ?, ?, ?, ?, ?, 0, 0, ?)");
        insertRow(db, item, {0, QStringLiteral("001"), QStringLiteral("洗剪吹"), QStringLiteral("XJC"), 50.0, hair, times,
                             Tvx_StrTools::NewGuidHexStr()});
        insertRow(db, item, {0, QStringLiteral("002"), QStringLiteral("烫发"), QStringLiteral("TF"), 200.0, hair, times,
                             Tvx_StrTools::NewGuidHexStr()});
        productId = insertRow(db, item, {1, QStringLiteral("101"), QStringLiteral("洗发水"), QStringLiteral("XFS"), 88.0, care,
                                         bottle, Tvx_StrTools::NewGuidHexStr()});
        // The employee editor offers these departments and jobs.
        const int hairDept = node(1, "001001", QStringLiteral("美发部"), "MFB");
        node(1, "001002", QStringLiteral("美容部"), "MRB");
        const int stylist = node(2, "002001", QStringLiteral("发型师"), "FXS");
        const int assistant = node(2, "002002", QStringLiteral("助理"), "ZL");
        const QString employee = QStringLiteral("insert into Employee (vhrCode, vhrName, bitIsDel, intDeptID, intJobID, uGUID)"
                                                " values (?, ?, 0, ?, ?, ?)");
        insertRow(db, employee, {QStringLiteral("E01"), QStringLiteral("张三"), hairDept, stylist, Tvx_StrTools::NewGuidHexStr()});
        insertRow(db, employee, {QStringLiteral("E02"), QStringLiteral("李四"), hairDept, assistant, Tvx_StrTools::NewGuidHexStr()});
        tx.commit();
    }
    // The product's stock comes in the way any stock does: a stock-in bill,
    // audited into its first-in first-out batch.
    struct Administrator final : IStockOperator
    {
        explicit Administrator(TDMSys &sys) : sys(sys) {}
        QDateTime Now() override { return sys.GetNow(); }
        int UserID() override { return 1; }
        QString UserName() override { return QStringLiteral("管理员"); }
        QString ShopName() override { return QStringLiteral("Lorvant演示店"); }
        int StationID() override { return 0; }
        QString MakeNewCode(const QString &sql, const QString &kind) override { return sys.MakeNewCode(sql, kind); }
        TDMSys &sys;
    } administrator(sys);
    TDM_Material stock(db, sys.SystemProfile(), administrator);
    stock.LoadSettings();
    const double amount = 20, price = 40;
    const int bill = insertRow(db, QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut,"
                                                  " vhrOPType) values (?, ?, ?, 0, 0, ?)"),
                               {int(TDM_Material::BuyIn), stock.GetNewBillCode(), sys.GetNow(), QStringLiteral("库房管理")});
    // The line keeps the product's category and unit as a bill form writes
    // them, so the purchase details show them.
    insertRow(db, QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                 " vhrMaterialType, intUnit, vhrUnitName, decAmount, intProperty, decPrice, decTotal, decStock,"
                                 " decUnitChangeRate) values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, 1)"),
              {bill, productId, QStringLiteral("101"), QStringLiteral("洗发水"), QStringLiteral("洗护用品"), productUnit,
               QStringLiteral("瓶"), amount, price, amount * price, amount});
    if (!stock.AuditBill(bill))
        throw Exception(QStringLiteral("演示产品入库失败"));
}

const QString kDemoWebUser = QStringLiteral("demo10001");
const QString kDemoShopName = QStringLiteral("Lorvant演示店");
const QString kDemoWebPassword = QStringLiteral("demo10001");
constexpr int kDemoShopId = 10001;

// The shop number of the home's own database (the demo's when it has none
// yet): each home posts its sale data under its own number.
int homeShopId()
{
    const QString file = TDBHelper::GetDataPath() + TDBHelper::GetDBFileName();
    const QString name = QStringLiteral("demo-home-shop");
    int shopId = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (QFile::exists(file) && db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select intShopID from UseCompany order by intID limit 1")) && q.next())
                shopId = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return shopId > 0 ? shopId : kDemoShopId;
}

void ensureDemoShopAccount()
{
    Secrets secrets;
    QString user = secrets.value(QLatin1String(Secrets::WebUserName)).trimmed();
    QString password = secrets.value(QLatin1String(Secrets::WebPassword));
    if (user.isEmpty()) {
        user = kDemoWebUser;
        password = kDemoWebPassword;
        secrets.setValue(QLatin1String(Secrets::WebUserName), user);
        secrets.setValue(QLatin1String(Secrets::WebPassword), password);
    }
    ServerStore store(ProgramHome::file(QStringLiteral("server")));
    ShopSession::addAccount(store, user, password);
    // The server gives a shop number to a chain only by its operator's
    // records: the demo home's number is the demo account's shop.
    ChainScope::assignShop(store, homeShopId(), user);
    // The chain names its shops on the server; card lists and card
    // histories show the name.
    const QString nameKey = QStringLiteral("Shop.") + user + QStringLiteral(".Name");
    if (store.value(nameKey).isEmpty())
        store.setValue(nameKey, kDemoShopName);
    // The server refuses the SMS log-in until its operator makes the key:
    // the demo's operator makes it as --make-sms-key does, and the home
    // keeps it, as a shop enters it. A key the server still holds is kept,
    // so a run changes nothing; one it does not hold (none yet, or an earlier
    // run whose secrets.ini write failed) is made anew.
    const QString smsKeyName = QLatin1String(Tdm_CSSMS::LoginKeyName);
    const QString heldSmsKey = store.value(SMSServiceStore::loginKeyKey());
    if (heldSmsKey.isEmpty() || secrets.value(smsKeyName).trimmed() != heldSmsKey)
        secrets.setValue(smsKeyName, SMSServiceStore::makeLoginKey(store));
    // A machine's serial is the chain's only by the operator's record: the
    // demo's operator gives this installation's serial to the demo chain.
    ShopSession::assignSerial(store, TDMSys::InstallationSerialNumber(), user);
    // The server takes sale data and pictures only with the key it made for
    // the shop, and keeps only its digest: the demo home has the server make
    // the home's shop one, as its operator would, and keeps it on the
    // shop's side. A key the server still takes is kept, so a run changes
    // nothing the shop already uploads with; one it no longer takes (none
    // yet, or an earlier run whose secrets.ini write failed after the server
    // kept the new digest) is made anew.
    const QString keyName = QStringLiteral("UpLoadKey");
    const QString kept = secrets.value(keyName).trimmed();
    if (kept.isEmpty() || !ChainScope::mayActForShop(store, homeShopId(), kept, QString(), QStringLiteral("demo-home")))
        secrets.setValue(keyName, ChainScope::makeShopKey(store, homeShopId()));
}

// Tells what failed: the system's own text, or a library's (the stand-in
// server's store raises plain standard exceptions) with what was being done.
void tellFailure(const char *step, const std::exception &e)
{
    const QString text = dynamic_cast<const Exception *>(&e) ? UserText(e)
                                                              : QString::fromUtf8(e.what()).trimmed();
    std::fprintf(stderr, "quellix-demo-home: %s: %s\n", step, text.toLocal8Bit().constData());
}

// Points the services at the stand-in server on the loopback, on every run
// (scripts/run starts the server on $QUELLIX_SERVER_PORT each time), and
// names the demo's upgrade key, then publishes the demo account and the
// upgrade information. config.ini gets its settings in one write: a failure
// leaves it as it was, never with some addresses new and others old.
int pointAndPublish()
{
    QByteArray key;
    try {
        key = demoSigningKey();
    } catch (const std::exception &e) {
        tellFailure("the demo upgrade signing key was not made", e);
        return 1;
    }
    const QString port = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QUELLIX_SERVER_PORT"),
                                                                        QStringLiteral("8731"));
    QList<IniFile::Setting> settings = StandInServerSettings(port.toInt() > 0 ? port.toInt() : 8731);
    settings.append({QStringLiteral("Online"), QStringLiteral("UpgradePublicKey"),
                     QString::fromLatin1(UpgradeInfo::PublicKeyOf(key).toBase64())});
    try {
        IniFile(TDBHelper::GetConfigFileName()).write(settings);
    } catch (const std::exception &e) {
        tellFailure("config.ini was not pointed at the stand-in server", e);
        return 1;
    }
    try {
        ensureDemoShopAccount();
        publishDemoUpgrade(key);
    } catch (const std::exception &e) {
        tellFailure("the demo account and upgrade information were not written", e);
        return 1;
    }
    return 0;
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
        return pointAndPublish();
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
                    {QStringLiteral("001"), kDemoShopName, QStringLiteral("演示路1号"),
                     QStringLiteral("店长"), QStringLiteral("010-00000000"), kDemoShopId});
        seedDemoShop(sys);
    } catch (const std::exception &e) {
        tellFailure("the demo database was not made", e);
        QFile::remove(dbFile);
        for (const char *companion : {"-wal", "-shm", "-journal"})
            QFile::remove(dbFile + QLatin1String(companion));
        return 1;
    }
    std::printf("Demo database created: %s\n", qPrintable(dbFile));
    return pointAndPublish();
}
