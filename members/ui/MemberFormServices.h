#pragma once

#include "IItemCategoryLists.h"
#include "IMemberFormContext.h"
#include "IMemberFormSettings.h"
#include "IMemberNeighbourScreens.h"
#include "IMemberSMS.h"
#include "core/sys/IRunContext.h"

#include <QString>

namespace quellix {

class FingerprintEnroll;
class MemberReminderLists;
class TDM_Member;
class TDM_MemberRecords;
class Tdm_ImageOperate;

// What the customer screens (editor, logs, reminders, weight-loss sheet,
// consumption history, customer list, card dialog) use of the rest of the
// program: their data modules and the typed services, every one required,
// so a set without one does not compile. Start-up wires it once; tests give
// their own modules and fakes.
struct MemberFormServices
{
    TDM_Member &member;
    TDM_MemberRecords &records;
    Tdm_ImageOperate &images;
    FingerprintEnroll &enroll;
    // The reminder lists (low balances, long absences, the ranking).
    MemberReminderLists &reminderLists;

    IMemberFormContext &context;
    IMemberFormSettings &settings;
    // Run parameters (stored texts, the camera chosen) and the system log
    // the picture frames write their fetch errors to.
    IRunContext &run;
    IMemberSMS &sms;
    IMemberNeighbourScreens &screens;
    IItemCategoryLists &items;

    // The picture folder and the image server's command address.
    QString LocalImagePath;
    QString CommandUrl;
};

} // namespace quellix
