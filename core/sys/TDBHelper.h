#pragma once

#include <QString>

namespace quellix {

// Where the database and its companions are in the program's home, and the
// throw-away test connection of start-up. Class routines only.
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
    // What start-up shows when the test connection failed: "数据库连接失败",
    // the database file, the cause and how to put a backup back.
    static QString ConnectionFailureText(const QString &reason);
    // What start-up shows when the database holds no shop number, so that
    // nobody can log in: where it looked and how to recover.
    static QString NoShopNumberText();
};

} // namespace quellix
