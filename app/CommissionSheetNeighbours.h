#pragma once

#include "commission/sheets/CommissionSheetServices.h"

namespace quellix {

class ProgramModules;

// What the commission sheets read of other folders: the employee module's
// calculation settings, the user's right, the sale settings, the card's type
// on the server, the recalculation queue and the employees' upload. The
// modules are those start-up made before the sheets.
class CommissionSheetNeighbours : public ITurnoverCalcSettings, public ICardGainReview, public IEmployeeUploads
{
public:
    explicit CommissionSheetNeighbours(ProgramModules &modules) : m(modules) {}

    int CalcMode() override;
    void SetCalcMode(int mode) override;
    int SectionMode() override;
    void SetSectionMode(int mode) override;
    int MonthFirstDay() override;
    void SetMonthFirstDay(int day) override;
    bool PerCategory() override;
    bool Tiered() override;
    bool DistSpecify() override;
    bool DistBillKind() override;
    bool CardTurnover() override;

    bool MayModify() override;
    bool CanChangeTurnover() override;
    bool TurnoverFromOperate() override;
    bool HasDefault() override;
    int CardTypeOfCard(int cardId) override;
    void QueueDayRecalc(int taskType, const QDate &day) override;

    void UploadAllEmployees(bool asynchronous, bool skipDeleted) override;

private:
    ProgramModules &m;
};

} // namespace quellix
