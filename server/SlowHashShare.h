#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quellix {

// Bounds the memory-hard hashes of card passwords and safe keys (64 MB each):
// at most MaxAtOnce run on the server at a time and at most MaxPerChain for
// one chain, so hashing never holds more than MaxAtOnce * 64 MB.
//
// A chain that was answered busy in the last FloodMemoryMSec floods: it
// asks for more than its share. Flooding chains share MaxAtOnce - QuietPlaces
// places, so a place is always free or soon free for a chain that does not
// flood, which is also served before any flooding chain when places are
// given out; flooding chains are served chain by chain in turn (the chain
// served longest ago first). A request that finds no place waits for one:
// a chain keeps at most MaxWaitingPerChain waiting, a flooding chain's or
// one hashing already each at most BusyChainWaitMSec (another's
// MaxWaitMSec, a bound it does not meet while a hash takes less), and is
// answered busy
// ("服务端忙，请稍后再试") beyond.
// All chains together keep at most MaxWaiting requests waiting (each holds
// one of the server's workers), so however many chains flood, hashing holds
// at most MaxAtOnce + MaxWaiting workers; when they are all taken, a chain
// that does not flood takes the place of a flooding chain's newest waiting
// request, which is answered busy.
class SlowHashShare
{
public:
    SlowHashShare() = delete;

    static constexpr int MaxAtOnce = 4;
    static constexpr int MaxPerChain = 2;
    static constexpr int QuietPlaces = 1;
    static constexpr int MaxWaitingPerChain = 2;
    static constexpr int MaxWaiting = 8;
    static constexpr int MaxWaitMSec = 3000;
    static constexpr int BusyChainWaitMSec = 1000;
    static constexpr int FloodMemoryMSec = 5000;

    // A place for `count` hashes of the chain, given back when it goes.
    class Place
    {
    public:
        Place(QString chain, int count) : m_chain(std::move(chain)), m_count(count) {}
        ~Place();
        Place(Place &&other) noexcept : m_chain(std::move(other.m_chain)), m_count(std::exchange(other.m_count, 0)) {}
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;
        Place &operator=(Place &&) = delete;

    private:
        QString m_chain;
        int m_count;
    };

    // nullopt when the server or the chain has no room for `count` more now,
    // or others wait for a place.
    static std::optional<Place> take(const QString &chain, int count = 1);
    // A place, in the chain's turn, or the busy fault.
    static Place takeOrRefuse(const QString &chain, int count = 1);
    static int running();
    // Requests waiting for a place now.
    static int waiting();
};

} // namespace quellix
