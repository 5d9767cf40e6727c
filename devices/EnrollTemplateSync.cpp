/*
 * Compares the server's list of check words with the local one and brings the local templates into
 * line. Run loads the list into a table, deletes local templates whose ID is not in it, strikes
 * out the rows that already match and downloads those left. Progress goes through step to the
 * window's two slots. An exception inside the comparison is kept in m_stoppedBy and not passed on,
 * whereas one from fetching the list itself reaches the caller.
 */
#include "EnrollTemplateSync.h"

#include "IEnrollRemote.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "data_access/Tdm_DAO.h"
#include "core/tools/InputLimits.h"

#include <QDomDocument>
#include <QHash>

namespace quellix {

namespace {

constexpr int kSyncedMemberKind = 3;
// A run that goes through pauses four times, 8000 ms in all; one with an empty reply pauses twice.
constexpr int kSyncStepPauseMSec = 2000;

} // namespace

EnrollTemplateSync::EnrollTemplateSync(Tdm_DAO &dao, IEnrollRemote &remote) : m_dao(dao), m_remote(remote) {}

void EnrollTemplateSync::step(const QString &text, int waitBefore)
{
    // The pause comes before the new text, so the previous one stays readable for that long.
    // Either slot may be unset, and calling an empty std::function would throw.
    if (waitBefore > 0 && Wait)
        Wait(waitBefore);
    if (ShowInfo)
        ShowInfo(text);
}

void EnrollTemplateSync::Run()
{
    m_stoppedBy.clear();
    step(QStringLiteral("从服务器下载指纹列表..."), 0);
    const QString reply = m_remote.GetEnrollCheckWordSet(kSyncedMemberKind);
    // An empty reply skips deleting and downloading alike, so a list that did not arrive is not
    // taken for one without templates.
    if (!reply.isEmpty()) {
        MemTable dmd_EnrollCheckWordSet;
        dmd_EnrollCheckWordSet.addField(QStringLiteral("intEnrollID"), FieldType::Integer);
        dmd_EnrollCheckWordSet.addField(QStringLiteral("intCheckWord"), FieldType::Integer);
        dmd_EnrollCheckWordSet.addField(QStringLiteral("intOrder"), FieldType::Integer);
        dmd_EnrollCheckWordSet.open();
        // Errors while deleting or downloading end the work quietly: what
        // was done stays done and the next comparison tries again.
        try {
            Tvx_XMLTools::LoadFromXmlBytes(reply.toUtf8(), dmd_EnrollCheckWordSet);
            // Check words by enroll ID; should an ID come twice, its last row counts.
            QHash<int, qint32> server;
            for (dmd_EnrollCheckWordSet.first(); !dmd_EnrollCheckWordSet.eof(); dmd_EnrollCheckWordSet.next())
                server.insert(dmd_EnrollCheckWordSet.asInteger(QStringLiteral("intEnrollID")),
                              qint32(dmd_EnrollCheckWordSet.asInteger(QStringLiteral("intCheckWord"))));

            const QList<TEnrollCheckWord> local = m_dao.OpenEnrollCheckWords(kSyncedMemberKind);
            step(QStringLiteral("删除服务器上没有的本地指纹..."), kSyncStepPauseMSec);
            for (const TEnrollCheckWord &w : local)
                if (!server.contains(w.EnrollID))
                    m_dao.DeleteSpecifyEnrollData(kSyncedMemberKind, w.EnrollID);

            step(QStringLiteral("找出本地没有或与服务器不同的指纹..."), kSyncStepPauseMSec);
            QHash<int, qint32> same;
            for (const TEnrollCheckWord &w : local)
                if (server.contains(w.EnrollID) && server.value(w.EnrollID) == w.CheckWord)
                    same.insert(w.EnrollID, w.CheckWord);
            int row = 0;
            // Removing a row moves the next one into its place, so the index advances only past
            // rows that stay. With IDs 7, 8, 9 and 8 matching, 9 is looked at as row 1 after 8 has
            // gone.
            while (row < dmd_EnrollCheckWordSet.rowCount()) {
                dmd_EnrollCheckWordSet.moveTo(row);
                if (same.contains(dmd_EnrollCheckWordSet.asInteger(QStringLiteral("intEnrollID"))))
                    dmd_EnrollCheckWordSet.remove();
                else
                    ++row;
            }

            const int total = dmd_EnrollCheckWordSet.rowCount();
            for (int k = 0; k < total; ++k) {
                dmd_EnrollCheckWordSet.moveTo(k);
                const int enrollId = dmd_EnrollCheckWordSet.asInteger(QStringLiteral("intEnrollID"));
                const int order = dmd_EnrollCheckWordSet.asInteger(QStringLiteral("intOrder"));
                // Shows how many rows are already dealt with: three rows give 0 / 3 to 2 / 3.
                step(QStringLiteral("从服务器上下载本地没有的指纹 %1 / %2").arg(k).arg(total), 0);
                const QString loaded = m_remote.EnrollLoad(enrollId);
                // An empty or unreadable answer, a wrong type or a missing template passes over
                // this one ID; the rest still download, and m_stoppedBy does not mention it.
                if (loaded.isEmpty())
                    continue;
                QDomDocument doc;
                if (!InputLimits::setContent(doc, loaded))
                    continue;
                const QDomElement root = doc.documentElement();
                const QByteArray templ =
                    QByteArray::fromBase64(root.attribute(QStringLiteral("EnrollData")).toLatin1());
                // Only member templates come down, whatever the answer says.
                if (root.attribute(QStringLiteral("Type")).toInt() != kSyncedMemberKind || templ.isEmpty())
                    continue;
                m_dao.SaveEnrollData(kSyncedMemberKind, 0, root.attribute(QStringLiteral("IdentityID")).toInt(),
                                     enrollId, templ, QByteArray(), order);
            }
        } catch (const std::exception &e) {
            m_stoppedBy = QString::fromUtf8(e.what());
        }
    }
    // Shown after an early stop too; StoppedBy tells the two endings apart.
    step(QStringLiteral("已完成指纹数据本地与服务器的同步"), kSyncStepPauseMSec);
    if (Wait)
        Wait(kSyncStepPauseMSec);
}

} // namespace quellix
