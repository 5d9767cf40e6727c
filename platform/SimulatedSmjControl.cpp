/*
 * Plays the printer control on top of a VisualCardSimulator, answering at once instead of waiting
 * on hardware. A command goes through DirectIO, which clears the last answer, applies the scripted
 * failure and the card check, and then lets run do the work on the card. Its outcome is left in
 * m_result, m_status and m_rx for the getters. Stripe writing takes several commands: the texts
 * are held in m_pendingTracks until command 49 puts them on the card.
 */
#include "SimulatedSmjControl.h"

#include "platform/VisualCardSimulator.h"

#include <QFont>

namespace quellix {

int SimulatedSmjControl::OpenPort(int port, int baudCode, int dataBitsCode, int parity)
{
    Calls << QStringLiteral("open %1 %2 %3 %4").arg(port).arg(baudCode).arg(dataBitsCode).arg(parity);
    BaudCode = baudCode;
    DataBitsCode = dataBitsCode;
    // A printer whose cable is out cannot be reached at all.
    if (FailOpenWith == 0 && !m_card.Plugged())
        return kNotConnected;
    // A scripted failure skips the cable test and is returned even when the cable is out.
    return FailOpenWith;
}

int SimulatedSmjControl::ClaimDevice(int timeOut)
{
    Calls << QStringLiteral("claim %1").arg(timeOut);
    m_claimed = true;
    return 0;
}

int SimulatedSmjControl::DirectIO(int command, const QString &data, int, bool)
{
    // Trimming drops the blank left by empty data, so command 81 is noted as "cmd 81".
    Calls << QStringLiteral("cmd %1 %2").arg(command).arg(data).trimmed();
    m_rx.clear();
    m_status = StatusAfter;
    // The scripted failure leaves the card untouched. DirectIO still returns 0, so a caller sees
    // the 6 only through CommunicationResult.
    if (command == FailCommand) {
        m_result = 6;
        return 0;
    }
    // A card operation with no card in the printer waits for one until the
    // control's time-out.
    const bool needsCard = command != 56 && command != 57 && command != 58 && command != 82 && command != 95;
    // A waiting card is enough here, because the read and write commands feed it in themselves.
    if (needsCard && !m_card.CardInside() && !m_card.CardWaiting()) {
        m_result = kTimedOut;
        return 0;
    }
    m_result = run(command, data) ? 0 : 104;
    return 0;
}

bool SimulatedSmjControl::run(int command, const QString &data)
{
    switch (command) {
    case 33:
    case 34:
    case 35:
        if (!m_card.CardInside() && !m_card.FeedIn())
            return false;
        // Commands 33 to 35 read tracks 1 to 3: 34 - 32 gives track 2.
        m_rx = m_card.Track(command - 32);
        return true;
    case 56:
    case 57:
    case 58:
        // Commands 56 to 58 fill indexes 0 to 2, replacing a text already held there.
        m_pendingTracks[command - 56] = data;
        return true;
    case 49: {
        if (!m_card.CardInside() && !m_card.FeedIn())
            return false;
        // Bit 0 stands for track 1: a mask of 5 writes tracks 1 and 3 and leaves track 2 on the
        // card as it was.
        const int mask = data.toInt();
        for (int t = 0; t < 3; ++t)
            if (mask & (1 << t))
                m_card.SetTrack(t + 1, m_pendingTracks.at(t));
        // All three held texts are dropped, also those the mask left out.
        m_pendingTracks = QStringList(3);
        return true;
    }
    case 81:
        return m_card.FeedIn();
    case 80:
        return m_card.Eject();
    case 72:
        return m_card.Erase();
    case 82:
        m_card.Clean();
        return true;
    case 95:
        return true;
    case 84: {
        // Only the first two commas split the data, so "10,20,A,B" prints "A,B" at x 10, y 20.
        const int first = data.indexOf(QLatin1Char(','));
        const int second = data.indexOf(QLatin1Char(','), first + 1);
        if (first < 0 || second < 0)
            return false;
        QFont font;
        font.setPixelSize(24);
        return m_card.DrawText(data.left(first).toInt(), data.mid(first + 1, second - first - 1).toInt(),
                               data.mid(second + 1), font);
    }
    default:
        return false;
    }
}

int SimulatedSmjControl::ClearOutput()
{
    Calls << QStringLiteral("clear");
    return 0;
}

int SimulatedSmjControl::ReleaseDevice()
{
    Calls << QStringLiteral("release");
    m_claimed = false;
    return 0;
}

int SimulatedSmjControl::ClosePort()
{
    Calls << QStringLiteral("close");
    return 0;
}

} // namespace quellix
