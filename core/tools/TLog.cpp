#include "TLog.h"

#include "GbkCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>

namespace quellix {

namespace {

std::mutex &logMutex()
{
    static std::mutex m;
    return m;
}

TLog::Limits &limits()
{
    static TLog::Limits l;
    return l;
}

// A line already written and how often it came again since.
struct Repeat
{
    qint64 writtenAt = 0;
    int heldBack = 0;
};

// One open stream per file, with the repeats seen in it. The workstation
// writes one Log.txt, but tests and tools run several homes in one process,
// so the stream is looked up by name instead of reusing whichever file was
// opened first.
struct OpenLog
{
    std::unique_ptr<QFile> file;
    QHash<QString, Repeat> repeats;
};

std::map<QString, OpenLog> &openFiles()
{
    static std::map<QString, OpenLog> files;
    return files;
}

qint64 clockMSec()
{
    static QElapsedTimer clock;
    static std::once_flag started;
    std::call_once(started, [] { clock.start(); });
    return clock.elapsed();
}

// The text after the time stamp the writers put first ("YY-MM-DD hh:NN:SS ").
QString withoutStamp(const QString &text)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ?"));
    const QRegularExpressionMatch m = stamp.match(text);
    return m.hasMatch() ? text.mid(m.capturedLength()) : text;
}

// Log.txt -> Log.1.txt ... Log.N.txt.
QString keptName(const QString &file, int number)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    return suffix.isEmpty() ? base + QLatin1Char('.') + QString::number(number)
                            : base + QLatin1Char('.') + QString::number(number) + QLatin1Char('.') + suffix;
}

void moveAside(const QString &file, int kept)
{
    if (kept <= 0) {
        QFile::remove(file);
        return;
    }
    QFile::remove(keptName(file, kept));
    for (int n = kept - 1; n >= 1; --n)
        QFile::rename(keptName(file, n), keptName(file, n + 1));
    QFile::rename(file, keptName(file, 1));
}

} // namespace

void TLog::WriteLog(const QString &fileName, const QString &text) { write(fileName, text, true); }

void TLog::WriteLogEveryTime(const QString &fileName, const QString &text) { write(fileName, text, false); }

void TLog::write(const QString &fileName, const QString &text, bool collapseRepeats)
{
    if (fileName.trimmed().isEmpty())
        return;
    try {
        const QString key = QFileInfo(fileName).absoluteFilePath();
        std::lock_guard lock(logMutex());
        const Limits l = limits();
        auto &files = openFiles();
        OpenLog &log = files[key];

        QString line = text;
        if (collapseRepeats && l.repeatPauseMSec > 0) {
            const qint64 now = clockMSec();
            const QString body = withoutStamp(text);
            auto found = log.repeats.find(body);
            if (found != log.repeats.end() && now - found->writtenAt < l.repeatPauseMSec) {
                ++found->heldBack;
                return;
            }
            if (found != log.repeats.end() && found->heldBack > 0)
                line += QStringLiteral("（上次写入后又出现%1次）").arg(found->heldBack);
            // Forget what has not come back within the pause.
            if (log.repeats.size() > 256)
                log.repeats.removeIf([&](const auto &r) { return now - r.value().writtenAt >= l.repeatPauseMSec; });
            log.repeats.insert(body, Repeat{now, 0});
        }
        const QByteArray bytes = GbkCodec::encode(line + QStringLiteral("\r\n"));

        if (log.file && log.file->isOpen() && (!log.file->exists() || log.file->size() + bytes.size() > l.maxBytes)) {
            const bool full = log.file->exists();
            log.file.reset();
            if (full)
                moveAside(key, l.keptFiles);
        }
        if (!log.file) {
            // A log left full by an earlier run is moved aside too.
            if (QFileInfo(key).size() + bytes.size() > l.maxBytes && QFileInfo::exists(key))
                moveAside(key, l.keptFiles);
            auto file = std::make_unique<QFile>(key);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
                qWarning("Log.txt: %s: %s", qUtf8Printable(file->errorString()), qUtf8Printable(text));
                files.erase(key);
                return;
            }
            log.file = std::move(file);
        }
        QFile &f = *log.file;
        // A line is in the log whole or not at all: a disk that fills in
        // the middle of it has the cut part taken off again, and the line
        // goes to standard error.
        const qint64 before = f.size();
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            qWarning("Log.txt: %s: %s", qUtf8Printable(f.errorString()), qUtf8Printable(text));
            f.resize(before);
            log.file.reset();
            return;
        }
    } catch (...) {
        // The log is where failures end up, called from catch blocks and
        // destructors on any thread: it must not raise, so the line goes to
        // standard error instead.
        qWarning("Log.txt: %s", qUtf8Printable(text));
    }
}

void TLog::CloseAll()
{
    std::lock_guard lock(logMutex());
    openFiles().clear();
}

void TLog::SetLimits(const Limits &l)
{
    std::lock_guard lock(logMutex());
    limits() = l;
}

TLog::Limits TLog::CurrentLimits()
{
    std::lock_guard lock(logMutex());
    return limits();
}

} // namespace quellix
