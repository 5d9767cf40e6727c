/*
 * Simulates the card and its printer through two files, one for the state and one for the face
 * picture. Each operation loads the state anew, checks cable and card place, changes its copy and
 * stores it, so another process can move the card between two calls. The face is different: it
 * lives in m_face and is written out after a change, but never read back. The card's serial number
 * links the two, since a serial other than m_faceCard makes load drop the picture.
 */
#include "VisualCardSimulator.h"

#include "core/tools/ReplacingFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace quellix {

namespace {

// The index is the value of Place, and these words are what the state file holds. Names and enum
// must stay in the same order, or load would put the card in the wrong place.
const char *placeName(int place)
{
    static const char *const names[] = {"none", "waiting", "inside"};
    return names[place];
}

} // namespace

VisualCardSimulator::VisualCardSimulator(QString folder) : m_folder(std::move(folder)) {}

VisualCardSimulator::State VisualCardSimulator::load() const
{
    // A missing or unreadable file leaves the defaults: no card, cable in, serial 0 and three
    // empty tracks.
    State state;
    QFile file(StateFile());
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        const QString place = o.value(QLatin1String("card")).toString();
        // A word that matches none of the names leaves the place at None.
        for (int p = 0; p < 3; ++p)
            if (place == QLatin1String(placeName(p)))
                state.place = Place(p);
        state.plugged = o.value(QLatin1String("plugged")).toBool(true);
        // JSON numbers are doubles, which hold whole numbers exactly up to 2 to the 53rd.
        state.card = qint64(o.value(QLatin1String("serial")).toDouble());
        const QJsonArray tracks = o.value(QLatin1String("tracks")).toArray();
        for (int i = 0; i < 3 && i < tracks.size(); ++i)
            state.tracks[i] = tracks.at(i).toString();
    }
    // If another process puts in a card and the serial goes from 4 to 5, the picture of card 4 is
    // dropped here. As m_faceCard starts at -1, the first load of a normal state takes this branch
    // too.
    if (state.card != m_faceCard) {
        m_faceCard = state.card;
        m_face = QImage();
    }
    return state;
}

bool VisualCardSimulator::store(const State &state)
{
    QJsonObject o;
    o.insert(QLatin1String("card"), QLatin1String(placeName(int(state.place))));
    o.insert(QLatin1String("plugged"), state.plugged);
    o.insert(QLatin1String("serial"), double(state.card));
    o.insert(QLatin1String("tracks"), QJsonArray::fromStringList(state.tracks));
    QDir().mkpath(m_folder);
    try {
        ReplacingFile::Replace(StateFile(), QJsonDocument(o).toJson());
    } catch (const EFileWrite &) {
        return false;
    }
    // Set only after the file was replaced, so a refused write leaves the face tied to the card
    // still on record.
    m_faceCard = state.card;
    return true;
}

// The blank face is painted when first looked at or drawn on: the program
// makes the printer at every start, and a face is megabytes to clear.
const QImage &VisualCardSimulator::Face() const
{
    // Called for its side effect: it drops the picture if the card has changed since the last
    // look.
    load();
    if (m_face.isNull()) {
        m_face = QImage(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
        m_face.fill(Qt::white);
    }
    return m_face;
}

bool VisualCardSimulator::InsertCard(const QStringList &tracks)
{
    State state = load();
    state.place = Place::Waiting;
    // The new serial is what tells other simulators on this folder that their picture is out of
    // date.
    ++state.card;
    state.tracks = QStringList(3);
    // Tracks past the third are ignored, and those not given stay empty.
    for (int i = 0; i < tracks.size() && i < 3; ++i)
        state.tracks[i] = tracks.at(i);
    if (!store(state))
        return false;
    // store has already set m_faceCard to the new serial, so the next load sees no change and
    // would keep the old picture.
    m_face = QImage();
    return true;
}

bool VisualCardSimulator::RemoveCard()
{
    State state = load();
    // Serial and tracks stay as they were, so the last face can still be looked at until another
    // card is put in.
    state.place = Place::None;
    return store(state);
}

bool VisualCardSimulator::SetPlugged(bool plugged)
{
    State state = load();
    state.plugged = plugged;
    return store(state);
}

bool VisualCardSimulator::Plugged() const { return load().plugged; }
bool VisualCardSimulator::CardWaiting() const { return load().place == Place::Waiting; }
bool VisualCardSimulator::CardInside() const { return load().place == Place::Inside; }

bool VisualCardSimulator::FeedIn()
{
    State state = load();
    if (!state.plugged || state.place == Place::None)
        return false;
    // A card already inside counts as fed in, and the state file is not written again.
    if (state.place == Place::Inside)
        return true;
    state.place = Place::Inside;
    return store(state);
}

// The ejected card leaves the printer: the next card is the next one put in.
bool VisualCardSimulator::Eject()
{
    State state = load();
    if (!state.plugged || state.place != Place::Inside)
        return false;
    state.place = Place::None;
    return store(state);
}

bool VisualCardSimulator::Erase()
{
    const State state = load();
    if (!state.plugged || state.place != Place::Inside)
        return false;
    // A null face is painted white by the Face call in saveFace, so the file gets a blank picture.
    // The stripe is not touched.
    m_face = QImage();
    return saveFace();
}

QString VisualCardSimulator::Track(int track) const
{
    const State state = load();
    // Tracks count from 1, so track 1 is index 0. Track 0, track 4 or a pulled cable gives an
    // empty string.
    return track >= 1 && track <= 3 && state.plugged ? state.tracks.at(track - 1) : QString();
}

bool VisualCardSimulator::SetTrack(int track, const QString &text)
{
    State state = load();
    if (!state.plugged || state.place != Place::Inside || track < 1 || track > 3)
        return false;
    state.tracks[track - 1] = text;
    return store(state);
}

bool VisualCardSimulator::DrawText(int x, int y, const QString &text, const QFont &font)
{
    const State state = load();
    if (!state.plugged || state.place != Place::Inside)
        return false;
    {
        // Makes sure m_face is a real image, because a painter cannot draw on a null one.
        Face();
        // The inner block ends the painter before saveFace reads the image.
        QPainter painter(&m_face);
        painter.setPen(Qt::black);
        painter.setFont(font);
        // The box runs from the given corner to the face's far edges: x 100, y 40 leaves 756 by
        // 500 dots.
        painter.drawText(QRect(x, y, kFaceWidth - x, kFaceHeight - y), Qt::AlignLeft | Qt::AlignTop, text);
    }
    return saveFace();
}

QString VisualCardSimulator::FaceFile() const
{
    return m_folder + QStringLiteral("/VisualCardFace.png");
}

QString VisualCardSimulator::StateFile() const
{
    return m_folder + QStringLiteral("/VisualCardPrinter.txt");
}

bool VisualCardSimulator::saveFace() const
{
    QDir().mkpath(m_folder);
    // Made in memory and put in place whole: the image writer does not
    // check what the disk took. A face the disk refused fails the print as
    // the printer's own failure does; the cause is in the failure log.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    Face().save(&png, "PNG");
    try {
        ReplacingFile::Replace(FaceFile(), png.data());
    } catch (const EFileWrite &) {
        return false;
    }
    return true;
}

} // namespace quellix
