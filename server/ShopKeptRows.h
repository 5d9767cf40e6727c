#pragma once

#include "ShopRowFields.h"

#include <QString>

#include <functional>

class QDomDocument;
class QSqlDatabase;

namespace quellix {

struct SoapCall;

// The rows the shops upload, kept per shop under the id this server gave
// them: what the item and the employee uploads share. `ensure` makes the
// tables of the caller's file; table names are always the caller's own.
namespace ShopKeptRows {

using EnsureTables = void (*)(const QSqlDatabase &db);
using StoreRow = std::function<void(const QSqlDatabase &db, const ShopRowFields::Row &row)>;

// The server's id of the shop's row with that uGUID; 0 when there is none.
qint64 idByGuid(const QSqlDatabase &db, const char *table, const QString &shop, const QString &guid);
// The same for the first record of an upload.
qint64 knownByGuid(const SoapCall &call, EnsureTables ensure, const char *table, const QString &shop,
                   const QDomDocument &record);
// Keeps one uploaded row: a delete (action 2) names the row by its uGUID
// (GUID) or, `byServerId`, by the id this server gave it (SGID); an added or
// changed row is stored by `store` under the id the upload answered.
void keepRow(const SoapCall &call, EnsureTables ensure, const QString &shop, int action, const QDomDocument &record,
             qint64 id, const char *table, bool byServerId, const StoreRow &store);

} // namespace ShopKeptRows
} // namespace quellix
