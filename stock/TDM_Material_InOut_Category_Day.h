#pragma once

#include "core/common/IDayMovementRefresh.h"
#include "core/sys/DbSettings.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quellix {

class DbConnection;
class DbLock;
class ITableUpdateRecords;

// The daily stock movement summary: one row per product and day it moved in
// Material_InOut_Category_Day, refreshed from the audited bills of that day,
// and the upload of the changed rows to the chain's server. One instance
// serves the whole run: every refresh names its connection, so the audits'
// refreshes run on a worker's connection and the bill form's on its own.
class TDM_Material_InOut_Category_Day : public IDayMovementRefresh
{
public:
    // The upload of a product the key map does not know yet, at once (its
    // answer is the product's server key, 0 when none; called on the
    // refreshing thread), and the log.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual int UploadProductNow(int productId) = 0;
        virtual void Log(const QString &text) = 0;
    };

    // Without a host (a test's summary) unknown products keep key 0 and
    // nothing is logged.
    TDM_Material_InOut_Category_Day(DbSettings settings, DbLock &lock, Host *host = nullptr);
    ~TDM_Material_InOut_Category_Day() override;
    TDM_Material_InOut_Category_Day(const TDM_Material_InOut_Category_Day &) = delete;
    TDM_Material_InOut_Category_Day &operator=(const TDM_Material_InOut_Category_Day &) = delete;

    // The rows of the products (every product when the list is empty) for
    // the days from `from` to `to`, under the process-wide database lock, in
    // one transaction. A product with no movement on a day gets no row; a row
    // whose movements were voided keeps its stock figures and zeros.
    void Refresh(DbConnection &db, const QDate &from, const QDate &to, const QList<int> &products);
    void Refresh(DbConnection &db, const QDate &day, const QList<int> &products) { Refresh(db, day, day, products); }
    void RefreshDay(DbConnection &db, const QDate &day, const QList<int> &products) override { Refresh(db, day, products); }

    // ---- upload --------------------------------------------------------------
    // Setting 412, read at each use: the settings form writes the row itself.
    bool GetAutoUpload(DbConnection &db) const;
    void SetAutoUpload(DbConnection &db, bool on);
    // Takes the change marks of the rows' table (UploadTable()), their timer
    // running with the setting; once, at start-up.
    static const QString &UploadTable();
    void StartUpload(std::unique_ptr<ITableUpdateRecords> records);
    ITableUpdateRecords *UploadQueue() const { return m_upload.get(); }
    // Before each sweep: keys for the rows without one, and every row not
    // uploaded marked while the setting is on.
    void PrepareUpload(DbConnection &db);
    // After a row was queued: true when exactly that row was marked uploaded.
    bool MarkUploaded(DbConnection &db, int rowId);

    // The product's server key from the key map, else from an upload at
    // once; 0 when none can be had.
    int GlobalKeyOfProduct(DbConnection &db, int productId);

private:
    void fillGlobalKeys(DbConnection &db, const QDate &from, const QDate &to);

    DbSettings m_settings;
    DbLock &m_lock;
    Host *m_host;
    std::unique_ptr<ITableUpdateRecords> m_upload;
};

} // namespace quellix
