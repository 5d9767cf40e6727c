/*
 * Answers a contact card reader's calls from the card slot m_slot. The functions here refuse a
 * handle of 0 or below and turn the slot's yes or no into 0 or -1.
 */
#include "SimulatedMwicLibrary.h"

namespace quellix {

int SimulatedMwicLibrary::get_status(int handle, int &status)
{
    if (handle <= 0)
        return -1;
    // An empty slot is not a failure: the call returns 0 and status carries the answer.
    status = m_slot.CardInSlot().isEmpty() ? 0 : 1;
    return 0;
}

int SimulatedMwicLibrary::turn_on(int handle)
{
    if (handle <= 0 || m_slot.CardInSlot().isEmpty())
        return -1;
    // Both turn_on and turn_off cycle the power, but only turn_on needs a card.
    m_slot.PowerCycle();
    return 0;
}

int SimulatedMwicLibrary::turn_off(int handle)
{
    if (handle <= 0)
        return -1;
    m_slot.PowerCycle();
    return 0;
}

int SimulatedMwicLibrary::checkKind(int handle, int kind) const
{
    return handle > 0 && m_slot.SlotKind() == kind ? 0 : -1;
}

int SimulatedMwicLibrary::srd_4442(int handle, int address, int length, QByteArray &data)
{
    return handle > 0 && m_slot.Read(address, length, data) ? 0 : -1;
}

int SimulatedMwicLibrary::swr_4442(int handle, int address, int length, const QByteArray &data)
{
    // Only the first `length` bytes are passed on; shorter data goes as it is.
    return handle > 0 && m_slot.Write(address, data.left(length)) ? 0 : -1;
}

int SimulatedMwicLibrary::csc_4442(int handle, int length, const QByteArray &key)
{
    return handle > 0 && m_slot.PresentCode(key.left(length)) ? 0 : -1;
}

int SimulatedMwicLibrary::wsc_4442(int handle, int length, const QByteArray &key)
{
    return handle > 0 && m_slot.WriteCode(key.left(length)) ? 0 : -1;
}

int SimulatedMwicLibrary::rsct_4442(int handle, int &counter)
{
    if (handle <= 0)
        return -1;
    counter = m_slot.ErrorCounter();
    // A count of 0 is still a successful answer; only a negative one is a failure.
    return counter < 0 ? -1 : 0;
}

} // namespace quellix
