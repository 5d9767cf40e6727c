#pragma once

#include "cards/ServiceChargeRun.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QString>

#include <functional>

namespace quellix {

class IRunContext;
class ServiceChargeRecords;
class Tfm_DisposeWaitDlg;

// What the service-charge dialogs use of their neighbours, handed in by
// start-up (tests hand in their own). The run's services are called on the
// charge worker: the dialog carries the local record and the SMS over to
// the GUI thread, where the data access object and the SMS client live.
struct ServiceChargeFormServices
{
    IServiceChargeNeighbours *neighbours = nullptr;
    // The pause after a card whose charge failed; none: the dialog's own.
    std::function<void()> pauseAfterFailure;
    // The dialog the workers run behind; null takes the program's one.
    Tfm_DisposeWaitDlg *wait = nullptr;
    // The run parameters (the SMS choice and text) and the business clock
    // of the common services.
    IRunContext *context = nullptr;
    // The shop's record of the charges, which the history lists.
    ServiceChargeRecords *records = nullptr;
    // The pause before the due cards are looked for (tests shorten it).
    int prepareDelayMs = 500;

    // A service-charge verb behind the wait dialog; raises the failure, or
    // "操作被人为终止" when the user ended the wait.
    QDomDocument CallWaiting(const QString &verb, const QString &params, const QString &waitText) const;
    // A service-charge verb at once; a refusal raises the server's cause.
    QDomDocument Call(const QString &verb, const QString &params) const;
};

} // namespace quellix
