#pragma once

#include "data_access/TEnrollData.h"
#include "platform/FingerprintEnroll.h"
#include "platform/FingerprintReader.h"
#include "platform/IEnrollDriverEvents.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

namespace quellix {

class IDeviceServices;
class IEnrollDriver;
class IEnrollRemote;
class Tdm_DAO;

// The fingerprint module the rest of the program sees: it puts the driver to
// work, keeps enrolled templates in EnrollData (member templates on the
// chain's server as well), feeds the driver the candidates of one owner kind
// and turns its results into the enrolment and reader events. Without a
// driver the begin operations do nothing; deleting and binding templates
// work all the same. GUI thread only.
class Tdm_Enroll final : public FingerprintEnroll, public FingerprintReader, private IEnrollDriverEvents
{
public:
    enum TEnrollType { etSysUser = 1, etEmployee = 2, etMember = 3 };

    // `remote` keeps member templates on the chain's server; `services`
    // takes the failures into the log and beeps when a finger touches.
    Tdm_Enroll(Tdm_DAO &dao, IEnrollRemote &remote, IDeviceServices &services);
    ~Tdm_Enroll() override;
    Tdm_Enroll(const Tdm_Enroll &) = delete;
    Tdm_Enroll &operator=(const Tdm_Enroll &) = delete;

    // Attaches and starts the driver; on any failure it is dropped again and
    // the failure raised ("指纹设备初始化失败" when it does not start).
    void SetDriver(IEnrollDriver *driver);
    void EnsureInit();
    bool HasDriver() const override { return m_driver != nullptr; }

    void BeginEnroll(int enrollType, int ownerId) override;
    void BeginVerify(int enrollType, int ownerId) override;
    void BeginSearch(int enrollType) override;
    void Cancel() override;

    void AssignEnroll(int enrollType, int enrollId, int ownerId) override;
    void DeleteEnroll(int enrollType, int ownerId) override;
    void DeleteEnrollQuiet(int enrollType, int enrollId) override;

    // The templates an owner editor captured and has not saved yet: ended
    // sessions delete what is still pending.
    void BeginEnrollSession(int enrollType);
    void AddPendingEnroll(int enrollId);
    void RemovePendingEnroll(int enrollId);
    void EndEnrollSession();
    const QList<int> &PendingEnrolls() const { return m_pending; }

    // Whether the server's (count, average) of member templates differs from
    // the local one, so that the local copy needs synchronising.
    bool IntegrationFeatureDiffers(int count, qint64 avg);

private:
    enum Listening { ListenNone, ListenVerify, ListenSearch };

    void feedAllOf(int enrollType, Listening listening);
    // The driver's events.
    void DriverStatus(int code) override;
    void DriverEnrolled(int &enrollId, const QByteArray &templ, const QByteArray &image, int fingerKind) override;
    bool NextTemplate(int &enrollId, QByteArray &templ) override;
    void TemplateByID(int enrollId, QByteArray &templ) override;
    void Verified(int enrollId) override;
    void Identified(int enrollId) override;
    void EnrollResult(bool success, int enrollId) override;
    void ImageReceived(const QImage &image) override;
    void afterVerify();
    void afterSearch();

    Tdm_DAO &m_dao;
    IEnrollRemote &m_remote;
    IDeviceServices &m_services;
    IEnrollDriver *m_driver = nullptr;
    bool m_initialised = false;
    // The enrolment in progress (type 0: none; owner 0: not saved yet).
    int m_enrollType = 0;
    int m_enrollOwner = 0;
    // The owner kind whose templates the driver is fed and matched within.
    int m_feedType = 0;
    // 1: the verification list; 2: the data layer's feed of one kind.
    int m_source = 0;
    QList<TEnrollData> m_verifyList;
    int m_verifyPos = 0;
    Listening m_listening = ListenNone;
    int m_sessionType = 0;
    QList<int> m_pending;
    QTimer Timer_Notify_AfterEnrollVerify;
    QTimer Timer_Notify_AfterEnrollSearch;
    int m_verifiedId = 0;
    int m_identifiedId = 0;
};

} // namespace quellix
