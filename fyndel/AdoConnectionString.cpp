#include "AdoConnectionString.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace quellix::fyndel {
namespace {

constexpr int kDefaultConnectTimeoutSeconds = 5;

QString normalisedKey(QString key)
{
    // "Data Source", "data  source" and "DATA SOURCE" are the same key.
    return key.simplified().toLower();
}

} // namespace

AdoConnectionString AdoConnectionString::parse(const QString &text)
{
    AdoConnectionString result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // key: up to '=' ("==" stands for a literal '=' inside a key)
        QString key;
        while (i < n && text[i] != u';') {
            if (text[i] == u'=') {
                if (i + 1 < n && text[i + 1] == u'=') {
                    key += u'=';
                    i += 2;
                    continue;
                }
                break;
            }
            key += text[i++];
        }
        if (i >= n || text[i] == u';') { // a key without '=' carries nothing
            ++i;
            continue;
        }
        ++i; // '='
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            // A quoted value may hold ';'; the quote doubled stands for itself.
            const QChar quote = text[i++];
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i] != u';')
                ++i;
        } else {
            while (i < n && text[i] != u';')
                value += text[i++];
            value = value.trimmed();
        }
        ++i; // ';'
        const QString k = normalisedKey(key);
        if (!k.isEmpty())
            result.m_values.insert(k, value); // a repeated key: the last one wins
    }
    return result;
}

QString AdoConnectionString::value(std::initializer_list<const char *> keys) const
{
    for (const char *key : keys) {
        auto it = m_values.constFind(normalisedKey(QString::fromLatin1(key)));
        if (it != m_values.constEnd())
            return *it;
    }
    return {};
}

bool AdoConnectionString::has(const char *key) const
{
    return m_values.contains(normalisedKey(QString::fromLatin1(key)));
}

AdoConnectionString::Driver AdoConnectionString::driver() const
{
    const QString p = provider().trimmed().toLower();
    if (p.contains(u"postgres") || p.startsWith(u"pgnp") || p == u"qpsql")
        return Driver::Postgres;
    // ODBC strings name their driver instead of a provider.
    const QString odbcDriver = value({"Driver"}).toLower();
    if (odbcDriver.contains(u"postgres"))
        return Driver::Postgres;
    // The desktop-file databases of old callers now live in SQLite files, so
    // the file providers (and a string with no provider) open the named file.
    if (p.isEmpty() || p.startsWith(u"microsoft.jet.oledb") || p.startsWith(u"microsoft.ace.oledb")
        || p.contains(u"sqlite"))
        return odbcDriver.isEmpty() || odbcDriver.contains(u"sqlite") ? Driver::Sqlite : Driver::None;
    return Driver::None;
}

int AdoConnectionString::connectTimeoutSeconds() const
{
    bool ok = false;
    const int seconds = value({"Connect Timeout", "Connection Timeout", "Timeout", "connect_timeout"}).trimmed().toInt(&ok);
    // 0 means "wait for ever" to the drivers; the caller has no way to stop
    // a connection attempt, so that is never passed on.
    return ok && seconds > 0 ? seconds : kDefaultConnectTimeoutSeconds;
}

bool AdoConnectionString::open(const QString &connectionName, QString *error) const
{
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    switch (driver()) {
    case Driver::Sqlite: {
        const QString file = value({"Data Source", "Database", "DBQ", "Filename"});
        if (file.trimmed().isEmpty())
            return fail(QStringLiteral("连接字符串未指定数据库文件 (Data Source)"));
        // SQLite would quietly create an empty database at a mistyped path;
        // a look-up over an empty file only hides the mistake.
        if (!QFileInfo(file).isFile())
            return fail(QStringLiteral("数据库文件不存在：%1").arg(file));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open())
            return fail(db.lastError().text());
        // Refuses writes to the attached files as well; VACUUM INTO, which
        // neither mode stops, is refused by the loader before it runs.
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA query_only = 1")))
            return fail(pragma.lastError().text());
        return true;
    }
    case Driver::Postgres: {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return fail(QStringLiteral("PostgreSQL 数据库驱动 (QPSQL) 未安装"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        QString host = value({"Data Source", "Server", "Host", "Address", "Addr"});
        int port = value({"Port"}).toInt();
        // "host:port" and "host,port" both appear in the wild.
        const qsizetype sep = host.lastIndexOf(QRegularExpression(QStringLiteral("[:,]")));
        if (sep > 0 && !host.contains(u'/')) {
            bool ok = false;
            const int p = host.mid(sep + 1).toInt(&ok);
            if (ok) {
                port = p;
                host = host.left(sep);
            }
        }
        db.setHostName(host);
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(value({"Initial Catalog", "Database", "Location", "DBName"}));
        db.setUserName(value({"User ID", "UID", "User Name", "User"}));
        db.setPassword(value({"Password", "PWD"}));
        // Every transaction of this session is read-only unless a statement
        // asks otherwise; the list's own transaction is opened READ ONLY too.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=fyndel;"
                                            "options='-c default_transaction_read_only=on'")
                                 .arg(connectTimeoutSeconds()));
        if (!db.open())
            return fail(db.lastError().text());
        return true;
    }
    case Driver::None:
        break;
    }
    return fail(QStringLiteral("不支持的数据提供程序：%1").arg(provider()));
}

} // namespace quellix::fyndel
