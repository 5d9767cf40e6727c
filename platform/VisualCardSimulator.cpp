#include "VisualCardSimulator.h"

#include "core/tools/ReplacingFile.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>

namespace quellix {

VisualCardSimulator::VisualCardSimulator(QString folder) : m_folder(std::move(folder)), m_tracks(3) {}

// The blank face is painted when first looked at or drawn on: the program
// makes the printer at every start, and a face is megabytes to clear.
const QImage &VisualCardSimulator::Face() const
{
    if (m_face.isNull()) {
        m_face = QImage(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
        m_face.fill(Qt::white);
    }
    return m_face;
}

void VisualCardSimulator::InsertCard(const QStringList &tracks)
{
    m_waiting = true;
    m_inside = false;
    m_tracks = QStringList(3);
    for (int i = 0; i < tracks.size() && i < 3; ++i)
        m_tracks[i] = tracks.at(i);
    m_face = QImage();
}

bool VisualCardSimulator::FeedIn()
{
    if (m_inside)
        return true;
    if (!m_waiting)
        return false;
    m_waiting = false;
    m_inside = true;
    return true;
}

bool VisualCardSimulator::Eject()
{
    if (!m_inside)
        return false;
    m_inside = false;
    return true;
}

bool VisualCardSimulator::Erase()
{
    if (!m_inside)
        return false;
    m_face = QImage();
    return saveFace();
}

QString VisualCardSimulator::Track(int track) const
{
    return track >= 1 && track <= 3 ? m_tracks.at(track - 1) : QString();
}

bool VisualCardSimulator::SetTrack(int track, const QString &text)
{
    if (!m_inside || track < 1 || track > 3)
        return false;
    m_tracks[track - 1] = text;
    return true;
}

bool VisualCardSimulator::DrawText(int x, int y, const QString &text, const QFont &font)
{
    if (!m_inside)
        return false;
    {
        Face();
        QPainter painter(&m_face);
        painter.setPen(Qt::black);
        painter.setFont(font);
        painter.drawText(QRect(x, y, kFaceWidth - x, kFaceHeight - y), Qt::AlignLeft | Qt::AlignTop, text);
    }
    return saveFace();
}

QString VisualCardSimulator::FaceFile() const
{
    return m_folder + QStringLiteral("/VisualCardFace.png");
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
