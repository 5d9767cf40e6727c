#pragma once

#include <QSqlDatabase>

namespace quellix {

// The record of the special operations on cards (changes, losses, returns
// and activations), kept by the card table itself as its rows change, so
// every way a card changes state is recorded once.
class CardSpecialOperations
{
public:
    CardSpecialOperations() = delete;
    // Makes the record's table and the card table's triggers.
    static void ensureRecording(const QSqlDatabase &db);
};

} // namespace quellix
