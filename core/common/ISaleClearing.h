#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// What clearing old cashier data needs of the sale module: where bill
// numbering stands, so numbering continues after the old bills are gone.
// Called inside the clearing's transaction, on the main connection.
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
    // base numbering continues from.
    virtual void SetBillNumberingBase(const QString &billCode, const QString &addCode, const QDateTime &cut) = 0;
};

} // namespace quellix
