// The fingerprint module at start-up: the enrolment service over the data
// access object and the chain's server, the simulated reader and its driver
// when the machine uses fingerprints, the user screens' capture sessions and
// the synchronisation of member templates when the server's differ.
#include "ProgramModules.h"

#include "DeviceLinks.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "devices/EnrollTemplateSync.h"
#include "devices/Tdm_Enroll.h"
#include "devices/ui/Tfm_SyncEnrollData.h"
#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/SimulatedFingerprintEngine.h"
#include "platform/TEnrollDriver_Biokey.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_RemoteSvr.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/IUserEnrollment.h"

#include <QApplication>

namespace quellix {

namespace {

// The user fingerprint screen's sessions and its capture, over the service
// and the shared capture dialog.
class UserEnrollmentService final : public IUserEnrollment
{
public:
    explicit UserEnrollmentService(Tdm_Enroll &enroll) : m_enroll(enroll) {}
    void BeginEnrollSession(int kind) override { m_enroll.BeginEnrollSession(kind); }
    void AddPendingEnroll(int enrollId) override { m_enroll.AddPendingEnroll(enrollId); }
    void RemovePendingEnroll(int enrollId) override { m_enroll.RemovePendingEnroll(enrollId); }
    void EndEnrollSession() override { m_enroll.EndEnrollSession(); }
    void AssignEnroll(int kind, int enrollId, int ownerId) override { m_enroll.AssignEnroll(kind, enrollId, ownerId); }
    int CaptureEnroll(int kind, int ownerId, QWidget *parent) override
    {
        int enrollId = 0;
        return Tfm_EnrollRegister::Execute(m_enroll, kind, ownerId, enrollId, parent) ? enrollId : 0;
    }

private:
    Tdm_Enroll &m_enroll;
};

} // namespace

void ProgramModules::CreateEnrollModules()
{
    enrollRemote = std::make_unique<EnrollRemoteLink>(*remote);
    enrollServices = std::make_unique<DeviceServicesLink>(*sys, 1);
    enroll = std::make_unique<Tdm_Enroll>(*dao, *enrollRemote, *enrollServices);
    shellServices.fingerprint = enroll.get();
    userEnrollment = std::make_unique<UserEnrollmentService>(*enroll);
    shellServices.userEnrollment = userEnrollment.get();
    memberEnroll = std::shared_ptr<FingerprintEnroll>(std::shared_ptr<void>(), enroll.get());

    enrollSync = std::make_unique<EnrollTemplateSync>(*dao, *enrollRemote);
}

void ProgramModules::CreateFingerprintDriver()
{
    // The reader of this build is the simulated one: fingers are files in
    // FingerSim/ of the home, laid on it with quellix-fingersim.
    fingerEngine = std::make_unique<SimulatedFingerprintEngine>();
    fingerDriver = std::make_unique<TEnrollDriver_Biokey>(*fingerEngine);
    try {
        enroll->SetDriver(fingerDriver.get());
        fingerEngine->StartWatching();
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), mainWindow.get());
    }
}

void ProgramModules::WireEnrollFeatureCheck(RemoteSvrPush &push)
{
    // The server's figures of its member templates against ours: when they
    // differ the local copy is brought in line before anything else.
    // A reply that arrives while the window is open waits for the next one.
    QObject::connect(&push, &RemoteSvrPush::EnrollIntegrationFeatureArrived, &push,
                     [this, running = std::make_shared<bool>(false)](int count, int avg) {
        if (*running || !enroll || !enrollSync || !enroll->IntegrationFeatureDiffers(count, avg))
            return;
        *running = true;
        try {
            Tfm_SyncEnrollData::Execute(*enrollSync, mainWindow.get());
        } catch (...) {
            *running = false;
            throw;
        }
        *running = false;
    });
}

} // namespace quellix
