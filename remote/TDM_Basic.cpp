/*
 * Supplies two heartbeat settings, one from a database row and one from the ini file, and fetches
 * the shop's details through the remote call. Each setting falls back to a constant when it is
 * missing or not an integer, and a text that fails to parse is logged. The details arrive as XML
 * whose first row set is loaded into a table of four text fields. The overload that answers one
 * shop wraps the table-filling one, using a table of its own.
 */
#include "TDM_Basic.h"

#include "IGenericRemoteCall.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/data/Tvx_XMLTools.h"

namespace quellix {
namespace {
constexpr int kDefaultIntervalSec = 30;
constexpr int kDefaultMaxSec = 60;
} // namespace

TDM_Basic::TDM_Basic(DbConnection &db, IniFile config, IGenericRemoteCall &call, LogSink log)
    : m_db(db), m_config(std::move(config)), m_log(std::move(log)), m_call(call)
{
    addShopDetailFields(m_shopDetails);
    m_shopDetails.open();
}

void TDM_Basic::addShopDetailFields(MemTable &d)
{
    // One field list serves both the member table and the per-call table, so either can take the
    // same row set.
    for (const char *name : {"vhrShopName", "vhrRelaMan", "vhrRelaPhone", "vhrRelaAddress"})
        d.addField(QString::fromLatin1(name), FieldType::String, 20);
}

void TDM_Basic::log(const QString &text) const
{
    if (m_log)
        m_log(text);
}

int TDM_Basic::GetHeartbeatIntervalSec()
{
    int value = kDefaultIntervalSec;
    QSqlQuery q = m_db.query(QStringLiteral("Select vhrValue From BasicData_SystemProfile Where intID=903"));
    if (q.next()) {
        const QString text = q.value(0).toString();
        bool ok = false;
        const int read = text.trimmed().toInt(&ok);
        if (ok) {
            value = read;
        } else {
            // A hand-edited row must not stop the program from starting.
            log(QStringLiteral("Setting 903 DoHeartbeat_Time '%1' is not an integer: the heartbeat interval is %2 s")
                    .arg(text)
                    .arg(kDefaultIntervalSec));
        }
    } else {
        m_db.exec(QStringLiteral("Insert Into BasicData_SystemProfile (intID,vhrCategory,vhrKey,vhrValue,vhrValue1,"
                                 "vhrExplanation,bitReadOnly,bitIsSystem) Values (?,?,?,?,?,?,?,?)"),
                  {903, QStringLiteral("System"), QStringLiteral("DoHeartbeat_Time"), QString::number(kDefaultIntervalSec),
                   QString(), QString(), 1, 1});
    }
    // The floor applies to whatever was read: "5" or "-3" gives 10, "45" stays 45. The stored row
    // is not corrected.
    return value > 9 ? value : 10;
}

int TDM_Basic::GetSvrHeartbeatMaxSec() const
{
    const QString text = m_config.read(QStringLiteral("Online"), QStringLiteral("SvrHearbeatMaxSec"), QStringLiteral("0"));
    if (text.isEmpty() || text == QLatin1String("0"))
        return kDefaultMaxSec;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        log(QStringLiteral("config.ini [Online] SvrHearbeatMaxSec '%1' is not an integer: the limit is %2 s")
                .arg(text)
                .arg(kDefaultMaxSec));
        return kDefaultMaxSec;
    }
    return value;
}

void TDM_Basic::GetShopDetails(MemTable &d)
{
    d.close();
    d.open();
    const QDomDocument doc = m_call.CommonRemoteCall(QStringLiteral("shop_getshopdetails"), QString());
    // The row set is the first element under Rows, whatever its tag. Qt answers a null element for
    // a child of a null element, so a reply without Rows just leaves D without loaded rows.
    const QDomElement recordSet = doc.documentElement().firstChildElement(QStringLiteral("Rows")).firstChildElement();
    if (!recordSet.isNull())
        Tvx_XMLTools::LoadDataSetFromXml(recordSet, d);
}

// The shop id is ignored, as the request carries no argument. No rows gives nullopt, while a
// failed call raises.
std::optional<IShopDetailsSource::ShopDetails> TDM_Basic::GetShopDetails(int)
{
    MemTable d;
    addShopDetailFields(d);
    d.open();
    GetShopDetails(d);
    if (d.rowCount() == 0)
        return std::nullopt;
    d.first();
    const auto text = [&d](const char *name) { return d.value(QString::fromLatin1(name)).toString(); };
    return ShopDetails{text("vhrShopName"), text("vhrRelaMan"), text("vhrRelaPhone"), text("vhrRelaAddress")};
}

} // namespace quellix
