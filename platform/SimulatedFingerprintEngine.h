#pragma once

#include "FingerprintEngine.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QTimer>

namespace quellix {

// A fingerprint engine without hardware, for the demo and the tests. A
// finger is a file of random ridge bytes in FingerSim/ of the home; a
// template is those bytes with a little noise of its own press, so two
// presses of one finger give different templates that match. A search over
// the cache compares only the start of the ridges, as real engines take
// near fingers for a hit, and the 1:1 comparison all of them.
//
// A finger is laid on the sensor by Press(), or, while the engine watches,
// by the finger tool writing its name into FingerSim/press.
class SimulatedFingerprintEngine final : public FingerprintEngine
{
public:
    static constexpr int RidgeSize = 32;
    // How much of the ridges a search over the cache compares.
    static constexpr int CoarseSize = 8;

    // Fingers in `folder` (the home's FingerSim by default).
    SimulatedFingerprintEngine();
    explicit SimulatedFingerprintEngine(QString folder);
    SimulatedFingerprintEngine(const SimulatedFingerprintEngine &) = delete;
    SimulatedFingerprintEngine &operator=(const SimulatedFingerprintEngine &) = delete;

    const QString &folder() const { return m_folder; }

    // A new finger with random ridges (kept when it exists already); with
    // `like`, one whose ridges start as that finger's do. A disk that
    // refuses it raises EFileWrite and leaves no finger.
    void CreateFinger(const QString &name, const QString &like = QString());
    QStringList Fingers() const;
    // One press of the named finger (made first when it does not exist):
    // touching, the picture, the quality, then the enrolment step or the
    // capture, and leaving. `quality` other than 0 is a poor press.
    void Press(const QString &name, int quality = 0);
    // Asks the finger tool's file every `msec` for a press.
    void StartWatching(int msec = 300);
    // The press the tool asked for, once; writes the request for it (whole,
    // or EFileWrite and no request). A smudged press is a poor one.
    static void RequestPress(const QString &folder, const QString &name, bool smudged = false);
    // The reader's cable pulled out (a file "unplugged" in the folder) or put
    // back: unplugged, the engine does not start and no press reaches it.
    static void SetPlugged(const QString &folder, bool plugged);
    static bool Plugged(const QString &folder);

    int InitEngine() override;
    void EndEngine() override;
    void BeginEnroll() override;
    void CancelEnroll() override;
    int CreateCache() override;
    void FreeCache(int cache) override;
    void AddToCache(int cache, int enrollId, const QByteArray &templ) override;
    void RemoveFromCache(int cache, int enrollId) override;
    int IdentifyInCache(int cache, const QByteArray &templ) override;
    bool VerifyTemplate(QByteArray &registered, const QByteArray &captured, bool learn, bool &improved) override;
    int EnrollCount() const override { return m_enrollCount; }
    void SetEnrollCount(int count) override { m_enrollCount = count; }
    bool IsRegister() const override { return m_register; }
    int EnrollIndex() const override { return m_enrollIndex; }
    QString SensorSN() const override;

    // Ridges of a template (empty when it is not one of ours).
    static QByteArray Ridges(const QByteArray &templ);

private:
    QString fingerFile(const QString &name) const;
    QByteArray fingerRidges(const QString &name);
    void pollRequest();

    QString m_folder;
    bool m_ready = false;
    bool m_register = false;
    int m_enrollCount = 3;
    int m_enrollIndex = 0;
    QByteArray m_firstPress;
    bool m_pressesAgree = true;
    int m_nextCache = 1;
    QHash<int, QList<QPair<int, QByteArray>>> m_caches;
    QTimer m_watch;
};

} // namespace quellix
