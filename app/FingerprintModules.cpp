// The fingerprint module at start-up: the enrolment service over the data
// access object and the chain's server, the simulated reader and its driver
// when the machine uses fingerprints, the user screens' capture sessions and
// the synchronisation of member templates when the server's differ.
#include "FingerprintModules.h"

#include "DeviceLinks.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "devices/EnrollTemplateSync.h"
#include "devices/Tdm_Enroll.h"
#include "devices/ui/Tfm_SyncEnrollData.h"
#include "members/ui/Tfm_EnrollRegister.h"
#include "platform/SimulatedFingerprintEngine.h"
#include "platform/TEnrollDriver_Biokey.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_RemoteSvr.h"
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

FingerprintModules::FingerprintModules(TDMSys &sys, Tdm_DAO &dao, Tdm_RemoteSvr &remote, RemoteSvrPush &push,
                                       std::function<QWidget *()> parent)
{
    m_remote = std::make_unique<EnrollRemoteLink>(remote);
    m_services = std::make_unique<DeviceServicesLink>(sys, 1);
    m_enroll = std::make_unique<Tdm_Enroll>(dao, *m_remote, *m_services);
    m_userEnrollment = std::make_unique<UserEnrollmentService>(*m_enroll);
    m_memberEnroll = std::shared_ptr<FingerprintEnroll>(std::shared_ptr<void>(), m_enroll.get());
    m_sync = std::make_unique<EnrollTemplateSync>(dao, *m_remote);
    WatchTemplateFigures(push, std::move(parent));
}

FingerprintModules::~FingerprintModules()
{
    m_userEnrollment.reset();
    m_sync.reset();
    m_enroll.reset();
    m_driver.reset();
    m_engine.reset();
}

void FingerprintModules::AttachReader(QWidget *parent)
{
    // The reader of this build is the simulated one: fingers are files in
    // FingerSim/ of the home, laid on it with quellix-fingersim.
    m_engine = std::make_unique<SimulatedFingerprintEngine>();
    m_driver = std::make_unique<TEnrollDriver_Biokey>(*m_engine);
    try {
        m_enroll->SetDriver(m_driver.get());
        m_engine->StartWatching();
    } catch (const std::exception &e) {
        MessageService::warning(QString::fromUtf8(e.what()), MessageService::hintCaption(), parent);
    }
}

void FingerprintModules::WatchTemplateFigures(RemoteSvrPush &push, std::function<QWidget *()> parent)
{
    // A reply that arrives while the window is open waits for the next one.
    QObject::connect(&push, &RemoteSvrPush::EnrollIntegrationFeatureArrived, &push,
                     [this, parent = std::move(parent), running = std::make_shared<bool>(false)](int count, int avg) {
        if (*running || !m_enroll->IntegrationFeatureDiffers(count, avg))
            return;
        *running = true;
        try {
            Tfm_SyncEnrollData::Execute(*m_sync, parent());
        } catch (...) {
            *running = false;
            throw;
        }
        *running = false;
    });
}

} // namespace quellix
