/*
 * Runs an event handler's body and turns an Exception or std::exception into a report of its class
 * name and text, through TDMSys when one is published and in a plain message otherwise. EAbort
 * ends the body silently.
 */
#include "HandlerGuard.h"

#include "Exceptions.h"
#include "ShellGlobals.h"
#include "MessageService.h"
#include "TDMSys.h"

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
    // The demangled name is a malloc buffer owned by the caller; free also accepts the null of a
    // failed call.
    std::free(name);
    return text.section(QStringLiteral("::"), -1);
}

void report(const QString &className, const QString &message)
{
    if (TDMSys *sys = ShellGlobals::instance().sys)
        sys->AppException(className, message);
    else
        MessageService::information(message, QStringLiteral("提示"), nullptr);
}
} // namespace

void HandlerGuard::Run(const std::function<void()> &body)
{
    try {
        body();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        report(className(typeid(e)), e.message());
    } catch (const std::exception &e) {
        report(className(typeid(e)), QString::fromUtf8(e.what()));
    }
}

} // namespace quellix
