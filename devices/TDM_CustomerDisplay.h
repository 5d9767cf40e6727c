#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace quellix {

class TGSAN_LED8N;

// The customer's pole display at the counter: it hides which display is
// fitted. The cashier clears it for a new bill and after settling, and shows
// the amount received with lamp 3 lit. A display that is not fitted or did
// not open stays silent. Amounts go as general decimal text ("12.5").
class TDM_CustomerDisplay
{
public:
    // `portName` gives the serial device of a port number (the machine's
    // serial ports by default).
    explicit TDM_CustomerDisplay(std::function<QString(int comPort)> portName = {});
    ~TDM_CustomerDisplay();
    TDM_CustomerDisplay(const TDM_CustomerDisplay &) = delete;
    TDM_CustomerDisplay &operator=(const TDM_CustomerDisplay &) = delete;

    // The instance start-up publishes (none in a run without one).
    static TDM_CustomerDisplay *Instance();
    static void SetInstance(TDM_CustomerDisplay *display);

    // Device 0 none, 1 LED8N. Raises "顾客显示屏 设备初始化失败" when the
    // display's port does not open.
    void Open(int device, int comPort, int baud);
    bool Opened() const;
    int Device() const { return m_device; }

    // The display's indicator lamps the cashier lights: the amount the
    // customer pays or handed over, and the change he gets back.
    static constexpr int ReceivedLamp = 3;
    static constexpr int ChangeLamp = 4;

    // The count of bytes sent, 0 when nothing was.
    int ShowValue(const QString &text);
    int Clear();
    int SetLamp(int lamp);

private:
    bool ready() const;

    std::function<QString(int)> m_portName;
    int m_device = 0;
    std::unique_ptr<TGSAN_LED8N> m_led8n;
};

} // namespace quellix
