#pragma once

#include <QString>

namespace quellix::test {

// Places of the build the tests read at run time. They are compiled into one
// small generated file of the test main rather than into every test's
// command line, so that the test programs of two build trees compile alike
// and share the compiler cache.

// The joined database upgrade script beside the program.
QString upgradeScriptPath();
// Where made template databases are kept for every test process of the build.
QString templateDatabaseDir();

} // namespace quellix::test
