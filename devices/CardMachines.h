#pragma once

#include "Tdm_ICCardMachine_HCE201.h"
#include "Tdm_ICCardMachine_HY14s.h"
#include "Tdm_ICCardMachine_MifareOne.h"
#include "Tdm_ICCardMachine_RCP1009.h"
#include "Tdm_ICCardMachine_YP300U.h"
#include "Tdm_MagCardKeyboard.h"

#include "platform/MemoryCardSimulator.h"
#include "platform/MifareCardSimulator.h"
#include "platform/SimulatedCardLibraries.h"
#include "platform/SimulatedMwicLibrary.h"
#include "platform/SimulatedSmjControl.h"
#include "platform/VisualCardSimulator.h"

#include <QByteArray>

namespace quellix {

class ICardPwdPrompt;
class Secrets;
class TDMSys;
class Tdm_CardDevice;

// The reader modules of one run with the libraries they call, and the
// start-up step that opens the configured one under the system card key and
// hands it to the card device facade. The card machine with keypad talks
// over its serial port; the libraries of the other readers answer from the
// simulated cards under the home.
class CardMachines
{
public:
    // The field's folder; the home's CardSim when empty. Every reader asks
    // a card password behind `prompt`.
    explicit CardMachines(ICardPwdPrompt &prompt, const QString &fieldFolder = {}, bool runPollingThreads = true);
    CardMachines(const CardMachines &) = delete;
    CardMachines &operator=(const CardMachines &) = delete;

    // The card-device step of start-up: the device type of config.ini (or
    // the visual-card printer's RF module when `visualCardRfid` and its open
    // connection `visualCardHandle` say so), the system card key, the
    // module's Open and the facade's Init. Raises what went wrong; the facade
    // then stays uninitialised.
    void OpenCardDevice(TDMSys &sys, Tdm_CardDevice &device, bool visualCardRfid = false, int visualCardHandle = 0);

    // The key that opens the cards this shop makes: the card key set in the
    // settings when there is one, else the workstation's own key kept in
    // secrets.ini (made at random the first time). `length` bytes (3 for the
    // memory-card devices).
    static QByteArray SystemCardKey(TDMSys &sys, int length);
    // The same from the settings' plain card key and the secrets.
    static QByteArray SystemCardKey(const QString &plainWriteKey, Secrets &secrets, int length);
    // Bytes from hexadecimal pairs; raises when the text is not `length` of them.
    static QByteArray KeyFromHex(const QString &text, int length);

    MifareCardSimulator &Field() { return m_field; }
    SimulatedWsrLibrary &Wsr() { return m_wsr; }
    SimulatedRcpv11Library &Rcpv11() { return m_rcpv11; }
    SimulatedMwrfLibrary &Mwrf() { return m_mwrf; }
    Tdm_ICCardMachine_MifareOne &MifareOne() { return m_mifareOne; }
    Tdm_ICCardMachine_RCP1009 &RCP1009() { return m_rcp1009; }
    Tdm_ICCardMachine_YP300U &YP300U() { return m_yp300u; }
    MemoryCardSimulator &Slot() { return m_slot; }
    SimulatedMwicLibrary &Mwic() { return m_mwic; }
    Tdm_ICCardMachine_HY14s &HY14s() { return m_hy14s; }
    Tdm_ICCardMachine_HCE201 &HCE201() { return m_hce201; }
    Tdm_MagCardKeyboard &MagCard() { return m_mag; }
    // The visual-card printers' card, its face drawn to VisualCardFace.png
    // beside the simulated RF cards.
    VisualCardSimulator &VisualCard() { return m_visualCard; }
    SimulatedSmjControl &Smj() { return m_smj; }

private:
    MifareCardSimulator m_field;
    // Before the libraries that point at it, so it outlives their pollers.
    VisualCardSimulator m_visualCard;
    SimulatedWsrLibrary m_wsr;
    SimulatedRcpv11Library m_rcpv11;
    SimulatedMwrfLibrary m_mwrf;
    Tdm_ICCardMachine_MifareOne m_mifareOne;
    Tdm_ICCardMachine_RCP1009 m_rcp1009;
    Tdm_ICCardMachine_YP300U m_yp300u;
    MemoryCardSimulator m_slot;
    SimulatedMwicLibrary m_mwic;
    Tdm_ICCardMachine_HY14s m_hy14s;
    Tdm_ICCardMachine_HCE201 m_hce201;
    Tdm_MagCardKeyboard m_mag;
    SimulatedSmjControl m_smj;
};

} // namespace quellix
