/*
 * Loads and saves the shop's record, which is split over two stores: contact data and shop number
 * sit in table UseCompany, the online account in secrets.ini. Loading reads the row with the
 * lowest intID and then takes the account from the secrets, falling back to the row's old columns.
 * Saving checks the account, writes the secrets, then the row, and puts the secrets back if the
 * row fails. Both directions pick the row by the same ordering, so they work on the same one.
 */
#include "TDM_Model_UseCompany.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/sys/Secrets.h"
#include "core/tools/USecuryity.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

namespace {

// True when secrets.ini gives the value back unchanged.
bool survivesStorage(const QString &value)
{
    // loadAccountValue trims what it reads, so a value with blanks around it would come back
    // shorter than it was saved.
    if (value != value.trimmed())
        return false;
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return false;
    // Encoding and decoding again shows whether the code page holds each character; one it lacks
    // comes back different and the value is refused.
    return GbkCodec::decode(GbkCodec::encode(value)) == value;
}

} // namespace

// The secret wins whenever it is not empty. The table column is unscrambled only when there is no
// secret and the column still holds text.
QString TDM_Model_UseCompany::loadAccountValue(const char *secretName, const QString &column) const
{
    const QString stored = m_secrets.value(QLatin1String(secretName), QString());
    if (!stored.isEmpty() || column.isEmpty())
        return stored.trimmed();
    // A row from before the account moved to secrets.ini keeps it scrambled.
    return USecuryity::DecodeStr(column, m_secrets.value(QLatin1String(Secrets::ProtectKey))).trimmed();
}

void TDM_Model_UseCompany::LoadShopInfo()
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrFax, vhrEMail, "
                                            "intShopID, vhrWebUserName, vhrWebPassword from UseCompany order by intID limit 1"));
    QString webUser, webPassword;
    if (q.next()) {
        intID = q.value(0).toInt();
        vhrCode = q.value(1).toString();
        vhrName = q.value(2).toString();
        vhrAddress = q.value(3).toString();
        vhrLinkMan = q.value(4).toString();
        vhrLinkTel = q.value(5).toString();
        vhrFax = q.value(6).toString();
        vhrEMail = q.value(7).toString();
        intShopID = q.value(8).toInt();
        webUser = q.value(9).toString();
        webPassword = q.value(10).toString();
    } else {
        // Resetting each field matters when the object is loaded a second time: without it the
        // values of an earlier load would stay.
        intID = 0;
        vhrCode.clear();
        vhrName.clear();
        vhrAddress.clear();
        vhrLinkMan.clear();
        vhrLinkTel.clear();
        vhrFax.clear();
        vhrEMail.clear();
        intShopID = 0;
    }
    vhrWebUserName = loadAccountValue(Secrets::WebUserName, webUser);
    vhrWebPassword = loadAccountValue(Secrets::WebPassword, webPassword);
    m_loaded = true;
}

void TDM_Model_UseCompany::SaveShopInfo(const QList<std::pair<QString, QString>> &withAccount)
{
    // Runs before anything is written, so a refused value leaves both stores untouched. Empty
    // values skip the check: a shop may have no account.
    for (const QString *value : {&vhrWebUserName, &vhrWebPassword}) {
        if (!value->isEmpty() && !survivesStorage(*value))
            throw Exception(QStringLiteral("解码错误"));
    }
    // The account first, name and password (and what goes with them) in one
    // replacement of secrets.ini: when it cannot be written neither changes
    // and the row stays as it was.
    QList<std::pair<QString, QString>> values{{QLatin1String(Secrets::WebUserName), vhrWebUserName},
                                              {QLatin1String(Secrets::WebPassword), vhrWebPassword}};
    values += withAccount;
    // Remembers the present value of each entry about to be replaced. An entry that does not exist
    // yet is remembered as empty text and is put back as such.
    QList<std::pair<QString, QString>> before;
    for (const auto &[name, value] : values)
        before.append({name, m_secrets.value(name, QString())});
    m_secrets.setValues(values);
    try {
        saveRow();
    } catch (...) {
        // The row stayed as it was: so does the account it goes with.
        try {
            m_secrets.setValues(before);
        } catch (const std::exception &e) {
            qWarning("The shop's account could not be put back after the shop record failed: %s", e.what());
        }
        throw;
    }
}

void TDM_Model_UseCompany::saveRow()
{
    // An empty name is stored as a single blank.
    const QString name = vhrName.isEmpty() ? QStringLiteral(" ") : vhrName;
    DbTransaction tx(m_db);
    const QVariant id = m_db.scalar(QStringLiteral("select intID from UseCompany order by intID limit 1"));
    const QVariantList values{vhrCode, name, vhrAddress, vhrLinkMan, vhrLinkTel, vhrFax, vhrEMail, intShopID};
    if (id.isNull()) {
        // The account columns are emptied here and in the update below. A scrambled copy left
        // there would be picked up again by loadAccountValue once the secret is empty.
        m_db.exec(QStringLiteral("insert into UseCompany (vhrCode, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrFax, vhrEMail, "
                                 "intShopID, vhrWebUserName, vhrWebPassword) values (?, ?, ?, ?, ?, ?, ?, ?, '', '')"),
                  values);
        intID = static_cast<int>(m_db.lastInsertId());
    } else {
        QVariantList withId = values;
        withId.append(id);
        m_db.exec(QStringLiteral("update UseCompany set vhrCode=?, vhrName=?, vhrAddress=?, vhrLinkMan=?, vhrLinkTel=?, vhrFax=?, "
                                 "vhrEMail=?, intShopID=?, vhrWebUserName='', vhrWebPassword='' where intID=?"),
                  withId);
        intID = id.toInt();
    }
    tx.commit();
}

} // namespace quellix
