#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quellix {

// What the card operations take from the program around them: the business
// clock and day, the run parameters, how a typed card number is read, and
// the recalculation queue the operations feed. Start-up implements it over
// the system module and the background thread; tests give their own.
class ICardManageContext
{
public:
    virtual ~ICardManageContext() = default;

    virtual QDateTime Now() = 0;
    virtual QDate BusinessDate(const QDateTime &moment) = 0;
    virtual QString RunParam(const QString &name, const QString &defaultValue) = 0;
    // Setting 914: full-width digits of a typed number read as half-width.
    virtual bool ToHalfWidth() = 0;
    // A task of the recalculation queue (type, data, [start, end)).
    virtual void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) = 0;
    // The business figures of a group for a day.
    virtual void QueueBackCalc(int group, const QDate &date) = 0;
};

// The face-to-face payment a card deposit may be paid with: kind 1 Alipay,
// 2 WeChat Pay. The wallet module implements it through start-up.
class ICardFaceToFacePay
{
public:
    virtual ~ICardFaceToFacePay() = default;

    // Takes an amount; the trade's key, empty when nothing was taken.
    virtual QString Pay(int kind, double amount) = 0;
    // Hands a taken amount back when the deposit did not go through.
    virtual void Refund(const QString &trade) = 0;
    // Ties the trade to the deposit bill written for it.
    virtual void LinkTrade(const QString &trade, int billId) = 0;
};

} // namespace quellix
