#pragma once

#include "MemTable.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace quellix {

// What SaveDataSetToXml and WriteRecordSet write.
struct RecordSetWriteOptions
{
    // The name map and selection: empty writes every field by its name;
    // otherwise only fields named on the left of an entry ("a" or "a=b",
    // b being the name written).
    QStringList fields;
    // Nulls as "index,-1,;" instead of an empty text (a zero date for dates).
    bool nullMarkers = false;
    // Only the current row, the cursor left where it is.
    bool currentOnly = false;
    // Paging: with count >= 1 only rows fromIndex .. fromIndex+count-1.
    int fromIndex = 0;
    int count = 0;
};

// Reads and writes record-set XML (a table as one RecordSet element with its
// Fields and Records) and the result document every remote reply is (a root
// with Succeed and Cause). Stateless. The DOM forms serve replies and uploads;
// the streaming forms serve big tables.
//
// Record-set XML: <RecordSet version="1.1" Source="delphi-dataset"
// Records="n" Fields="m"><Fields><Field Index="0" Name="intID"
// Type="TIntegerField"/>...</Fields><Records><Record>0,1,7;1,2,剪发;</Record>
// ...</Records></RecordSet>. Dates are written "yyyy-MM-dd HH:mm:ss", other
// values in their text form trimmed of blanks and control characters.
class Tvx_XMLTools
{
public:
    Tvx_XMLTools() = delete;

    using WriteOptions = RecordSetWriteOptions;

    // ---- documents -------------------------------------------------------
    // A document loaded from "<?xml version='1.0' encoding='<encoding>'?><root/>".
    static QDomDocument NewXmlDocument(const QString &rootName, const QString &encoding);
    // Parses XML bytes; a payload that declares GB2312 (or GBK/GB18030) is
    // transcoded from GBK first. Raises quellix::Exception on malformed XML.
    static QDomDocument ParseXml(const QByteArray &bytes);
    static QDomDocument ParseXml(const QString &text);
    // The bytes of a document in the encoding its declaration names (GBK for
    // GB2312/GBK, UTF-8 otherwise).
    static QByteArray XmlToBytes(const QDomDocument &doc);
    // Bytes to text by the declaration (see ParseXml), BOM removed.
    static QString DecodeXmlBytes(const QByteArray &bytes);

    // Steps "A/B/C" from node (a leading "/" starts at the document element of
    // node's document); empty steps are skipped; each step takes the first
    // child element of that name, added when createMissing. A null element
    // when a step is missing. An empty path gives node itself (the document
    // element when node is the document).
    static QDomElement GetNodeByPath(const QDomNode &node, const QString &path, bool createMissing);

    // True when the root's Succeed is true ("true" any case, or a number not
    // 0); false fills cause from the root's Cause. Raises EConvertError when
    // Succeed is missing or neither a boolean word nor a number.
    static bool CheckResult(const QDomDocument &doc, QString &cause);

    // ---- record sets on the DOM -------------------------------------------
    // Adds a RecordSet under node for the table and returns it.
    static QDomElement SaveDataSetToXml(QDomNode node, MemTable &table, const WriteOptions &options = {});
    static QDomElement SaveDataSetToXml(QDomNode node, MemTable &table, const QStringList &fields,
                                        bool nullMarkers, bool currentOnly, int fromIndex, int count);
    // Appends every record (key field intID, no map, append only).
    static void LoadDataSetFromXml(const QDomElement &recordSet, MemTable &table);
    // Reads the records of a RecordSet element into an open table. With a key
    // field and appendOnly false, a record whose key is already in the table
    // edits that row (the key is not rewritten); others are inserted at the
    // current position. Empty cells are skipped; cells of unknown fields or
    // values that do not convert are ignored. A record whose index or length
    // is not a number raises EConvertError: rows posted before stay, the
    // failing one is cancelled.
    static void LoadDataSetFromXmlEx(const QDomElement &recordSet, MemTable &table, const QStringList &fieldMap,
                                     const QString &keyField, bool appendOnly);
    // Makes the table's fields those of the RecordSet (types from the Type
    // class names) and opens it; for tables no module defined beforehand.
    static void DefineFieldsFromXml(const QDomElement &recordSet, MemTable &table);

    // ---- record sets on streams (big tables) -------------------------------
    // Writes one RecordSet element at the writer's position.
    static void WriteRecordSet(QXmlStreamWriter &writer, MemTable &table, const WriteOptions &options = {});
    // The reader stands on a RecordSet start element; reads to its end.
    // Same rules as LoadDataSetFromXmlEx. With defineFields the table takes
    // the RecordSet's fields first.
    static void ReadRecordSet(QXmlStreamReader &reader, MemTable &table, const QStringList &fieldMap,
                              const QString &keyField, bool appendOnly, bool defineFields = false);

    // A whole document "<?xml version='1.0' encoding='utf-8'?><root>
    // <RecordSet .../></root>" of the table, UTF-8 bytes.
    static QByteArray SaveToXmlBytes(MemTable &table, const QString &rootName = QStringLiteral("Data"),
                                     const WriteOptions &options = {});
    // Loads the first RecordSet found in a document (GB2312 payloads
    // transcoded); false when the document holds none.
    static bool LoadFromXmlBytes(const QByteArray &bytes, MemTable &table, const QStringList &fieldMap = {},
                                 const QString &keyField = QString(), bool appendOnly = true,
                                 bool defineFields = false);
};

} // namespace quellix
