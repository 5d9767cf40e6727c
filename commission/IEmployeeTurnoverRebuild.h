#pragma once

#include <QDateTime>

namespace quellix {

// Rebuilds the employees' day totals of a period from the settled bills; the
// back-calculation of the reports does it, handed in by start-up.
class IEmployeeTurnoverRebuild
{
public:
    virtual ~IEmployeeTurnoverRebuild() = default;
    // [start, end), on a connection of the calling thread; raises its failure.
    virtual void RebuildEmployeeTurnoverTotal(const QDateTime &start, const QDateTime &end) = 0;
};

} // namespace quellix
