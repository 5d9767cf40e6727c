#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

namespace quellix {

// The fingerprint reader as the enrolment service drives it: enrolment,
// 1:1 verification and 1:N identification. It keeps no templates of its
// own: they come in through the template handlers and leave through the
// enrolled handler, so the service decides where they live. Handlers run on
// the GUI thread from inside the device's event; a handler left empty
// switches its step off.
class IEnrollDriver
{
public:
    virtual ~IEnrollDriver() = default;

    // Raises "Biokey Driver Init Failed" when the device does not start.
    virtual void Init() = 0;
    virtual void Close() = 0;
    virtual void BeginEnroll() = 0;
    virtual void BeginVerify() = 0;
    virtual void BeginIdentify() = 0;

    // Statuses: 0-2 press n, 3 enrolment failed, 4 enrolled, 5 finger known
    // already, 6 poor image, 7 press the finger, 8 not verified, 9 verified,
    // 10 nobody found, 11 found, 12 finger on the sensor, 13 finger gone.
    std::function<void(int status)> OnStatus;
    // A new template (enrol id 0 in, the stored id written back) or one a
    // verification improved (its own id).
    std::function<void(int &enrollId, const QByteArray &templ, const QByteArray &image, int fingerKind)> OnEnrolled;
    // The candidates one after the other; false when none is left. Enrol
    // ids are never 0, which means "none" everywhere here.
    std::function<bool(int &enrollId, QByteArray &templ)> OnGetNextTemplate;
    // One template by its id; leaves `templ` empty when it has none.
    std::function<void(int enrollId, QByteArray &templ)> OnGetTemplateByID;
    std::function<void(int enrollId)> OnVerified;   // 0: no match
    std::function<void(int enrollId)> OnIdentified; // 0: nobody
    std::function<void(bool success, int enrollId)> OnEnrollResult;
    // The picture of the finger on the sensor.
    std::function<void(const QImage &image)> OnImageReceived;
};

} // namespace quellix
