#pragma once

#include "core/tools/Exceptions.h"
#include "devices/CardDataRecord.h"
#include "devices/Tdm_CardDevice.h"
#include "FakeDeviceHost.h"
#include "platform/MemoryCardSimulator.h"

#include "tests/testmain/TestText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

inline const QByteArray kMemoryCardKey = QByteArray::fromHex("A1B2C3");

// The text of what `work` raised; empty when it went through.
inline QString errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// A memory-card device (the card machine or the contact reader) over a
// simulated slot in a temporary folder; the test drives the polling and the
// events still reach the facade through the module's timer.
class MemoryCardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        slot = std::make_unique<MemoryCardSimulator>(m_dir.path());
        device = std::make_unique<Tdm_CardDevice>(scriptedPwdPrompt());
        services.signPrefix = QStringLiteral("ABCDEF00000000");
        device->Services = &services;
        owner = std::make_unique<CardEventOwner>(*device, [this] { ++events; });
    }

    void TearDown() override
    {
        scriptedPwdPrompt().ask = nullptr;
        scriptedPwdPrompt().closeByDevice = nullptr;
        owner.reset();
        device.reset();
    }

    // One polling cycle of the module (set by the test) and the card event
    // it raised.
    bool poll()
    {
        const int before = events;
        pollOnce();
        return waitFor([&] { return events > before; });
    }

    void insert(const QString &name)
    {
        slot->Insert(name);
        ASSERT_TRUE(poll());
    }

    void takeOut()
    {
        slot->Remove();
        ASSERT_TRUE(poll());
    }

    // A card of ours, number 1001, made under another shop's key.
    void makeCardUnderOtherKey(const QString &name)
    {
        slot->CreateBlankCard(name);
        CardDataRecord record;
        record.CardNO = QStringLiteral("1001");
        QByteArray memory(256, '\xFF');
        memory.replace(CardDataRecord::MemoryCardAddress, CardDataRecord::MemoryCardLength, record.ToBytes(false));
        slot->SetMemory(name, memory);
        slot->Insert(name);
        ASSERT_TRUE(slot->PresentCode(QByteArray(3, '\xFF')));
        ASSERT_TRUE(slot->WriteCode(QByteArray::fromHex("010203")));
        slot->Remove();
    }

    std::function<void()> pollOnce;

    QTemporaryDir m_dir;
    std::unique_ptr<MemoryCardSimulator> slot;
    std::unique_ptr<Tdm_CardDevice> device;
    std::unique_ptr<CardEventOwner> owner;
    int events = 0;
    FakeDeviceServices services;
};

} // namespace quellix::test
