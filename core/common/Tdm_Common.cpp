/*
 * Holds what the program's modules share around the database: registered connections, cached run
 * parameters, extra pay modes, messages to show later and members' mobile numbers. SetConnection
 * comes before run parameters can be read, and has to be called on the thread that owns the
 * connection, because that thread is remembered. Pay modes are stored as run parameters, so they
 * pass through GetRunParam and SetRunParam and their cache. Run parameters, pay modes and the
 * message queue have a mutex each; code needing the first two takes the pay-mode mutex first. The
 * connection list has no lock.
 */
#include "Tdm_Common.h"

#include "core/sys/BusinessDayRule.h"
#include "core/sys/DbError.h"
#include "core/tools/EConvertError.h"
#include "core/tools/FailureLog.h"
#include "core/tools/Exceptions.h"
#include "core/sys/IniFile.h"
#include "core/sys/TDBHelper.h"
#include "TDMSysWeb.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"

#include <QDir>
#include <QMetaObject>
#include <QSqlQuery>
#include <QThread>
#include <QXmlStreamWriter>

namespace quellix {

namespace {

// Run parameters share the table BasicData_SystemProfile with other rows and own this span of
// intID, both ends included, which leaves room for 10000 of them. Each query here is limited to
// the span.
constexpr int kFirstRunParamId = 10000;
constexpr int kLastRunParamId = 19999;
constexpr int kMaxNameLength = 30;
// Longer values are refused, not cut. The whole text of a pay-mode slot is one value, so its name
// and flags together have to fit in this length.
constexpr int kMaxValueLength = 255;

MemField mf(const char *name, FieldType type, int size = 0)
{
    MemField f;
    f.name = QLatin1String(name);
    f.type = type;
    f.size = size;
    return f;
}

// The one form in which names are cached and stored, so "PayMode_Extra_3" and "paymode_extra_3"
// are the same parameter. Code that touches m_runParams directly has to go through it too.
QString runParamKey(const QString &name) { return name.trimmed().toLower(); }

// "1"/"0" flags of a pay-mode slot: empty gives `whenEmpty`, a number its
// truth, anything else is a conversion error that ends the load.
bool slotFlag(const QString &params, const char *key, bool whenEmpty)
{
    const QString text = Tvx_StrTools::GetParamValue(params, QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return whenEmpty;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // Any number but 0 counts as on, so "2" and "-1" are true as well.
    return value != 0;
}

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

Tdm_Common::Tdm_Common(ISystemServices *system, QObject *parent) : QObject(parent), m_system(system)
{
    DBFolder = QDir::cleanPath(TDBHelper::GetExePath());
    DBFile = TDBHelper::GetDataPath() + TDBHelper::GetDBFileName();
    DefinePayModeExtraFields(m_payModeExtra);
    m_payModeExtra.open();
    m_payModeExtra.setSort(QStringLiteral("intIndex"));
    m_memberMobileCodeSet.setFields({mf("intID", FieldType::AutoInc),
                                     mf("vhrMobilePhone", FieldType::String, 50)});
    m_memberMobileCodeSet.open();
    m_chainShopSet.setFields({mf("intID", FieldType::AutoInc),
                              mf("intShopID", FieldType::Integer),
                              mf("vhrShopName", FieldType::WideString, 50),
                              mf("vhrShopName2", FieldType::WideString, 50),
                              mf("vhrShopShortName", FieldType::WideString, 50),
                              mf("intIsHeadShopID", FieldType::Integer)});
    m_chainShopSet.open();

    // Single shot with a short delay: each start runs the wait anew, so messages posted in quick
    // succession are shown by one round.
    m_timerShowAsynMsg.setSingleShot(true);
    m_timerShowAsynMsg.setInterval(10);
    connect(&m_timerShowAsynMsg, &QTimer::timeout, this, [this] { showAsyncMessages(); });

    // A machine whose config.ini cannot be read keeps the defaults.
    try {
        const IniFile ini(TDBHelper::GetConfigFileName());
        // config.ini holds the scrambled form and the member the plain one; SetOnlineProtectPwd
        // writes it back through the matching encoder. A failure raised here also skips the
        // StartUploadQueue setting below.
        m_onlineProtectPwd = TDMSysWeb::DecodeProtected(ini.read(QStringLiteral("SMS"), QStringLiteral("OnlineProtectPwd")));
        const QString upload = ini.read(QStringLiteral("Online"), QStringLiteral("StartUploadQueue")).trimmed();
        bool ok = false;
        const int value = upload.toInt(&ok);
        // An empty or non-numeric setting leaves StartUploadQueue at its initial value; "0" turns
        // it off and any other number turns it on.
        if (!upload.isEmpty() && ok)
            StartUploadQueue = value != 0;
    } catch (const Exception &e) {
        Log(QStringLiteral("config.ini: %1").arg(e.message()), 2);
    }
}

Tdm_Common::~Tdm_Common()
{
    m_timerShowAsynMsg.stop();
}

// ---------------------------------------------------------------- connections

void Tdm_Common::SetConnection(DbConnection *connection)
{
    // The pointer is borrowed: the main connection is not owned here, and this method does not add
    // it to the registered list, which gets only the common connection.
    m_connection = connection;
    m_connectionThread = QThread::currentThreadId();
    // The cached parameters came from the previous connection. Dropping them makes the next read
    // load them through the new one.
    ReloadRunParams();
    if (!m_common)
        m_common = std::make_unique<DbConnection>(DbSettings{DBFile}, commonConnectionName());
    RegisterConnection(m_common.get());
}

DbConnection &Tdm_Common::CommonConnection()
{
    // Created and opened on first use, and opened again if it was closed in between. The returned
    // reference must not be kept across ReconnectCommonConnection, which destroys the object
    // behind it.
    if (!m_common) {
        m_common = std::make_unique<DbConnection>(DbSettings{DBFile}, commonConnectionName());
        RegisterConnection(m_common.get());
    }
    if (!m_common->isOpen())
        m_common->open();
    return *m_common;
}

void Tdm_Common::ReconnectCommonConnection()
{
    if (!m_common) {
        CommonConnection();
        return;
    }
    const bool wasOpen = m_common->isOpen();
    // The position is looked up while the old pointer is still valid. The new connection then
    // takes the same place in the list, so no pointer to the destroyed one stays there for
    // CloseAllConnections to follow.
    const int index = int(m_connections.indexOf(m_common.get()));
    // The old connection goes first: its name is released with it.
    m_common.reset();
    m_common = std::make_unique<DbConnection>(DbSettings{DBFile}, commonConnectionName());
    if (index >= 0)
        m_connections[index] = m_common.get();
    else
        RegisterConnection(m_common.get());
    // The new connection is opened only if the old one was, so a reconnect does not open a file
    // that had been closed.
    if (wasOpen)
        m_common->open();
}

QString Tdm_Common::commonConnectionName() const
{
    // One name per module: tests and tools may hold several at once.
    return QStringLiteral("ac_Common-%1").arg(quintptr(this));
}

void Tdm_Common::RegisterConnection(DbConnection *connection)
{
    // Null and repeated registrations are ignored. The list holds plain pointers and owns nothing,
    // so a connection has to be unregistered before it is destroyed.
    if (connection && !m_connections.contains(connection))
        m_connections.append(connection);
}

void Tdm_Common::UnregisterConnection(DbConnection *connection)
{
    m_connections.removeAll(connection);
}

void Tdm_Common::CloseAllConnections()
{
    for (DbConnection *c : std::as_const(m_connections))
        if (c->isOpen())
            c->close();
}

void Tdm_Common::OpenAllConnections()
{
    // Opens every registered connection that is closed, whether CloseAllConnections closed it or
    // it was never opened; which ones were open before is not remembered.
    for (DbConnection *c : std::as_const(m_connections))
        if (!c->isOpen())
            c->open();
}

bool Tdm_Common::CheckDataBase()
{
    if (!m_connection)
        return false;
    try {
        QSqlQuery q = m_connection->query(QStringLiteral("PRAGMA quick_check"));
        // SQLite answers a clean check with a single row "ok" and otherwise with rows describing
        // the damage, so the first row is enough to decide.
        return q.next() && q.value(0).toString() == QLatin1String("ok");
    } catch (const DbError &e) {
        Log(QStringLiteral("PRAGMA quick_check: %1").arg(e.message()), 2);
        return false;
    }
}

bool Tdm_Common::CheckDataBaseFile(const DbSettings &settings, QString *failure)
{
    try {
        DbConnection db(settings, {});
        db.open();
        QSqlQuery q = db.query(QStringLiteral("PRAGMA quick_check"));
        const bool sound = q.next() && q.value(0).toString() == QLatin1String("ok");
        // The query is replaced by an empty one to let go of its statement before the connection
        // closes; Qt wants no query left on a connection that is being closed.
        q = QSqlQuery();
        db.close();
        return sound;
    } catch (const Exception &e) {
        // The text is set only when opening or reading raised. A file that opens but does not pass
        // the check returns false and leaves the text untouched.
        if (failure)
            *failure = e.message();
        return false;
    }
}

DbSettings Tdm_Common::MainSettings() const { return m_connection ? m_connection->settings() : DbSettings{}; }

// --------------------------------------------------------------------- relays

void Tdm_Common::Log(const QString &text, int level)
{
    if (m_system)
        m_system->WriteLog(text, level);
}

QDateTime Tdm_Common::GetNow()
{
    // Without system services the computer's own clock is used.
    return m_system ? m_system->GetNowForCommon() : QDateTime::currentDateTime();
}

QDate Tdm_Common::GetBusinessDate(const QDateTime &moment) const
{
    BusinessDayRule rule;
    // Both settings are copied into the rule at each call, so a change to them counts from the
    // next call on.
    rule.daySwitchTime = DaySwitchTime;
    rule.billDateCalcMode = BillDateCalcMode;
    return rule.GetBusinessDate(moment);
}

QString Tdm_Common::GetSysInfo(const QString &name)
{
    return m_system ? m_system->GetSysInfoValue(name) : QString();
}

int Tdm_Common::GetCurrentOptPersID()
{
    const QString text = GetSysInfo(QStringLiteral("CurrentOptPersID"));
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    // An empty value is an error here, since there is no operator number to fall back on;
    // GetCurrentStationID, in contrast, reads empty as station 0.
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return id;
}

int Tdm_Common::GetCurrentStationID()
{
    const QString text = GetSysInfo(QStringLiteral("CurrentStationID")).trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int id = text.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return id;
}

void Tdm_Common::AcquireDBLock(const QString &tag)
{
    // Acquire and release are paired by the caller with the same tag. Without system services both
    // do nothing.
    if (m_system)
        m_system->AcquireDBLock(tag);
}

void Tdm_Common::ReleaseDBLock(const QString &tag)
{
    if (m_system)
        m_system->ReleaseDBLock(tag);
}

QString Tdm_Common::GetSerialNumber()
{
    return m_system ? m_system->GetClientSerialNumber() : QString();
}

// -------------------------------------------------------------- run parameters

DbConnection &Tdm_Common::runParamConnection()
{
    if (!m_connection)
        throw Exception(QStringLiteral("运行参数无法读取(没有数据库连接)"));
    // The main connection belongs to its thread; a worker reads through a
    // connection of its own to the same file.
    if (QThread::currentThreadId() == m_connectionThread)
        return *m_connection;
    return DbConnection::forCurrentThread(m_connection->settings());
}

void Tdm_Common::ReloadRunParams()
{
    std::lock_guard lock(m_runParamMutex);
    // Only forgets what was read; the next GetRunParam or SetRunParam loads the rows again.
    m_runParamsLoaded = false;
    m_runParams.clear();
    m_runParamMaxId = 0;
}

void Tdm_Common::loadRunParamsLocked()
{
    // The caller must hold m_runParamMutex, as GetRunParam and SetRunParam do. The flag makes this
    // a single query until something clears it.
    if (m_runParamsLoaded)
        return;
    QSqlQuery q = runParamConnection().query(
        QStringLiteral("select intID, vhrKey, vhrValue from BasicData_SystemProfile"
                       " where intID>=? and intID<=? order by intID"),
        {kFirstRunParamId, kLastRunParamId});
    QHash<QString, std::pair<int, QVariant>> rows;
    int maxId = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QString key = runParamKey(q.value(1).toString());
        const QVariant value = q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toString());
        // Should two rows carry one key, the first (lowest id) is the one read and written.
        if (!rows.contains(key))
            rows.insert(key, {id, value});
        maxId = std::max(maxId, id);
    }
    // The rows are gathered aside and swapped in once all are read, so a query that raises leaves
    // the cache marked as not loaded instead of half filled.
    m_runParams = std::move(rows);
    m_runParamMaxId = maxId;
    m_runParamsLoaded = true;
}

QString Tdm_Common::GetRunParam(const QString &name, const QString &defaultValue)
{
    if (name.size() > kMaxNameLength)
        throw Exception(QStringLiteral("参数名过长"));
    std::lock_guard lock(m_runParamMutex);
    loadRunParamsLocked();
    const auto it = m_runParams.constFind(runParamKey(name));
    // A row whose value is null counts as not set and gives the default, just like a missing row.
    if (it == m_runParams.constEnd() || !it->second.isValid())
        return defaultValue;
    return it->second.toString();
}

void Tdm_Common::storeRunParam(const QString &key, const QString &value)
{
    DbConnection &db = runParamConnection();
    DbTransaction tx(db);
    // Looks in the table and not in the cache, because another workstation may have added the row
    // since the cache was read. The lowest id wins, the same row that loading picks.
    const QVariant existing = db.scalar(
        QStringLiteral("select intID from BasicData_SystemProfile where intID>=? and intID<=? and vhrKey=?"
                       " order by intID limit 1"),
        {kFirstRunParamId, kLastRunParamId, key});
    int id = 0;
    if (existing.isValid()) {
        id = existing.toInt();
        db.exec(QStringLiteral("update BasicData_SystemProfile set vhrValue=? where intID=?"), {value, id});
    } else {
        const QVariant last = db.scalar(
            QStringLiteral("select max(intID) from BasicData_SystemProfile where intID>=? and intID<=?"),
            {kFirstRunParamId, kLastRunParamId});
        // The first parameter gets 10000, later ones the highest id plus one: after 10004 comes
        // 10005. Gaps are not filled again, so once 19999 is taken the next insert raises, even if
        // lower numbers are free.
        id = last.isNull() || !last.isValid() ? kFirstRunParamId : last.toInt() + 1;
        if (id > kLastRunParamId)
            throw Exception(QStringLiteral("运行参数已用完编号%1-%2").arg(kFirstRunParamId).arg(kLastRunParamId));
        db.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue)"
                               " values (?, 'RunParam', ?, ?)"),
                {id, key, value});
    }
    tx.commit();
    // The cache follows only after the commit, so a write that failed is never read back from
    // memory. Inside an outer transaction that is undone later, the caller has to call
    // ReloadRunParams, as SaveExtraPayModes does.
    m_runParams.insert(key, {id, QVariant(value)});
    m_runParamMaxId = std::max(m_runParamMaxId, id);
}

void Tdm_Common::SetRunParam(const QString &name, const QString &defaultValue, const QString &value)
{
    if (name.size() > kMaxNameLength)
        throw Exception(QStringLiteral("参数名过长"));
    if (value.size() > kMaxValueLength)
        throw Exception(QStringLiteral("参数值过长"));
    const QString key = runParamKey(name);
    // An empty value stores the default itself, so a later GetRunParam returns that text whatever
    // default it is given.
    const QString stored = value.isEmpty() ? defaultValue : value;
    std::lock_guard lock(m_runParamMutex);
    // A first failure may come from rows changed by another workstation:
    // read the rows again and try once more. A second failure is reported,
    // never dropped: callers count on what they set being there.
    // Inside a caller's transaction a failure undoes the caller's whole
    // work: a second try would write its row alone, outside that work.
    const bool own = runParamConnection().transactionDepth() == 0;
    for (int attempt = 0;; ++attempt) {
        try {
            loadRunParamsLocked();
            storeRunParam(key, stored);
            return;
        } catch (const Exception &e) {
            // Makes the second attempt read the rows again; after a final failure it does the same
            // for the next caller.
            m_runParamsLoaded = false;
            if (attempt >= 1 || !own) {
                // The key is the program's own name: it goes to the log only.
                FailureLog::Write(QStringLiteral("运行参数无法保存(%1)").arg(key), e.message());
                throw Exception(QStringLiteral("运行参数无法保存: %1").arg(e.message()));
            }
        }
    }
}

int Tdm_Common::NextNotifyHandleID()
{
    // Held over both the read and the write, so two threads cannot draw the same number.
    // GetRunParam and SetRunParam lock this mutex again on the same thread, so it has to stay a
    // recursive one.
    std::lock_guard lock(m_runParamMutex);
    const QString text = GetRunParam(QStringLiteral("NotifyHandleMaxID"), QString()).trimmed();
    // Starts at 1. A stored text that is not a number converts to 0 and so also gives 1.
    const int next = text.isEmpty() ? 1 : text.toInt() + 1;
    SetRunParam(QStringLiteral("NotifyHandleMaxID"), QString(), QString::number(next));
    return next;
}

// ------------------------------------------------------------ extra pay modes

void Tdm_Common::DefinePayModeExtraFields(MemTable &table)
{
    auto boolField = [](const char *name, const char *label) {
        MemField f = mf(name, FieldType::Boolean);
        f.displayLabel = QString::fromUtf8(label);
        return f;
    };
    MemField name = mf("vhrName", FieldType::String, 10);
    name.displayLabel = QStringLiteral("支付名称");
    // LoadExtraPayModes appends its rows by position, so this order and the value list there have
    // to change together. SaveExtraPayModes matches its source by field name instead.
    table.setFields({mf("intPayMode", FieldType::Integer),
                     name,
                     boolField("bitShow", "当前可用"),
                     boolField("bitCanSale", "支付能用于|销售"),
                     boolField("bitCanFund", "支付能用于|充卡"),
                     boolField("bitCanBack", "支付能用于|还款"),
                     mf("intIndex", FieldType::Integer),
                     boolField("bitBeforeDiscountPay", "折前结算"),
                     mf("bitIsIncome", FieldType::Boolean)});
}

void Tdm_Common::LoadExtraPayModes()
{
    // Held for the whole rebuild, so ExtraPayModesToXml and ExtraPayModeName never see the table
    // closed or partly filled. The run-parameter mutex is taken inside it by GetRunParam; the
    // reverse order elsewhere could deadlock.
    std::lock_guard lock(m_payModeMutex);
    m_payModeExtra.close();
    m_payModeExtra.open();
    m_payModeExtra.setSort(QStringLiteral("intIndex"));
    for (int n = 1; n <= 10; ++n) {
        const QString params = GetRunParam(QStringLiteral("PayMode_Extra_%1").arg(n), QString());
        if (params.isEmpty())
            continue;
        const QString name = Tvx_StrTools::GetParamValue(params, QStringLiteral("Name"));
        if (name.isEmpty())
            continue;
        const QString showText = Tvx_StrTools::GetParamValue(params, QStringLiteral("Show")).trimmed();
        bool showOk = false;
        // Unlike the flags below, a Show text that is not a number just means hidden and does not
        // end the load.
        const bool show = !showText.isEmpty() && showText.toInt(&showOk) != 0 && showOk;
        bool indexOk = false;
        int index = Tvx_StrTools::GetParamValue(params, QStringLiteral("Index")).trimmed().toInt(&indexOk);
        // A slot without a usable Index gets a high one, in slot order: slot 1 gets 10000 and slot
        // 3 gets 10002, so such slots follow those with small numbers.
        if (!indexOk)
            index = 10000 + n - 1;
        const bool canSale = slotFlag(params, "CanSale", true);
        const bool canFund = slotFlag(params, "CanFund", true);
        const bool canBack = slotFlag(params, "CanBack", true);
        const bool bdPay = slotFlag(params, "BDPay", false);
        const bool income = slotFlag(params, "IsIncome", false);
        // The pay mode code is the slot number plus 20: slot 1 is 21 and slot 10 is 30.
        // SaveExtraPayModes subtracts the same 20.
        m_payModeExtra.appendRecord({20 + n, name, show, canSale, canFund, canBack, index, bdPay, income});
    }
}

void Tdm_Common::SaveExtraPayModes(const MemTable *set)
{
    if (!set)
        return;
    std::lock_guard lock(m_payModeMutex);
    // The rows are copied first and the copy is used from here on, so the given set may even be
    // m_payModeExtra itself, which is closed further down. A field the set lacks becomes null,
    // which is saved as "0" for a flag.
    MemTable edited;
    DefinePayModeExtraFields(edited);
    edited.open();
    edited.setSort(QStringLiteral("intIndex"));
    for (int row = 0; row < set->rowCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < edited.fieldCount(); ++f) {
            const int source = set->fieldIndex(edited.field(f).name);
            values.append(source >= 0 ? set->valueAt(row, source) : QVariant());
        }
        edited.appendRecord(values);
    }
    // Every slot is written or none: the pay modes are read together at the
    // next start, and a half-saved order would show two modes in one place.
    AcquireDBLock(QStringLiteral("SaveExtraPayModes"));
    try {
        // Opened on the connection that SetRunParam uses, so each slot is written inside this
        // transaction. SetRunParam then sees a transaction depth above 0 and does not retry, and
        // its first failure ends the whole save.
        DbTransaction tx(runParamConnection());
        for (int row = 0; row < edited.rowCount(); ++row) {
            auto v = [&](const char *field) { return edited.valueAt(row, edited.fieldIndex(QLatin1String(field))); };
            QString params;
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("Name"), v("vhrName").toString());
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("Show"), flagText(v("bitShow").toBool()));
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("CanSale"), flagText(v("bitCanSale").toBool()));
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("CanFund"), flagText(v("bitCanFund").toBool()));
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("CanBack"), flagText(v("bitCanBack").toBool()));
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("BDPay"), flagText(v("bitBeforeDiscountPay").toBool()));
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("IsIncome"), flagText(v("bitIsIncome").toBool()));
            Tvx_StrTools::SetParamValueStrict(params, QStringLiteral("Index"), QString::number(v("intIndex").toInt()));
            // Code 23 goes to slot 3. The lower-case name reaches the same parameter as
            // "PayMode_Extra_3" in LoadExtraPayModes, since both pass through runParamKey.
            SetRunParam(QStringLiteral("paymode_extra_%1").arg(v("intPayMode").toInt() - 20), QString(), params);
        }
        tx.commit();
    } catch (...) {
        // The rows read so far may hold values the rollback took back.
        ReloadRunParams();
        ReleaseDBLock(QStringLiteral("SaveExtraPayModes"));
        throw;
    }
    ReleaseDBLock(QStringLiteral("SaveExtraPayModes"));
    // The table in memory changes only after the commit, so after a failed save it still shows the
    // pay modes as they were.
    m_payModeExtra.close();
    m_payModeExtra.open();
    m_payModeExtra.setSort(QStringLiteral("intIndex"));
    for (int row = 0; row < edited.rowCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < edited.fieldCount(); ++f)
            values.append(edited.valueAt(row, f));
        m_payModeExtra.appendRecord(values);
    }
}

QString Tdm_Common::ExtraPayModesToXml(int)
{
    // The basic-information thread reads while the main thread may rebuild
    // the table: both hold the same lock.
    std::lock_guard lock(m_payModeMutex);
    // Written by a stream writer: a DOM does not keep the attribute order
    // the server reads.
    QString text;
    QXmlStreamWriter w(&text);
    // Assigned after the writer is attached but before it writes, so the declaration stands in
    // front of the elements it appends. The result is still a QString; GB2312 is the encoding its
    // bytes need when it is sent.
    text = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>");
    w.writeStartElement(QStringLiteral("Data"));
    w.writeStartElement(QStringLiteral("PayModeExtra"));
    auto at = [&](int row, const char *field) { return m_payModeExtra.valueAt(row, m_payModeExtra.fieldIndex(QLatin1String(field))); };
    for (int row = 0; row < m_payModeExtra.rowCount(); ++row) {
        w.writeEmptyElement(QStringLiteral("PayMode"));
        w.writeAttribute(QStringLiteral("PayMode"), QString::number(at(row, "intPayMode").toInt()));
        w.writeAttribute(QStringLiteral("Name"), at(row, "vhrName").toString());
        w.writeAttribute(QStringLiteral("Show"), flagText(at(row, "bitShow").toBool()));
        w.writeAttribute(QStringLiteral("CanSale"), flagText(at(row, "bitCanSale").toBool()));
        w.writeAttribute(QStringLiteral("CanFund"), flagText(at(row, "bitCanFund").toBool()));
        w.writeAttribute(QStringLiteral("CanBack"), flagText(at(row, "bitCanBack").toBool()));
        w.writeAttribute(QStringLiteral("Index"), QString::number(at(row, "intIndex").toInt()));
        // The attribute has its long name here, while the stored slot text calls the same flag
        // BDPay.
        w.writeAttribute(QStringLiteral("BeforeDiscountPay"), flagText(at(row, "bitBeforeDiscountPay").toBool()));
        w.writeAttribute(QStringLiteral("IsIncome"), flagText(at(row, "bitIsIncome").toBool()));
    }
    w.writeEndElement();
    w.writeEndElement();
    return text;
}

QString Tdm_Common::ExtraPayModeName(int payMode) const
{
    std::lock_guard lock(m_payModeMutex);
    const int field = m_payModeExtra.fieldIndex(QStringLiteral("intPayMode"));
    const int row = m_payModeExtra.findRow(field, payMode);
    // An unknown code gives an empty name.
    return row < 0 ? QString() : m_payModeExtra.valueAt(row, m_payModeExtra.fieldIndex(QStringLiteral("vhrName"))).toString();
}

// --------------------------------------------------------- messages for later

void Tdm_Common::PostAsyncMessage(int, const QString &text)
{
    {
        // The lock covers only the append. A timer may be started only from its own thread, so a
        // post from another thread queues the start to this object's thread.
        std::lock_guard lock(m_asyncMutex);
        m_asyncMessages.append(text);
    }
    if (QThread::currentThread() == thread())
        m_timerShowAsynMsg.start();
    else
        QMetaObject::invokeMethod(this, [this] { m_timerShowAsynMsg.start(); }, Qt::QueuedConnection);
}

QStringList Tdm_Common::AsyncMessages() const
{
    std::lock_guard lock(m_asyncMutex);
    return m_asyncMessages;
}

void Tdm_Common::showAsyncMessages()
{
    m_timerShowAsynMsg.stop();
    // A box waiting for the user runs events; messages posted meanwhile are
    // shown by the round already running, after the one on screen.
    if (m_showingAsync)
        return;
    m_showingAsync = true;
    for (;;) {
        QString text;
        {
            std::lock_guard lock(m_asyncMutex);
            if (m_asyncMessages.isEmpty())
                break;
            // The text is copied and the lock released before the box opens. Holding it would
            // block every thread that posts while the user reads, and this thread too if the box's
            // events post a message.
            text = m_asyncMessages.first();
        }
        try {
            if (OnShowAsyncMessage)
                OnShowAsyncMessage(text);
        } catch (...) {
            // This runs from a timer: nothing may unwind through the event
            // loop, and a box that failed must not keep the rest from being
            // shown. The failure is logged.
            Log(QStringLiteral("显示消息失败：%1").arg(FailureLog::CurrentText()), 2);
        }
        std::lock_guard lock(m_asyncMutex);
        // Removed only after it was shown, so AsyncMessages still lists the message on screen. New
        // ones are appended at the end, so the first entry is still the one just shown.
        if (!m_asyncMessages.isEmpty())
            m_asyncMessages.removeFirst();
    }
    // A message another thread posts after the last empty check is not lost: its timer start is
    // queued to this thread and runs a new round once this one has returned.
    m_showingAsync = false;
}

// ------------------------------------------------------ member mobile numbers

void Tdm_Common::GetMobileSourceText(int index, int &code, QString &text)
{
    // Turns a list position from 0 into the code that CollectMemberMobiles takes. Code 0 with an
    // empty text marks the end of the list, so a caller can count up until it appears.
    switch (index) {
    case 0:
        code = 1;
        text = QStringLiteral("① 依据条件过滤会员...");
        break;
    case 1:
        code = 2;
        text = QStringLiteral("② 本店全部会员");
        break;
    case 2:
        code = 3;
        text = QStringLiteral("③ 连锁各店会员...");
        break;
    default:
        code = 0;
        text.clear();
    }
}

std::optional<QStringList> Tdm_Common::CollectMemberMobiles(int code, IMemberMobileSources &sources,
                                                            ICommonRemoteCall &remote)
{
    // An empty list means that no numbers were found or the filter gave none; nullopt comes back
    // only when the shop choice was given up.
    QStringList mobiles;
    if (code == 1) {
        if (!LocalCopyEnsured) {
            sources.EnsureLocalCopy();
            // Set after the call, so a copy that raised is tried again next time; one that
            // succeeded is not repeated while the flag stays set.
            LocalCopyEnsured = true;
        }
        const auto rows = sources.FilterMembers();
        if (!rows)
            return mobiles;
        for (const auto &[mobile, tel] : *rows) {
            const QString m = mobile.trimmed();
            // The mobile number is preferred and the other telephone field is used only when it is
            // blank. A member with neither is left out.
            const QString number = m.isEmpty() ? tel.trimmed() : m;
            if (!number.isEmpty())
                mobiles.append(number);
        }
        return mobiles;
    }
    if (code == 2)
        return DownloadMemberMobiles(QStringLiteral("Mode=1"), remote);
    if (code == 3) {
        const QDomDocument reply =
            remote.CommonRemoteCall(QStringLiteral("shop_getchainallshopintoset"), QString(), QString());
        QString cause;
        if (!Tvx_XMLTools::CheckResult(reply, cause))
            throw Exception(cause);
        // Only an explicit "0" refuses; a reply without the attribute goes on.
        if (reply.documentElement().attribute(QStringLiteral("IsHeadShop")).trimmed() == QLatin1String("0"))
            throw Exception(QStringLiteral("本店不是总店不能做提取连锁店号码的操作"));
        // The load below relies on close and open leaving an empty table. If the reply has no
        // RecordSet, the user is then offered only the entry for all shops.
        m_chainShopSet.close();
        m_chainShopSet.open();
        const QDomElement recordSet = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), QStringLiteral("RecordSet"), false);
        if (!recordSet.isNull())
            Tvx_XMLTools::LoadDataSetFromXml(recordSet, m_chainShopSet);
        QStringList items{QStringLiteral("全部店铺")};
        // Both lists run in step: entry i of the texts belongs to entry i of the ids. Id 0 stands
        // for all shops and is sent as "Mode=2;ShopID=0".
        QList<int> ids{0};
        const int idField = m_chainShopSet.fieldIndex(QStringLiteral("intShopID"));
        const int nameField = m_chainShopSet.fieldIndex(QStringLiteral("vhrShopName"));
        for (int row = 0; row < m_chainShopSet.rowCount(); ++row) {
            const int id = m_chainShopSet.valueAt(row, idField).toInt();
            items.append(QStringLiteral("(%1)%2").arg(id).arg(m_chainShopSet.valueAt(row, nameField).toString()));
            ids.append(id);
        }
        const auto chosen = sources.SelectShop(items, ids);
        if (!chosen)
            return std::nullopt;
        return DownloadMemberMobiles(QStringLiteral("Mode=2;ShopID=%1").arg(*chosen), remote);
    }
    return mobiles;
}

QStringList Tdm_Common::DownloadMemberMobiles(const QString &params, ICommonRemoteCall &remote)
{
    const QDomDocument reply = remote.CommonRemoteCall(QStringLiteral("shop_getmembermobilecodeset"), params,
                                                       QStringLiteral("正在从服务端取得会员号码数据"));
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    // Emptied only once the reply has passed its check, so a refused call leaves the rows of the
    // last download in place.
    m_memberMobileCodeSet.close();
    m_memberMobileCodeSet.open();
    const QDomElement recordSet = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), QStringLiteral("RecordSet"), false);
    if (!recordSet.isNull())
        Tvx_XMLTools::LoadDataSetFromXml(recordSet, m_memberMobileCodeSet);
    QStringList mobiles;
    const int field = m_memberMobileCodeSet.fieldIndex(QStringLiteral("vhrMobilePhone"));
    for (int row = 0; row < m_memberMobileCodeSet.rowCount(); ++row)
        mobiles.append(m_memberMobileCodeSet.valueAt(row, field).toString());
    return mobiles;
}

// ----------------------------------------------------- online-protection password

QString Tdm_Common::GetDBPassword() const
{
    return TDBHelper::GetDBPassword();
}

QString Tdm_Common::GetOnlineProtectPwd() const
{
    return m_onlineProtectPwd;
}

void Tdm_Common::SetOnlineProtectPwd(const QString &password)
{
    // The plain password is in use at once; the file gets the scrambled form, which the
    // constructor decodes at the next start.
    m_onlineProtectPwd = password;
    IniFile(TDBHelper::GetConfigFileName())
        .write(QStringLiteral("SMS"), QStringLiteral("OnlineProtectPwd"), TDMSysWeb::EncodeProtected(password));
}

} // namespace quellix
