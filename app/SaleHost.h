#pragma once

#include "sale/ISaleHost.h"

namespace quellix {

class ProgramModules;

// The cashier's data module's view of the program: the system module's clock,
// user, rights and codes, the common services' workstation, day rule and log,
// and the background workers' recalculation queue.
class SaleHost : public ISaleHost
{
public:
    explicit SaleHost(ProgramModules &modules) : m_modules(modules) {}

    QDateTime Now() override;
    int UserID() override;
    QString UserName() override;
    bool HasRight(const QString &right) override;
    int ShopID() override;
    int StationID() override;
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override;
    void SetBusinessDayRule(const BusinessDayRule &rule) override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    void Log(const QString &text) override;

private:
    ProgramModules &m_modules;
};

} // namespace quellix
