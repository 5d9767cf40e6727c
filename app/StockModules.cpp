/*
 * Builds the stock modules of a run in the order they depend on each other, and takes them apart
 * in reverse. One StockModuleLinks object serves them all as operator, follow-ups and host, so it
 * is made first and freed last. Raw pointers to the modules are handed to the shared functions and
 * the worker module in the constructor, and to the windows and the print module in RegisterForms,
 * which has to run before formServices() is used.
 */
#include "StockModules.h"

#include "StockFormServicesAdapter.h"

#include "core/commonui/CommonUiFunctions.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "sale/print/TDMBillPrint.h"
#include "shell/TdmSystemWin.h"
#include "shell/desk/TDM_Thread.h"
#include "stock/MaterialCompanyStore.h"
#include "stock/TDM_Material.h"
#include "stock/TDM_Material_InOut_Category_Day.h"
#include "stock/TDM_Material_TakeStock.h"
#include "stock/ui/StockForms.h"
#include "upload/TDM_Model_TableUpdateRecord.h"

namespace quellix {

StockModules::StockModules(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, TDM_Thread &thread,
                           CommonUiFunctions &functions, ShellServices &shell)
    : m_functions(functions)
{
    // The business clock, the operator, the code rules, the stock upload and
    // the recalculation queue of the shell's workers; the settings load
    // right after the conversion.
    m_links = std::make_unique<StockModuleLinks>(sys, common, uploads, thread, shell);
    StockModuleLinks &links = *m_links;
    m_material = std::make_unique<TDM_Material>(sys.ADOConnSQL(), sys.SystemProfile(), links, &links, &links);
    m_material->SetDayWorker(&links);
    m_material->LoadSettings();
    functions.StockClearing = m_material.get();
    // The summary is made after the stock module but must be joined to it and to the workers by
    // hand, as neither gets it through a constructor.
    m_dayMovement = std::make_unique<TDM_Material_InOut_Category_Day>(sys.ADOConnSQL().settings(), sys.DBLock(), &links);
    m_material->SetDayMovement(m_dayMovement.get());
    thread.DayMovement = m_dayMovement.get();
    m_dayMovement->StartUpload(std::make_unique<TDM_Model_TableUpdateRecord>(
        sys.ADOConnSQL().settings(), uploads, TDM_Material_InOut_Category_Day::UploadTable(),
        m_dayMovement->GetAutoUpload(sys.ADOConnSQL())));
    m_takeStock = std::make_unique<TDM_Material_TakeStock>(sys.ADOConnSQL(), sys.SystemProfile(), *m_material, links);
    m_takeStock->LoadSettings();
    m_companies = std::make_unique<MaterialCompanyStore>(sys.ADOConnSQL(), links);
}

// Freed once the shell's workers, whose jobs refresh the day's movement,
// have ended; its upload sweep ends before the queue it feeds.
StockModules::~StockModules()
{
    // The shared pointer is cleared only if it is still this run's module; one that another owner
    // has set since stays.
    if (m_functions.StockClearing == m_material.get())
        m_functions.StockClearing = nullptr;
    // The print module's handlers hold a raw pointer to the stock module, so they are emptied
    // before it is freed. Without RegisterForms there is no print module to reset.
    if (m_print)
        m_print->SetStockBillEvents({}, {});
    // Users go before what they use: stock taking was built on the stock module, and that one
    // points to the day's movement. The links are not reset here, so they outlast all of these.
    m_formServices.reset();
    m_companies.reset();
    m_takeStock.reset();
    m_material.reset();
    m_dayMovement.reset();
}

void StockModules::RegisterForms(TdmSystemWin &systemWin, TDM_BaseData &baseData,
                                 std::unique_ptr<IStockFormServices> services, TDMBillPrint &print)
{
    // Ownership is taken first, because the windows are given only a raw pointer to the services.
    m_formServices = std::move(services);
    StockFormModules forms;
    forms.material = m_material.get();
    forms.takeStock = m_takeStock.get();
    forms.baseData = &baseData;
    forms.companies = m_companies.get();
    forms.services = m_formServices.get();
    StockForms::Register(systemWin, forms);
    m_print = &print;
    print.SetStockBillEvents([m = m_material.get()](const QString &name, QVariant &value) { m->FillBillPrintField(name, value); },
                             [m = m_material.get()] { m->CloseBillPrint(); });
}

} // namespace quellix
