#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// What a module keeps in the run parameters of the common services, and the
// log and the business clock it writes by. Tdm_Common is the one the program
// runs with; tests give their own.
class IRunContext
{
public:
    virtual ~IRunContext() = default;

    virtual QString GetRunParam(const QString &name, const QString &defaultValue) = 0;
    virtual void SetRunParam(const QString &name, const QString &value) = 0;
    // A line of the program's log at a level (1 trace, 2 event).
    virtual void Log(const QString &text, int level) = 0;
    // The business clock.
    virtual QDateTime GetNow() = 0;
};

} // namespace quellix
