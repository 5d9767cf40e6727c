#pragma once

#include <QDomDocument>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class IItemServerLink;
class IUploadQueue;
class Tdm_DAO;

// The shop's price table against the server's copy: queueing every local
// price for upload (its item first when the server does not know it yet)
// and taking in the prices the server sends back, the shop's own or its
// head shop's. Downloads only add and update; local prices the server does
// not send stay.
class PriceSyncStore
{
public:
    // What one download did; Text() joins the parts above zero.
    struct DownloadSummary
    {
        int added = 0;
        int updated = 0;
        int unmatched = 0;
        QString Text() const;
    };
    // Called after each queued price: (done, count).
    using Progress = std::function<void(int done, int count)>;

    // `server` queues an item the server lacks (none in a test's store).
    PriceSyncStore(DbConnection &db, Tdm_DAO &dao, IUploadQueue &uploads, IItemServerLink *server);
    PriceSyncStore(const PriceSyncStore &) = delete;
    PriceSyncStore &operator=(const PriceSyncStore &) = delete;

    // Every price in table order; an item the server lacks is queued once,
    // before its first price. Answers the number of prices queued.
    int QueueAllPrices(const Progress &progress = {});
    // The same as a job for a worker thread: it reads through that thread's
    // own connection to this store's database.
    std::function<void()> QueueAllPricesJob(const Progress &progress) const;

    // The parameter strings of the download and of the server-side delete.
    static QString DownloadParams(bool fromHeadShop, int priceCate);
    static QString DeleteParams();

    // Applies the "PriceSet/RecordSet" of a reply. Head-shop prices that
    // were stored are queued for upload, so the shop's own copy on the
    // server follows; own prices keep the server's id of their row.
    DownloadSummary ApplyDownloadedPrices(const QDomDocument &reply, bool fromHeadShop);

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
    IUploadQueue &m_uploads;
    IItemServerLink *m_server;
};

} // namespace quellix
