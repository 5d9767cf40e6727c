#pragma once

#include <QList>
#include <QString>

namespace quellix {

// The program's own version, set once in the build (the project version of
// CMake): four numbers major.minor.release.build, missing ones read as 0.
class ProgramVersion
{
public:
    ProgramVersion() = delete;

    // "major.minor.release.build".
    static QString GetVersionText();
    // The four numbers of a version text; parts that are missing or not
    // numbers read as 0.
    static QList<int> Parts(const QString &versionText);
};

} // namespace quellix
