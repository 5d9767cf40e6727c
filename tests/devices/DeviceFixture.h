#pragma once

#include "devices/CardMachines.h"
#include "devices/Tdm_CardDevice.h"
#include "FakeDeviceHost.h"
#include "tests/testmain/TestText.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

inline const QByteArray kShopKey = QByteArray::fromHex("A1B2C3D4E5F6");

// A card device of one of the RF types over a simulated field in a
// temporary folder. Polling runs when the test calls poll(), so every card
// event is the test's own; the events still reach the facade through the
// module's timer on the GUI thread.
class CardDeviceFixture : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        build(scriptedPwdPrompt());
    }

    // The readers and the facade asking card passwords behind `prompt`.
    void build(ICardPwdPrompt &prompt)
    {
        owner.reset();
        device.reset();
        machines.reset();
        machines = std::make_unique<CardMachines>(prompt, m_dir.path(), false);
        device = std::make_unique<Tdm_CardDevice>(prompt);
        device->Services = &services;
        owner = std::make_unique<CardEventOwner>(*device, [this] { ++events; });
    }

    void TearDown() override
    {
        scriptedPwdPrompt().ask = nullptr;
        scriptedPwdPrompt().closeByDevice = nullptr;
        owner.reset();
        device.reset();
        machines.reset();
    }

    void open(int type, bool pwdProtect = false)
    {
        switch (type) {
        case 4:
            machines->MifareOne().Open(kShopKey, 1, 15, 1, 19200, 8, 1);
            module = &machines->MifareOne();
            break;
        case 5:
            machines->RCP1009().Open(0, kShopKey, 1, 15, 1, 9600, 8, 1);
            module = &machines->RCP1009();
            break;
        default:
            machines->YP300U().Open(kShopKey, 1, 15, 1, 19200, 8, 1);
            module = &machines->YP300U();
            break;
        }
        device->Init(type, pwdProtect, QString(), module);
    }

    MifareCardSimulator &field() { return machines->Field(); }

    // One polling cycle and, when it saw a change, the card event it raised.
    bool poll(bool expectEvent = true)
    {
        const int before = events;
        module->PollOnce();
        if (!expectEvent) {
            // A change would have posted the start of the module's card timer.
            return passTimersArmedSoFar() && events == before;
        }
        return QTest::qWaitFor([&] { return events > before; }, 10000);
    }

    void present(const QString &name)
    {
        field().Present(name);
        ASSERT_TRUE(poll());
    }

    void takeOut()
    {
        field().Remove();
        ASSERT_TRUE(poll());
    }

    // Out of the field (when the module still saw it there) and in again.
    void reinsert(const QString &name)
    {
        field().Remove();
        if (module->CardIn())
            ASSERT_TRUE(poll());
        present(name);
    }

    QByteArray block(const QString &card, int n) { return field().CardImage(card).mid(n * 16, 16); }
    QByteArray keyA(const QString &card, int sector) { return block(card, sector * 4 + 3).left(6); }

    QTemporaryDir m_dir;
    std::unique_ptr<CardMachines> machines;
    std::unique_ptr<Tdm_CardDevice> device;
    std::unique_ptr<CardEventOwner> owner;
    TMifareCardMachine *module = nullptr;
    int events = 0;
    FakeDeviceServices services;
    QStringList &log = services.logged;
};

} // namespace quellix::test
