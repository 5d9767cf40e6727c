// What the chain server's heaviest tests take from the machine is told to
// ctest, so that a run on two busy cores never puts two of them side by side.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

// Each test of the suites ctest knows, by name, with its properties.
QHash<QString, QJsonObject> declaredTests(const QString &pattern)
{
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(QUELLIX_BINARY_ROOT));
    ctest.start(QStringLiteral(QUELLIX_CTEST), {QStringLiteral("--show-only=json-v1"), QStringLiteral("-R"), pattern});
    if (!ctest.waitForFinished(120000) || ctest.exitCode() != 0)
        return {};
    QHash<QString, QJsonObject> tests;
    for (const QJsonValue &t : QJsonDocument::fromJson(ctest.readAllStandardOutput()).object().value(QStringLiteral("tests")).toArray()) {
        QJsonObject properties;
        for (const QJsonValue &p : t.toObject().value(QStringLiteral("properties")).toArray())
            properties.insert(p.toObject().value(QStringLiteral("name")).toString(), p.toObject().value(QStringLiteral("value")));
        tests.insert(t.toObject().value(QStringLiteral("name")).toString(), properties);
    }
    return tests;
}

// Every card-check flood, and the check that waits for answers beside one,
// holds one lock and two cores: ctest never runs two of them at once, nor
// one of them on a single core beside another test.
TEST(ServerTestNeeds, TheCardCheckFloodsRunOneAtATimeOnTwoCores)
{
    const QHash<QString, QJsonObject> tests = declaredTests(QStringLiteral("^ChainServerSecrets\\."));
    ASSERT_FALSE(tests.isEmpty());
    QStringList heavy;
    for (auto it = tests.cbegin(); it != tests.cend(); ++it)
        if (it.key().contains(QStringLiteral("Flood")) || it.key().contains(QStringLiteral("AnEmptyCardSecretIsAskedFor")))
            heavy << it.key();
    EXPECT_GE(heavy.size(), 4) << heavy.join(QLatin1Char(' ')).toStdString();
    for (const QString &name : std::as_const(heavy)) {
        const QJsonObject p = tests.value(name);
        EXPECT_EQ(p.value(QStringLiteral("RESOURCE_LOCK")).toArray(), QJsonArray{QStringLiteral("chain_server_card_check_flood")})
            << name.toStdString();
        EXPECT_GE(p.value(QStringLiteral("PROCESSORS")).toInt(), 2) << name.toStdString();
    }
}

} // namespace
} // namespace quellix::test
