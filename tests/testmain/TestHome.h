#pragma once

#include <QString>

namespace quellix::test {

// The temporary home folder of this test process ($QUELLIX_HOME points at it).
QString homeDir();

// A transaction left without commit or rollback does not fail the running
// test (for the test of that check itself).
void expectAbandonedTransactions();

} // namespace quellix::test
