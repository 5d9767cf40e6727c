/*
 * Reads and writes the user rows, their roles and their rights over one DbConnection. Results are
 * picked by column position, so the column order of a select and the value() indexes below it must
 * change together. The saves that touch several rows or fields run in a DbTransaction and commit
 * as their last step; AddUser and UpdateUser share rightValues, while UpdateUser and UpdateOwnData
 * share writeSecrets. Passwords and answers are hashed before they are bound to a statement.
 */
#include "TDM_Model_SysUser.h"

#include "SysUserSecrets.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"

#include <QSqlQuery>

namespace quellix {

// The default initializers of m_enrolls, m_throttle and m_deskFunctions take the connection from
// m_db, so m_db has to stay declared before them. The connection is held by reference and must
// outlive this object.
TDM_Model_SysUser::TDM_Model_SysUser(DbConnection &db) : m_db(db) {}

void TDM_Model_SysUser::GetActiveUsers(QList<UserEntry> &list) { AppendActiveUsers(list, 1); }

// Entries already in the list stay, unlike in GetUsersWithPurview, which clears it first.
void TDM_Model_SysUser::AppendActiveUsers(QList<UserEntry> &list, int extra)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BasicData_SysUser "
                                            "where (bitIsStoped is null or bitIsStoped = 0)"));
    while (q.next())
        list << UserEntry{q.value(1).toString(), q.value(0).toInt()};
    // An empty entry has no name and the id 0.
    for (int i = 0; i < extra; ++i)
        list << UserEntry{};
}

void TDM_Model_SysUser::GetUsersWithPurview(QList<UserEntry> &list, const QString &rightName)
{
    list.clear();
    // The test for c.intID drops rights rows whose user no longer exists: the left join gives them
    // a null bitIsStoped, which the test before it would take for active. The distinct keeps a
    // user with several matching rows from being listed twice.
    QSqlQuery q = m_db.query(QStringLiteral("select distinct a.intUserID, c.vhrName "
                                            "from (BasicData_UserPurview a "
                                            "left join BasicData_Purview b on a.intPurviewID = b.intID) "
                                            "left join BasicData_SysUser c on a.intUserID = c.intID "
                                            "where (a.bitRefuse is null or a.bitRefuse = 0) "
                                            "and (c.bitIsStoped is null or c.bitIsStoped = 0) "
                                            "and c.intID is not null "
                                            "and b.vhrName = ?"),
                             {rightName});
    while (q.next())
        list << UserEntry{q.value(1).toString(), q.value(0).toInt()};
    // The list is never empty on return, so a caller such as ShopFirstStart may take its first
    // entry without a test.
    if (list.isEmpty())
        list << UserEntry{QStringLiteral("管理员"), 11};
}

QList<TDM_Model_SysUser::UserEntry> TDM_Model_SysUser::LoginUsers()
{
    QList<UserEntry> out;
    // A null bitIsStoped fails this test, so such a user is missing here although
    // AppendActiveUsers lists him. ActiveUserId and ActiveAccount use the same strict test.
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BasicData_SysUser where bitIsStoped=0 order by intID"));
    while (q.next()) {
        const QString name = q.value(1).toString();
        // Names of blanks alone are skipped; the others are passed on untrimmed, as ActiveUserId
        // compares the name exactly as stored.
        if (!name.trimmed().isEmpty())
            out << UserEntry{name, q.value(0).toInt()};
    }
    return out;
}

std::optional<int> TDM_Model_SysUser::ActiveUserId(const QString &name)
{
    const QVariant id =
        m_db.scalar(QStringLiteral("select intID from BasicData_SysUser where bitIsStoped=0 and vhrName=?"), {name});
    // A separate "none" keeps a missing user from being read as id 0.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

namespace {
// The column order is what readAccount relies on. The text ends inside the where clause so that
// ActiveAccount can append a further condition.
const QString kAccountColumns = QStringLiteral("select intID, vhrName, vhrPassword, intUserRoleID, vhrQuestion, vhrPrompt "
                                               "from BasicData_SysUser where intID=?");

std::optional<TDM_Model_SysUser::Account> readAccount(QSqlQuery &q)
{
    if (!q.next())
        return std::nullopt;
    TDM_Model_SysUser::Account a;
    a.id = q.value(0).toInt();
    a.name = q.value(1).toString();
    a.password = q.value(2).toString();
    a.roleId = q.value(3).toString();
    a.question = q.value(4).toString();
    a.prompt = q.value(5).toString();
    return a;
}

// Values in the order bitRead, bitWrite, bitRefuse, intPurviewID, intUserID, which the
// placeholders of the inserts and of the update both follow. Allowing right 329 to user 5 gives 1,
// 1, 0, 329, 5; refusing it gives 0, 0, 1, 329, 5.
QVariantList rightValues(int purviewId, int userId, bool allowed)
{
    return {allowed ? 1 : 0, allowed ? 1 : 0, allowed ? 0 : 1, purviewId, userId};
}
} // namespace

std::optional<TDM_Model_SysUser::Account> TDM_Model_SysUser::ActiveAccount(int userId)
{
    QSqlQuery q = m_db.query(kAccountColumns + QStringLiteral(" and bitIsStoped=0"), {userId});
    return readAccount(q);
}

// Tests neither the password nor bitIsStoped; both are the caller's to settle before calling.
std::optional<TDM_Model_SysUser::Account> TDM_Model_SysUser::LogIn(int userId)
{
    std::optional<Account> account;
    {
        // The inner block ends the query before the update below runs, so no select is still open
        // on the connection at that point.
        QSqlQuery q = m_db.query(kAccountColumns, {userId});
        account = readAccount(q);
    }
    if (account)
        m_db.exec(QStringLiteral("update BasicData_SysUser set vhrUserState=? where intID=?"), {QStringLiteral("登陆"), userId});
    return account;
}

// A missing user and a user without a password look the same here. ShopFirstStart takes an empty
// answer as the sign that a password is still to be set.
QString TDM_Model_SysUser::StoredPassword(int userId)
{
    return m_db.scalar(QStringLiteral("select vhrPassword from BasicData_SysUser where intID=?"), {userId}, QString()).toString();
}

// An empty password is passed on and clears the stored one, whereas in writeSecrets empty means
// keep.
void TDM_Model_SysUser::SetPassword(int userId, const QString &password)
{
    SysUserSecrets::SetPassword(m_db, userId, password);
}

bool TDM_Model_SysUser::CheckAnswer(int userId, const QString &answer)
{
    return SysUserSecrets::CheckAnswer(m_db, userId, answer);
}

QList<TDM_Model_SysUser::ListedUser> TDM_Model_SysUser::ListUsers(bool includeStopped)
{
    QList<ListedUser> out;
    // The left join keeps users whose role row is missing, with an empty role name. A null
    // bitIsStoped is left out by the filter, but counts as not stopped when all users are listed.
    QSqlQuery q = m_db.query(
        QStringLiteral("select u.intID, u.vhrCode, u.vhrName, r.vhrName, u.bitIsStoped, u.vhrUserState "
                       "from BasicData_SysUser u left join BasicData_UserRole r on r.intID = u.intUserRoleID ")
        + (includeStopped ? QString() : QStringLiteral("where u.bitIsStoped=0 ")) + QStringLiteral("order by u.vhrCode, u.intID"));
    // Column 5 comes before column 4 because ListedUser declares its texts, state included, ahead
    // of the stopped flag.
    while (q.next())
        out << ListedUser{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(5).toString(), q.value(4).toInt() != 0};
    return out;
}

// The user's row and his rights stay in the database; he just drops out of the lists of active
// users.
void TDM_Model_SysUser::StopUser(int userId)
{
    m_db.exec(QStringLiteral("update BasicData_SysUser set bitIsStoped=1 where intID=?"), {userId});
}

QList<TDM_Model_SysUser::Role> TDM_Model_SysUser::Roles()
{
    QList<Role> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BasicData_UserRole where bitIsShow<>0 order by intID"));
    while (q.next())
        out << Role{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

std::optional<TDM_Model_SysUser::UserRecord> TDM_Model_SysUser::LoadUser(int userId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select vhrCode, vhrName, vhrFullName, vhrDescribe, vhrQuestion, vhrPrompt, "
                                            "bitShowCost, bitIsStoped, intUserRoleID from BasicData_SysUser where intID=?"),
                             {userId});
    if (!q.next())
        return std::nullopt;
    UserRecord r;
    r.code = q.value(0).toString();
    r.name = q.value(1).toString();
    r.fullName = q.value(2).toString();
    r.describe = q.value(3).toString();
    r.question = q.value(4).toString();
    r.hasAnswer = !q.value(5).toString().isEmpty();
    r.showCost = q.value(6).toInt() != 0;
    r.stopped = q.value(7).toInt() != 0;
    // A null role gives 0 here, not the 3 a fresh UserRecord starts with.
    r.roleId = q.value(8).toInt();
    return r;
}

QList<TDM_Model_SysUser::RightLine> TDM_Model_SysUser::RightLines(int userId)
{
    QList<RightLine> out;
    // The catalogue is on the left side of the join, so rights without a row for this user are
    // listed too. The user filter has to stay inside the subselect: in the outer where it would
    // remove exactly those lines.
    QSqlQuery q = m_db.query(
        QStringLiteral("select A.intID, A.vhrName, "
                       "(select P.vhrName from BasicData_Purview P where P.intID = A.intParentID) as vhrGroup, "
                       "B.intPurviewID, B.bitRead, B.bitWrite "
                       "from BasicData_Purview A "
                       "left join (select * from BasicData_UserPurview where intUserID = ?) B on A.intID = B.intPurviewID "
                       "where A.intParentID > 0 and A.bitIsEndLv <> 0 and A.bitIsHide = 0 "
                       "order by A.vhrCode, A.intID"),
        {userId});
    // Without a row for the user the joined intPurviewID is null and the right counts as not held;
    // with one, either flag is enough.
    while (q.next())
        out << RightLine{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                         !q.value(3).isNull() && (q.value(4).toInt() != 0 || q.value(5).toInt() != 0)};
    return out;
}

// An editor passes the user's own id so that his unchanged code is no clash. If user 5 alone has
// code 7, the answer is false for exceptUserId 5 and true for 0.
bool TDM_Model_SysUser::CodeTaken(const QString &code, int exceptUserId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID from BasicData_SysUser where vhrCode=?"), {code});
    while (q.next())
        if (exceptUserId == 0 || q.value(0).toInt() != exceptUserId)
            return true;
    return false;
}

QString TDM_Model_SysUser::MaxCodeQuery()
{
    // The text range admits codes that begin with a digit, such as '007' or '95'; 'A1' sorts after
    // '9~' and stays out. The cast makes the maximum numeric: of '9' and '10' it finds 10, where
    // comparing text would find 9.
    return QStringLiteral("select max(cast(vhrCode as integer)) as maxcode from BasicData_SysUser "
                          "where vhrCode between '0' and '9~'");
}

int TDM_Model_SysUser::AddUser(const UserRecord &record, const QString &password, const QString &answer,
                               const QList<RightMark> &rights)
{
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("insert into BasicData_SysUser (vhrCode, vhrName, vhrFullName, vhrDescribe, vhrPassword, "
                             "vhrQuestion, vhrPrompt, intUserRoleID, bitIsStoped, bitShowCost, vhrUserState) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {record.code, record.name, record.fullName, record.describe, TDMSys::MakePasswordHash(password),
               record.question, SysUserSecrets::HashAnswer(answer), record.roleId, record.stopped ? 1 : 0,
               record.showCost ? 1 : 0, QStringLiteral("未登陆")});
    // Must be read before the rights are inserted, since those inserts produce row ids of their
    // own.
    const int userId = static_cast<int>(m_db.lastInsertId());
    // Refused rights get a row as well, with bitRefuse set.
    for (const RightMark &r : rights)
        m_db.exec(QStringLiteral("insert into BasicData_UserPurview (bitRead, bitWrite, bitRefuse, intPurviewID, intUserID, "
                                 "bitWorkDesk) values (?, ?, ?, ?, ?, 0)"),
                  rightValues(r.purviewId, userId, r.allowed));
    tx.commit();
    return userId;
}

// The role and vhrUserState are not among the updated columns, so record.roleId has no effect
// here.
void TDM_Model_SysUser::UpdateUser(int userId, const UserRecord &record, const QString &newPassword,
                                   const QString &newAnswer, const QList<RightMark> &changedRights)
{
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("update BasicData_SysUser set vhrCode=?, vhrName=?, vhrFullName=?, vhrDescribe=?, "
                             "vhrQuestion=?, bitIsStoped=?, bitShowCost=? where intID=?"),
              {record.code, record.name, record.fullName, record.describe, record.question, record.stopped ? 1 : 0,
               record.showCost ? 1 : 0, userId});
    for (const RightMark &r : changedRights) {
        const QVariantList values = rightValues(r.purviewId, userId, r.allowed);
        // Tried first, as the user may have no row yet for a right that joined the catalogue
        // later; an update count of 0 then leads to the insert with the same values. The ifnull
        // keeps an existing desk mark and turns a null one into 0.
        const int updated = m_db.exec(QStringLiteral("update BasicData_UserPurview set bitRead=?, bitWrite=?, bitRefuse=?, "
                                                     "bitWorkDesk=ifnull(bitWorkDesk, 0) where intPurviewID=? and intUserID=?"),
                                      values);
        if (updated == 0)
            m_db.exec(QStringLiteral("insert into BasicData_UserPurview (bitRead, bitWrite, bitRefuse, intPurviewID, "
                                     "intUserID, bitWorkDesk) values (?, ?, ?, ?, ?, 0)"),
                      values);
    }
    writeSecrets(userId, newPassword, newAnswer);
    tx.commit();
}

void TDM_Model_SysUser::UpdateOwnData(int userId, const QString &fullName, const QString &question,
                                      const QString &newPassword, const QString &newAnswer)
{
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("update BasicData_SysUser set vhrFullName=?, vhrQuestion=? where intID=?"),
              {fullName, question, userId});
    writeSecrets(userId, newPassword, newAnswer);
    tx.commit();
}

// Opens no transaction itself; both callers hold one, so the secrets are kept or lost together
// with the other fields.
void TDM_Model_SysUser::writeSecrets(int userId, const QString &newPassword, const QString &newAnswer)
{
    if (!newPassword.isEmpty())
        SysUserSecrets::SetPassword(m_db, userId, newPassword);
    if (!newAnswer.isEmpty())
        m_db.exec(QStringLiteral("update BasicData_SysUser set vhrPrompt=? where intID=?"),
                  {SysUserSecrets::HashAnswer(newAnswer), userId});
}

} // namespace quellix
