#pragma once

#include <QString>

namespace quellix::test {

// The temporary home folder of this test process ($QUELLIX_HOME points at it).
QString homeDir();

} // namespace quellix::test
