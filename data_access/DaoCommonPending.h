#pragma once

#include "IDaoCommon.h"

namespace quellix {

// Stands in for the common services module until start-up wires the real one:
// every call raises "功能尚未提供".
class DaoCommonPending : public IDaoCommon
{
public:
    QDateTime GetNow() override;
    QDate GetBusinessDate(const QDateTime &moment) override;
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    const MemTable &PayModeExtra() override;

    static DaoCommonPending &instance();
};

} // namespace quellix
