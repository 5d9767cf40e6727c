#pragma once

#include "data_access/IDaoCommon.h"

namespace quellix {

class Tdm_Common;

// What the data access object asks of the common services, answered by the
// common services module itself: the data access library cannot include
// core/common's headers into its interface, so start-up joins the two here.
class DaoCommonAdapter : public IDaoCommon
{
public:
    explicit DaoCommonAdapter(Tdm_Common &common) : m_common(common) {}

    QDateTime GetNow() override;
    QDate GetBusinessDate(const QDateTime &moment) override;
    int GetCurrentOptPersID() override;
    int GetCurrentStationID() override;
    QString GetRunParam(const QString &name, const QString &defaultValue) override;
    const MemTable &PayModeExtra() override;
    void LogText(const QString &text) override;
    void LogRecord(const QString &text) override;

private:
    Tdm_Common &m_common;
};

} // namespace quellix
