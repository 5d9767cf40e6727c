#pragma once

#include <QString>

class QWidget;

namespace quellix {

class MemTable;

// The card dialog the card list opens, until it is built: it raises
// "功能尚未提供".
class CardWindowsPending
{
public:
    CardWindowsPending() = delete;
    static int ShowCardDialog(int cardId, int saleType, int cardTypeId, MemTable &out, QWidget *parent);
};

} // namespace quellix
