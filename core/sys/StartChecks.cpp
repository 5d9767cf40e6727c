#include "StartChecks.h"

#include "DbConnection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "core/tools/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>


namespace quellix::StartChecks {

namespace {

// Whether secrets.ini holds a value: a key line with something after "=".
bool holdsValues(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray text = line.trimmed();
        const qsizetype eq = text.indexOf('=');
        if (!text.startsWith('[') && !text.startsWith(';') && eq > 0 && !text.mid(eq + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool DatabaseDamaged(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    if (!info.isFile())
        return true;
    // Read-only and without locks: the check must work on a full disk and
    // in a folder the program may not write.
    const QString name = QStringLiteral("quellix-integrity-probe");
    bool damaged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=ro&immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            damaged = true;
        } else {
            QSqlQuery q(db);
            damaged = !q.exec(QStringLiteral("pragma quick_check")) || !q.next()
                      || q.value(0).toString() != QLatin1String("ok");
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return damaged;
}

QString UpgradeFailureText(const QString &failure)
{
    return QStringLiteral("数据库升级没有完成，程序不能在没有升级完的数据库上工作，将立即关闭。\n原因：%1\n"
                          "请处理后重新启动程序，没有完成的升级会再次进行。")
        .arg(DbErrorText::Explain(failure));
}

QString SecretsLostText(const QString &secretsPath)
{
    return QStringLiteral("保存密钥的文件 %1 丢失或是空的，而数据库中有用其中的密钥加密的资料。"
                          "为免这些资料再也解不开，程序不会生成新的密钥。请从备份中恢复 secrets.ini 后重新启动程序。")
        .arg(QDir::toNativeSeparators(secretsPath));
}

void CheckSecretsFile(DbConnection &db, const QString &secretsPath, const std::function<void(const QString &)> &log)
{
    // The database remembers that a secrets.ini with values went with it:
    // values in it (the mirror's password salt, the log-in key, the shop's
    // account) were made once and scrambled or hashed with. A file lost or
    // emptied since must not be replaced by new values without a word.
    static const QString kMark = QStringLiteral("SecretsKept");
    QString marked;
    try {
        marked = db.scalar(QStringLiteral("select sValue from SysInfo where sName = ?"), {kMark}, QString()).toString();
    } catch (const DbError &) {
        return; // a database without the table keeps no mark
    }
    if (holdsValues(secretsPath)) {
        if (marked != QLatin1String("1")) {
            try {
                db.exec(QStringLiteral("insert or replace into SysInfo (sName, sValue) values (?, '1')"), {kMark});
            } catch (const DbError &e) {
                if (log)
                    log(QStringLiteral("记录密钥文件失败：%1").arg(e.message()));
            }
        }
        return;
    }
    if (marked == QLatin1String("1"))
        throw Exception(SecretsLostText(secretsPath));
}

} // namespace quellix::StartChecks
