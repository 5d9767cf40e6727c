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
// program: their data modules and the typed services start-up wires once and
// checks before the program starts. Tests give their own modules and fakes.
struct MemberFormServices
{
    TDM_Member *member = nullptr;
    TDM_MemberRecords *records = nullptr;
    Tdm_ImageOperate *images = nullptr;
    FingerprintEnroll *enroll = nullptr;
    // The reminder lists (low balances, long absences, the ranking).
    MemberReminderLists *reminderLists = nullptr;

    IMemberFormContext *context = nullptr;
    IMemberFormSettings *settings = nullptr;
    // Run parameters (stored texts, the camera chosen) and the system log
    // the picture frames write their fetch errors to.
    IRunContext *run = nullptr;
    IMemberSMS *sms = nullptr;
    IMemberNeighbourScreens *screens = nullptr;
    IItemCategoryLists *items = nullptr;

    // The picture folder and the image server's command address.
    QString LocalImagePath;
    QString CommandUrl;
};

} // namespace quellix
