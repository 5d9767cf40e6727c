#pragma once

#include "CardLedger.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace quellix {

// What the card-type verbs keep beside the card types of the member
// services: the time items of a package type with their count ratio and
// opening times, the points and withdrawal switch of a package type, and the
// type's opening deposit as its own deposit mode. The further deposit modes
// of a type live in the card ledger's mode tables.
class CardTypeData
{
public:
    CardTypeData() = delete;

    // The deposit mode that holds a package type's opening deposit: listed
    // first as the default, never among the further modes the shop edits.
    static constexpr int kOpeningMode = 2;

    // One record of a record set as the shop sent it: a null cell is absent.
    using Record = QHash<QString, QString>;

    // The card ledger's run (login, one transaction, refusals as replies)
    // with this file's tables made sure of.
    static QString run(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work);
    // The ledger's read (a snapshot beside the writes, no lock), the card
    // type tables made once per run.
    static QString read(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work);
    // The shop the generic call acts for: the session's own shop (the shop
    // program sends 0 with its generic calls), which nShopID may name.
    static qint64 shopOf(const SoapCall &call);
    // Every record of a RecordSet element, cells read by their length.
    static QList<Record> records(const QDomElement &recordSet);
    // The type's shop; refuses "卡类型不存在" for an unknown type.
    static qint64 typeShop(const QSqlDatabase &db, qint64 cardTypeId);
    // A number of a record; empty or absent counts as 0.
    static double number(const Record &r, const char *name);
};

} // namespace quellix
