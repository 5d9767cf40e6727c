#pragma once

#include <memory>

namespace quellix {

class CommonUiFunctions;
class IStockFormServices;
class MaterialCompanyStore;
class StockModuleLinks;
class TDMBillPrint;
class TDMSys;
class TDM_BaseData;
class TDM_Material;
class TDM_Material_InOut_Category_Day;
class TDM_Material_TakeStock;
class TDM_Thread;
class Tdm_Common;
class Tdm_UploadRecords;
class TdmSystemWin;
struct ShellServices;

// The stock of a run: the stock data module on the main connection, the
// daily movement summary (one for the run, refreshed by the shell's
// workers), stock taking and the suppliers. Creating it converts an old
// database once, behind the wait window; the stock windows come later, once
// the item list, the customer list and the printing they use exist.
class StockModules
{
public:
    StockModules(TDMSys &sys, Tdm_Common &common, Tdm_UploadRecords &uploads, TDM_Thread &thread,
                 CommonUiFunctions &functions, ShellServices &shell);
    ~StockModules();
    StockModules(const StockModules &) = delete;
    StockModules &operator=(const StockModules &) = delete;

    TDM_Material &material() { return *m_material; }
    TDM_Material_InOut_Category_Day &dayMovement() { return *m_dayMovement; }
    TDM_Material_TakeStock &takeStock() { return *m_takeStock; }
    // The operator, the follow-ups and the wait screen the stock and the
    // income-expense modules book with.
    StockModuleLinks &links() { return *m_links; }

    // The stock windows under their function numbers, with what they ask of
    // other folders; the printing service fills the stock bills' fields.
    void RegisterForms(TdmSystemWin &systemWin, TDM_BaseData &baseData, std::unique_ptr<IStockFormServices> services,
                       TDMBillPrint &print);
    IStockFormServices &formServices() { return *m_formServices; }

private:
    CommonUiFunctions &m_functions;
    TDMBillPrint *m_print = nullptr;
    std::unique_ptr<StockModuleLinks> m_links;
    std::unique_ptr<TDM_Material_InOut_Category_Day> m_dayMovement;
    std::unique_ptr<TDM_Material> m_material;
    std::unique_ptr<TDM_Material_TakeStock> m_takeStock;
    std::unique_ptr<MaterialCompanyStore> m_companies;
    std::unique_ptr<IStockFormServices> m_formServices;
};

} // namespace quellix
