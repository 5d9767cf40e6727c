#pragma once

#include <QString>

namespace quellix {

// Who is logged on at this station. The log-in window fills it; everything
// else only reads it, so a form cannot change who the program thinks is
// working by writing one field of several.
class CurrentUser
{
public:
    struct Account
    {
        QString id;             // BasicData_SysUser.intID as text
        QString name;
        QString password;       // the stored (hashed) form, never the typed one
        QString roleId;
        QString question;
        QString prompt;
    };

    void LogOn(const Account &account) { m_account = account; }
    void LogOff() { m_account = {}; }
    bool IsLoggedOn() const { return !m_account.id.isEmpty(); }

    const QString &ID() const { return m_account.id; }
    const QString &Name() const { return m_account.name; }
    const QString &StoredPassword() const { return m_account.password; }
    const QString &RoleID() const { return m_account.roleId; }
    const QString &Question() const { return m_account.question; }
    const QString &Prompt() const { return m_account.prompt; }
    // The user's own record changed while logged on (password or question).
    void SetStoredPassword(const QString &stored) { m_account.password = stored; }
    void SetQuestion(const QString &question) { m_account.question = question; }

    // The name the log-in list preselects: the last user who logged on here.
    const QString &LastLoginName() const { return m_lastLoginName; }
    void SetLastLoginName(const QString &name) { m_lastLoginName = name; }

private:
    Account m_account;
    QString m_lastLoginName;
};

} // namespace quellix
