#pragma once

#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class MemTable;

// The shop's own wage items: rewards and penalties with a default amount.
// Each item owns one of the thirty spare amount columns of the wage sheet
// (its key "Item1" ... "Item30"), given once when the item is created and
// never again, so items are stopped rather than deleted.
class WageItemStore
{
public:
    using MakeNewCode = std::function<QString(const QString &maxCodeSql, const QString &kind)>;

    // How many amount columns the wage sheet has for the shop's items.
    static constexpr int MaxItems = 30;

    struct Item
    {
        int id = 0; // 0: new
        QString code;
        QString name;
        int isAdd = 0; // 1 reward, -1 penalty, 0 not chosen
        double money = 0;
        int showNo = 0;
        QString key;
        bool stopped = false;
    };

    WageItemStore(DbConnection &db, MakeNewCode makeNewCode);

    // The active items, or the stopped ones alone, by order and code.
    void LoadList(MemTable &list, bool stopped);
    // A new item with the next code of the rule "工资项目编码".
    Item NewItem();
    // Raises "编辑时，未找到相应的数据对象！" when there is no such item.
    Item Load(int itemId);
    // The built-in column titles of the wage sheet no item may take.
    static bool IsReservedName(const QString &name);
    // The first refusal with the field to correct ("vhrCode", "vhrName",
    // "intIsAdd"); empty when the item may be stored.
    QString Check(const Item &item, QString *field = nullptr);
    // The key a new item gets; raises "工资项目超过规定数量" once every
    // amount column has been given.
    QString NextKey();
    // Checks, takes a key for a new item and stores it; the item receives
    // its id and key. Raises the refusal.
    void Save(Item &item);
    bool IsStopped(int itemId);
    // Flips the stop flag; answers the new state.
    bool ToggleStop(int itemId);

private:
    DbConnection &m_db;
    MakeNewCode m_makeNewCode;
};

} // namespace quellix
