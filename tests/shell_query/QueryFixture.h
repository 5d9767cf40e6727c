/*
 * Gives query tests a fresh database file for each test, and a helper that describes one list
 * column. SetUp builds from the bottom up: folder, file, open connection, schema through the
 * upgrade tool, four bills, then the query source and the message script. Tests reach the rows
 * through source and read shown messages from messages. TearDown lets go of these in the reverse
 * order.
 */
#pragma once

#include "core/data/Tvx_DataBaseUpgradeTools.h"
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbQuerySource.h"
#include "core/tools/GbkCodec.h"
#include "core/widgets/TfQueryList.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// A column of a list: its field, type and title; tag 1 sums it in the footer.
inline TQueryField QueryField(const char *name, FieldType type, const char *label, int tag = 0, bool visible = true)
{
    TQueryField f;
    f.field.name = QString::fromLatin1(name);
    f.field.type = type;
    f.field.displayLabel = QString::fromUtf8(label);
    f.field.visible = visible;
    f.tag = tag;
    return f;
}

// A database with the comparison tables and a small bill table: bills of
// two kinds, one of them with a quote in its note.
class QueryDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString file = m_dir.path() + QStringLiteral("/q.db");
        DbConnection::createDatabaseFile(file);
        db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("query-test"));
        db->open();
        QByteArray script;
        // The schema paths arrive as one string joined by '|', and the files are run in the order
        // listed.
        for (const QString &path : QStringLiteral(QUELLIX_SCHEMA_FILES).split(QLatin1Char('|'))) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            // The line break keeps the last line of one file from running into the first line of
            // the next.
            script += f.readAll() + "\r\n";
        }
        // The joined script is GBK, as the build writes it.
        script = GbkCodec::encode(QString::fromUtf8(script));
        QBuffer buffer(&script);
        buffer.open(QIODevice::ReadOnly);
        Tvx_DataBaseUpgradeTools upgrade;
        // An error reported during the upgrade becomes a test failure here instead of passing
        // unnoticed.
        upgrade.OnError = [](const QString &e) { ADD_FAILURE() << e.toStdString(); };
        QSqlDatabase sdb = db->database();
        upgrade.Execute(sdb, buffer, 1);
        db->exec(QStringLiteral("create table Bill (intID integer primary key, intBillType integer, vhrCode text, "
                                "vhrNote text, decMoney real, dtmDate text, intKind integer)"));
        // Kind 1 adds up to 10.5 + 20 + 4.5 = 35. The single bill of kind 2 holds 99, so a lost
        // filter shows in the sum as 134.
        const QVariantList rows[] = {
            {1, 1, QStringLiteral("A001"), QStringLiteral("ab 会员"), 10.5, QStringLiteral("2024-01-31 09:30:00"), 1},
            {2, 1, QStringLiteral("A002"), QStringLiteral("O'Brien"), 20.0, QStringLiteral("2024-02-01 10:00:00"), 2},
            {3, 2, QStringLiteral("B001"), QStringLiteral("ab other"), 99.0, QStringLiteral("2024-01-31 12:00:00"), 1},
            {4, 1, QStringLiteral("A003"), QStringLiteral("xy"), 4.5, QStringLiteral("2024-03-01 08:00:00"), 2},
        };
        for (const QVariantList &r : rows)
            db->exec(QStringLiteral("insert into Bill values (?, ?, ?, ?, ?, ?, ?)"), r);
        source = std::make_unique<DbQuerySource>(*db);
        messages = std::make_unique<MessageService::Script>();
    }

    void TearDown() override
    {
        // The source was built on *db, so it has to go before the connection does.
        messages.reset();
        source.reset();
        db.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<DbQuerySource> source;
    std::unique_ptr<MessageService::Script> messages;
};

} // namespace quellix::test
