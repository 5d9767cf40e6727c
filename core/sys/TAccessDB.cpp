#include "TAccessDB.h"

#include "DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"

namespace quellix {

bool TAccessDB::CompactDatabase(const QString &databaseFile, const QString &)
{
    try {
        DbSettings settings;
        settings.databaseFile = databaseFile;
        // Do not wait: another connection busy with the file means "not now".
        settings.busyTimeoutMs = 0;
        DbConnection db(settings, {});
        db.open();
        // VACUUM rewrites the file inside one transaction of its own, so a
        // failure leaves the file as it was.
        db.exec(QStringLiteral("vacuum"));
        db.close();
        return true;
    } catch (const Exception &e) {
        // "Not now" for the caller; why is kept in the log.
        FailureLog::Write(QStringLiteral("数据库压缩失败"), e.message());
        return false;
    }
}

} // namespace quellix
