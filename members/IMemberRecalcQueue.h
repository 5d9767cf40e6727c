#pragma once

#include <QDate>
#include <QDateTime>

namespace quellix {

// Where a booking of the member layer asks for the figures it changed to be
// counted again: a day's business figures of one group, or a task of the
// recalculation queue. Start-up implements it over the shell's worker.
class IMemberRecalcQueue
{
public:
    virtual ~IMemberRecalcQueue() = default;

    virtual void QueueBackCalc(int group, const QDate &date) = 0;
    virtual void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) = 0;
};

} // namespace quellix
