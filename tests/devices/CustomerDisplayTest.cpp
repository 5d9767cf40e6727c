// The customer's pole display: the bytes of each command as they leave the
// serial port, read on the far side of a pseudo-terminal.
#include "devices/TDM_CustomerDisplay.h"

#include "core/tools/Exceptions.h"
#include "platform/PseudoTerminal.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

namespace quellix::test {

TEST(CustomerDisplay, EachCommandSendsItsBytes)
{
    PseudoTerminal pole;
    ASSERT_TRUE(pole.IsOpen());
    int askedPort = 0;
    // The display turns its port number into a device path through this callback, so the test can
    // answer with the pseudo-terminal and see which number was asked for.
    TDM_CustomerDisplay display([&](int port) {
        askedPort = port;
        return pole.PortName();
    });
    display.Open(1, 3, 2400);
    EXPECT_EQ(askedPort, 3);
    ASSERT_TRUE(display.Opened());

    struct Case { const char *name; std::function<int()> send; QByteArray bytes; };
    // The amount is sent as its ASCII text: "12.5" becomes 31 32 2E 35 between the three-byte
    // prefix and a carriage return, 8 bytes in total. A lamp number is written in decimal digits,
    // so 12 gives 31 32, not one byte.
    const Case cases[] = {
        {"amount", [&] { return display.ShowValue(QStringLiteral("12.5")); }, QByteArray::fromHex("1B5141" "31322E35" "0D")},
        {"lamp", [&] { return display.SetLamp(3); }, QByteArray::fromHex("1B7333")},
        {"clear", [&] { return display.Clear(); }, QByteArray::fromHex("0C")},
        {"two-digit lamp", [&] { return display.SetLamp(12); }, QByteArray::fromHex("1B733132")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.send(), c.bytes.size()) << c.name;
        EXPECT_EQ(pole.ReadExactly(int(c.bytes.size()), 10000).toHex(), c.bytes.toHex()) << c.name;
    }
}

TEST(CustomerDisplay, ClosingTheProgramClearsAnOpenDisplay)
{
    PseudoTerminal pole;
    {
        TDM_CustomerDisplay display([&](int) { return pole.PortName(); });
        display.Open(1, 1, 2400);
        display.ShowValue(QStringLiteral("8"));
        // "8" takes 5 bytes: three of prefix, one digit and the carriage return. Reading them
        // first means the last read sees what the destructor sent.
        EXPECT_EQ(pole.ReadExactly(5, 10000).size(), 5);
    }
    EXPECT_EQ(pole.ReadExactly(1, 10000), QByteArray("\x0c"));
}

TEST(CustomerDisplay, NoDisplayOrOneThatDidNotOpenSendsNothing)
{
    TDM_CustomerDisplay none([](int) { return QStringLiteral("/nonexistent/tty"); });
    // A first argument of 0 means there is no display: the path is just as unusable as below, yet
    // Open returns without throwing.
    none.Open(0, 1, 2400);
    EXPECT_FALSE(none.Opened());

    TDM_CustomerDisplay broken([](int) { return QStringLiteral("/nonexistent/tty"); });
    try {
        broken.Open(1, 1, 2400);
        ADD_FAILURE() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u("顾客显示屏 设备初始化失败"));
    }
    for (TDM_CustomerDisplay *display : {&none, &broken}) {
        EXPECT_EQ(display->ShowValue(QStringLiteral("1")), 0);
        EXPECT_EQ(display->Clear(), 0);
        EXPECT_EQ(display->SetLamp(3), 0);
    }
}

} // namespace quellix::test
