#include "TLog.h"

#include "GbkCodec.h"

#include <QFile>
#include <QFileInfo>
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

// One open stream per file. The workstation writes one Log.txt, but tests
// and tools run several homes in one process, so the stream is looked up by
// name instead of reusing whichever file was opened first.
std::map<QString, std::unique_ptr<QFile>> &openFiles()
{
    static std::map<QString, std::unique_ptr<QFile>> files;
    return files;
}

} // namespace

void TLog::WriteLog(const QString &fileName, const QString &text)
{
    if (fileName.trimmed().isEmpty())
        return;
    try {
        const QByteArray bytes = GbkCodec::encode(text + QStringLiteral("\r\n"));
        const QString key = QFileInfo(fileName).absoluteFilePath();
        std::lock_guard lock(logMutex());
        auto &files = openFiles();
        auto it = files.find(key);
        if (it == files.end() || !it->second->isOpen() || !it->second->exists()) {
            auto file = std::make_unique<QFile>(key);
            if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
                qWarning("Log.txt: %s: %s", qUtf8Printable(file->errorString()), qUtf8Printable(text));
                return;
            }
            it = files.insert_or_assign(key, std::move(file)).first;
        }
        QFile &f = *it->second;
        if (f.write(bytes) != bytes.size()) {
            qWarning("Log.txt: %s: %s", qUtf8Printable(f.errorString()), qUtf8Printable(text));
            files.erase(it);
            return;
        }
        f.flush();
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

} // namespace quellix
