#pragma once

#include "ItemRuleCells.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace quellix {

class DbConnection;

// The rows of the per-item rule editor: one per operation of every item in
// use (its own steps, else the operations of its operation kind, else one
// row without an operation), with the item's own values the rules fall back
// to, and the value columns the editor shows beside them.
class ItemGainRows
{
public:
    struct Row
    {
        int itemId = 0;
        int operateId = 0;  // an own step
        int operateId2 = 0; // an operation of the kind
        int dataType = 0;   // 0 service item, 1 product
        int proItemType = 0;
        QString code, name, shortCode;
        QString operateCode, operateName;
        QVariant operateRate;
        int firstOperateId = 0;
        ItemRuleCells::ItemRow cellRow;
        // What the grid shows: a later operation of an item hides the code
        // and pads the name, so the item reads as one block.
        QString shownCode, shownName, shownShortCode;
    };

    // A value column: bill kind, walk-in or designated, rate or fixed, for
    // commission (mode 1) or performance (mode 2); ids count from 1.
    struct ValueColumn
    {
        int id = 0;
        int billKind = 1;
        bool designated = false;
        bool rate = true;
        int settingMode = 1;
    };

    // Every item not stopped, by item code, item id and operation code.
    static QList<Row> Load(DbConnection &db);
    // Four columns per bill kind (walk-in rate, walk-in fixed, designated
    // rate, designated fixed); card bills only when they are told apart.
    static QList<ValueColumn> Columns(bool distMember);
    // "非划卡|非指定客|提成率 %" and the like.
    static QString Title(const ValueColumn &column, bool distMember);
};

} // namespace quellix
