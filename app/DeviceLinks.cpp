/*
 * Joins the device library's interfaces to the remote module, the system module and the data
 * access object, passing arguments and results through unchanged. The links hold references only,
 * so those modules must outlive them.
 */
#include "DeviceLinks.h"

#include "core/sys/TDMSys.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QApplication>

namespace quellix {

int EnrollRemoteLink::EnrollSave(int enrollId, int type, int ownerId, const QString &templ, const QString &image)
{
    return m_remote.EnrollSave(enrollId, type, ownerId, templ, image);
}
void EnrollRemoteLink::FreeIdentityEnroll(int type, int ownerId) { m_remote.FreeIdentityEnroll(type, ownerId); }
void EnrollRemoteLink::FreeSpecifyEnroll(int type, int enrollId) { m_remote.FreeSpecifyEnroll(type, enrollId); }
void EnrollRemoteLink::UpdateEnrollIdentity(int type, int enrollId, int ownerId)
{
    m_remote.UpdateEnrollIdentity(type, enrollId, ownerId);
}
QString EnrollRemoteLink::GetEnrollCheckWordSet(int type) { return m_remote.GetEnrollCheckWordSet(type); }
QString EnrollRemoteLink::EnrollLoad(int enrollId) { return m_remote.EnrollLoad(enrollId); }

// The level is fixed when the link is made: DeviceModules gives the card device's link 2, so all
// its lines are written at 2.
void DeviceServicesLink::Log(const QString &text) { m_sys.WriteLog(text, m_logLevel); }
void DeviceServicesLink::Beep() { QApplication::beep(); }
QString DeviceServicesLink::NewCardSign() { return Tvx_StrTools::NewGuidHexStr(); }

bool MadeCardRegisterLink::IsCardNoMade(const QString &cardNo) { return m_dao.IsCardNoMade(cardNo); }
void MadeCardRegisterLink::AddMadeCard(const QString &cardNo, const QString &sign, bool again)
{
    m_dao.AddMadeCard(cardNo, sign, again);
}
// Only the sign is passed, not the card number, so a caller must keep the sign it gave
// AddMadeCard.
void MadeCardRegisterLink::DeleteMadeCard(const QString &sign) { m_dao.DeleteMadeCard(sign); }

} // namespace quellix
