/*
 * Plays a fingerprint reader with files: a finger is a file of ridge bytes, and a press wraps
 * those bytes into a template and raises the engine's handlers. Press() is called directly or by a
 * timer that looks for a request file, and it does nothing until InitEngine() has succeeded. A
 * good press counts towards a running enrolment or else goes out as a capture. Templates put in a
 * cache are searched by the start of their ridges, while VerifyTemplate compares them whole.
 */
#include "SimulatedFingerprintEngine.h"

#include "core/tools/ProgramHome.h"
#include "core/tools/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>

namespace quellix {

namespace {

// A template: magic, learning level, ridges, press noise.
const QByteArray kFingerMagic("QXFP");
constexpr int kFingerNoiseSize = 8;
constexpr int kFingerLearnLimit = 3;

QByteArray randomFingerBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray makeFingerTemplate(const QByteArray &ridges)
{
    // 4 magic bytes, a level byte of 0, 32 ridge bytes and 8 of noise: 45 bytes, with the level at
    // index 4.
    return kFingerMagic + QByteArray(1, '\0') + ridges + randomFingerBytes(kFingerNoiseSize);
}

QImage fingerPicture(const QByteArray &ridges)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::darkGray, 2));
    for (int i = 0; i < 8; ++i) {
        // Bytes 0 to 7 vary the radii and bytes 8 to 15 the start angles, so one finger gives the
        // same picture each time. For i = 2 and a byte of 7 the radius is 8 + 10 + 3 = 21. drawArc
        // takes angles in sixteenths of a degree, hence the factor 16.
        const int r = 8 + i * 5 + quint8(ridges.at(i)) % 4;
        p.drawArc(QRect(50 - r, 55 - r, 2 * r, 2 * r), 16 * (10 + quint8(ridges.at(8 + i)) % 20), 16 * 160);
    }
    return image;
}

} // namespace

SimulatedFingerprintEngine::SimulatedFingerprintEngine()
    : SimulatedFingerprintEngine(ProgramHome::file(QStringLiteral("FingerSim")))
{
}

SimulatedFingerprintEngine::SimulatedFingerprintEngine(QString folder) : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    // Only connected here; the timer does not run before StartWatching().
    QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] { pollRequest(); });
}

QString SimulatedFingerprintEngine::fingerFile(const QString &name) const
{
    // Names come from the tool's command line: a plain file name only.
    QString safe = name;
    // "a/b" becomes "a_b" and ".x" becomes "_.x". A leading dot would also hide the file on Unix,
    // and Fingers() would not list it.
    safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return m_folder + QLatin1Char('/') + safe + QStringLiteral(".finger");
}

void SimulatedFingerprintEngine::CreateFinger(const QString &name, const QString &like)
{
    QFile f(fingerFile(name));
    if (f.exists())
        return;
    QByteArray ridges = randomFingerBytes(RidgeSize);
    // The finger named by `like` is created first if it is missing. Sharing just the first 8 bytes
    // makes the two alike to IdentifyInCache but different to VerifyTemplate.
    if (!like.isEmpty())
        ridges.replace(0, CoarseSize, fingerRidges(like).left(CoarseSize));
    QDir().mkpath(m_folder);
    ReplacingFile::Replace(f.fileName(), ridges);
}

QStringList SimulatedFingerprintEngine::Fingers() const
{
    QStringList names;
    // The 7 characters cut off are ".finger".
    for (const QString &file : QDir(m_folder).entryList({QStringLiteral("*.finger")}, QDir::Files, QDir::Name))
        names << file.chopped(7);
    return names;
}

QByteArray SimulatedFingerprintEngine::fingerRidges(const QString &name)
{
    CreateFinger(name);
    QFile f(fingerFile(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().left(RidgeSize);
}

QByteArray SimulatedFingerprintEngine::Ridges(const QByteArray &templ)
{
    // At least 4 + 1 + 32 = 37 bytes are needed; the noise at the end is not required.
    if (templ.size() < kFingerMagic.size() + 1 + RidgeSize || !templ.startsWith(kFingerMagic))
        return {};
    return templ.mid(kFingerMagic.size() + 1, RidgeSize);
}

void SimulatedFingerprintEngine::Press(const QString &name, int quality)
{
    if (!m_ready)
        return;
    const QByteArray ridges = fingerRidges(name);
    if (ridges.size() != RidgeSize)
        return;
    if (OnFingerTouching)
        OnFingerTouching();
    if (OnImageReceived)
        OnImageReceived(fingerPicture(ridges));
    if (OnFeatureInfo)
        OnFeatureInfo(quality);
    // A poor press ends here: it uses up no enrolment step and gives no capture.
    if (quality != 0) {
        if (OnFingerLeaving)
            OnFingerLeaving();
        return;
    }
    const QByteArray templ = makeFingerTemplate(ridges);
    if (m_register) {
        // The first good press sets the ridges the later ones must equal. A different finger does
        // not stop the enrolment; it makes the result at the last press a failure.
        if (m_firstPress.isEmpty())
            m_firstPress = ridges;
        else if (m_firstPress != ridges)
            m_pressesAgree = false;
        // With a count of 3 the index goes 2, 1, 0 and the third good press finishes.
        if (--m_enrollIndex <= 0) {
            // The enrolment is closed before OnEnroll runs, so a handler may call BeginEnroll() at
            // once without its new state being overwritten.
            m_register = false;
            const bool ok = m_pressesAgree;
            m_firstPress.clear();
            if (OnEnroll)
                OnEnroll(ok, ok ? templ : QByteArray());
        }
    } else if (OnCapture) {
        OnCapture(true, templ);
    }
    if (OnFingerLeaving)
        OnFingerLeaving();
}

void SimulatedFingerprintEngine::StartWatching(int msec)
{
    m_watch.start(msec);
}

// A leading "~" marks a smudged press; pollRequest takes it off and passes quality 1.
void SimulatedFingerprintEngine::RequestPress(const QString &folder, const QString &name, bool smudged)
{
    QDir().mkpath(folder);
    // Whole or not at all: the reader never sees a cut name.
    ReplacingFile::Replace(folder + QStringLiteral("/press"), (smudged ? "~" : "") + name.toUtf8());
}

void SimulatedFingerprintEngine::SetPlugged(const QString &folder, bool plugged)
{
    const QString mark = folder + QStringLiteral("/unplugged");
    if (plugged) {
        QFile::remove(mark);
        return;
    }
    // The file's presence is the whole signal, so it is written empty.
    QDir().mkpath(folder);
    ReplacingFile::Replace(mark, QByteArray());
}

bool SimulatedFingerprintEngine::Plugged(const QString &folder)
{
    return !QFile::exists(folder + QStringLiteral("/unplugged"));
}

void SimulatedFingerprintEngine::pollRequest()
{
    QFile f(m_folder + QStringLiteral("/press"));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    const QString name = QString::fromUtf8(f.readAll()).trimmed();
    f.close();
    // Removed before the press is carried out, so a request counts once. One found while the
    // reader is unplugged is used up too and is not made up for later.
    f.remove();
    // The press comes from the event loop, which must not see what a
    // handler raised; the handlers report their own failures. A reader
    // whose cable is out feels nothing.
    if (!name.isEmpty() && Plugged(m_folder)) {
        const bool smudged = name.startsWith(QLatin1Char('~'));
        try {
            Press(smudged ? name.mid(1) : name, smudged ? 1 : 0);
        } catch (const std::exception &) {
        }
    }
}

int SimulatedFingerprintEngine::InitEngine()
{
    m_ready = QDir(m_folder).exists() && Plugged(m_folder);
    return m_ready ? 0 : 1;
}

void SimulatedFingerprintEngine::EndEngine()
{
    // The caches are kept, but watching stops and needs StartWatching() again after a restart.
    m_ready = false;
    m_register = false;
    m_watch.stop();
}

void SimulatedFingerprintEngine::BeginEnroll()
{
    m_register = true;
    // Copied at the start, so a later SetEnrollCount() applies from the next enrolment on.
    m_enrollIndex = m_enrollCount;
    m_firstPress.clear();
    m_pressesAgree = true;
}

void SimulatedFingerprintEngine::CancelEnroll()
{
    m_register = false;
    m_enrollIndex = 0;
    m_firstPress.clear();
}

int SimulatedFingerprintEngine::CreateCache()
{
    // Numbers start at 1 and keep rising, so a freed cache's number is not given out again.
    const int cache = m_nextCache++;
    m_caches.insert(cache, {});
    return cache;
}

void SimulatedFingerprintEngine::FreeCache(int cache)
{
    m_caches.remove(cache);
}

void SimulatedFingerprintEngine::AddToCache(int cache, int enrollId, const QByteArray &templ)
{
    if (m_caches.contains(cache))
        m_caches[cache].append({enrollId, templ});
}

void SimulatedFingerprintEngine::RemoveFromCache(int cache, int enrollId)
{
    if (!m_caches.contains(cache))
        return;
    auto &entries = m_caches[cache];
    // An id may have been added several times; all its templates go.
    entries.removeIf([enrollId](const QPair<int, QByteArray> &e) { return e.first == enrollId; });
}

int SimulatedFingerprintEngine::IdentifyInCache(int cache, const QByteArray &templ)
{
    const QByteArray coarse = Ridges(templ).left(CoarseSize);
    // Data that is no template has no ridges. Without this test it would match any cached entry
    // that has none either.
    if (coarse.isEmpty())
        return 0;
    // Entries are tried in the order they were added and the first hit wins, even if a later one
    // matches in full. 0 means no hit, so an entry stored under id 0 could not be told from none.
    for (const auto &e : m_caches.value(cache))
        if (Ridges(e.second).left(CoarseSize) == coarse)
            return e.first;
    return 0;
}

bool SimulatedFingerprintEngine::VerifyTemplate(QByteArray &registered, const QByteArray &captured, bool learn,
                                                bool &improved)
{
    improved = false;
    const QByteArray ridges = Ridges(registered);
    // Level and noise lie outside the compared ridges, so two presses of one finger match.
    if (ridges.isEmpty() || ridges != Ridges(captured))
        return false;
    // Learning raises the stored template's level a few times, as an engine
    // refines a template from good presses.
    const int level = quint8(registered.at(kFingerMagic.size()));
    // The level climbs from 0 to 3 over three learning matches; after that `improved` stays false.
    // The change is made in the caller's `registered`, which has to be stored again to last.
    if (learn && level < kFingerLearnLimit) {
        registered[kFingerMagic.size()] = char(level + 1);
        improved = true;
    }
    return true;
}

QString SimulatedFingerprintEngine::SensorSN() const
{
    return QStringLiteral("SIM-0001");
}

} // namespace quellix
