/*
 * Keeps the hand tags and the dispatch roles in their two tables and holds the rules for them. A
 * save reads the present rows, runs the check against them and then inserts or updates, with id 0
 * standing for a new row. The checks trim the record they are given, so what is compared is also
 * what is written. Texts are compared trimmed and without regard to case.
 */
#include "RotateCardsStore.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

QString RotateCardsStore::NextRoleCode(const std::vector<Role> &roles)
{
    // A code that is not a number counts as 0. Codes "07", "12" and "A" give "13"; an empty list
    // gives "01".
    int largest = 0;
    for (const Role &r : roles)
        largest = std::max(largest, r.code.trimmed().toInt());
    // Two digits only: the code column of the role grid is two wide.
    return QStringLiteral("%1").arg((largest + 1) % 100, 2, 10, QLatin1Char('0'));
}

void RotateCardsStore::CheckTag(Tag &tag, const std::vector<Tag> &tags)
{
    tag.code = tag.code.trimmed();
    tag.cardNo = tag.cardNo.trimmed();
    if (tag.code.isEmpty())
        throw Exception(QStringLiteral("手牌号码不能为空"));
    for (const Tag &t : tags) {
        // A saved tag must not collide with its own row. A new tag has id 0 and is compared with
        // every row.
        if (t.id == tag.id && tag.id != 0)
            continue;
        if (t.code.trimmed().compare(tag.code, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("手牌号码不允许重复"));
    }
    // Many tags may go without a card, so an empty card number is not tested for repeats.
    if (tag.cardNo.isEmpty())
        return;
    for (const Tag &t : tags) {
        if (t.id == tag.id && tag.id != 0)
            continue;
        if (t.cardNo.trimmed().compare(tag.cardNo, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("手牌卡号不允许重复"));
    }
}

// The name must be present and unique among the roles passed in; the code is trimmed and otherwise
// taken as it is.
void RotateCardsStore::CheckRole(Role &role, const std::vector<Role> &roles)
{
    role.name = role.name.trimmed();
    role.code = role.code.trimmed();
    if (role.name.isEmpty())
        throw Exception(QStringLiteral("派工角色名称不能为空"));
    for (const Role &r : roles) {
        if (r.id == role.id && role.id != 0)
            continue;
        if (r.name.trimmed().compare(role.name, Qt::CaseInsensitive) == 0)
            throw Exception(QStringLiteral("派工角色名称不能重复"));
    }
}

int RotateCardsStore::IndexOfCard(const std::vector<Tag> &tags, const QString &cardNo)
{
    const QString wanted = cardNo.trimmed();
    // Without this an empty swipe would match the first tag that has no card.
    if (wanted.isEmpty())
        return -1;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].cardNo.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::vector<RotateCardsStore::Tag> RotateCardsStore::Tags()
{
    std::vector<Tag> out;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrCardNo from RotateCards order by vhrCode, intID"));
    while (q.next())
        out.push_back(Tag{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

std::vector<RotateCardsStore::Role> RotateCardsStore::Roles()
{
    std::vector<Role> out;
    QSqlQuery q = m_db.query(
        QStringLiteral("select intID, vhrCode, vhrName from Employee_WorkRole where ifnull(intDel,0)=0 order by vhrCode, intID"));
    while (q.next())
        out.push_back(Role{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

int RotateCardsStore::SaveTag(Tag &tag)
{
    CheckTag(tag, Tags());
    // A tag without a card is stored with a null card number, not with an empty text.
    const QVariant cardNo = tag.cardNo.isEmpty() ? QVariant() : QVariant(tag.cardNo);
    if (tag.id == 0) {
        m_db.exec(QStringLiteral("insert into RotateCards (vhrCode, vhrCardNo) values (?, ?)"), {tag.code, cardNo});
        // The new id goes back into the caller's tag, so saving the same object again updates the
        // row instead of adding another.
        tag.id = int(m_db.lastInsertId());
    } else {
        m_db.exec(QStringLiteral("update RotateCards set vhrCode=?, vhrCardNo=? where intID=?"), {tag.code, cardNo, tag.id});
    }
    return tag.id;
}

void RotateCardsStore::DeleteTag(int id)
{
    m_db.exec(QStringLiteral("delete from RotateCards where intID=?"), {id});
}

int RotateCardsStore::SaveRole(Role &role)
{
    // Roles() leaves out deleted roles, so the name of a deleted one may be used again.
    CheckRole(role, Roles());
    if (role.id == 0) {
        m_db.exec(QStringLiteral("insert into Employee_WorkRole (vhrCode, vhrName, intDel) values (?, ?, 0)"),
                  {role.code, role.name});
        role.id = int(m_db.lastInsertId());
    } else {
        m_db.exec(QStringLiteral("update Employee_WorkRole set vhrCode=?, vhrName=? where intID=?"),
                  {role.code, role.name, role.id});
    }
    return role.id;
}

void RotateCardsStore::DeleteRole(int id)
{
    m_db.exec(QStringLiteral("update Employee_WorkRole set intDel=1 where intID=?"), {id});
}

} // namespace quellix
