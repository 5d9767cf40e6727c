#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace quellix {

class Tdm_CardDevice;

// The register of made cards (number and sign of each), as the card making
// uses it. The data access object keeps it; start-up hands it over.
class MadeCardRegister
{
public:
    virtual ~MadeCardRegister() = default;

    virtual bool IsCardNoMade(const QString &cardNo) = 0;
    // `again`: one more card of a number already made.
    virtual void AddMadeCard(const QString &cardNo, const QString &sign, bool again) = 0;
    virtual void DeleteMadeCard(const QString &sign) = 0;
};

// Making blank cards into member cards on the card device, one number after
// another, and restoring made cards to blank. A card is written only once
// its number and sign are in the register, so no made card is ever missing
// from it; a card that could not be written takes its row back.
class ICCardMaking
{
public:
    static constexpr int MaxCardNoLength = 16;

    ICCardMaking(Tdm_CardDevice &device, MadeCardRegister &madeCards, QByteArray oldKey, bool canMultiMake);

    // Makes the blank card in the reader with the number. `askMakeAgain`
    // answers whether a number made before is to be made once more (only
    // asked when the shop allows it); false when it said no. Raises what
    // stands in the way.
    bool MakeCard(const QString &cardNo, const std::function<bool()> &askMakeAgain);
    // Restores the card in the reader to blank (with the previous card key
    // when one is set, else or failing that with the system card key) and
    // takes its row out of the register.
    void ResumeBlankCard();

    // The serial part after `serial`: one more, as wide as before; a wider
    // number when it no longer fits (9999 gives 10000, never 0000); a part
    // that is not a number stays as it is.
    static QString NextSerial(const QString &serial);

private:
    Tdm_CardDevice &m_device;
    MadeCardRegister &m_madeCards;
    QByteArray m_oldKey;
    bool m_canMultiMake;
};

} // namespace quellix
