#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// What the bill-line frame asks of dispatch: the frame knows dispatches only
// by id and sends them the work roles of a line, each a parameter string with
// RoleID and EmployeeID. Failures are exceptions with the system's text.
class IItemArrange
{
public:
    virtual ~IItemArrange() = default;

    // 0 in progress (also for a dispatch not held in memory), 1 completed,
    // 2 cancelled.
    virtual int GetArrangeStatus(int arrangeId) = 0;
    // Makes a new dispatch (id below 1) or re-dispatches one; its id.
    virtual int ItemArrange(int arrangeId, int itemId, const QString &billCode, const QString &handTag,
                            const QStringList &roles, bool print, bool completePrior, bool clearDetails) = 0;
    virtual void ArrangeCancel(int arrangeId) = 0;
    virtual void ArrangeComplete(int arrangeId) = 0;
    virtual void RePrintArrangeBill(int arrangeId) = 0;
    // True when an open detail row holds a listed role with another employee.
    virtual bool IsArrangeChanged(int arrangeId, const QStringList &roles) = 0;
    // The dispatch options as boolean text ("-1" / "0").
    virtual QString GetArrangeParam(const QString &name) = 0;
    virtual void SetArrangeParam(const QString &name, const QString &value) = 0;
};

} // namespace quellix
