#pragma once

#include <QList>
#include <QString>

namespace quellix {

class DbConnection;

// Lists of system users for other modules' selectors: the active users, and
// the users who hold a right named for a single operation (the authorisation
// prompt). Keeps no state between calls.
class TDM_Model_SysUser
{
public:
    struct UserEntry
    {
        QString name;
        int id = 0;
        bool operator==(const UserEntry &) const = default;
    };

    explicit TDM_Model_SysUser(DbConnection &db);

    // AppendActiveUsers with one trailing empty entry (stands for any operator).
    void GetActiveUsers(QList<UserEntry> &list);
    // Appends the active users (null counts as active), then `extra` empty entries.
    void AppendActiveUsers(QList<UserEntry> &list, int extra);
    // The active users holding the named right and not refused it; when
    // nobody qualifies, the single entry "管理员" with id 11.
    void GetUsersWithPurview(QList<UserEntry> &list, const QString &rightName);

private:
    DbConnection &m_db;
};

} // namespace quellix
