#pragma once

#include "commission/SaleLineGains.h"

#include <QDate>
#include <QDomDocument>
#include <QString>

#include <optional>
#include <vector>

namespace quellix {

// What the cashier answers the bill's lines, one interface per kind of
// answer; the sale bill implements them over its bound card and header, a
// test implements what it drives. A kind left out is skipped by the lines.
// An answer refuses by raising.

// The price and discount of an item for the bound card and guest.
class ISaleLinePrices
{
public:
    virtual ~ISaleLinePrices() = default;
    // The price, -1 for none; `canDiscount` false when the member price
    // takes no discount, `orgPrice` the price before the member's.
    virtual double ItemPrice(int itemId, bool &canDiscount, double &orgPrice) = 0;
    virtual double ItemDiscount(int itemId) = 0;
};

// The checks of a line: the stock left, whether a bound package card pays
// the item by uses, whether the line is already paid by card.
class ISaleLineChecks
{
public:
    virtual ~ISaleLineChecks() = default;
    virtual void CheckStock(int itemId, double amount) = 0;
    virtual bool CanItemTimePay(int itemId, double amount) = 0;
    virtual bool IsLinePaid(int lineRef) = 0;
};

// The commission and performance rules of a serving employee and the
// commission of a saved line.
class ISaleLineCommission
{
public:
    virtual ~ISaleLineCommission() = default;
    // The commission rule; false when there is none to ask.
    virtual bool ItemGain(int itemId, int operateId, int operateId2, int employeeId, bool designated, double &gainRate,
                          double &gainValue, double &costRate, double &costValue) = 0;
    // The performance rule (a negative value means none); false when there
    // is none to ask.
    virtual bool ItemTurnover(int itemId, int operateId, int operateId2, int employeeId, bool designated,
                              double &turnoverRate, double &turnoverValue) = 0;
    virtual std::vector<SaleLineGains::Gain> CalcEntryGain(int modeId, const SaleLineGains::Line &line,
                                                           const std::vector<SaleLineGains::Employee> &employees) = 0;
};

// The day the package contents count from, the chain's extra account
// categories (a document holding a RecordSet; none when the cashier has no
// source of them) and the cashier's log.
class ISaleLineContext
{
public:
    virtual ~ISaleLineContext() = default;
    virtual QDate BusinessDate() = 0;
    virtual std::optional<QDomDocument> ExtraAccountCates() = 0;
    virtual void Log(const QString &text) = 0;
};

} // namespace quellix
