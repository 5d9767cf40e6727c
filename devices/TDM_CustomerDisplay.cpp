/*
 * Sends amounts, clear and lamp commands to a customer pole display, whose driver Open creates
 * only for device 1. The commands go through ready() first, so without an open port they send
 * nothing and answer 0. The global pointer holds the published display without owning it.
 */
#include "TDM_CustomerDisplay.h"

#include "SerialPortName.h"
#include "TGSAN_LED8N.h"

#include "core/tools/Exceptions.h"

namespace quellix {

namespace {

TDM_CustomerDisplay *g_customerDisplay = nullptr;

} // namespace

TDM_CustomerDisplay::TDM_CustomerDisplay(std::function<QString(int)> portName)
    : m_portName(portName ? std::move(portName) : std::function<QString(int)>(SerialPortName))
{
}

TDM_CustomerDisplay::~TDM_CustomerDisplay()
{
    // The customer should not see the last amount after the program ends.
    if (ready())
        Clear();
    // A display published later keeps its place when an older one is destroyed.
    if (g_customerDisplay == this)
        g_customerDisplay = nullptr;
}

TDM_CustomerDisplay *TDM_CustomerDisplay::Instance() { return g_customerDisplay; }
void TDM_CustomerDisplay::SetInstance(TDM_CustomerDisplay *display) { g_customerDisplay = display; }

void TDM_CustomerDisplay::Open(int device, int comPort, int baud)
{
    // Stored before the port is tried, so it alone proves nothing; ready() also asks the driver
    // whether its port is open.
    m_device = device;
    if (device != 1)
        return;
    m_led8n = std::make_unique<TGSAN_LED8N>();
    if (!m_led8n->Open(m_portName(comPort), baud))
        throw Exception(QStringLiteral("顾客显示屏 设备初始化失败"));
}

bool TDM_CustomerDisplay::Opened() const { return ready(); }

bool TDM_CustomerDisplay::ready() const { return m_device == 1 && m_led8n && m_led8n->Opened(); }

int TDM_CustomerDisplay::ShowValue(const QString &text)
{
    return ready() ? m_led8n->Send(TGSAN_LED8N::ShowValueCommand(text)) : 0;
}

int TDM_CustomerDisplay::Clear() { return ready() ? m_led8n->Send(TGSAN_LED8N::ClearCommand()) : 0; }

int TDM_CustomerDisplay::SetLamp(int lamp) { return ready() ? m_led8n->Send(TGSAN_LED8N::LampCommand(lamp)) : 0; }

} // namespace quellix
