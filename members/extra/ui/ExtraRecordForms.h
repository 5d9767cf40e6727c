#pragma once

#include "IExtraRecordHost.h"
#include "Tfm_ExtraRecordList.h"

#include <QDateTime>

#include <functional>

namespace quellix {

class FunctionRegistry;
class IRunContext;

// What the extra-record windows need from the rest of the program: the
// program itself and the run parameters and log the record editor keeps its
// camera and picture failures in.
struct ExtraRecordServices
{
    IExtraRecordHost *host = nullptr;
    IRunContext *run = nullptr;
};

// Gives the shop's extra-record list its function number.
class ExtraRecordForms
{
public:
    ExtraRecordForms() = delete;

    static void Register(FunctionRegistry &systemWin, const ExtraRecordServices &services);
    // The shop's list (owner kind 1): categories are managed with the right
    // on 614, records saved with the right on 615; the category shown last
    // is the next start.
    static void ShowExtraRecordList(const ExtraRecordServices &services, QWidget *parent);
    // One member's records (owner kind 2): categories are managed with the
    // right on 329, records saved with the right on 330; the member side
    // keeps its own start category.
    static void ShowMemberExtraRecords(const ExtraRecordServices &services, int memberId, std::function<int()> getCate,
                                       std::function<void(int)> setCate, QWidget *parent);
    // Only a full right changes categories or records: a read-only user
    // looks at them.
    static bool MayChange(int purviewLevel) { return purviewLevel == 1; }
    static Tfm_ExtraRecordList::Context ContextOf(const ExtraRecordServices &services);
};

} // namespace quellix
