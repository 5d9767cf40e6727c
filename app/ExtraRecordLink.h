#pragma once

#include "members/extra/ui/IExtraRecordHost.h"

namespace quellix {

class ProgramModules;

// The extra-record windows over the generic remote call, the member
// pictures' store, the system module's clock, rights and start category,
// and the data access object's field types, items and employees.
class ExtraRecordLink : public IExtraRecordHost
{
public:
    explicit ExtraRecordLink(ProgramModules &modules) : m_m(modules) {}

    ICommonRemoteCall &Remote() override;
    Tdm_ImageOperate *Images() override;
    QDateTime Now() override;
    int Purview(int functionId) override;
    int GetShopDefaultCate() override;
    void SetShopDefaultCate(int cate) override;
    void FieldTypes(PickList &types) override;
    QStringList ListItems(const QString &source) override;

private:
    ProgramModules &m_m;
};

} // namespace quellix
