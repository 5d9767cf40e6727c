#pragma once

#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class IUploadQueue;
class TDM_BaseData;
class Tdm_DAO;
class TdmSystemWin;

// What this folder's forms use, handed in by start-up.
struct ItemsServices
{
    DbConnection *db = nullptr;
    Tdm_DAO *dao = nullptr;
    TDM_BaseData *baseData = nullptr;
    IUploadQueue *uploads = nullptr;
    std::function<QString(const QString &name, const QString &defaultValue)> getRunParam;
    std::function<void(const QString &name, const QString &value)> setRunParam;
};

// The function numbers of the service items, registered with the
// dispatcher at start-up: the code-tree editor for departments (102), jobs
// (103), service item categories (105) and product categories (423), the
// operation kinds (106) and the calculation modes (108). A read-only right
// opens each of them read-only.
class ItemsForms
{
public:
    ItemsForms() = delete;
    static void Register(TdmSystemWin &systemWin, const ItemsServices &services);
};

} // namespace quellix
