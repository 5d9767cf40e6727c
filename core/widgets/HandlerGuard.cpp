#include "HandlerGuard.h"

#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace quellix {

namespace {
QString className(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString text = QString::fromLatin1(status == 0 && name ? name : type.name());
    std::free(name);
    return text.section(QStringLiteral("::"), -1);
}

void report(TDMSys *sys, const QString &className, const QString &message)
{
    if (sys)
        sys->AppException(className, message);
    else
        MessageService::information(message, QStringLiteral("提示"), nullptr);
}
} // namespace

void HandlerGuard::Run(TDMSys *sys, const std::function<void()> &body)
{
    try {
        body();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        report(sys, className(typeid(e)), e.message());
    } catch (const std::exception &e) {
        report(sys, className(typeid(e)), QString::fromUtf8(e.what()));
    }
}

void HandlerGuard::LogFailure(TDMSys &sys, const QString &where, const Exception &e)
{
    sys.WriteLog(where + QStringLiteral(": ") + e.message(), 2);
}

} // namespace quellix
