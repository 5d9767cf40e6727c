#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

// The fingerprint engine under the driver: its properties, the operations
// the driver calls by role and the events it raises on the GUI thread. The
// driver holds the rules (duplicate check, double check of 1:N hits); the
// engine only compares templates, so another engine with these operations
// can take its place.
class FingerprintEngine
{
public:
    virtual ~FingerprintEngine() = default;

    // 0 when ready.
    virtual int InitEngine() = 0;
    virtual void EndEngine() = 0;
    virtual void BeginEnroll() = 0;
    virtual void CancelEnroll() = 0;

    virtual int CreateCache() = 0;
    virtual void FreeCache(int cache) = 0;
    virtual void AddToCache(int cache, int enrollId, const QByteArray &templ) = 0;
    virtual void RemoveFromCache(int cache, int enrollId) = 0;
    // The enrol id of the cached template that matches; 0 when none.
    virtual int IdentifyInCache(int cache, const QByteArray &templ) = 0;
    // 1:1: whether the captured template matches the registered one; with
    // learning the registered one may be improved in place.
    virtual bool VerifyTemplate(QByteArray &registered, const QByteArray &captured, bool learn, bool &improved) = 0;

    virtual int EnrollCount() const = 0;
    virtual void SetEnrollCount(int count) = 0;
    virtual bool IsRegister() const = 0;
    // Presses of the running enrolment still wanted.
    virtual int EnrollIndex() const = 0;
    virtual QString SensorSN() const = 0;

    Hook<void(int quality)> OnFeatureInfo{"FingerprintEngine::OnFeatureInfo", HookUse::Listener}; // 0 good
    Hook<void(bool ok, const QByteArray &templ)> OnEnroll{"FingerprintEngine::OnEnroll", HookUse::Listener};
    Hook<void(bool ok, const QByteArray &templ)> OnCapture{"FingerprintEngine::OnCapture", HookUse::Listener};
    Hook<void(const QImage &image)> OnImageReceived{"FingerprintEngine::OnImageReceived", HookUse::Listener};
    Hook<void()> OnFingerTouching{"FingerprintEngine::OnFingerTouching", HookUse::Listener};
    Hook<void()> OnFingerLeaving{"FingerprintEngine::OnFingerLeaving", HookUse::Listener};
};

} // namespace quellix
