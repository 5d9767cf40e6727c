// The places of the slow card hashes, given in turn: a chain that does not
// flood is handed the next place that frees, before the flooding chains'
// waiting requests. Counted in places given back, never in time.
#include "server/SlowHashShare.h"
#include "server/SoapFaultError.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace quellix;

namespace {

const QString kQuiet = QStringLiteral("quiet");
const QString kFloodA = QStringLiteral("flooda");
const QString kFloodB = QStringLiteral("floodb");
// The second case's own chains, so that neither case's floods are the other's.
const QString kQuietToo = QStringLiteral("quiet2");
const QString kFloodC = QStringLiteral("floodc");
const QString kFloodD = QStringLiteral("floodd");

// Asks for one place of the chain's on a thread of its own, as a worker
// does, and holds it until told to let it go.
struct Asker
{
    std::atomic<bool> granted{false}, refused{false}, letGo{false};
    std::jthread thread;

    explicit Asker(const QString &chain)
        : thread([this, chain] {
              try {
                  const SlowHashShare::Place place = SlowHashShare::takeOrRefuse(chain);
                  granted = true;
                  granted.notify_all();
                  letGo.wait(false);
              } catch (const SoapFaultError &) {
                  refused = true;
              }
          })
    {
    }
    ~Asker()
    {
        letGo = true;
        letGo.notify_all();
    }
    bool done() const { return granted || refused; }
};

} // namespace

TEST(HashPlaces, AQuietChainTakesTheFirstPlaceThatFreesBeforeTheFloodingChainsWaitingRequests)
{
    // Both flooding chains hold two places each: every place is taken.
    std::vector<SlowHashShare::Place> floodA, floodB;
    for (int i = 0; i < SlowHashShare::MaxPerChain; ++i) {
        floodA.push_back(*SlowHashShare::take(kFloodA));
        floodB.push_back(*SlowHashShare::take(kFloodB));
    }
    ASSERT_EQ(SlowHashShare::running(), SlowHashShare::MaxAtOnce);
    // Each asks for more than its share and is answered busy: both flood.
    EXPECT_THROW(SlowHashShare::takeOrRefuse(kFloodA), SoapFaultError);
    EXPECT_THROW(SlowHashShare::takeOrRefuse(kFloodB), SoapFaultError);
    // Flood B keeps asking from two workers, as fast as it is answered.
    std::atomic<bool> stop{false};
    std::atomic<int> floodGranted{0};
    std::vector<std::jthread> flood;
    for (int t = 0; t < SlowHashShare::MaxWaitingPerChain; ++t)
        flood.emplace_back([&] {
            while (!stop) {
                try {
                    const SlowHashShare::Place place = SlowHashShare::takeOrRefuse(kFloodB);
                    ++floodGranted;
                } catch (const SoapFaultError &) {
                }
            }
        });
    ASSERT_TRUE(QTest::qWaitFor([] { return SlowHashShare::waiting() == SlowHashShare::MaxWaitingPerChain; }, 60000));
    // The quiet chain asks after them and waits behind the four hashes.
    Asker quiet(kQuiet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.done() || SlowHashShare::waiting() == SlowHashShare::MaxWaitingPerChain + 1; }, 60000));
    ASSERT_FALSE(quiet.done()) << "a place was free";
    // One hash of flood B ends: that place is the quiet chain's.
    floodB.pop_back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.done(); }, 60000));
    EXPECT_TRUE(quiet.granted) << "the quiet chain was answered busy";
    EXPECT_EQ(floodGranted, 0) << "a flooding chain's waiting request went first";
    EXPECT_EQ(SlowHashShare::running(), SlowHashShare::MaxAtOnce);
    stop = true;
    flood.clear();
}

TEST(HashPlaces, AQuietChainTakesItsOwnPlaceAtOnceWhileTwoChainsFloodTheirShare)
{
    // Flood A holds two places and flood B one, both answered busy beyond:
    // the flood's three places are all taken.
    std::vector<SlowHashShare::Place> floodA, floodB;
    for (int i = 0; i < SlowHashShare::MaxPerChain; ++i)
        floodA.push_back(*SlowHashShare::take(kFloodC));
    floodB.push_back(*SlowHashShare::take(kFloodD));
    EXPECT_THROW(SlowHashShare::takeOrRefuse(kFloodC), SoapFaultError);
    floodB.push_back(*SlowHashShare::take(kFloodD));
    EXPECT_THROW(SlowHashShare::takeOrRefuse(kFloodD), SoapFaultError);
    floodB.pop_back();
    ASSERT_EQ(SlowHashShare::running(), SlowHashShare::MaxAtOnce - SlowHashShare::QuietPlaces);
    // Flood B asks for its second place, which its share does not have.
    Asker more(kFloodD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return more.done() || SlowHashShare::waiting() == 1; }, 60000));
    // The quiet chain's check is given the fourth place with no hash ended.
    std::optional<SlowHashShare::Place> place;
    EXPECT_NO_THROW(place.emplace(SlowHashShare::takeOrRefuse(kQuietToo)));
    EXPECT_FALSE(more.granted) << "a flooding chain took the quiet place";
    EXPECT_EQ(SlowHashShare::running(), SlowHashShare::MaxAtOnce);
}
