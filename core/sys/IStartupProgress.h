#pragma once

#include <QString>

namespace quellix {

// Where start-up shows what the modules' one-time work is doing (the
// database upgrade on a large database takes seconds): the step and how far
// it is, `total` 0 for a step that cannot count its work.
class IStartupProgress
{
public:
    virtual ~IStartupProgress() = default;
    virtual void StartupStep(const QString &step, int done, int total) = 0;
};

} // namespace quellix
