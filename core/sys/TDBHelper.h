#pragma once

#include "DbSettings.h"

#include <QString>

namespace quellix {

// Where the database and its companions are in the program's home, and the
// first connection of start-up. Class routines only.
class TDBHelper
{
public:
    TDBHelper() = delete;

    // The program's home with a trailing "/".
    static QString GetExePath();
    static QString GetConfigFileName();
    static void WriteIniString(const QString &fileName, const QString &section, const QString &key,
                               const QString &value);
    static QString GetDBFileName();     // "QuellixDB.db"
    static QString GetDataPath();       // home + "Data/"
    static QString GetBackupPath();     // home + "DataBack/"
    // Kept in secrets.ini; SQLite itself has no password, backups and the
    // second connection of the common module still receive it.
    static QString GetDBPassword();
    // Connects a throw-away connection (3 s wait) and answers whether that
    // worked; a missing folder or file, or a file that is not a database,
    // gives false and nothing is created. Never raises.
    static bool TestConnection(QString *reason = nullptr);
    // The settings of the system module's connection on the main thread.
    static DbSettings MainConnectionSettings();
    // Opens the calling thread's connection as TestConnection opens its own
    // (3 s wait) and leaves it open, with MainConnectionSettings(), for the
    // system module, which takes it over: the first read of every new SQLite
    // connection parses the whole schema, and a start need not pay that
    // twice to prove the database is there. Fails as TestConnection does
    // (missing folder or file, not a database: false, the reason, nothing
    // created) and then keeps nothing open. Never raises.
    static bool OpenMainConnection(QString *reason = nullptr);
    // Closes and forgets the calling thread's connection that
    // OpenMainConnection left open, for a start that ends before the system
    // module took it over.
    static void CloseMainConnection();
    // What start-up shows when the test connection failed: "数据库连接失败",
    // the database file, the cause and how to put a backup back.
    static QString ConnectionFailureText(const QString &reason);
    // What start-up shows when the database holds no shop number, so that
    // nobody can log in: where it looked and how to recover.
    static QString NoShopNumberText();
};

} // namespace quellix
