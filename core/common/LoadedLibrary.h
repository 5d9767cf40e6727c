#pragma once

#include <QString>

namespace quellix {

// Opens a shared library the first time it is needed, for libraries only a
// few rare tasks use (backups, upgrade packages, workbook export): linked to
// the program, they and the crypto library both bring along were loaded and
// relocated at every start, before the log-in window. Raises an Exception
// naming the library when it cannot be opened.
void *OpenLoadedLibrary(const char *soname);

// The address of `name` in a library OpenLoadedLibrary opened; raises an
// Exception when the library lacks it.
void *LoadedLibrarySymbol(void *library, const char *soname, const char *name);

template <typename F>
void BindLoadedFunction(F &slot, void *library, const char *soname, const char *name)
{
    slot = reinterpret_cast<F>(LoadedLibrarySymbol(library, soname, name));
}

} // namespace quellix
