#include "TestHome.h"

#include "core/sys/DbConnection.h"
#include "core/tools/PasswordHash.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QTemporaryDir *g_home = nullptr;

// Any test whose code leaves a transaction neither committed nor rolled back
// fails, whichever module did it: such a transaction takes its caller's
// whole write back with it.
class AbandonedTransactionCheck : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        m_before = quellix::DbConnection::abandonedTransactions();
        m_expected = false;
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        const int left = quellix::DbConnection::abandonedTransactions() - m_before;
        if (left > 0 && !m_expected)
            ADD_FAILURE() << left << " transaction(s) left without commit or rollback (see Log.txt)";
    }
    // A test of the guard itself abandons one on purpose.
    static void expectAbandoned() { m_expected = true; }

private:
    int m_before = 0;
    static inline bool m_expected = false;
};
} // namespace

namespace quellix::test {
void expectAbandonedTransactions() { AbandonedTransactionCheck::expectAbandoned(); }
} // namespace quellix::test

namespace quellix::test {
QString homeDir() { return g_home->path(); }
} // namespace quellix::test

int main(int argc, char **argv)
{
    // Read the zone once: without TZ glibc re-reads /etc/localtime on every
    // local date conversion, which dominates tests over many dated rows.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    g_home = &home;
    qputenv("QUELLIX_HOME", home.path().toLocal8Bit());
    quellix::PasswordHash::UseCheapCostForTests();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AbandonedTransactionCheck);
    return RUN_ALL_TESTS();
}
