#pragma once

#include <QByteArray>
#include <QImage>

namespace quellix {

// What the fingerprint reader's driver tells and asks the enrolment service
// from inside the device's event, on the GUI thread: its statuses and
// results, and the templates it matches against. The enrolment service
// implements it.
class IEnrollDriverEvents
{
public:
    virtual ~IEnrollDriverEvents() = default;

    // Statuses: 0-2 press n, 3 enrolment failed, 4 enrolled, 5 finger known
    // already, 6 poor image, 7 press the finger, 8 not verified, 9 verified,
    // 10 nobody found, 11 found, 12 finger on the sensor, 13 finger gone.
    virtual void DriverStatus(int status) = 0;
    // A new template (enrol id 0 in, the stored id written back) or one a
    // verification improved (its own id).
    virtual void DriverEnrolled(int &enrollId, const QByteArray &templ, const QByteArray &image, int fingerKind) = 0;
    // The candidates one after the other; false when none is left. Enrol
    // ids are never 0, which means "none" everywhere here.
    virtual bool NextTemplate(int &enrollId, QByteArray &templ) = 0;
    // One template by its id; leaves `templ` empty when it has none.
    virtual void TemplateByID(int enrollId, QByteArray &templ) = 0;
    virtual void Verified(int enrollId) = 0;   // 0: no match
    virtual void Identified(int enrollId) = 0; // 0: nobody
    virtual void EnrollResult(bool success, int enrollId) = 0;
    // The picture of the finger on the sensor.
    virtual void ImageReceived(const QImage &image) = 0;
};

} // namespace quellix
