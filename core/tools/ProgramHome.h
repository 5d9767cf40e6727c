#pragma once

#include <QString>

namespace quellix {

// The folder the original kept "beside the program": config.ini, Log.txt,
// Data/, DataBack/, templates. $QUELLIX_HOME when set, else Ortik/Quellix in
// the user's data folder; never the folder the program is installed in, so
// the program, its tools and an upgrade never mix data with program files.
class ProgramHome
{
public:
    static QString path();
    // A path under the home; `relative` may use "\" or "/".
    static QString file(const QString &relative);
    // Tests and tools may pin the home; an empty text returns to the default.
    static void setOverride(const QString &path);
    // The shop's data is not for the machine's other users: files this
    // process makes from now on are the owner's alone, and so is the home
    // (made when missing). Called first by every program that writes there.
    static void RestrictToOwner();
};

} // namespace quellix
