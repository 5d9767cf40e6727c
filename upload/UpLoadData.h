#pragma once

#include "core/common/ISaleUploadQueue.h"
#include "core/sys/DbSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quellix {

class IUploadQueue;
class TDM_Model_TableUpdateRecord;

// The listing of the sale-data upload: the rows of a settled, merged or
// voided bill written to UpLoadData for the next upload pass, the bill's
// pay-time details and package contents put on the record upload queue, and
// the purge of old uploaded rows. Each operation works on the calling
// thread's own connection.
class UpLoadData : public ISaleUploadQueue
{
public:
    // The four tables a listed row may name; nothing else is ever read.
    static const QStringList &ListedTables();
    // The columns of a bill line that are sent.
    static const QString kBillEntryColumns;
    // Uploaded rows kept by the purge.
    static constexpr int kKeepUploaded = 5000;
    // Uploaded rows one step of the purge deletes at most (some tens of
    // milliseconds of the window's thread).
    static constexpr int kPurgeStep = 20000;

    UpLoadData(DbSettings settings, IUploadQueue &queue);

    // Mode 2 starts a background pass through this slot (which itself skips
    // when a pass runs or the upload screen is open).
    void SetStartBackgroundUpload(std::function<void()> start) { m_startBackground = std::move(start); }

    // True when exactly one row was listed; false for a table outside the list.
    bool AddRow(int shopId, int dataType, const QString &columns, int dataId, const QString &table);
    // 0 nothing, 1 list the bill with its payment lines, lines and serving
    // employees, 2 list and start a background pass.
    bool QueueSaleBill(int shopId, int billId, int mode) override;
    // Lists the bill row again when it changed (or was voided) after its upload.
    bool RequeueSaleBill(int shopId, int billId, int mode) override;
    void QueuePayItemTimeDetails(int billId) override;
    void QueuePackageInnerItems(int shopId, int billId) override;
    // Keeps the newest kKeepUploaded uploaded rows; waiting rows stay. Deletes
    // at most kPurgeStep rows at once; when more are left and an event loop
    // runs on this thread, the next steps come from it, one step per turn,
    // so an upgraded shop's backlog never holds the window. True when rows
    // were deleted.
    bool PurgeUploaded() override;
    ~UpLoadData() override;
    // Lists every settled bill with an id from first to last again (mode 2).
    int RelistSettledBills(int shopId, int firstBillId, int lastBillId);

    // The change marks of the daily business figures over the same database
    // and record queue, for the table-update screen (its own sweep, upload
    // switched off until the screen asks).
    std::unique_ptr<TDM_Model_TableUpdateRecord> MakeBusinessDayUpdateRecords() const;

private:
    void startBackground(int mode);
    // One bounded step of the purge; true when it left rows to delete.
    bool purgeStep(bool &deleted);
    void schedulePurge();

    DbSettings m_settings;
    IUploadQueue &m_queue;
    std::function<void()> m_startBackground;
    // Owns the purge's scheduled next step: gone with this listing, which
    // drops the step.
    std::unique_ptr<QObject> m_purgeTurns;
};

} // namespace quellix
