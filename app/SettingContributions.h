#pragma once

#include "devices/VisualCardSettingRows.h"
#include "members/MemberSettingRows.h"
#include "sale/SaleSettingRows.h"
#include "staff/EmployeeSettingRows.h"
#include "stock/MaterialSettingRows.h"

#include <QList>

namespace quellix {

// Every folder's rows of the settings form, handed to the form at start-up:
// the shell includes none of their headers.
struct SettingContributions
{
    SaleSettingRows sale;
    EmployeeSettingRows staff;
    MemberSettingRows members;
    VisualCardSettingRows devices;
    MaterialSettingRows stock;

    QList<ISettingsContribution *> All() { return {&sale, &staff, &members, &devices, &stock}; }
};

} // namespace quellix
