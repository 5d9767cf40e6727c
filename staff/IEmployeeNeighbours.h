#pragma once

namespace quellix {

// What the employee settings read and tell outside their folder: the
// system module's setting 921 (the default of 122 follows it) and the
// back-calculation's copy of setting 119.
class IEmployeeNeighbours
{
public:
    virtual ~IEmployeeNeighbours() = default;

    virtual bool DistProfile921() = 0;
    // Nothing while the back-calculation is not there.
    virtual void SetBackCalcUploadItemTurnover(bool on) = 0;
};

} // namespace quellix
