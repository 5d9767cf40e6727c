#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace quellix {

class DeviceServicesLink;
class EnrollRemoteLink;
class EnrollTemplateSync;
class FingerprintEnroll;
class IUserEnrollment;
class RemoteSvrPush;
class SimulatedFingerprintEngine;
class TDMSys;
class TEnrollDriver_Biokey;
class Tdm_DAO;
class Tdm_Enroll;
class Tdm_RemoteSvr;

// The fingerprint module of a run: the enrolment service over the data
// access object and the chain's server (the reader the shell and the card
// device use), the user screens' capture sessions, the simulated reader and
// its driver when the machine uses fingerprints, and the synchronisation of
// member templates when the server's differ.
class FingerprintModules
{
public:
    // The server's figures of its member templates, which `push` brings,
    // are watched from the start: when they differ from ours the local copy
    // is brought in line before anything else, over the window `parent` gives.
    FingerprintModules(TDMSys &sys, Tdm_DAO &dao, Tdm_RemoteSvr &remote, RemoteSvrPush &push,
                       std::function<QWidget *()> parent);
    // The service lets go of the driver's slots, the driver of the engine's.
    ~FingerprintModules();
    FingerprintModules(const FingerprintModules &) = delete;
    FingerprintModules &operator=(const FingerprintModules &) = delete;

    Tdm_Enroll &enroll() { return *m_enroll; }
    IUserEnrollment &userEnrollment() { return *m_userEnrollment; }
    // The member screens' enrolment: the service itself, held the way those
    // screens are handed it.
    const std::shared_ptr<FingerprintEnroll> &memberEnroll() const { return m_memberEnroll; }

    // The reader of this machine, once its main window exists; a reader that
    // does not start is told over `parent`.
    void AttachReader(QWidget *parent);

private:
    void WatchTemplateFigures(RemoteSvrPush &push, std::function<QWidget *()> parent);

    std::unique_ptr<EnrollRemoteLink> m_remote;
    std::unique_ptr<DeviceServicesLink> m_services;
    std::unique_ptr<SimulatedFingerprintEngine> m_engine;
    std::unique_ptr<TEnrollDriver_Biokey> m_driver;
    std::unique_ptr<Tdm_Enroll> m_enroll;
    std::unique_ptr<IUserEnrollment> m_userEnrollment;
    std::shared_ptr<FingerprintEnroll> m_memberEnroll;
    std::unique_ptr<EnrollTemplateSync> m_sync;
};

} // namespace quellix
