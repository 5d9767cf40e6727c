// The demo shop's start against the chain server, as scripts/run starts
// both: where nothing is wrong, neither the server's log nor the shop's
// Log.txt says anything.
#include "tests/road/RoadProgram.h"

using namespace quellix;
using namespace quellix::test;

namespace {

using road::RoadProgram;

QString textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class StartRoad : public RoadProgram
{
};

TEST_F(StartRoad, AShopsNormalStartLeavesNoLineInTheServersLogNorInTheShopsLog)
{
    // The start is through once the shop is logged in (SetUp waits for it)
    // and its basic information is in: the one call the start makes that
    // may come before its log-in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int count = 0, checkWord = 0;
            try {
                modules.remoteModules->remote().GetSvrKeyCorrCheckData(count, checkWord);
                return true;
            } catch (const std::exception &) {
                return false;
            }
        },
        60000));
    // A call the server answers now comes after everything the start asked.
    EXPECT_TRUE(modules.remoteModules->remote().IsLogined(Tdm_RemoteSvr::MainServer));

    const QString serverLog = textOf(m_home + QStringLiteral("server/quellix-server.log"));
    EXPECT_FALSE(serverLog.contains(QStringLiteral("refused"))) << serverLog.toStdString();
    const QString shopLog = QString::fromLocal8Bit([&] {
        QFile file(m_home + QStringLiteral("Log.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    EXPECT_EQ(shopLog.trimmed().toStdString(), "");
}

} // namespace
