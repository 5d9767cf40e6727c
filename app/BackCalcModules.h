#pragma once

#include <memory>

namespace quellix {

class BackCalcWaitWindow;
class IBusinessDaySources;
class MemberModules;
class RemoteSvrPush;
class StockModules;
class TDMSys;
class TDM_Business_Day;
class TDM_Expense;
class TDM_Sale;
class TDM_Thread;
class Tdm_BackCalc;
class Tdm_Common;
class Tdm_RemoteSvr;
class Tdm_UploadRecords;
class TdmSystemWin;
class TfrmMDIMain;

// The day figures of a run: the income and expense bills, the daily
// business figures over the members', the bills' and the stock's day
// totals, and the recalculation queue with its workers and wait window,
// which every producer (the cashier, the card screens, the income and
// expense bills) reaches through the shell's workers. Its workers start
// once nothing another module calls is missing; it is freed before the
// cashier's module and the shell's workers, which are let go of it first.
class BackCalcModules
{
public:
    BackCalcModules(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, StockModules &stock,
                    MemberModules &members, Tdm_RemoteSvr &remote, TDM_Thread &thread, TDM_Sale &sale,
                    RemoteSvrPush &push, TdmSystemWin &systemWin, const std::unique_ptr<TfrmMDIMain> &mainWindow);
    // Stops the queue's workers; Detach comes first.
    ~BackCalcModules();
    BackCalcModules(const BackCalcModules &) = delete;
    BackCalcModules &operator=(const BackCalcModules &) = delete;

    TDM_Expense &expense() { return *m_expense; }
    IBusinessDaySources &daySources() { return *m_sources; }
    TDM_Business_Day &businessDay() { return *m_businessDay; }
    Tdm_BackCalc &backCalc() { return *m_backCalc; }

    // The server's pushed card results reach the queue, its workers start
    // with the switches of settings 119, 618 and 621.
    void Start();
    // The server, the shell's workers and the cashier let go of the queue.
    void Detach();

private:
    TDMSys &m_sys;
    TDM_Thread &m_thread;
    TDM_Sale &m_sale;
    RemoteSvrPush &m_push;
    std::unique_ptr<TDM_Expense> m_expense;
    std::unique_ptr<IBusinessDaySources> m_sources;
    std::unique_ptr<TDM_Business_Day> m_businessDay;
    std::unique_ptr<Tdm_BackCalc> m_backCalc;
    std::unique_ptr<BackCalcWaitWindow> m_wait;
};

} // namespace quellix
