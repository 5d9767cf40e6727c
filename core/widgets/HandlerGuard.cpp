/*
 * Runs a handler's body and turns an escaping standard exception into a message. EAbort is caught
 * first and ends the body silently.
 */
#include "HandlerGuard.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

namespace quellix {

void HandlerGuard::Run(TDMSys *sys, const std::function<void()> &body)
{
    try {
        body();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        if (sys)
            sys->AppException(e);
        else
            MessageService::information(UserText(e), QStringLiteral("提示"), nullptr);
    }
}

void HandlerGuard::LogFailure(TDMSys &sys, const QString &where, const Exception &e)
{
    // A ProgramError is logged by its detail(), other exceptions by their message().
    const auto *fault = dynamic_cast<const ProgramError *>(&e);
    sys.WriteLog(where + QStringLiteral(": ") + (fault ? fault->detail() : e.message()), 2);
}

} // namespace quellix
