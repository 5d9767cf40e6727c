#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace quellix {

class DbConnection;
class Secrets;

// The shop's own record (the one row of UseCompany) as plain values: its
// name and contact, its shop number on the server (0 = not registered) and
// the online account. The account is kept in secrets.ini, not in the table.
// Created by whoever needs it, loaded or saved, and dropped.
class TDM_Model_UseCompany
{
public:
    TDM_Model_UseCompany(DbConnection &db, Secrets &secrets) : m_db(db), m_secrets(secrets) {}

    // Reads the first row; an empty table gives empty texts and shop number 0.
    void LoadShopInfo();
    // Writes the values into the first row (appending it when the table is
    // empty). Raises "解码错误", writing nothing, when an account value would
    // not come back from storage as it is (surrounding blanks, line breaks,
    // characters the code page cannot hold).
    // `withAccount`: further values of secrets.ini that belong with the
    // account (the shop's keys), written in the same replacement. When the
    // row cannot be written the values are put back as they were.
    void SaveShopInfo(const QList<std::pair<QString, QString>> &withAccount = {});
    bool Loaded() const { return m_loaded; }

    int intID = 0;
    QString vhrCode, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrFax, vhrEMail;
    int intShopID = 0;
    QString vhrWebUserName, vhrWebPassword;

private:
    void saveRow();
    QString loadAccountValue(const char *secretName, const QString &column) const;

    DbConnection &m_db;
    Secrets &m_secrets;
    bool m_loaded = false;
};

} // namespace quellix
