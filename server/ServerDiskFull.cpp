/*
 * Recognises a full or failing disk, from the text of an error or by probing the folder that holds
 * the store, and supplies the wording for the three outcomes: nothing done, partly done, not
 * known.
 */
#include "ServerDiskFull.h"

#include "ServerStore.h"
#include "core/tools/ReplacingFile.h"

#include <QFileInfo>

#include <cstdio>

namespace quellix::ServerDiskFull {

bool IsDiskFailure(const QString &text)
{
    // The match is on the English message, so a failure worded otherwise does not count as a disk
    // failure.
    return text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive);
}

bool IsNoSpace(const QString &text)
{
    // Both texts also satisfy IsDiskFailure, so a caller that tells the two cases apart must ask
    // this one first.
    return text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive)
           || text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive);
}

bool StoreFolderFull(const ServerStore &store)
{
    const auto state = ReplacingFile::ProbeFolder(QFileInfo(store.filePath()).absolutePath());
    // Three states count as full, so true does not prove that space alone ran out.
    return state == ReplacingFile::FolderState::NoSpace || state == ReplacingFile::FolderState::NoFileSlot
           || state == ReplacingFile::FolderState::Broken;
}

QString RefusalText()
{
    return QStringLiteral("服务器磁盘空间不足，请求没有执行，请稍后再试");
}

QString PartlyDoneText()
{
    return QStringLiteral("服务器磁盘空间不足，请求可能只完成了一部分，请稍后核对");
}

QString DiskErrorText()
{
    return QStringLiteral("服务器磁盘读写出错，请求可能没有完成，请稍后核对");
}

void Log(const QString &what, const QString &detail)
{
    std::fprintf(stderr, "quellix-server: no space on the data folder: %s: %s\n", what.toUtf8().constData(),
                 detail.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace quellix::ServerDiskFull
