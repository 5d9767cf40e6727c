#pragma once

#include <QString>

class QWidget;

namespace quellix {

class MemTable;

// The card dialog and the card-operation window the card list opens, until
// they are built: each raises "功能尚未提供".
class CardWindowsPending
{
public:
    CardWindowsPending() = delete;
    static int ShowCardDialog(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent);
    static void ShowCardManage(int page, const QString &cardNo, QWidget *parent);
};

} // namespace quellix
