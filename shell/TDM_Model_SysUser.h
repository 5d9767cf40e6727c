#pragma once

#include "LoginThrottle.h"
#include "desk/TDM_DeskFunctions.h"
#include "desk/TDM_UserEnroll.h"

#include <QList>
#include <QString>

#include <optional>

namespace quellix {

class DbConnection;

// The system users and their rights as the shell's forms read and write
// them: the lists of the log-in, the users' list and other modules'
// selectors, one user's record and rights grid, and the saves, each a single
// transaction over the user and his rights. Forms hand it the fields they
// collected and show the text of what it raises. Keeps no state between calls.
class TDM_Model_SysUser
{
public:
    struct UserEntry
    {
        QString name;
        int id = 0;
        bool operator==(const UserEntry &) const = default;
    };
    // A user as the log-in and the session keep him; password and prompt are
    // the stored hashes.
    struct Account
    {
        int id = 0;
        QString name;
        QString password;
        QString roleId;
        QString question;
        QString prompt;
    };
    // A line of the users' list.
    struct ListedUser
    {
        int id = 0;
        QString code, name, role, state;
        bool stopped = false;
    };
    struct Role
    {
        int id = 0;
        QString name;
    };
    // What the user editor shows and saves; the password and answer are
    // never read back, only whether an answer is kept.
    struct UserRecord
    {
        QString code, name, fullName, describe, question;
        int roleId = 3;
        bool stopped = false;
        bool showCost = false;
        bool hasAnswer = false;
    };
    // A line of the rights grid: whether the user holds the right.
    struct RightLine
    {
        int id = 0;
        QString name, group;
        bool held = false;
    };
    // A right as the editor marked it: allowed (read and write) or refused.
    struct RightMark
    {
        int purviewId = 0;
        bool allowed = false;
    };

    explicit TDM_Model_SysUser(DbConnection &db);

    // AppendActiveUsers with one trailing empty entry (stands for any operator).
    void GetActiveUsers(QList<UserEntry> &list);
    // Appends the active users (null counts as active), then `extra` empty entries.
    void AppendActiveUsers(QList<UserEntry> &list, int extra);
    // The active users holding the named right and not refused it; when
    // nobody qualifies, the single entry "管理员" with id 11.
    void GetUsersWithPurview(QList<UserEntry> &list, const QString &rightName);

    // The users offered at log-in: active, with a name, in id order.
    QList<UserEntry> LoginUsers();
    // The id of the active user of that name.
    std::optional<int> ActiveUserId(const QString &name);
    // The active user with that id.
    std::optional<Account> ActiveAccount(int userId);
    // Marks the user logged in and answers his record; nothing without such a row.
    std::optional<Account> LogIn(int userId);
    // The stored password hash of a user ('' for none or no such user).
    QString StoredPassword(int userId);
    // Stores a new password (hashed) for the user.
    void SetPassword(int userId, const QString &password);
    // True when the answer matches the user's stored hint answer.
    bool CheckAnswer(int userId, const QString &answer);

    // The users' list, with or without the disabled ones, by code.
    QList<ListedUser> ListUsers(bool includeStopped);
    void StopUser(int userId);

    QList<Role> Roles();
    std::optional<UserRecord> LoadUser(int userId);
    // Every right a user may be given, in the catalogue's order, marked held
    // when his row allows reading or writing.
    QList<RightLine> RightLines(int userId);
    // True when another user (any user when exceptUserId is 0) has the code.
    bool CodeTaken(const QString &code, int exceptUserId);
    // The statement whose answer the next proposed code follows.
    static QString MaxCodeQuery();

    // A new user with the rights as marked; answers his id. An empty password
    // or answer stores none.
    int AddUser(const UserRecord &record, const QString &password, const QString &answer,
                const QList<RightMark> &rights);
    // An existing user and the rights the editor changed; an empty password
    // or answer keeps the stored one.
    void UpdateUser(int userId, const UserRecord &record, const QString &newPassword, const QString &newAnswer,
                    const QList<RightMark> &changedRights);
    // What a user may change of his own: full name, question, password, answer.
    void UpdateOwnData(int userId, const QString &fullName, const QString &question, const QString &newPassword,
                       const QString &newAnswer);

    // The users' enrolled fingers (UserEnroll) on the same connection.
    TDM_UserEnroll &Enrolls() { return m_enrolls; }
    // The users' failed log-ins, which make the next try wait.
    LoginThrottle &Throttle() { return m_throttle; }
    // The functions each user keeps on his work desk.
    TDM_DeskFunctions &DeskFunctions() { return m_deskFunctions; }

private:
    void writeSecrets(int userId, const QString &newPassword, const QString &newAnswer);

    DbConnection &m_db;
    TDM_UserEnroll m_enrolls{m_db};
    LoginThrottle m_throttle{m_db};
    TDM_DeskFunctions m_deskFunctions{m_db};
};

} // namespace quellix
