/*
 * Fills pick lists handed in by the caller with pairs of shown text and stored number. Entries are
 * only appended, so what a list already holds stays, and a second call would add duplicates.
 */
#include "GainCalcModeLists.h"

#include "data_access/PickList.h"

namespace quellix {

void GainCalcModeLists::GetGainBaseList(PickList &list)
{
    list.append(QStringLiteral("项目(产品)折后额"), 1);
    list.append(QStringLiteral("项目(产品)折前额"), 2);
    list.append(QStringLiteral("业绩额"), 5);
}

void GainCalcModeLists::GetTurnoverBaseList(PickList &list)
{
    list.append(QStringLiteral("项目(产品)折后额"), 1);
    list.append(QStringLiteral("项目(产品)折前额"), 2);
    list.append(QStringLiteral("业绩为零"), 5);
}

void GainCalcModeLists::GetFixGainTimingList(PickList &list)
{
    list.append(QStringLiteral("在计算出提成后起作用"), 1);
    list.append(QStringLiteral("在计算成本前起作用"), 2);
}

} // namespace quellix
