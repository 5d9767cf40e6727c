/*
 * Runs fingerprint enrolment, verification against one owner and search across a kind on a driver
 * that calls back into this object. A begin method records which templates to offer (m_source,
 * m_feedType) and which result is awaited (m_listening), and the driver pulls its candidates
 * through NextTemplate or TemplateByID. A match is parked in a member and reaches the screen
 * through a single-shot timer. A new capture arrives in DriverEnrolled, which stores it through
 * the DAO and, for members, on the server first. The begin methods do nothing until SetDriver has
 * attached a driver.
 */
#include "Tdm_Enroll.h"

#include "IDeviceServices.h"
#include "IEnrollRemote.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "platform/IEnrollDriver.h"

namespace quellix {

Tdm_Enroll::Tdm_Enroll(Tdm_DAO &dao, IEnrollRemote &remote, IDeviceServices &services)
    : m_dao(dao), m_remote(remote), m_services(services)
{
    // The results reach the screens after the device's own event has
    // returned, so a handler may close its window or begin again.
    for (QTimer *t : {&Timer_Notify_AfterEnrollVerify, &Timer_Notify_AfterEnrollSearch}) {
        t->setInterval(10);
        t->setSingleShot(true);
    }
    // The timer is its own context object, so the connection ends with the timer, a member, and
    // the lambda cannot run after this object is gone.
    QObject::connect(&Timer_Notify_AfterEnrollVerify, &QTimer::timeout, &Timer_Notify_AfterEnrollVerify,
                     [this] { afterVerify(); });
    QObject::connect(&Timer_Notify_AfterEnrollSearch, &QTimer::timeout, &Timer_Notify_AfterEnrollSearch,
                     [this] { afterSearch(); });
}

Tdm_Enroll::~Tdm_Enroll()
{
    // The driver is detached, not deleted, so that it cannot call back into a destroyed object.
    if (m_driver)
        m_driver->SetEvents(nullptr);
}

void Tdm_Enroll::SetDriver(IEnrollDriver *driver)
{
    m_driver = driver;
    m_initialised = false;
    try {
        EnsureInit();
        // Events are connected only after Init succeeded, so no callback arrives from a device
        // that failed to start.
        m_driver->SetEvents(this);
    } catch (...) {
        m_driver = nullptr;
        throw;
    }
}

void Tdm_Enroll::EnsureInit()
{
    // Every begin method comes through here; after the first success the call returns at once.
    if (!m_driver || m_initialised)
        return;
    try {
        m_driver->Init();
    } catch (const std::exception &) {
        throw Exception(QStringLiteral("指纹设备初始化失败"));
    }
    // Set only after Init returned, so a failed start is never taken for a working device.
    m_initialised = true;
}

void Tdm_Enroll::Verified(int enrollId)
{
    // A second result within the 10 ms overwrites the id and restarts the timer, so the screen
    // hears one result, the latest.
    m_verifiedId = enrollId;
    Timer_Notify_AfterEnrollVerify.start();
}

void Tdm_Enroll::Identified(int enrollId)
{
    m_identifiedId = enrollId;
    Timer_Notify_AfterEnrollSearch.start();
}

void Tdm_Enroll::EnrollResult(bool success, int enrollId)
{
    if (OnEnrollResult)
        OnEnrollResult(success, enrollId);
}

void Tdm_Enroll::ImageReceived(const QImage &image)
{
    if (FingerprintEnroll::OnImageReceived)
        FingerprintEnroll::OnImageReceived(image);
}

void Tdm_Enroll::BeginEnroll(int enrollType, int ownerId)
{
    if (!m_driver)
        return;
    EnsureInit();
    // Must run before the two assignments below, because feedAllOf sets m_enrollType to 0 and
    // DriverEnrolled would then ignore the capture. ListenNone keeps verify and search results
    // from the screens while enrolling.
    feedAllOf(enrollType, ListenNone);
    m_enrollType = enrollType;
    m_enrollOwner = ownerId;
    m_driver->BeginEnroll();
}

void Tdm_Enroll::feedAllOf(int enrollType, Listening listening)
{
    // Every template of the kind, and only of the kind, goes to the driver.
    m_source = 2;
    m_feedType = enrollType;
    m_enrollType = 0;
    m_listening = listening;
    TEnrollData unused;
    // This call only selects the kind for the feed, so its record is not used; NextTemplate
    // fetches the records later by passing 0 for kind and owner.
    m_dao.LoadEnrollData(enrollType, 0, unused);
}

void Tdm_Enroll::BeginVerify(int enrollType, int ownerId)
{
    if (!m_driver)
        return;
    EnsureInit();
    m_verifyList.clear();
    // The owner's templates are read once here and then served from memory, so each further press
    // can run through the same list again.
    m_dao.LoadEnrollDataList(enrollType, ownerId, m_verifyList);
    m_verifyPos = 0;
    m_feedType = enrollType;
    m_enrollType = 0;
    m_listening = ListenVerify;
    m_driver->BeginVerify();
    m_source = 1;
}

void Tdm_Enroll::BeginSearch(int enrollType)
{
    if (!m_driver)
        return;
    EnsureInit();
    feedAllOf(enrollType, ListenSearch);
    m_driver->BeginIdentify();
}

void Tdm_Enroll::Cancel()
{
    // The device stays armed; what it finds from now on goes nowhere.
    m_listening = ListenNone;
    // With source 0 NextTemplate offers no candidates, and stopping the timers drops a result that
    // was parked but not yet delivered.
    m_source = 0;
    Timer_Notify_AfterEnrollVerify.stop();
    Timer_Notify_AfterEnrollSearch.stop();
}

void Tdm_Enroll::DriverStatus(int code)
{
    // Code 12 ends in a beep and code 13 is dropped; the other codes go on to the screen.
    if (code == 12) {
        m_services.Beep();
        return;
    }
    if (code == 13)
        return;
    if (OnStatus)
        OnStatus(code);
}

void Tdm_Enroll::DriverEnrolled(int &enrollId, const QByteArray &templ, const QByteArray &image, int fingerKind)
{
    // An improvement a verification made is not stored: no enrolment is in
    // progress then.
    if (m_enrollType == 0)
        return;
    const int type = m_enrollType;
    const int owner = m_enrollOwner;
    // A template that cannot be stored leaves the id 0, which the driver
    // reports as a failed enrolment; the screen offers the capture again.
    int stored = 0;
    try {
        int id = enrollId;
        // The server goes first for members because the id it returns is the one stored locally,
        // which keeps both copies under the same id. If it throws, nothing is saved locally.
        if (type == etMember)
            id = m_remote.EnrollSave(id, type, owner, QString::fromLatin1(templ.toBase64()),
                                     QString::fromLatin1(image.toBase64()));
        stored = m_dao.SaveEnrollData(type, fingerKind, owner, id, templ, image, 0);
    } catch (const std::exception &e) {
        m_services.Log(QStringLiteral("保存指纹失败：") + QString::fromUtf8(e.what()));
    }
    enrollId = stored;
    // Closing the enrolment on success makes later calls return at the top. After a failure type
    // and owner stay set, so the next capture is saved for the same owner.
    if (stored != 0) {
        m_enrollType = 0;
        m_enrollOwner = 0;
    }
}

bool Tdm_Enroll::NextTemplate(int &enrollId, QByteArray &templ)
{
    // Returning false tells the driver that the candidates are used up. With two templates in the
    // list, the first two calls deliver positions 0 and 1 and the third returns false.
    if (m_source == 1) {
        if (m_verifyPos >= m_verifyList.size())
            return false;
        const TEnrollData &rec = m_verifyList.at(m_verifyPos++);
        enrollId = rec.ID;
        // Only the first Size bytes of Data are the template, so anything behind them is cut off.
        templ = rec.Data.left(rec.Size);
        return true;
    }
    if (m_source == 2) {
        TEnrollData rec;
        if (!m_dao.LoadEnrollData(0, 0, rec))
            return false;
        enrollId = rec.ID;
        templ = rec.Data.left(rec.Size);
        return true;
    }
    return false;
}

void Tdm_Enroll::TemplateByID(int enrollId, QByteArray &templ)
{
    // Within the kind being matched only: the same id of another kind is
    // another person's finger.
    if (const std::optional<TEnrollData> rec = m_dao.LoadSpecifyEnrollData(m_feedType, enrollId))
        templ = rec->Data.left(rec->Size);
}

void Tdm_Enroll::afterVerify()
{
    Timer_Notify_AfterEnrollVerify.stop();
    // The screen may have cancelled or begun something else since the result was parked; such a
    // result is dropped.
    if (m_listening != ListenVerify)
        return;
    if (OnVerifyResult)
        OnVerifyResult(m_verifiedId != 0);
    // The next press is compared with the same owner's templates again.
    m_verifyPos = 0;
}

void Tdm_Enroll::afterSearch()
{
    Timer_Notify_AfterEnrollSearch.stop();
    if (m_listening != ListenSearch)
        return;
    if (m_identifiedId != 0) {
        // The driver knows template ids only, so the id is turned into its owner within the kind
        // searched. If template 57 belongs to owner 12, the screen receives 12; an unmatched
        // finger, id 0, reports 0.
        const int owner = m_dao.GetEnrollIdentity(m_feedType, m_identifiedId);
        // A template still waiting for its owner finds nobody: the search
        // stays armed for the next press.
        if (owner > 0 && OnSearchFound)
            OnSearchFound(owner);
    } else if (OnSearchFound) {
        OnSearchFound(0);
    }
}

void Tdm_Enroll::AssignEnroll(int enrollType, int enrollId, int ownerId)
{
    // The server is changed first, so an exception there leaves the local binding as it was.
    m_remote.UpdateEnrollIdentity(enrollType, enrollId, ownerId);
    m_dao.SetEnrollIdentity(enrollType, enrollId, ownerId);
}

void Tdm_Enroll::DeleteEnroll(int enrollType, int ownerId)
{
    m_remote.FreeIdentityEnroll(enrollType, ownerId);
    m_dao.DeleteEnrollData(enrollType, ownerId);
}

void Tdm_Enroll::DeleteEnrollQuiet(int enrollType, int enrollId)
{
    // A failure is logged instead of raised, which lets EndEnrollSession go on to the remaining
    // templates. When the server call fails, the local template is kept too.
    try {
        m_remote.FreeSpecifyEnroll(enrollType, enrollId);
        m_dao.DeleteSpecifyEnrollData(enrollType, enrollId);
    } catch (const std::exception &e) {
        m_services.Log(QString::fromUtf8(e.what()));
    }
}

void Tdm_Enroll::BeginEnrollSession(int enrollType)
{
    m_sessionType = enrollType;
    m_pending.clear();
}

void Tdm_Enroll::AddPendingEnroll(int enrollId)
{
    // Each id is held once, so a template reported twice is deleted once.
    if (!m_pending.contains(enrollId))
        m_pending.append(enrollId);
}

void Tdm_Enroll::RemovePendingEnroll(int enrollId)
{
    m_pending.removeAll(enrollId);
}

void Tdm_Enroll::EndEnrollSession()
{
    for (const int id : m_pending)
        DeleteEnrollQuiet(m_sessionType, id);
}

bool Tdm_Enroll::IntegrationFeatureDiffers(int count, qint64 avg)
{
    int localCount = 0;
    qint64 localAvg = 0;
    m_dao.GetEnrollIntegrationFeature(etMember, localCount, localAvg);
    // Either value is enough to differ: 3 templates averaging 50 here against 3 averaging 60 on
    // the server gives true, although the counts agree.
    return localCount != count || localAvg != avg;
}

} // namespace quellix
