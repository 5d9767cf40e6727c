// The service-charge run at start-up: the card verbs through the generic
// call, the shop's record of each charge through the data access object
// under the database lock, the notice SMS through the SMS client, and the
// question after log-in that the member settings switch on.
#include "ProgramModules.h"
#include "ServiceChargeNeighbours.h"

#include "CommonRemoteCallAdapter.h"
#include "MessagingModules.h"
#include "cards/ServiceChargeRecords.h"
#include "cards/ui/ServiceChargeForms.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "members/TMemberController.h"
#include "messaging/Tdm_CSSMS.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "shell/TdmSystemWin.h"
#include "shell/TfrmMDIMain.h"

namespace quellix {

// The reply document is the return value itself, whereas CallWaiting returns a number and hands
// back the reply and error text through its arguments.
QDomDocument ServiceChargeNeighbours::RemoteCall(const QString &verb, const QString &params)
{
    return m.remote->CommonRemoteCallSync(verb, params, false);
}

int ServiceChargeNeighbours::CallWaiting(const QString &verb, const QString &params, const QString &waitText,
                                         QDomDocument &reply, QString &errorText)
{
    return m.remoteCall->CallWaiting(verb, params, waitText, reply, errorText);
}

void ServiceChargeNeighbours::AddRecord(int cardId, const QString &cardNo, const QString &cardType,
                                        const QString &memberName, const QDate &chargeDate, double money, int detailId)
{
    // The record takes a date with time, so the charge date is passed as the first moment of that
    // day. No lock is taken here: the caller brackets the call with AcquireLock and ReleaseLock.
    m.dao->AddServiceChargeRecord(cardId, cardNo, cardType, memberName, chargeDate.startOfDay(), money, detailId);
}

// Taking and releasing are separate calls with no scope guard, so a caller has to release on its
// error paths too.
void ServiceChargeNeighbours::AcquireLock(const QString &tag) { m.sys->DBLock().Acquire(tag); }

void ServiceChargeNeighbours::ReleaseLock(const QString &tag) { m.sys->DBLock().Release(tag); }

void ServiceChargeNeighbours::SendSMS(const QString &mobile, const QString &text)
{
    QStringList numbers{mobile};
    // The call needs somewhere to put its two counts, but they are dropped here: the caller learns
    // neither.
    int sent = 0;
    int points = 0;
    m.messaging->sms().SendSMS(QStringLiteral("MsgCate=2"), numbers, text, sent, points);
}

QString ServiceChargeNeighbours::ShopName() { return m.sys->GetShopName(); }

QDate ServiceChargeNeighbours::BusinessDate() { return m.sys->GetBusinessDate(); }

void ProgramModules::CreateServiceChargeModules()
{
    // The struct is filled completely before it is handed on, because the shell keeps its own
    // copy, which later changes to this local would not reach.
    TDMSys *s = sys.get();
    ServiceChargeFormServices charges;
    serviceChargeNeighbours = std::make_unique<ServiceChargeNeighbours>(*this);
    charges.neighbours = serviceChargeNeighbours.get();
    // This pointer is read now, not at each use, so the wait dialog must have been made earlier.
    charges.wait = disposeWaitDlg.get();
    charges.context = common.get();
    serviceChargeRecords = std::make_unique<ServiceChargeRecords>(s->ADOConnSQL());
    charges.records = serviceChargeRecords.get();
    NoteWires(charges);
    ServiceChargeForms::Register(*systemWin, charges);
    // The copy carries bare pointers; the neighbours and records they lead to stay owned by
    // ProgramModules and must outlive the screens that use them.
    shellNeighbours.serviceCharges = charges;
}

} // namespace quellix
