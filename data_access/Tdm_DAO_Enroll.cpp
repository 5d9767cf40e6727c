// Fingerprint templates: the local copy of the server's templates that the
// fingerprint module identifies and verifies against.
//
// An enrolment id is unique only within its owner kind, so every look-up
// names the kind: a member's template matched by its id can never be taken
// for a system user's and open the log-in.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/data/Tvx_DataTools.h"

namespace quellix {

namespace {

// Most used first, as the fingerprint engine tries them in that order.
const char *const kEnrollOrder = " order by intAccessCount desc, intOrder, intID";

// Kinds 1, 2 and 3 pass. The check guards two callers with different results: saving under kind 0
// or 4 fails, while listing an owner's templates under such a kind just adds nothing.
bool isOwnerKind(int type)
{
    return type >= 1 && type <= 3;
}

// Size counts only the template's own bytes, while Data carries 16 zero bytes more: 500 stored
// bytes give Size 500 and a Data of 516 bytes. Take the template's length from Size, not from
// Data.size(). What the ID means depends on the caller: the feed in LoadEnrollData passes
// intEnrollID, the other two loaders pass the row key intID.
TEnrollData toRecord(int id, const QByteArray &bytes)
{
    TEnrollData rec;
    rec.ID = id;
    rec.Size = int(bytes.size());
    rec.Data = bytes + QByteArray(16, '\0');
    return rec;
}

} // namespace

// The folded word is kept as a signed 32-bit value, the same form OpenEnrollCheckWords narrows to
// when reading, so stored and computed words compare equal. A change to the folding would leave
// the words already stored out of step with new ones.
qint32 Tdm_DAO::EnrollCheckWord(const QByteArray &templ)
{
    return qint32(Tvx_DataTools::XorWords(templ.constData(), templ.size(), 0));
}

// Updates the row that holds enrollId for this owner kind, or adds one. An enrollId of 0 or below
// skips the look-up, so such a call adds a new row each time. The return value is the id to use
// from then on: the given one if positive, otherwise the new negative local id.
int Tdm_DAO::SaveEnrollData(int type, int enrollType, int identityId, int enrollId, const QByteArray &templ,
                            const QByteArray &image, int order)
{
    // A save may add a row or change the order, so a feed in progress ends here and has to be
    // started again.
    m_enrollFeed.clear();
    try {
        if (!isOwnerKind(type))
            throw Exception(QStringLiteral("指纹所有者类型无效：%1").arg(type));
        int result = 0;
        RunInOwnTrans([&] {
            int rowId = 0;
            if (enrollId > 0) {
                rowId = scalarWith(QStringLiteral("select intID from EnrollData where intType=:intType "
                                                  "and intEnrollID=:intEnrollID limit 1"),
                                   {{QStringLiteral("intType"), type}, {QStringLiteral("intEnrollID"), enrollId}}, 0)
                            .toInt();
            }
            if (rowId <= 0) {
                // The row is first added with its kind alone, because the local id is made from
                // the row key, which exists only after the insert. If row 7 is new and no server
                // id was given, the update below stores -7 as its intEnrollID.
                execWith(QStringLiteral("insert into EnrollData (intType) values (:intType)"),
                         {{QStringLiteral("intType"), type}});
                rowId = int(m_db->lastInsertId());
            }
            // A local id is the negative row key: the server's ids are above
            // 0, so a later server id never lands on a local-only template.
            result = enrollId > 0 ? enrollId : -rowId;
            execWith(QStringLiteral("update EnrollData set intEnrollType=:intEnrollType, intIdentityID=:intIdentityID, "
                                    "intOrder=:intOrder, intEnrollID=:intEnrollID where intID=:intID"),
                     {{QStringLiteral("intEnrollType"), enrollType},
                      {QStringLiteral("intIdentityID"), identityId},
                      {QStringLiteral("intOrder"), order},
                      {QStringLiteral("intEnrollID"), result},
                      {QStringLiteral("intID"), rowId}});
            // The template and its check word are written in one statement so they can't drift
            // apart. An empty template leaves both as they were; on a new row datEnroll then stays
            // unset, and the owner list and the feed pass over it.
            if (!templ.isEmpty()) {
                execWith(QStringLiteral("update EnrollData set datEnroll=:datEnroll, intCheckWord=:intCheckWord "
                                        "where intID=:intID"),
                         {{QStringLiteral("datEnroll"), templ},
                          {QStringLiteral("intCheckWord"), EnrollCheckWord(templ)},
                          {QStringLiteral("intID"), rowId}});
            }
            if (!image.isEmpty()) {
                execWith(QStringLiteral("update EnrollData set datEnrollImage=:datEnrollImage where intID=:intID"),
                         {{QStringLiteral("datEnrollImage"), image}, {QStringLiteral("intID"), rowId}});
            }
        });
        return result;
    } catch (const std::exception &e) {
        // The cause goes to the log only; the caller gets a general message. The row work ran in
        // one transaction, so a failure part way doesn't leave a half-filled row.
        m_common->LogText(QStringLiteral("保存指纹失败：") + QString::fromUtf8(e.what()));
        throw Exception(QStringLiteral("因为某种原因保存指纹失败，稍后再试"));
    }
}

void Tdm_DAO::LoadEnrollDataList(int type, int identityId, QList<TEnrollData> &list)
{
    // Only a named owner: "any owner" here would verify a finger against
    // every template of the kind.
    if (!isOwnerKind(type) || identityId <= 0)
        return;
    DaoCursor c = openWith(QStringLiteral("select intID, datEnroll from EnrollData where intType=:intType and "
                                          "intIdentityID=:intIdentityID and datEnroll is not null")
                               + QLatin1String(kEnrollOrder),
                           {{QStringLiteral("intType"), type}, {QStringLiteral("intIdentityID"), identityId}});
    while (c.next())
        list.append(toRecord(c.value(0).toInt(), c.value(1).toByteArray()));
}

// One method with two uses: a type above 0 starts a feed, and a type of 0 or below hands out its
// next template. The starting call doesn't fill rec and returns true even when nothing matched, so
// only the following calls tell whether there is a template. An enrollType of 0 takes all enrol
// types.
bool Tdm_DAO::LoadEnrollData(int type, int enrollType, TEnrollData &rec)
{
    if (type > 0) {
        // The feed keeps only the row keys, so no read stays open between
        // calls; each template is read when it is handed out.
        m_enrollFeed.clear();
        m_enrollFeedNext = 0;
        DaoCursor c = openWith(QStringLiteral("select intID from EnrollData where intType=:intType and "
                                              "(:intEnrollType=0 or intEnrollType=:intEnrollType) and "
                                              "datEnroll is not null")
                                   + QLatin1String(kEnrollOrder),
                               {{QStringLiteral("intType"), type}, {QStringLiteral("intEnrollType"), enrollType}});
        while (c.next())
            m_enrollFeed.append(c.value(0).toInt());
        return true;
    }
    // A row deleted or emptied since the feed started yields nothing here and the loop moves on to
    // the next key, so false means the feed is used up. Once the list is cleared the loop doesn't
    // run, whatever position m_enrollFeedNext still holds.
    while (m_enrollFeedNext < m_enrollFeed.size()) {
        const int rowId = m_enrollFeed.at(m_enrollFeedNext++);
        DaoCursor c = openWith(QStringLiteral("select intEnrollID, datEnroll from EnrollData where intID=:intID "
                                              "and datEnroll is not null"),
                               {{QStringLiteral("intID"), rowId}});
        if (c.next()) {
            rec = toRecord(c.value(0).toInt(), c.value(1).toByteArray());
            return true;
        }
    }
    return false;
}

// Ends a running feed as well. If several rows share the id, the one first in the engine's order
// wins, the same choice GetEnrollIdentity and DeleteSpecifyEnrollData make.
std::optional<TEnrollData> Tdm_DAO::LoadSpecifyEnrollData(int type, int enrollId)
{
    m_enrollFeed.clear();
    DaoCursor c = openWith(QStringLiteral("select intID, datEnroll from EnrollData where intType=:intType and "
                                          "intEnrollID=:intEnrollID")
                               + QLatin1String(kEnrollOrder) + QLatin1String(" limit 1"),
                           {{QStringLiteral("intType"), type}, {QStringLiteral("intEnrollID"), enrollId}});
    if (!c.next())
        return std::nullopt;
    return toRecord(c.value(0).toInt(), c.value(1).toByteArray());
}

// Gives 0 when no row has this id, so 0 must be read as no owner.
int Tdm_DAO::GetEnrollIdentity(int type, int enrollId)
{
    return scalarWith(QStringLiteral("select intIdentityID from EnrollData where intType=:intType and "
                                     "intEnrollID=:intEnrollID")
                          + QLatin1String(kEnrollOrder) + QLatin1String(" limit 1"),
                      {{QStringLiteral("intType"), type}, {QStringLiteral("intEnrollID"), enrollId}}, 0)
        .toInt();
}

void Tdm_DAO::DeleteEnrollData(int type, int identityId)
{
    m_enrollFeed.clear();
    execWith(QStringLiteral("delete from EnrollData where intType=:intType and intIdentityID=:intIdentityID"),
             {{QStringLiteral("intType"), type}, {QStringLiteral("intIdentityID"), identityId}});
}

void Tdm_DAO::DeleteSpecifyEnrollData(int type, int enrollId)
{
    m_enrollFeed.clear();
    // The row is picked in a subselect because SQLite takes order and limit directly on a delete
    // only in special builds. With duplicates of an id, one call removes one row and the next in
    // order takes its place.
    execWith(QStringLiteral("delete from EnrollData where intID in (select intID from EnrollData where "
                            "intType=:intType and intEnrollID=:intEnrollID")
                 + QLatin1String(kEnrollOrder) + QLatin1String(" limit 1)"),
             {{QStringLiteral("intType"), type}, {QStringLiteral("intEnrollID"), enrollId}});
}

// Check words of -6 and 3 average -1.5, which gives 1. A single word of -2147483648 gives
// 2147483648, hence the 64-bit result. Rows without a check word are in the count but not in the
// mean, as avg skips nulls. With no rows at all, both results are 0.
void Tdm_DAO::GetEnrollIntegrationFeature(int type, int &count, qint64 &avg)
{
    // The whole part of the absolute mean, as the server reports it; the
    // absolute mean of signed 32-bit words can exceed the signed range.
    DaoCursor c = openWith(QStringLiteral("select count(*), ifnull(cast(abs(avg(intCheckWord)) as integer), 0) "
                                          "from EnrollData where intType=:intType"),
                           {{QStringLiteral("intType"), type}});
    count = 0;
    avg = 0;
    if (c.next()) {
        count = c.value(0).toInt();
        avg = c.value(1).toLongLong();
    }
}

QList<TEnrollCheckWord> Tdm_DAO::OpenEnrollCheckWords(int type)
{
    QList<TEnrollCheckWord> words;
    DaoCursor c = openWith(QStringLiteral("select intEnrollID, intCheckWord from EnrollData where intType=:intType "
                                          "order by intID"),
                           {{QStringLiteral("intType"), type}});
    // The word is read as 64 bits and then cut to 32, so one stored unsigned as 4294967295 comes
    // out as -1, like its signed form.
    while (c.next())
        words.append(TEnrollCheckWord{c.value(0).toInt(), qint32(c.value(1).toLongLong())});
    return words;
}

// Changes each row of the kind with this id, not just the first. A running feed stays valid, since
// it holds row keys and this changes only the owner.
void Tdm_DAO::SetEnrollIdentity(int type, int enrollId, int identityId)
{
    execWith(QStringLiteral("update EnrollData set intIdentityID=:intIdentityID where (intType=:intType) and "
                            "(intEnrollID=:intEnrollID)"),
             {{QStringLiteral("intIdentityID"), identityId},
              {QStringLiteral("intType"), type},
              {QStringLiteral("intEnrollID"), enrollId}});
}

} // namespace quellix
