#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quellix {

// Bounds the memory-hard hashes of card passwords and safe keys (64 MB each):
// at most MaxAtOnce run on the server at a time and at most MaxPerChain for
// one chain, so one chain's flood neither takes the server's memory nor the
// share another chain needs. Nobody waits for a place: a request that finds
// none is answered busy at once, so no worker is held by waiting.
class SlowHashShare
{
public:
    SlowHashShare() = delete;

    static constexpr int MaxAtOnce = 4;
    static constexpr int MaxPerChain = 2;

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

    // nullopt when the server or the chain has no room for `count` more.
    static std::optional<Place> take(const QString &chain, int count = 1);
    // A place or the busy fault ("服务端忙，请稍后再试").
    static Place takeOrRefuse(const QString &chain, int count = 1);
    static int running();
};

} // namespace quellix
