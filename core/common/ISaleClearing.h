#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

class DbConnection;

// What clearing old cashier data needs of the sale module: where bill
// numbering stands, so numbering continues after the old bills are gone.
// The reads run on the main connection, on the clearing's caller's thread;
// the writes on the connection they are given, the clearing's own thread's,
// inside its transaction.
class ISaleClearing
{
public:
    virtual ~ISaleClearing() = default;

    // False for the stand-in that holds the sale module's place until it is
    // built, so a clearing can refuse before it costs a backup.
    virtual bool IsProvided() const { return true; }

    // The last additional bill number handed out.
    virtual QString GetLastAddCode() = 0;
    // Records the newest cleared bill's code and additional number as the
    // base numbering continues from, on the clearing's connection `db` (of
    // the clearing's own thread, inside its transaction).
    virtual void SetBillNumberingBase(DbConnection &db, const QString &billCode, const QString &addCode,
                                      const QDateTime &cut) = 0;
};

} // namespace quellix
