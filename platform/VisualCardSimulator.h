#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

namespace quellix {

// The card inside a simulated visual-card printer: a rewritable face kept as
// a picture (saved to VisualCardFace.png in the folder after every change, so
// a demo or a test can look at the printed card) and a three-track magnetic
// stripe. One card waits at the slot until fed in.
//
// Where the card is, its stripe and whether the printer's cable is in are
// kept in VisualCardPrinter.txt beside the face, read again before every
// operation: the card tool puts a card in, takes it out or pulls the cable
// while the program runs, as a person does at the real printer.
class VisualCardSimulator
{
public:
    // The face is 85.6 x 54 mm drawn at 10 dots a millimetre.
    static constexpr int kFaceWidth = 856;
    static constexpr int kFaceHeight = 540;

    explicit VisualCardSimulator(QString folder);

    // Puts a blank-faced card with these stripe tracks (1 to 3) at the slot,
    // taking out any card that was there or inside. False when the disk
    // refused the printer's state.
    bool InsertCard(const QStringList &tracks = {});
    // The person takes the card out of the slot or the printer.
    bool RemoveCard();
    // The printer's cable pulled out or put back: unplugged, it answers
    // nothing at all.
    bool SetPlugged(bool plugged);
    bool Plugged() const;
    bool CardWaiting() const;
    bool CardInside() const;

    bool FeedIn();
    bool Eject();
    bool Erase();
    void Clean() { ++m_cleanings; }
    int Cleanings() const { return m_cleanings; }

    QString Track(int track) const;
    bool SetTrack(int track, const QString &text);

    // Writes a line of text with its top-left corner at (x, y) dots.
    bool DrawText(int x, int y, const QString &text, const QFont &font);

    QString FaceFile() const;
    QString StateFile() const;
    const QImage &Face() const;

private:
    enum class Place { None, Waiting, Inside };
    struct State
    {
        Place place = Place::None;
        bool plugged = true;
        qint64 card = 0; // counts the cards put in, so a new one has a blank face
        QStringList tracks = QStringList(3);
    };

    State load() const;
    // False when the disk refused the state (kept as it was).
    bool store(const State &state);
    // False when the disk refused the face file (kept as it was).
    bool saveFace() const;

    QString m_folder;
    int m_cleanings = 0;
    mutable qint64 m_faceCard = -1; // the card whose face m_face is
    mutable QImage m_face;          // null while blank
};

} // namespace quellix
