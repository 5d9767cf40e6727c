/*
 * Ends the Qt event loop with exit code 0 and reads run parameters through the common services.
 */
#include "ShellServices.h"

#include "core/common/Tdm_Common.h"

#include <QCoreApplication>

namespace quellix {

void ShellServices::ExitEventLoop() { QCoreApplication::exit(0); }

QString ShellServices::RunParam(const QString &name, const QString &defaultValue) const
{
    return common.GetRunParam(name, defaultValue);
}

} // namespace quellix
