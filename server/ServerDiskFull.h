#pragma once

#include <QString>

namespace quellix {

class ServerStore;

// The server's own data folder full (or failing): a request that could not
// be stored is refused in words a shop can tell from an answer that never
// came, and the server says so on its own output.
namespace ServerDiskFull {
// Whether a failure's text is SQLite's full disk or disk error.
bool IsDiskFailure(const QString &text);
// Whether it is the full disk alone: a write that found no space never
// completed its commit, so nothing of the request stands. A disk error may
// come after the commit was written (a failed sync), and is no refusal.
bool IsNoSpace(const QString &text);
// Whether a write into the store's folder fails for want of space (or of
// a working disk).
bool StoreFolderFull(const ServerStore &store);
// The refusal: nothing of the request was done.
QString RefusalText();
// The disk filled after a part of the request was stored: the shop must
// check what stands.
QString PartlyDoneText();
// A disk error: whether the request was done is not known.
QString DiskErrorText();
// One line on standard error: what failed and SQLite's own words.
void Log(const QString &what, const QString &detail);
} // namespace ServerDiskFull

} // namespace quellix
