#include "ProgramModule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace quellix {

QFunctionPointer ProgramModule::Entry(const QString &name, const char *symbol, QString &reason)
{
    // A QLibrary left behind does not unload: the module's windows are kept
    // between uses.
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/lib") + name);
    QFunctionPointer entry = library.load() ? library.resolve(symbol) : nullptr;
    if (!entry)
        reason = library.errorString();
    return entry;
}

} // namespace quellix
