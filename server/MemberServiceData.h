#pragma once

#include "SoapCall.h"

#include <QDomElement>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <QXmlStreamWriter>

#include <functional>
#include <stdexcept>

namespace quellix {

class ServerStore;

// The member services' own tables in the stand-in's SQLite file (members,
// their logs and reminders, cards with their accounts, card types, credit
// accounts, points and fingerprint templates) and the record shapes the
// services exchange: a record is an element whose children carry their value
// in the attribute "Value", and a reply lists them under "Rows".
class MemberServiceData
{
public:
    MemberServiceData() = delete;

    // Refuses a request of a shop that is not logged in, and makes sure the
    // tables exist.
    static ServerStore &open(const SoapCall &call);
    // The member tables made or brought up to date on a connection, for
    // whoever writes them outside a request (the operator's commands).
    static void ensureTables(const QSqlDatabase &db);
    // The web account of the shop whose request open() let in on this
    // thread: what the card bookings of the request are made for.
    static QString requestShop();
    // One statement with bound values; raises the fault text on an error.
    static QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    // Adds a column to a table kept before the column was, e.g.
    // ensureColumn(db, "SvrCards", "ShopUser TEXT DEFAULT ''"). Both are our
    // own names, never outside input.
    static void ensureColumn(const QSqlDatabase &db, const char *table, const char *column);
    // Runs work on a snapshot of the store beside the writes, without the
    // store's lock, with the caller's shops known to it: for the reads of an
    // operation that only reads.
    static QString read(const SoapCall &call, const std::function<QString(const QSqlDatabase &db)> &work);
    static qint64 readNumber(const SoapCall &call, const std::function<qint64(const QSqlDatabase &db)> &work);
    // The first value of a query's first row (0 when none), opening the store.
    static int scalar(const SoapCall &call, const QString &sql, const QVariantList &values);
    // The rows of a query as a reply (rowsDocument), opening the store.
    static QString rows(const SoapCall &call, const QString &sql, const QVariantList &values);
    // The rows of a query as "<Data><Rows><Row><Field Value=.../>...</Row></Rows></Data>".
    static QString rowsDocument(QSqlQuery &query);
    // The fields of a record sent by the shop (child name -> Value): one Row,
    // alone in its Rows, of fields that hold no elements; anything else
    // raises "记录内容有误".
    static QHash<QString, QString> readRecord(const QString &xml);
    // The one record of the record set a shop sends in the one Row of its
    // Rows ("<Data><Rows><Row><RecordSet>"); anything else raises the same.
    static QHash<QString, QString> readRowRecordSet(const QString &xml);
    // "<Result><Rows><Name Value=.../>...</Rows></Result>", the shape of the
    // card-account replies.
    static QString valueRows(const QList<QPair<QString, QString>> &values);
    static QString number(double value);
    // Appends the rows of a query as a record set ("RecordSet" with Fields and
    // Records, cells "index,length,value;") under parent.
    static void appendRecordSet(QDomElement parent, QSqlQuery &query);
    // The same record set written as it is read: `count` is its number of
    // rows (the set names it before them), `afterRecord` runs after each row
    // and stops the writing when it answers false; false then.
    static bool writeRecordSet(QXmlStreamWriter &w, QSqlQuery &query, qint64 count, const std::function<bool()> &afterRecord);
    // The same set written a piece at a time: its head (the first `fields`
    // fields of `shape`, and `count`), opening its Records element; then one
    // record's text per row (recordCells); the caller closes both elements.
    static void writeRecordSetHead(QXmlStreamWriter &w, const QSqlRecord &shape, int fields, qint64 count);
    static QString recordCells(const QSqlQuery &query, int fields);
    // The records of a RecordSet element sent by the shop (field name ->
    // value; a null cell leaves its field out). Cells are read by their
    // length; a malformed record ends the reading there, keeping what was
    // read of it, and sets *ok false.
    static QList<QHash<QString, QString>> readRecordSet(const QDomElement &set, bool *ok = nullptr);
    // The rows of a query as a record-set reply: the declaration, a root
    // "Data", its first child "Result" and in it the RecordSet.
    static QString recordSetReply(const SoapCall &call, const QString &sql, const QVariantList &values);
    static QString recordSetDocument(QSqlQuery &query);
    // The value of a look-up's parameter (names without case); '' when absent.
    static QString lookUpValue(const QString &lookUp, const QString &name);

    // A write over several rows: rolled back unless committed.
    class Transaction
    {
    public:
        explicit Transaction(QSqlDatabase db) : m_db(std::move(db)) { m_db.transaction(); }
        ~Transaction()
        {
            if (!m_committed)
                m_db.rollback();
        }
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        // Raises SQLite's own text when the commit failed (a full disk):
        // nothing of the write stands then, and the request must not be
        // answered as done.
        void commit()
        {
            if (!m_db.commit())
                throw std::runtime_error(m_db.lastError().text().toStdString());
            m_committed = true;
        }

    private:
        QSqlDatabase m_db;
        bool m_committed = false;
    };
};

} // namespace quellix
