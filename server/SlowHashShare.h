#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quellix {

// Bounds the memory-hard hashes of card passwords and safe keys (64 MB each):
// at most MaxAtOnce run on the server at a time and at most MaxPerChain for
// one chain, so hashing never holds more than MaxAtOnce * 64 MB. A request
// that finds no place waits for one, and places are given chain by chain in
// turn (the chain served longest ago first), so a chain that does not flood
// is served at the next free place however many chains flood. A chain keeps
// at most MaxWaitingPerChain requests waiting (each holds a worker); one
// more is answered busy ("服务端忙，请稍后再试"), as is one that waited
// MaxWaitMSec, or BusyChainWaitMSec when its chain was hashing already (a
// flood is told busy soon, a chain that does not flood waits its turn).
class SlowHashShare
{
public:
    SlowHashShare() = delete;

    static constexpr int MaxAtOnce = 4;
    static constexpr int MaxPerChain = 2;
    static constexpr int MaxWaitingPerChain = 2;
    static constexpr int MaxWaitMSec = 3000;
    static constexpr int BusyChainWaitMSec = 1000;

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
};

} // namespace quellix
