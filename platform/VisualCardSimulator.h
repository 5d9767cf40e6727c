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
class VisualCardSimulator
{
public:
    // The face is 85.6 x 54 mm drawn at 10 dots a millimetre.
    static constexpr int kFaceWidth = 856;
    static constexpr int kFaceHeight = 540;

    explicit VisualCardSimulator(QString folder);

    // Puts a card with these stripe tracks (1 to 3) at the slot.
    void InsertCard(const QStringList &tracks = {});
    bool CardWaiting() const { return m_waiting; }
    bool CardInside() const { return m_inside; }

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
    const QImage &Face() const;

private:
    // False when the disk refused the face file (kept as it was).
    bool saveFace() const;

    QString m_folder;
    bool m_waiting = false;
    bool m_inside = false;
    int m_cleanings = 0;
    QStringList m_tracks;
    mutable QImage m_face; // null while blank
};

} // namespace quellix
