#pragma once

#include "ISaleClearing.h"

namespace quellix {

// Stands in for the sale module's numbering until it lands: every call
// raises "功能尚未提供", so a clearing rolls back instead of losing numbering.
class SaleClearingPending : public ISaleClearing
{
public:
    bool IsProvided() const override { return false; }
    QString GetLastAddCode() override;
    void SetBillNumberingBase(const QString &billCode, const QString &addCode, const QDateTime &cut) override;
    static SaleClearingPending &instance();
};

} // namespace quellix
