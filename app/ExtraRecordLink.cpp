/*
 * Answers the extra-record windows by passing each request to the object that owns the data; it
 * keeps no state beyond the four references, so those objects must outlive it.
 */
#include "ExtraRecordLink.h"

#include "core/sys/TDMSys.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "members/Tdm_ImageOperate.h"
#include "members/extra/ExtraFieldItems.h"

namespace quellix {

ICommonRemoteCall &ExtraRecordLink::Remote() { return m_remote; }
Tdm_ImageOperate *ExtraRecordLink::Images() { return &m_images; }
QDateTime ExtraRecordLink::Now() { return m_sys.GetNow(); }
int ExtraRecordLink::Purview(int functionId) { return int(m_sys.GetPurview(functionId)); }
int ExtraRecordLink::GetShopDefaultCate() { return m_sys.GetExtraRecordDefaultCate(); }
void ExtraRecordLink::SetShopDefaultCate(int cate) { m_sys.SetExtraRecordDefaultCate(cate); }
void ExtraRecordLink::FieldTypes(PickList &types) { m_dao.GetExtraFieldTypeList(types); }

QStringList ExtraRecordLink::ListItems(const QString &source)
{
    // The employee source is tested first. A source that is neither the employees' nor the service
    // items' is read as kind 2, so an unknown text gives that list, not an error. Only the texts
    // are returned.
    PickList list;
    if (source == ExtraFieldItems::EmployeeSource())
        m_dao.GetEmployeeList(list, 0);
    else
        m_dao.GetItemList(list, source == ExtraFieldItems::ServiceItemsSource() ? 1 : 2, 0, 0, false, true);
    return list.texts();
}

} // namespace quellix
