#pragma once

#include <QString>

namespace quellix {

// The employee look-ups of the attendance punch: by the employee card's
// code and by id. The employee module answers them.
class IEmployeeLookup
{
public:
    virtual ~IEmployeeLookup() = default;

    // The employee's id (0 when none) and name.
    virtual int FindByCardCode(const QString &cardCode, QString &name) = 0;
    virtual void GetCardCodeAndName(int employeeId, QString &cardCode, QString &name) = 0;
};

} // namespace quellix
