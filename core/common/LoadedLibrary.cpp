/*
 * Turns a null result of dlopen or dlsym into an Exception naming the library, so callers need no
 * null check.
 */
#include "LoadedLibrary.h"

#include "core/tools/Exceptions.h"

#include <dlfcn.h>

namespace quellix {

void *OpenLoadedLibrary(const char *soname)
{
    // RTLD_NOW resolves the library's undefined functions here, so a missing one raises now, not
    // at a later call.
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw Exception(QStringLiteral("无法加载程序库 %1(%2)")
                            .arg(QString::fromUtf8(soname), QString::fromLocal8Bit(dlerror())));
    return library;
}

void *LoadedLibrarySymbol(void *library, const char *soname, const char *name)
{
    void *symbol = dlsym(library, name);
    if (!symbol)
        throw Exception(QStringLiteral("程序库 %1 中没有 %2").arg(QString::fromUtf8(soname), QString::fromUtf8(name)));
    return symbol;
}

} // namespace quellix
