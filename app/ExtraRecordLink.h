#pragma once

#include "members/extra/ui/IExtraRecordHost.h"

namespace quellix {

class TDMSys;
class Tdm_DAO;

// The extra-record windows over the generic remote call, the member
// pictures' store, the system module's clock, rights and start category,
// and the data access object's field types, items and employees.
class ExtraRecordLink : public IExtraRecordHost
{
public:
    ExtraRecordLink(ICommonRemoteCall &remote, Tdm_ImageOperate &images, TDMSys &sys, Tdm_DAO &dao)
        : m_remote(remote), m_images(images), m_sys(sys), m_dao(dao)
    {
    }

    ICommonRemoteCall &Remote() override;
    Tdm_ImageOperate *Images() override;
    QDateTime Now() override;
    int Purview(int functionId) override;
    int GetShopDefaultCate() override;
    void SetShopDefaultCate(int cate) override;
    void FieldTypes(PickList &types) override;
    QStringList ListItems(const QString &source) override;

private:
    ICommonRemoteCall &m_remote;
    Tdm_ImageOperate &m_images;
    TDMSys &m_sys;
    Tdm_DAO &m_dao;
};

} // namespace quellix
