#pragma once

namespace quellix {

// The shop's attendance settings the attendance screens follow: which of
// the two methods is in use and the punch window around a class.
class IAttendanceSettings
{
public:
    virtual ~IAttendanceSettings() = default;

    // The punching method (row 917) rather than the check-work method.
    virtual bool NewAttendance() = 0;
    // Minutes before a class starts and after it ends a punch still counts.
    virtual int BeforeMinutes() = 0;
    virtual int AfterMinutes() = 0;
};

} // namespace quellix
