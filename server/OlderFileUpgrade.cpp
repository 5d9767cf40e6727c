#include "OlderFileUpgrade.h"

#include "ChainScope.h"
#include "GuessLimiter.h"
#include "MemberServiceData.h"
#include "SMSServiceStore.h"
#include "ServerNames.h"
#include "ServerStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace quellix {
namespace {

using D = MemberServiceData;

const char *kDoneKey = "Upgrade.FirstUseRecordsSetAside";

bool tableExists(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {table});
    return q.next();
}

void ensureCandidates(const QSqlDatabase &db)
{
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrUpgradeCandidates (Kind TEXT NOT NULL, Name TEXT NOT NULL"
                               " COLLATE NOCASE, Chain TEXT COLLATE NOCASE, PRIMARY KEY (Kind, Name))"));
}

} // namespace

QStringList OlderFileUpgrade::run(ServerStore &store)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        QStringList said;
        if (!tableExists(db, QStringLiteral("SvrShopChains")) || !store.value(QString::fromLatin1(kDoneKey)).isEmpty())
            return said;
        QStringList pictures;
        QString texts;
        // The member records name pictures as the shops wrote them: matched
        // to the pictures under their one form.
        keyPictures(store);
        ChainScope::ensureTables(db);
        ensureCandidates(db);
        ServerStore::inSavepoint(db, QStringLiteral("OlderFileUpgrade"), [&] {
            // The shop numbers the old rule gave: candidates only.
            D::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrUpgradeCandidates (Kind, Name, Chain)"
                                       " SELECT 'shop', CAST(ShopID AS TEXT), Chain FROM SvrShopChains"));
            // The serials the old rule gave: set aside, so that no chain
            // keeps one it only named first.
            D::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrUpgradeCandidates (Kind, Name, Chain)"
                                       " SELECT 'serial', substr(vhrKey, 8, length(vhrKey) - 13), vhrValue FROM ServerValues"
                                       " WHERE vhrKey LIKE 'Serial.%.Chain'"));
            D::exec(db, QStringLiteral("DELETE FROM ServerValues WHERE vhrKey LIKE 'Serial.%.Chain'"));
            pictures = ownPictures(store, db);
            texts = ownTexts(store, db);
            store.setValue(QString::fromLatin1(kDoneKey), QStringLiteral("1"));
        });
        said << QStringLiteral("quellix-server: this data file was kept by an older server, which gave shop numbers and"
                               " serials to whichever chain named them first; none of them is taken as a record");
        QSqlQuery a = D::exec(db, QStringLiteral("SELECT vhrUserName FROM ShopAccounts WHERE vhrUserName NOT IN"
                                                 " (SELECT UserName FROM SvrShopAccounts) ORDER BY vhrUserName"));
        while (a.next())
            said << QStringLiteral("quellix-server: account %1 has no shop number (quellix-server --record-shop %1=<number>)")
                        .arg(a.value(0).toString());
        said << pictures;
        if (!texts.isEmpty())
            said << texts;
        said << candidates(store);
        return said;
    });
}

QStringList OlderFileUpgrade::reformSerials(ServerStore &store)
{
    const QString markKey = QStringLiteral("Store.NameForm.Serials");
    if (store.value(markKey) == QLatin1String(ServerNames::FormMark))
        return {};
    // What each kept value is and its key's serial: the key is made again
    // from the serial's form, the values are read and the forms made before
    // the store's lock is taken (the store is not serving yet).
    struct Kept
    {
        QString oldKey, value;
    };
    const QString serialPrefix = QStringLiteral("Serial."), protectPrefix = QStringLiteral("ClientAccess.Protect.");
    QHash<QString, QList<Kept>> byNewKey;
    QStringList dropped;
    store.withSnapshot([&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT vhrKey, vhrValue FROM ServerValues WHERE vhrKey LIKE 'Serial.%'"
                                                 " OR vhrKey LIKE 'ClientAccess.Protect.%.%'"));
        while (q.next()) {
            const QString key = q.value(0).toString();
            QString newKey;
            if (key.startsWith(serialPrefix, Qt::CaseInsensitive)) {
                // A shop's record of its last log-in, or a serial's chain.
                const bool chainRecord = key.endsWith(QStringLiteral(".Chain"), Qt::CaseInsensitive)
                    && !key.contains(QStringLiteral(".Owner."), Qt::CaseInsensitive);
                const QString serial = GuessLimiter::serialKey(key.mid(serialPrefix.size(), key.size() - serialPrefix.size() - 6));
                if (chainRecord && !serial.isEmpty())
                    newKey = serialPrefix + serial + QStringLiteral(".Chain");
            } else {
                const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
                const QString serial = GuessLimiter::serialKey(key.mid(protectPrefix.size(), dot - protectPrefix.size()));
                if (!serial.isEmpty())
                    newKey = protectPrefix + serial + key.mid(dot);
            }
            if (newKey.isEmpty())
                dropped << key;
            else
                byNewKey[newKey] << Kept{key, q.value(1).toString()};
        }
    });
    QStringList said;
    QList<QPair<QString, QString>> kept;
    for (auto it = byNewKey.cbegin(); it != byNewKey.cend(); ++it) {
        const QList<Kept> &spellings = it.value();
        // A chain is named as the store keeps it; a password, a phone or a
        // count is what it is, letter for letter.
        const bool chain = it.key().startsWith(serialPrefix);
        bool agree = true;
        for (const Kept &k : spellings)
            agree = agree
                && (chain ? ServerNames::sameKept(k.value, spellings.first().value) : k.value == spellings.first().value);
        for (const Kept &k : spellings)
            if (k.oldKey != it.key() || !agree)
                dropped << k.oldKey;
        if (agree) {
            kept << qMakePair(it.key(), spellings.first().value);
            continue;
        }
        QStringList keys;
        for (const Kept &k : spellings)
            keys << k.oldKey;
        keys.sort();
        said << QStringLiteral("quellix-server: an older server kept %1 apart, which are one serial's %2 now, with values that"
                               " differ; none of them is kept (--assign-serial gives a serial to a chain again, and a"
                               " serial's owner sets its protection password again)")
                    .arg(keys.join(QStringLiteral(", ")), it.key());
    }
    std::sort(said.begin(), said.end());
    std::sort(dropped.begin(), dropped.end());
    dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
    // The cloud files' serials, each made again by its form once.
    QList<QPair<qint64, QString>> files;
    store.withSnapshot([&](const QSqlDatabase &db) {
        if (!tableExists(db, QStringLiteral("CA_CloudFiles")))
            return;
        for (QSqlQuery q = D::exec(db, QStringLiteral("SELECT intUploadID, vhrSerialNumber FROM CA_CloudFiles")); q.next();)
            if (const QString serial = GuessLimiter::serialKey(q.value(1).toString()); serial != q.value(1).toString())
                files << qMakePair(q.value(0).toLongLong(), serial);
    });
    store.withDatabase([&](const QSqlDatabase &db) {
        ServerStore::keyAgainInSavepoint(db, QStringLiteral("SerialsKeyed"), markKey, [&] {
            for (const QString &key : std::as_const(dropped))
                D::exec(db, QStringLiteral("DELETE FROM ServerValues WHERE vhrKey=? COLLATE BINARY"), {key});
            for (const auto &[key, value] : std::as_const(kept))
                D::exec(db, QStringLiteral("INSERT OR REPLACE INTO ServerValues (vhrKey, vhrValue) VALUES (?, ?)"), {key, value});
            // A file whose serial is none today is no serial's.
            for (const auto &[id, serial] : std::as_const(files))
                D::exec(db, QStringLiteral("UPDATE CA_CloudFiles SET vhrSerialNumber=? WHERE intUploadID=?"), {serial, id});
        });
    });
    return said;
}

void OlderFileUpgrade::ensurePictureOwners(const QSqlDatabase &db)
{
    D::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SvrCommandImages (Name TEXT PRIMARY KEY COLLATE NOCASE,"
                               " ShopID INTEGER NOT NULL)"));
}

QString OlderFileUpgrade::picturesFolder(const ServerStore &store)
{
    return QFileInfo(store.filePath()).dir().filePath(QStringLiteral("CommandImages"));
}

QString OlderFileUpgrade::pictureName(const QString &given)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{16}\\.jpg$"));
    const QString name = ServerNames::canonical(given);
    return form.match(name).hasMatch() ? name : QString();
}

void OlderFileUpgrade::keyPictures(ServerStore &store)
{
    store.ensureOnce("PictureNames", [&](const QSqlDatabase &db) {
        ensurePictureOwners(db);
        QDir folder(picturesFolder(store));
        QHash<QString, QStringList> named;
        for (const QString &file : folder.entryList(QDir::Files, QDir::Name))
            if (const QString name = pictureName(file); !name.isEmpty())
                named[name] << file;
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            const QString &name = it.key();
            const QStringList &files = it.value();
            if (files.size() == 1 && files.first() == name)
                continue;
            if (files.size() == 1) {
                // Its record goes with it (the older record's name compares
                // as NOCASE did; a full-width one was never recorded).
                if (!QFile::rename(folder.filePath(files.first()), folder.filePath(name)))
                    continue;
                D::exec(db, QStringLiteral("UPDATE SvrCommandImages SET Name=? WHERE Name=?"), {name, files.first()});
                continue;
            }
            folder.mkpath(QStringLiteral("Held"));
            for (const QString &file : files)
                QFile::rename(folder.filePath(file), folder.filePath(QStringLiteral("Held/") + file));
        }
        // A record kept under another spelling than its picture's form.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT Name FROM SvrCommandImages WHERE Name<>quellix_name_key(Name) COLLATE BINARY"));
        QStringList others;
        while (q.next())
            others << q.value(0).toString();
        q.finish();
        for (const QString &other : std::as_const(others))
            if (const QString name = pictureName(other); !name.isEmpty())
                D::exec(db, QStringLiteral("UPDATE OR IGNORE SvrCommandImages SET Name=? WHERE Name=?"), {name, other});
    });
}

QStringList OlderFileUpgrade::heldPictures(const ServerStore &store)
{
    const QDir held(QDir(picturesFolder(store)).filePath(QStringLiteral("Held")));
    QHash<QString, QStringList> named;
    for (const QString &file : held.entryList(QDir::Files, QDir::Name))
        named[pictureName(file)] << file;
    QStringList said;
    for (const QString &file : held.entryList(QDir::Files, QDir::Name)) {
        QStringList others = named.value(pictureName(file));
        others.removeOne(file);
        said << QStringLiteral("quellix-server: picture %1 is held: its name is one with picture %2 once case and width are folded,"
                               " so neither is served; both are kept in %3")
                    .arg(file, others.join(QStringLiteral(", ")), QDir::toNativeSeparators(held.path()));
    }
    return said;
}

// The older server kept no record of who put a picture up: its owner is the
// shop of the one member or member log that names it; the rest wait for the
// operator (--picture-owner), listed among the candidates.
QStringList OlderFileUpgrade::ownPictures(ServerStore &store, const QSqlDatabase &db)
{
    QStringList said;
    ensurePictureOwners(db);
    const bool members = tableExists(db, QStringLiteral("SvrMembers"));
    const bool logs = tableExists(db, QStringLiteral("SvrMemberLogs"));
    const QStringList names = QDir(picturesFolder(store)).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (pictureName(name) != name || D::exec(db, QStringLiteral("SELECT 1 FROM SvrCommandImages WHERE Name=?"), {name}).next())
            continue;
        QStringList naming;
        if (members)
            naming << QStringLiteral("SELECT ShopID FROM SvrMembers WHERE quellix_name_key(MainImage)=? OR quellix_name_key(SketchImage)=?");
        if (logs)
            naming << QStringLiteral("SELECT ShopID FROM SvrMemberLogs WHERE quellix_name_key(MainImage)=?"
                                     " OR quellix_name_key(SketchImage)=?");
        QList<qint64> shops;
        if (!naming.isEmpty()) {
            QSqlQuery q = D::exec(db, QStringLiteral("SELECT DISTINCT ShopID FROM (") + naming.join(QStringLiteral(" UNION "))
                                          + QStringLiteral(") WHERE ShopID > 0"),
                                  QVariantList(naming.size() * 2, name));
            while (q.next())
                shops << q.value(0).toLongLong();
        }
        if (shops.size() == 1) {
            D::exec(db, QStringLiteral("INSERT OR IGNORE INTO SvrCommandImages (Name, ShopID) VALUES (?, ?)"), {name, shops.first()});
            said << QStringLiteral("quellix-server: picture %1 is shop %2's (its member's record names it)").arg(name).arg(shops.first());
        }
    }
    return said;
}

// Every picture kept is recorded with its shop as it is put up: one without
// a record is the older server's, nobody's until the operator gives it.
QStringList OlderFileUpgrade::unownedPictures(const ServerStore &store, const QSqlDatabase &db)
{
    QStringList said;
    if (!tableExists(db, QStringLiteral("SvrCommandImages")))
        return said;
    const QStringList names = QDir(picturesFolder(store)).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    // Only the names the server gives pictures (16 hex digits), which the
    // operator's command takes.
    for (const QString &name : names)
        if (pictureName(name) == name
            && !D::exec(db, QStringLiteral("SELECT 1 FROM SvrCommandImages WHERE Name=?"), {name}).next())
            said << QStringLiteral("quellix-server: picture %1 has no owner (quellix-server --picture-owner %1=<shop>)").arg(name);
    return said;
}

// Texts the older server sent were kept without the chain that paid them.
// It sent only on a session of a chain's serial, so a file that holds one
// chain sent all of them for that chain; the serials it gave are no record,
// so where it holds several, nothing it kept tells which, and the operator
// says (--old-texts). The line to say, '' when none was counted.
QString OlderFileUpgrade::ownTexts(const ServerStore &store, const QSqlDatabase &db)
{
    if (!tableExists(db, QStringLiteral("SMS_Sent")))
        return QString();
    QStringList chains;
    QSqlQuery a = D::exec(db, QStringLiteral("SELECT vhrUserName FROM ShopAccounts"));
    while (a.next()) {
        const QString chain = ChainScope::chainOfAccount(store, a.value(0).toString());
        if (!chains.contains(chain, Qt::CaseInsensitive))
            chains << chain;
    }
    if (chains.size() != 1)
        return QString();
    SMSServiceStore::ensureTables(db);
    const int counted = D::exec(db, QStringLiteral("UPDATE SMS_Sent SET vhrChain=? WHERE ifnull(vhrChain, '')=''"), {chains.first()})
                            .numRowsAffected();
    if (counted <= 0)
        return QString();
    return QStringLiteral("quellix-server: %1 texts the older server sent are counted for the chain of %2, the file's one chain")
        .arg(counted)
        .arg(chains.first());
}

// The older server's texts no chain is known for: the operator says (--old-texts).
QStringList OlderFileUpgrade::oldTexts(const QSqlDatabase &db)
{
    if (!tableExists(db, QStringLiteral("SMS_Sent")))
        return {};
    SMSServiceStore::ensureTables(db);
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT intBatch, count(*), min(dtmSendTime), max(dtmSendTime) FROM SMS_Sent"
                                             " WHERE ifnull(vhrChain, '')='' GROUP BY intBatch ORDER BY intBatch"));
    QStringList said;
    while (q.next())
        said << QStringLiteral("quellix-server: texts of batch %1 (%2, %3 to %4) have no chain (quellix-server --old-texts %1-%1=<user>)")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    return said;
}

QStringList OlderFileUpgrade::candidates(ServerStore &store)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        QStringList out;
        if (!tableExists(db, QStringLiteral("SvrUpgradeCandidates")))
            return out;
        // Only what is still no record: a number or serial the operator
        // has given since is no candidate any more.
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT c.Kind, c.Name, c.Chain FROM SvrUpgradeCandidates c"
                                                 " WHERE NOT (c.Kind='shop' AND CAST(c.Name AS INTEGER) IN (SELECT ShopID FROM SvrShopAccounts))"
                                                 " AND NOT (c.Kind='serial' AND EXISTS (SELECT 1 FROM ServerValues v"
                                                 " WHERE v.vhrKey='Serial.' || upper(c.Name) || '.Chain'))"
                                                 " ORDER BY c.Kind, c.Chain, CAST(c.Name AS INTEGER), c.Name"));
        while (q.next())
            out << QStringLiteral("quellix-server: candidate %1 %2 for the chain of %3 (the older server's first use; not recorded)")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // What the operator has not given yet stays listed after the first
        // start, for one who missed what it said.
        out << unownedPictures(store, db) << oldTexts(db);
        return out;
    }) + oldShopKeys(store);
}

QStringList OlderFileUpgrade::oldShopKeys(ServerStore &store)
{
    return store.withDatabase([&](const QSqlDatabase &db) {
        ChainScope::ensureTables(db);
        const bool oneForAll = !store.value(QStringLiteral("UpLoad.Key")).isEmpty();
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT a.ShopID, a.UserName FROM SvrShopAccounts a"
                                                 " WHERE NOT EXISTS (SELECT 1 FROM ServerValues d"
                                                 "  WHERE d.vhrKey='UpLoad.KeyDigest.' || a.ShopID AND d.vhrValue<>'')"
                                                 " AND (? OR EXISTS (SELECT 1 FROM ServerValues k"
                                                 "  WHERE k.vhrKey='UpLoad.Key.' || a.ShopID AND k.vhrValue<>''))"
                                                 " ORDER BY a.ShopID"),
                              {oneForAll});
        QStringList out;
        while (q.next())
            out << QStringLiteral("quellix-server: shop %1 (%2) sends the older server's key, which is refused;"
                                  " make it one (quellix-server --make-shop-key %1)")
                       .arg(q.value(0).toString(), q.value(1).toString());
        return out;
    });
}

} // namespace quellix
