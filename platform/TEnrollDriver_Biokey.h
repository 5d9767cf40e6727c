#pragma once

#include "FingerprintEngine.h"
#include "IEnrollDriver.h"

namespace quellix {

// The fingerprint driver over one engine: enrolment with a duplicate check
// against every known template, 1:1 verification with template learning,
// and 1:N identification through the engine's cache in which every hit is
// checked again 1:1. A verification or identification stays armed after a
// result until another begin.
class TEnrollDriver_Biokey final : public IEnrollDriver
{
public:
    enum Mode { Idle = 0, Verifying = 1, Identifying = 2 };

    explicit TEnrollDriver_Biokey(FingerprintEngine &engine);
    ~TEnrollDriver_Biokey() override;
    TEnrollDriver_Biokey(const TEnrollDriver_Biokey &) = delete;
    TEnrollDriver_Biokey &operator=(const TEnrollDriver_Biokey &) = delete;

    void Init() override;
    void Close() override;
    void BeginEnroll() override;
    void BeginVerify() override;
    void BeginIdentify() override;

    Mode CurrentMode() const { return m_mode; }
    const QString &SensorSN() const { return m_sensorSN; }

private:
    void status(int code);
    void rebuildCache();
    int identify(const QByteArray &templ);
    void featureInfo(int quality);
    void enrolled(bool ok, const QByteArray &templ);
    void captured(const QByteArray &templ);

    FingerprintEngine &m_engine;
    QString m_sensorSN;
    Mode m_mode = Idle;
    int m_enrollCount = 3;
    int m_enrollIndex = 0;
    int m_cache = 0;
    bool m_learning = true;
};

} // namespace quellix
