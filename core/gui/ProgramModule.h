#pragma once

#include <QString>
#include <QtGlobal>

namespace quellix {

// The windows that bring heavy Qt parts of their own (camera and sound,
// charts) live in modules beside the program, libquellix_<name>.so, loaded
// at their first use so that no start pays for them.
namespace ProgramModule {

// An entry point of the module `name` ("quellix_media"); the module is
// loaded on the first call and stays loaded. Null, with the loader's reason
// in `reason`, when the module or the entry cannot be found.
QFunctionPointer Entry(const QString &name, const char *symbol, QString &reason);

} // namespace ProgramModule
} // namespace quellix
