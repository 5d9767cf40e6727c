#include "ExtraRecordLink.h"

#include "CommonRemoteCallAdapter.h"
#include "ProgramModules.h"
#include "core/sys/TDMSys.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "members/Tdm_ImageOperate.h"
#include "members/extra/ExtraFieldItems.h"

namespace quellix {

ICommonRemoteCall &ExtraRecordLink::Remote() { return *m_m.remoteCall; }
Tdm_ImageOperate *ExtraRecordLink::Images() { return m_m.imageOperate.get(); }
QDateTime ExtraRecordLink::Now() { return m_m.sys->GetNow(); }
int ExtraRecordLink::Purview(int functionId) { return int(m_m.sys->GetPurview(functionId)); }
int ExtraRecordLink::GetShopDefaultCate() { return m_m.sys->GetExtraRecordDefaultCate(); }
void ExtraRecordLink::SetShopDefaultCate(int cate) { m_m.sys->SetExtraRecordDefaultCate(cate); }
void ExtraRecordLink::FieldTypes(PickList &types) { m_m.dao->GetExtraFieldTypeList(types); }

QStringList ExtraRecordLink::ListItems(const QString &source)
{
    PickList list;
    if (source == ExtraFieldItems::EmployeeSource())
        m_m.dao->GetEmployeeList(list, 0);
    else
        m_m.dao->GetItemList(list, source == ExtraFieldItems::ServiceItemsSource() ? 1 : 2, 0, 0, false, true);
    return list.texts();
}

} // namespace quellix
