#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace quellix {

// What a stock booking leaves for others: the product's new stock for the
// server (setting 408) and the recalculation of one day's figures (kind,
// date). Start-up hands the upload queue and the shell's workers in.
class IStockFollowUps
{
public:
    virtual ~IStockFollowUps() = default;
    virtual void QueueProductShopStock(int productId) = 0;
    virtual void QueueBackCalc(int kind, const QDate &date) = 0;
};

// The worker that refreshes the day's stock movement rows of these products
// once an audit is committed.
class IStockDayWorker
{
public:
    virtual ~IStockDayWorker() = default;
    virtual void RunInOutCategoryDayJob(const QList<int> &products, const QDate &day) = 0;
};

// The wait window around the rebuild and the one-time conversion, what the
// conversion is doing meanwhile (the step, done of total; a total of 0 is a
// step that cannot count its work), and the message a transfer revoke shows.
class IStockWaitScreen
{
public:
    virtual ~IStockWaitScreen() = default;
    virtual void WaitShow(const QString &text) = 0;
    virtual void WaitClose() = 0;
    virtual void Progress(const QString &step, int done, int total) = 0;
    virtual void ShowMessage(const QString &text) = 0;
};

} // namespace quellix
