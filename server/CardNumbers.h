#pragma once

#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerNames.h"
#include "ServerStore.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace quellix {

// A card is found by its number's one form (ServerNames::canonical), kept
// beside the number as written in SvrCards.CardKey, never by the number's
// spelling: "É-0001", "é-0001" and "Ｅ\u0301-0001" are one card of a chain,
// and a second card of that form is refused. A store of an older server
// compared numbers under SQLite's NOCASE, which folds ASCII only, so one
// chain may hold two cards whose numbers are one: neither is taken for that
// number (CardHeld), the operator is told, and the shop gives one of them a
// new number (ChangeMemberCard by its id) to settle it.
// (Kept in this header alone: the server's files are compiled in batches
// by their place in the folder, which a new source file would shift.)
class CardNumbers
{
public:
    CardNumbers() = delete;

    // The form a number is bound as in the conditions below, and the one
    // every writer of a number keeps beside it (SvrCards.CardKey). A number
    // longer than a name has no form ('', which no card has): it is bounded
    // by its length as it came before anything is made of it.
    static QString key(const QString &number) { return ServerNames::canonical(number); }
    // The number as it is kept and shown: as the shop wrote it, without the
    // spaces around it. The shop's own mirror finds its cards by the number
    // it wrote, so the server gives back that spelling; only the key is
    // the one form.
    static QString written(const QString &number) { return number.trimmed(); }
    // "<alias>CardKey=? AND <alias>CardHeld=0": the card a number names,
    // for a card verb; bind key(number).
    static QString namedBy(const QString &alias = QString())
    {
        return QStringLiteral("%1CardKey=? AND %1CardHeld=0").arg(alias);
    }
    // "<alias>CardKey=?": any card of the form, a held one too, for whether
    // a number is free; bind key(number).
    static QString takenBy(const QString &alias = QString()) { return QStringLiteral("%1CardKey=?").arg(alias); }

    // The key columns and their index; keys the cards of an older store,
    // holding a chain's cards whose numbers fold to one. Run where the card
    // tables are made. Every statement that writes a number writes its key
    // beside it, made by key() before the store's lock is taken: the
    // triggers an older server keyed a row with made the form inside the
    // store, under the lock, and go.
    static void ensure(const QSqlDatabase &db)
    {
        using D = MemberServiceData;
        D::ensureColumn(db, "SvrCards", "CardKey TEXT");
        D::ensureColumn(db, "SvrCards", "CardHeld INTEGER NOT NULL DEFAULT 0");
        D::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS SvrCardsByKey ON SvrCards (CardKey)"));
        for (const char *trigger : {"SvrCardsKeyedOnInsert", "SvrCardsKeyedOnNumber"})
            D::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger));
        // Keys an older server made (case folded simply, invisible letters
        // kept) are made again by today's form, once per store, never trusted.
        const QString formKey = QStringLiteral("Store.NameForm.Cards");
        QSqlQuery form = D::exec(db, QStringLiteral("SELECT vhrValue FROM ServerValues WHERE vhrKey=?"), {formKey});
        const bool oldForm = !form.next() || form.value(0).toString() != QLatin1String(ServerNames::FormMark);
        form.finish();
        if (!oldForm && !D::exec(db, QStringLiteral("SELECT 1 FROM SvrCards WHERE CardKey IS NULL LIMIT 1")).next())
            return;
        // Cards kept before their key: keyed now, and a chain's cards whose
        // numbers are then one are held, however the older server took them.
        ServerStore::keyAgainInSavepoint(db, QStringLiteral("CardNumbersKeyed"), formKey, [&] {
            if (oldForm)
                D::exec(db, QStringLiteral("UPDATE SvrCards SET CardKey=NULL"));
            keyUnkeyed(db);
            holdOneFormCards(db);
        });
    }

    // Gives each card kept without its key (an older store's) the key of
    // its number, made by key(): once per store, at its upgrade, each
    // number bounded by its length before its form is made.
    static void keyUnkeyed(const QSqlDatabase &db)
    {
        using D = MemberServiceData;
        QList<QPair<qint64, QString>> keys;
        for (QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID, CardNO FROM SvrCards WHERE CardKey IS NULL")); q.next();)
            keys << qMakePair(q.value(0).toLongLong(), key(q.value(1).toString()));
        for (const auto &[id, cardKey] : std::as_const(keys))
            D::exec(db, QStringLiteral("UPDATE SvrCards SET CardKey=? WHERE ID=?"), {cardKey, id});
    }

    // The held cards, as lines for the operator (none normally); the card
    // tables are brought up to date first when the store has them.
    static QStringList held(ServerStore &store)
    {
        using D = MemberServiceData;
        return store.withDatabase([](const QSqlDatabase &db) {
            QStringList lines;
            if (!D::exec(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='SvrCards'")).next())
                return lines;
            D::ensureTables(db);
            QSqlQuery q = D::exec(db, QStringLiteral("SELECT h.ID, h.ShopID, h.CardNO, (SELECT group_concat(o.CardNO || ' (id '"
                                                     " || o.ID || ')', ', ') FROM SvrCards o WHERE o.CardKey=h.CardKey"
                                                     " AND o.ID<>h.ID AND o.CardHeld<>0) FROM SvrCards h WHERE h.CardHeld<>0"
                                                     " ORDER BY h.CardKey, h.ID"));
            while (q.next())
                lines << QStringLiteral("quellix-server: card %1 (id %2) of shop %3 is held: its number is one with card %4 of its"
                                        " chain once case and width are folded, so no card verb finds either by its number; the"
                                        " shop gives one of them a new number (换卡) to settle it")
                             .arg(q.value(2).toString(), q.value(0).toString(), q.value(1).toString(), q.value(3).toString());
            return lines;
        });
    }

private:
    // The chains' cards of an older store whose numbers are one form: every
    // one of them is held. A shop no account has yet is a chain of its own.
    static void holdOneFormCards(const QSqlDatabase &db)
    {
        using D = MemberServiceData;
        ChainScope::ensureTables(db);
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT ID, ShopID, CardKey FROM SvrCards WHERE CardKey IN"
                                                 " (SELECT CardKey FROM SvrCards GROUP BY CardKey HAVING count(*) > 1)"));
        QHash<qint64, QString> chains;
        QHash<QString, QList<qint64>> groups;
        while (q.next()) {
            const qint64 shop = q.value(1).toLongLong();
            if (!chains.contains(shop)) {
                const QString chain = ChainScope::chainOfShop(db, shop);
                chains.insert(shop, chain.isEmpty() ? QStringLiteral("shop %1").arg(shop) : ServerNames::canonical(chain));
            }
            groups[chains.value(shop) + QChar(0) + q.value(2).toString()] << q.value(0).toLongLong();
        }
        q.finish();
        for (const QList<qint64> &ids : std::as_const(groups))
            if (ids.size() > 1)
                for (const qint64 id : ids)
                    D::exec(db, QStringLiteral("UPDATE SvrCards SET CardHeld=1 WHERE ID=?"), {id});
    }
};

} // namespace quellix
