/*
 * Connects a fingerprint engine's callbacks to the driver's events. The Begin methods only prepare
 * the engine and the mode; results come later, when the engine calls back into enrolled or
 * captured. A capture is handled by m_mode, either compared with the templates one by one or
 * looked up in the engine's cache. Enrolment uses that same cache to refuse a finger already
 * known. Templates are not kept here: they are fetched through m_events, and the cache is refilled
 * from there.
 */
#include "TEnrollDriver_Biokey.h"

#include "core/tools/Exceptions.h"

namespace quellix {

TEnrollDriver_Biokey::TEnrollDriver_Biokey(FingerprintEngine &engine) : m_engine(engine)
{
    // The callbacks hold this driver's address, so the destructor has to clear them before the
    // engine can outlive it. Setting them here replaces those of a driver made earlier on the same
    // engine.
    m_engine.OnFeatureInfo = [this](int quality) { featureInfo(quality); };
    m_engine.OnEnroll = [this](bool ok, const QByteArray &templ) { enrolled(ok, templ); };
    m_engine.OnCapture = [this](bool, const QByteArray &templ) { captured(templ); };
    m_engine.OnImageReceived = [this](const QImage &image) {
        if (m_events)
            m_events->ImageReceived(image);
    };
    m_engine.OnFingerTouching = [this] { status(12); };
    m_engine.OnFingerLeaving = [this] { status(13); };
}

TEnrollDriver_Biokey::~TEnrollDriver_Biokey()
{
    // Only a number above 0 is a cache to free; 0 means none was made yet.
    if (m_cache > 0)
        m_engine.FreeCache(m_cache);
    m_engine.OnFeatureInfo = nullptr;
    m_engine.OnEnroll = nullptr;
    m_engine.OnCapture = nullptr;
    m_engine.OnImageReceived = nullptr;
    m_engine.OnFingerTouching = nullptr;
    m_engine.OnFingerLeaving = nullptr;
}

void TEnrollDriver_Biokey::status(int code)
{
    if (m_events)
        m_events->DriverStatus(code);
}

void TEnrollDriver_Biokey::Init()
{
    if (m_engine.InitEngine() != 0)
        throw Exception(QStringLiteral("Biokey Driver Init Failed"));
    // A capture is compared 1:1 from here on, even before BeginVerify is called.
    m_mode = Verifying;
    m_sensorSN = m_engine.SensorSN();
    // The engine's own count is kept and handed back to it by each BeginEnroll.
    m_enrollCount = m_engine.EnrollCount();
    m_enrollIndex = m_engine.EnrollIndex();
}

void TEnrollDriver_Biokey::Close()
{
    m_engine.EndEngine();
}

void TEnrollDriver_Biokey::BeginEnroll()
{
    m_engine.SetEnrollCount(m_enrollCount);
    // Drops an enrolment still under way, so the new one starts from its first touch.
    m_engine.CancelEnroll();
    m_engine.BeginEnroll();
    status(0);
}

void TEnrollDriver_Biokey::BeginVerify()
{
    // An enrolment left running is ended first, so the next touch is not taken as part of it.
    if (m_engine.IsRegister())
        m_engine.CancelEnroll();
    m_mode = Verifying;
    status(7);
}

void TEnrollDriver_Biokey::BeginIdentify()
{
    if (m_engine.IsRegister())
        m_engine.CancelEnroll();
    m_mode = Identifying;
    rebuildCache();
    status(7);
}

// Replaces the cache with a new one filled from the templates m_events hands out now. Without
// m_events it stays empty.
void TEnrollDriver_Biokey::rebuildCache()
{
    if (m_cache > 0)
        m_engine.FreeCache(m_cache);
    m_cache = m_engine.CreateCache();
    if (!m_events)
        return;
    int id = 0;
    QByteArray templ;
    while (m_events->NextTemplate(id, templ)) {
        m_engine.AddToCache(m_cache, id, templ);
        // Reset before each fetch, so nothing of the previous template is carried into the next
        // one.
        id = 0;
        templ.clear();
    }
}

// Returns the id of the finger, or 0 when none fits. If the cache answers 7 and 7 fails the 1:1
// check, 7 is taken out and the search repeats; should it then find 3 and 3 passes, 7 goes back
// and 3 is returned. Each level removes one entry, so the recursion ends when the cache finds
// nothing more.
int TEnrollDriver_Biokey::identify(const QByteArray &templ)
{
    const int found = m_engine.IdentifyInCache(m_cache, templ);
    // Without m_events there is no template to check against, so the cache's hit is returned as it
    // is.
    if (found == 0 || !m_events)
        return found;
    QByteArray registered;
    m_events->TemplateByID(found, registered);
    bool improved = false;
    if (!registered.isEmpty() && m_engine.VerifyTemplate(registered, templ, false, improved))
        return found;
    // A near finger the cache took for this one: search again without it,
    // then give it back to the cache whatever the search found.
    m_engine.RemoveFromCache(m_cache, found);
    const int again = identify(templ);
    // An id whose template came back empty has nothing to add again and stays out until the next
    // rebuildCache.
    if (!registered.isEmpty())
        m_engine.AddToCache(m_cache, found, registered);
    return again;
}

void TEnrollDriver_Biokey::featureInfo(int quality)
{
    if (quality != 0)
        status(6);
    // Index 3 is reported as status 1 and index 2 as status 2; other indexes send nothing.
    if (m_engine.IsRegister() && m_engine.EnrollIndex() != 1) {
        if (m_engine.EnrollIndex() == 3)
            status(1);
        else if (m_engine.EnrollIndex() == 2)
            status(2);
    }
}

void TEnrollDriver_Biokey::enrolled(bool ok, const QByteArray &templ)
{
    if (!ok || templ.isEmpty()) {
        if (m_events)
            m_events->EnrollResult(false, 0);
        status(3);
        return;
    }
    // Refilled first, so the duplicate check also sees templates stored since the last rebuild.
    rebuildCache();
    if (identify(templ) != 0) {
        status(5);
        if (m_events)
            m_events->EnrollResult(false, 0);
        return;
    }
    int enrollId = 0;
    if (m_events)
        m_events->DriverEnrolled(enrollId, templ, QByteArray(), 0);
    // Nobody kept the template: the enrolment did not happen.
    if (enrollId == 0) {
        if (m_events)
            m_events->EnrollResult(false, 0);
        status(3);
        return;
    }
    if (m_events)
        m_events->EnrollResult(true, enrollId);
    status(4);
}

// Handles one capture without changing the mode, so the next touch is handled the same way. In
// Idle mode it does nothing.
void TEnrollDriver_Biokey::captured(const QByteArray &templ)
{
    if (m_mode == Verifying) {
        int id = 0;
        QByteArray candidate;
        while (m_events && m_events->NextTemplate(id, candidate)) {
            bool improved = false;
            if (m_engine.VerifyTemplate(candidate, templ, m_learning, improved)) {
                if (m_events) {
                    m_events->Verified(id);
                    status(9);
                }
                if (improved && m_events) {
                    // The improved template is handed over under the id it matched, as an update
                    // of that finger. The copy keeps id itself out of the callee's reach.
                    int same = id;
                    m_events->DriverEnrolled(same, candidate, QByteArray(), 0);
                }
                return;
            }
            id = 0;
            candidate.clear();
        }
        // Id 0 tells the listener that no template matched.
        if (m_events) {
            m_events->Verified(0);
            status(8);
        }
    } else if (m_mode == Identifying) {
        const int found = identify(templ);
        status(found == 0 ? 10 : 11);
        if (m_events)
            m_events->Identified(found);
    }
}

} // namespace quellix
