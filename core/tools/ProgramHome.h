#pragma once

#include <QString>

namespace quellix {

// The folder the original kept "beside the program": config.ini, Log.txt,
// Data/, DataBack/, templates. $QUELLIX_HOME when set, else the program's
// folder when writable, else the user's data folder.
class ProgramHome
{
public:
    static QString path();
    // A path under the home; `relative` may use "\" or "/".
    static QString file(const QString &relative);
    // Tests and tools may pin the home; an empty text returns to the default.
    static void setOverride(const QString &path);
};

} // namespace quellix
