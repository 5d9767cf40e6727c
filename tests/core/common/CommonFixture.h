/*
 * Gives a test a fresh database: the constructor creates the file, opens a connection and runs the
 * create statements in turn, and the destructor closes the connection. Tests fill and read the
 * tables through db, and can hand that same connection to the code they check.
 */
#pragma once

#include "core/sys/DbConnection.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// A database file of its own in a temporary folder, with the settings table
// and the cashier and stock tables the clearing touches, and a connection of
// the test's thread to it.
struct TempDatabase
{
    // Declared first and so destroyed last: the connection is gone before the folder and the file
    // in it are removed.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<DbConnection> db;

    TempDatabase()
    {
        file = dir.path() + QStringLiteral("/Data/QuellixDB.db");
        DbConnection::createDatabaseFile(file);
        db = std::make_unique<DbConnection>(DbSettings{file},
                                            QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128));
        db->open();
        // A test can insert ids of its own, as ClearFixture does, or leave them out and have the
        // rows numbered.
        for (const char *sql : {
                 "create table BasicData_SystemProfile (intID integer primary key, vhrCategory text collate nocase,"
                 " vhrKey text collate nocase, vhrValue text, vhrValue1 text, vhrExplanation text,"
                 " bitReadOnly integer not null default 0, bitIsSystem integer not null default 0)",
                 "create table Sale_Bill (intID integer primary key autoincrement, vhrBillCode text, dtmFillDate text)",
                 "create table Sale_BillPayDetails (intID integer primary key autoincrement, intType integer,"
                 " intBillID integer, curMoney real)",
                 "create table Sale_BillEntry (intID integer primary key autoincrement, intBillID integer)",
                 "create table Sale_EntryEmployee (intID integer primary key autoincrement, intSaleEntryID integer)",
                 "create table Material_Bill (intID integer primary key autoincrement, vhrBillCode text, dtmBillDate text)",
                 "create table Material_BillEntry (intID integer primary key autoincrement, intBillID integer,"
                 " intMaterialID integer)",
             })
            db->exec(QString::fromUtf8(sql));
    }
    ~TempDatabase()
    {
        // A test may already have closed the connection itself, so close() has to accept being
        // called again.
        if (db)
            db->close();
    }
    // The name is joined into the SQL as it is, so pass a plain table name.
    int count(const QString &table) { return db->scalar(QStringLiteral("select count(*) from ") + table).toInt(); }
};

} // namespace quellix::test
