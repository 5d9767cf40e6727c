#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quellix {

class ICommonRemoteCall;
class PickList;
class Tdm_ImageOperate;

// What the extra-record windows ask of the program: the generic remote call
// their records travel by, the pictures' store, the business clock, the
// user's rights, the shop's start category, and the choices of the field
// types and of the run-time lists. Start-up implements it; tests answer it.
class IExtraRecordHost
{
public:
    virtual ~IExtraRecordHost() = default;

    virtual ICommonRemoteCall &Remote() = 0;
    // None while the program runs without a picture store.
    virtual Tdm_ImageOperate *Images() = 0;
    virtual QDateTime Now() = 0;
    // The user's right on a function number (0 refused, 1 full, 2 read-only).
    virtual int Purview(int functionId) = 0;
    virtual int GetShopDefaultCate() = 0;
    virtual void SetShopDefaultCate(int cate) = 0;
    virtual void FieldTypes(PickList &types) = 0;
    // The choices of a run-time list ("[{ServiceItems}]", "[{ProductItems}]", "[{Employee}]").
    virtual QStringList ListItems(const QString &source) = 0;
};

} // namespace quellix
