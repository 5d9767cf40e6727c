#pragma once

#include "devices/IDeviceServices.h"
#include "devices/ICCardMaking.h"
#include "devices/IEnrollRemote.h"

namespace quellix {

class TDMSys;
class Tdm_DAO;
class Tdm_RemoteSvr;

// The fingerprint templates' operations on the chain's server, through the
// remote module.
class EnrollRemoteLink : public IEnrollRemote
{
public:
    explicit EnrollRemoteLink(Tdm_RemoteSvr &remote) : m_remote(remote) {}

    int EnrollSave(int enrollId, int type, int ownerId, const QString &templ, const QString &image) override;
    void FreeIdentityEnroll(int type, int ownerId) override;
    void FreeSpecifyEnroll(int type, int enrollId) override;
    void UpdateEnrollIdentity(int type, int enrollId, int ownerId) override;
    QString GetEnrollCheckWordSet(int type) override;
    QString EnrollLoad(int enrollId) override;

private:
    Tdm_RemoteSvr &m_remote;
};

// A device module's log lines at the level its events belong to (the card
// reader's wrong passwords are security events), the workstation's beep and
// the program's GUID-based card signs.
class DeviceServicesLink : public IDeviceServices
{
public:
    DeviceServicesLink(TDMSys &sys, int logLevel) : m_sys(sys), m_logLevel(logLevel) {}

    void Log(const QString &text) override;
    void Beep() override;
    QString NewCardSign() override;

private:
    TDMSys &m_sys;
    int m_logLevel;
};

// The register of made IC cards, kept by the data access object.
class MadeCardRegisterLink : public MadeCardRegister
{
public:
    explicit MadeCardRegisterLink(Tdm_DAO &dao) : m_dao(dao) {}

    bool IsCardNoMade(const QString &cardNo) override;
    void AddMadeCard(const QString &cardNo, const QString &sign, bool again) override;
    void DeleteMadeCard(const QString &sign) override;

private:
    Tdm_DAO &m_dao;
};

} // namespace quellix
