#pragma once

#include <QString>

#include <functional>

namespace quellix {

class DbConnection;

// What the start finds out before the modules work over the shop's files:
// the true cause when the database cannot be opened, a failed upgrade, a
// lost secrets.ini.
namespace StartChecks {

// The file is missing, cannot be read as a database, or fails SQLite's
// quick check (read without writing anything, so it works on a full disk
// and in a read-only folder).
bool DatabaseDamaged(const QString &databaseFile);

// What the start says when the database upgrade failed with `failure`.
QString UpgradeFailureText(const QString &failure);

// What the start says when secrets.ini is gone or empty.
QString SecretsLostText(const QString &secretsPath);
// Raises (SecretsLostText) when `secretsPath` is missing or holds no value
// while the database went with one that did; otherwise notes in the
// database that it goes with one. `log` gets a failure to note it.
void CheckSecretsFile(DbConnection &db, const QString &secretsPath, const std::function<void(const QString &)> &log);

} // namespace StartChecks

} // namespace quellix
