#include "ShellServices.h"

#include "core/common/Tdm_Common.h"

#include <QCoreApplication>

namespace quellix {

ShellServices::ShellServices()
{
    Terminate = [] { QCoreApplication::exit(0); };
}

QString ShellServices::RunParam(const QString &name, const QString &defaultValue) const
{
    return common ? common->GetRunParam(name, defaultValue) : defaultValue;
}

} // namespace quellix
