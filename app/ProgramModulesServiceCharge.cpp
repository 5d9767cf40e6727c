// The service-charge run at start-up: the card verbs through the generic
// call, the shop's record of each charge through the data access object
// under the database lock, the notice SMS through the SMS client, and the
// question after log-in that the member settings switch on.
#include "ProgramModules.h"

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

void ProgramModules::CreateServiceChargeModules()
{
    TDMSys *s = sys.get();
    Tdm_RemoteSvr *r = remote.get();
    ServiceChargeFormServices charges;
    charges.run.remoteCall = [r](const QString &verb, const QString &params) {
        return r->CommonRemoteCallSync(verb, params, false);
    };
    charges.run.addRecord = [d = dao.get()](int cardId, const QString &cardNo, const QString &cardType,
                                            const QString &memberName, const QDate &chargeDate, double money, int detailId) {
        d->AddServiceChargeRecord(cardId, cardNo, cardType, memberName, chargeDate.startOfDay(), money, detailId);
    };
    charges.run.acquireLock = [s](const QString &tag) { s->DBLock().Acquire(tag); };
    charges.run.releaseLock = [s](const QString &tag) { s->DBLock().Release(tag); };
    // The SMS client comes later in start-up (before anything starts): look
    // it up at each send.
    charges.run.sendSMS = [this](const QString &mobile, const QString &text) {
        QStringList numbers{mobile};
        int sent = 0;
        int points = 0;
        messaging->sms().SendSMS(QStringLiteral("MsgCate=2"), numbers, text, sent, points);
    };
    charges.run.shopName = [s] { return s->GetShopName(); };
    charges.callWaiting = [this](const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                                 QString &errorText) {
        return remoteCall->CallWaiting(verb, params, waitText, reply, errorText);
    };
    charges.wait = disposeWaitDlg.get();
    charges.context = common.get();
    charges.businessDate = [s] { return s->GetBusinessDate(); };
    serviceChargeRecords = std::make_unique<ServiceChargeRecords>(s->ADOConnSQL());
    charges.records = serviceChargeRecords.get();
    NoteWires(charges);
    ServiceChargeForms::Register(*systemWin, charges);
    shellNeighbours.serviceCharges = charges;
}

} // namespace quellix
