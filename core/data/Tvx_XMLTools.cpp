/*
 * Turns in-memory tables into record-set XML and back, over a DOM tree or over streams. Both
 * writers choose fields and rows through the same helpers and pack a record's cells into one text.
 * Both readers give a RecordLoader the field list first and the record texts after it, since cells
 * carry only an index that the field list ties to a column. Bytes are taken as GBK or UTF-8
 * according to the XML declaration. Writing more than the current record moves the table's cursor,
 * and loading posts its rows while the table's controls are disabled.
 */
#include "Tvx_XMLTools.h"

#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"
#include "core/tools/GbkCodec.h"
#include "core/tools/InputLimits.h"
#include "RecordSetCells.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <memory>
#include <vector>

namespace quellix {
namespace {

// kRecords and kFields name both the child elements of a RecordSet and its two count attributes,
// so changing either changes both places.
const QString kRecordSet = QStringLiteral("RecordSet");
const QString kFields = QStringLiteral("Fields");
const QString kField = QStringLiteral("Field");
const QString kRecords = QStringLiteral("Records");
const QString kRecord = QStringLiteral("Record");

// The encoding named in the XML declaration at the head of the bytes, '' when
// none is named.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    // Only the first 256 bytes are searched; a declaration that does not close within them counts
    // as naming no encoding.
    const QByteArray head = bytes.left(256);
    if (!head.startsWith("<?xml") && !head.startsWith("\xEF\xBB\xBF<?xml"))
        return QByteArray();
    const qsizetype end = head.indexOf("?>");
    if (end < 0)
        return QByteArray();
    const QByteArray decl = head.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return QByteArray();
    // 8 is the length of "encoding". From there blanks and "=" are passed over up to the opening
    // quote, so encoding = "GBK" yields gbk.
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '='))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return QByteArray();
    const char quote = decl[i];
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0)
        return QByteArray();
    return decl.mid(i + 1, close - i - 1).trimmed().toLower();
}

// Expects a trimmed, lower-case name, as declaredEncoding returns it; the QString overload brings
// its argument into that form first.
bool isGbkName(const QByteArray &enc)
{
    return enc == "gb2312" || enc == "gbk" || enc == "gb18030" || enc == "cp936" || enc == "x-gbk";
}

bool isGbkName(const QString &enc)
{
    return isGbkName(enc.trimmed().toLower().toLatin1());
}

// Which rows a write covers and how the cursor is left.
std::vector<int> rowsToWrite(MemTable &table, const Tvx_XMLTools::WriteOptions &o)
{
    std::vector<int> rows;
    if (!table.isActive())
        return rows;
    // This branch leaves the cursor where it is. The -1 it stores is no row number but tells
    // appendRecordText to read the current record.
    if (o.currentOnly) {
        if (table.isEditing() || table.currentRow() >= 0)
            rows.push_back(-1); // the current record, read through value()
        return rows;
    }
    table.first();
    const int n = table.rowCount();
    int from = 0, to = n;
    // A count below 1 writes all rows and ignores fromIndex. With 10 rows, fromIndex 8 and count 5
    // give rows 8 and 9; fromIndex -2 and count 5 give rows 0 to 2. The sum is made in 64 bits so
    // that a large count cannot overflow int.
    if (o.count >= 1) {
        from = std::max(0, o.fromIndex);
        to = int(std::min<qint64>(n, qint64(o.fromIndex) + o.count));
    }
    for (int r = from; r < to; ++r)
        rows.push_back(r);
    // Walked to the end, as the loop over the data set leaves it.
    table.last();
    table.next();
    return rows;
}

// A table column and the name it gets in the XML. The entry's position in the vector, not field,
// becomes the Index attribute and the cell index in the record text.
struct WriteField
{
    int field;
    QString name;
};

// Keeps the table's field order, whatever the order of entries. With an empty map every field is
// taken; otherwise only those the map selects, under the name it gives them.
std::vector<WriteField> fieldsToWrite(const MemTable &table, const QStringList &entries)
{
    const RecordSetCells::NameMap map(entries);
    std::vector<WriteField> out;
    for (int f = 0; f < table.fieldCount(); ++f) {
        const QString &name = table.field(f).name;
        if (!map.isEmpty() && !map.selects(name))
            continue;
        out.push_back({f, map.map(name)});
    }
    return out;
}

// Numbers the cells by their position i in fields, which must agree with the Index attributes the
// writers emit. If only table field 2 is selected, its cell carries index 0.
void appendRecordText(QString &text, const MemTable &table, int row, const std::vector<WriteField> &fields,
                      bool nullMarkers)
{
    // resize(0) empties the text but keeps its memory, which is what lets WriteRecordSet reuse one
    // buffer for all its records.
    text.resize(0);
    for (int i = 0; i < int(fields.size()); ++i) {
        const int f = fields[std::size_t(i)].field;
        const FieldType type = table.field(f).type;
        // Row -1 is read through value(). A numbered row is read through valueAt() while the table
        // is editing, and by reference through valueRefAt() otherwise.
        if (row < 0 || table.isEditing()) {
            const QVariant v = row < 0 ? table.value(f) : table.valueAt(row, f);
            RecordSetCells::appendValueCell(text, i, type, v, nullMarkers);
        } else {
            RecordSetCells::appendValueCell(text, i, type, table.valueRefAt(row, f), nullMarkers);
        }
    }
}

QString recordText(const MemTable &table, int row, const std::vector<WriteField> &fields, bool nullMarkers)
{
    QString text;
    appendRecordText(text, table, row, fields, nullMarkers);
    return text;
}

// Reads records into a table by the rules of LoadDataSetFromXmlEx; fed the
// Field elements first and then each Record text.
class RecordLoader
{
public:
    // The table is held by reference and must outlive the loader. It also needs its final columns
    // before addField is called, because names are resolved to column numbers there.
    RecordLoader(MemTable &table, const QStringList &fieldMap, const QString &keyField, bool appendOnly)
        : m_table(table), m_map(fieldMap), m_keyField(keyField.trimmed()), m_appendOnly(appendOnly)
    {
    }

    // Ties a cell index to the table column that the mapped name resolves to. A field whose Index
    // is not a number is passed over, so its cells find no target; a name without a column is
    // stored with a negative target, and loadRecord skips its cells.
    void addField(const QString &indexText, const QString &name)
    {
        bool ok = false;
        const int index = indexText.trimmed().toInt(&ok);
        if (!ok)
            return;
        // This is the Index of the field added last, not the highest one seen; loadRecord hands it
        // to the cell readers.
        m_lastIndex = index;
        // The key is compared with the name as it stands in the XML, before mapping and with case;
        // loadRecord maps it when it needs the table column.
        if (!m_keyField.isEmpty() && name.trimmed() == m_keyField)
            m_keyIndex = index;
        const int target = m_table.fieldIndex(m_map.map(name));
        // Indexes 0 to 4095 use a vector for quick lookup, and others go to the hash, so one huge
        // Index does not force a huge vector. Index 5 on an empty vector grows it to 6 slots, with
        // 0 to 4 left at kUnknown.
        if (index >= 0 && index < 4096) {
            if (m_direct.size() <= std::size_t(index))
                m_direct.resize(std::size_t(index) + 1, kUnknown);
            m_direct[std::size_t(index)] = target;
        } else {
            m_other.insert(index, target);
        }
        m_haveFields = true;
    }

    bool haveFields() const { return m_haveFields; }

    // Turns one Record text into one posted row. When a key is in use the text is read twice:
    // first to find the key and choose between edit and insert, then to assign the cells, since
    // the table must be in its edit state before the first assignment.
    void loadRecord(QStringView text)
    {
        bool editing = false;
        if (m_appendOnly || m_keyIndex == -1) {
            m_table.append();
        } else {
            QStringView key;
            RecordSetCells::Reader keyReader(text, m_lastIndex);
            RecordSetCells::Cell cell;
            while (keyReader.next(cell)) {
                if (cell.index == m_keyIndex) {
                    key = cell.value;
                    break;
                }
            }
            const int keyField = m_table.fieldIndex(m_map.map(m_keyField));
            // An empty key or one not found leads to an insert. If two records carry key 7 and the
            // table has no such row, the first inserts it and the second then updates it.
            if (!key.isEmpty() && keyField >= 0 && m_table.locate(keyField, key.toString())) {
                m_table.edit();
                editing = true;
            } else {
                m_table.insert();
            }
        }
        try {
            RecordSetCells::Reader reader(text, m_lastIndex);
            RecordSetCells::Cell cell;
            while (reader.next(cell)) {
                // An empty cell assigns nothing, so a row being updated keeps the value it had in
                // that column.
                if (cell.value.isEmpty())
                    continue;
                // The row was located by this very value, so the key column is left alone on an
                // update; on an insert it is assigned like the others.
                if (editing && cell.index == m_keyIndex)
                    continue;
                const int target = targetOf(cell.index);
                if (target < 0)
                    continue;
                m_table.assignText(target, cell.value);
            }
            m_table.post();
        } catch (...) {
            // A record that cannot be read is dropped whole, not left half
            // filled in the table's edit buffer.
            m_table.cancel();
            throw;
        }
    }

private:
    // Marks vector slots whose index no Field element named. It is negative, as the target of a
    // missing column is, so one test in loadRecord covers both.
    static constexpr int kUnknown = -2;

    int targetOf(int index) const
    {
        // A negative index, or one past the vector's end, falls through to the hash, which answers
        // -1 for an index never registered.
        if (index >= 0 && std::size_t(index) < m_direct.size())
            return m_direct[std::size_t(index)];
        return m_other.value(index, -1);
    }

    MemTable &m_table;
    RecordSetCells::NameMap m_map;
    QString m_keyField;
    bool m_appendOnly;
    // Stays -1 until a Field with the key's name is added; while it is -1, loadRecord appends even
    // when appendOnly is false.
    int m_keyIndex = -1;
    int m_lastIndex = -1;
    bool m_haveFields = false;
    std::vector<int> m_direct;
    QHash<int, int> m_other;
};

// Replaces the table's field list and opens the table. Empty names are dropped, and of names that
// differ only in case the first wins: ID, Name, id leave ID and Name.
void defineFields(MemTable &table, const QList<QPair<QString, QString>> &fields)
{
    QList<MemField> defs;
    for (const auto &f : fields) {
        MemField d;
        d.name = f.first;
        d.type = fieldTypeFromClassName(f.second);
        bool dup = false;
        for (const MemField &e : defs)
            dup = dup || e.name.compare(d.name, Qt::CaseInsensitive) == 0;
        if (!d.name.isEmpty() && !dup)
            defs << d;
    }
    table.setFields(defs);
    table.open();
}

} // namespace

// ---------------------------------------------------------------------------
// documents

QDomDocument Tvx_XMLTools::NewXmlDocument(const QString &rootName, const QString &encoding)
{
    // The encoding is only noted in the declaration here; XmlToBytes reads it back later to choose
    // the output bytes. rootName must be a legal XML element name, or the parse fails and an
    // Exception is raised.
    QDomDocument doc;
    const QString text = QStringLiteral("<?xml version='1.0' encoding='%1'?><%2/>").arg(encoding, rootName);
    QString message;
    if (!doc.setContent(text, &message))
        throw Exception(QStringLiteral("XML: %1").arg(message));
    return doc;
}

QString Tvx_XMLTools::DecodeXmlBytes(const QByteArray &bytes)
{
    // Only the GBK family of names selects GBK; another name, or no declaration, means UTF-8.
    if (isGbkName(declaredEncoding(bytes)))
        return GbkCodec::decode(bytes);
    QByteArray b = bytes;
    // These three bytes are the UTF-8 byte order mark, removed so that the text begins with the
    // markup itself.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    return QString::fromUtf8(b);
}

QDomDocument Tvx_XMLTools::ParseXml(const QString &text)
{
    // The limit check comes before the parser, ahead of the cost of building a tree.
    InputLimits::requireXml(text);
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(text, &message, &line, &column))
        throw Exception(QStringLiteral("XML: %1 (line %2, column %3)").arg(message).arg(line).arg(column));
    return doc;
}

QDomDocument Tvx_XMLTools::ParseXml(const QByteArray &bytes)
{
    return ParseXml(DecodeXmlBytes(bytes));
}

namespace {

// Record-set XML fixes the order of its attributes; the DOM keeps them in no
// order, so they are written in this order first and the rest by name.
int attributeRank(const QString &name)
{
    static const QStringList order = {QStringLiteral("version"), QStringLiteral("Source"),
                                      QStringLiteral("Records"), QStringLiteral("Fields"),
                                      QStringLiteral("Index"),   QStringLiteral("Name"),
                                      QStringLiteral("Type"),    QStringLiteral("Succeed"),
                                      QStringLiteral("Cause")};
    const qsizetype i = order.indexOf(name);
    // An unlisted name gets rank 9, the size of the list, and so sorts behind all nine listed
    // ones.
    return i < 0 ? int(order.size()) : int(i);
}

void writeStart(QXmlStreamWriter &w, const QDomElement &e)
{
    w.writeStartElement(e.tagName());
    const QDomNamedNodeMap attrs = e.attributes();
    QList<QDomAttr> list;
    for (int i = 0; i < attrs.count(); ++i)
        list << attrs.item(i).toAttr();
    // Equal ranks fall back to the name, which makes the output the same on each run: attributes
    // b, Name, a, Index come out as Index, Name, a, b.
    std::sort(list.begin(), list.end(), [](const QDomAttr &a, const QDomAttr &b) {
        const int ra = attributeRank(a.name()), rb = attributeRank(b.name());
        return ra != rb ? ra < rb : a.name() < b.name();
    });
    for (const QDomAttr &a : list)
        w.writeAttribute(a.name(), a.value());
}

void writeLeaf(QXmlStreamWriter &w, const QDomNode &n)
{
    // CDATA is tested before text because Qt's CDATA section is itself a kind of text node; the
    // other way round it would be written as escaped characters. Node kinds not listed here write
    // nothing.
    if (n.isCDATASection())
        w.writeCDATA(n.toCDATASection().data());
    else if (n.isText())
        w.writeCharacters(n.toText().data());
    else if (n.isComment())
        w.writeComment(n.toComment().data());
    else if (n.isProcessingInstruction())
        w.writeProcessingInstruction(n.toProcessingInstruction().target(), n.toProcessingInstruction().data());
}

// Walks the tree by sibling and parent links instead of recursing, so a
// document of any depth is written in constant stack.
void writeNode(QXmlStreamWriter &w, const QDomNode &top)
{
    QDomNode n = top;
    // For <a><b/>x</a> with a as top: a is opened, b is opened and closed, x is written as b's
    // sibling, then the climb from x closes a and the walk ends.
    while (!n.isNull()) {
        if (n.isElement()) {
            writeStart(w, n.toElement());
            if (QDomNode child = n.firstChild(); !child.isNull()) {
                n = child;
                // The element stays open here; its end tag is written when the walk climbs back
                // from its last child.
                continue;
            }
            w.writeEndElement();
        } else {
            writeLeaf(w, n);
        }
        // Up until a node with a next sibling, closing the elements left.
        while (n != top && n.nextSibling().isNull()) {
            n = n.parentNode();
            w.writeEndElement();
        }
        // Stopping at top keeps its own siblings out; XmlToBytes visits those in its own loop.
        if (n == top)
            return;
        n = n.nextSibling();
    }
}

} // namespace

QByteArray Tvx_XMLTools::XmlToBytes(const QDomDocument &doc)
{
    QString encoding = QStringLiteral("utf-8");
    QString body;
    // The writer produces plain characters in a QString, so the encoding found on the way can be
    // applied to the whole text at the end.
    QXmlStreamWriter w(&body);
    bool haveDeclaration = false;
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Qt's DOM keeps the declaration as a processing instruction named "xml". It is held back
        // from the body and rebuilt below with version and encoding only; a declaration without an
        // encoding gets utf-8.
        if (n.isProcessingInstruction() && n.toProcessingInstruction().target() == QLatin1String("xml")) {
            haveDeclaration = true;
            static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*['\"]([^'\"]*)['\"]"));
            const auto m = re.match(n.toProcessingInstruction().data());
            if (m.hasMatch())
                encoding = m.captured(1);
            continue;
        }
        writeNode(w, n);
    }
    // A document without a declaration gets none added and leaves as UTF-8. One declared as GB2312
    // keeps that name and is encoded by GbkCodec.
    const QString text = haveDeclaration
                             ? QStringLiteral("<?xml version='1.0' encoding='%1'?>").arg(encoding) + body
                             : body;
    return isGbkName(encoding) ? GbkCodec::encode(text) : text.toUtf8();
}

// A path with a leading "/" starts at the root element, whose own name is not part of the path:
// "/a/b" is child a of the root, then b. Without it the path starts at node, so on a document the
// first step names the root element itself. Where several children share a name, the first is
// taken.
QDomElement Tvx_XMLTools::GetNodeByPath(const QDomNode &node, const QString &path, bool createMissing)
{
    QDomNode start = node;
    QString rest = path;
    if (rest.startsWith(QLatin1Char('/'))) {
        const QDomDocument doc = node.isDocument() ? node.toDocument() : node.ownerDocument();
        start = doc.documentElement();
    }
    // An empty path on a document means its root element; without this case the final toElement()
    // would turn the document node into a null element. On an element an empty path returns that
    // element.
    if (start.isDocument() && path.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty())
        return start.toDocument().documentElement();
    QDomNode current = start;
    const QStringList steps = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &step : steps) {
        // Only a null starting point gets here, such as an absolute path in a document without a
        // root; createMissing does not help then.
        if (current.isNull())
            return QDomElement();
        QDomElement child = current.firstChildElement(step);
        if (child.isNull()) {
            if (!createMissing)
                return QDomElement();
            // Once one step is missing, the steps after it are missing too, so the rest of the
            // path is created one element at a time.
            QDomDocument doc = current.isDocument() ? current.toDocument() : current.ownerDocument();
            child = doc.createElement(step);
            current.appendChild(child);
        }
        current = child;
    }
    return current.toElement();
}

// Succeed may be true or false in any case, or a number: "0" is false, "1" and "-1" are true. A
// missing attribute reads as empty text, which is no number, so it raises EConvertError and leaves
// cause untouched.
bool Tvx_XMLTools::CheckResult(const QDomDocument &doc, QString &cause)
{
    const QDomElement root = doc.documentElement();
    const QString text = root.attribute(QStringLiteral("Succeed")).trimmed();
    bool succeeded = false;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        succeeded = true;
    } else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        succeeded = false;
    } else {
        bool ok = false;
        const double n = text.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
        succeeded = n != 0.0;
    }
    cause = succeeded ? QString() : root.attribute(QStringLiteral("Cause"));
    return succeeded;
}

// ---------------------------------------------------------------------------
// record sets on the DOM

QDomElement Tvx_XMLTools::SaveDataSetToXml(QDomNode node, MemTable &table, const QStringList &fields,
                                           bool nullMarkers, bool currentOnly, int fromIndex, int count)
{
    // Packs the separate arguments into WriteOptions, so that both overloads share one
    // implementation.
    WriteOptions o;
    o.fields = fields;
    o.nullMarkers = nullMarkers;
    o.currentOnly = currentOnly;
    o.fromIndex = fromIndex;
    o.count = count;
    return SaveDataSetToXml(node, table, o);
}

QDomElement Tvx_XMLTools::SaveDataSetToXml(QDomNode node, MemTable &table, const WriteOptions &options)
{
    QDomDocument doc = node.isDocument() ? node.toDocument() : node.ownerDocument();
    QDomElement rs = doc.createElement(kRecordSet);
    // QDomNode is a handle to shared data, so appending to the by-value node changes the caller's
    // tree.
    node.appendChild(rs);
    rs.setAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    rs.setAttribute(QStringLiteral("Source"), QStringLiteral("delphi-dataset"));
    // Both counts start at 0 and are set again at the end from the children really added.
    rs.setAttribute(kRecords, QStringLiteral("0"));
    rs.setAttribute(kFields, QStringLiteral("0"));
    QDomElement fieldsEl = doc.createElement(kFields);
    rs.appendChild(fieldsEl);
    const std::vector<WriteField> fields = fieldsToWrite(table, options.fields);
    for (int i = 0; i < int(fields.size()); ++i) {
        QDomElement f = doc.createElement(kField);
        f.setAttribute(QStringLiteral("Index"), QString::number(i));
        f.setAttribute(QStringLiteral("Name"), fields[std::size_t(i)].name);
        f.setAttribute(QStringLiteral("Type"), fieldTypeClassName(table.field(fields[std::size_t(i)].field).type));
        fieldsEl.appendChild(f);
    }
    QDomElement recordsEl = doc.createElement(kRecords);
    rs.appendChild(recordsEl);
    const std::vector<int> rows = rowsToWrite(table, options);
    for (int row : rows) {
        QDomElement r = doc.createElement(kRecord);
        r.appendChild(doc.createTextNode(recordText(table, row, fields, options.nullMarkers)));
        recordsEl.appendChild(r);
    }
    rs.setAttribute(kRecords, QString::number(recordsEl.childNodes().count()));
    rs.setAttribute(kFields, QString::number(fieldsEl.childNodes().count()));
    return rs;
}

void Tvx_XMLTools::LoadDataSetFromXml(const QDomElement &recordSet, MemTable &table)
{
    // With appendOnly true the key name has no effect: each record becomes a new row, even if its
    // intID is already in the table.
    LoadDataSetFromXmlEx(recordSet, table, {}, QStringLiteral("intID"), true);
}

void Tvx_XMLTools::LoadDataSetFromXmlEx(const QDomElement &recordSet, MemTable &table, const QStringList &fieldMap,
                                        const QString &keyField, bool appendOnly)
{
    const QDomElement fieldsEl = recordSet.firstChildElement(kFields);
    // Without a field list the cell indexes have no meaning, so nothing is loaded and the table is
    // not touched.
    if (fieldsEl.isNull())
        return;
    RecordLoader loader(table, fieldMap, keyField, appendOnly);
    for (QDomElement f = fieldsEl.firstChildElement(kField); !f.isNull(); f = f.nextSiblingElement(kField))
        loader.addField(f.attribute(QStringLiteral("Index")), f.attribute(QStringLiteral("Name")));
    const QDomElement recordsEl = recordSet.firstChildElement(kRecords);
    // This stands before disableControls() and outside the try, so an exception from it leaves no
    // disabled controls behind.
    table.checkBrowseMode();
    table.disableControls();
    try {
        for (QDomElement r = recordsEl.firstChildElement(kRecord); !r.isNull(); r = r.nextSiblingElement(kRecord))
            loader.loadRecord(r.text());
    } catch (...) {
        // Each disableControls() needs its enableControls() on the failing path too. Records
        // posted before the failing one stay in the table.
        table.enableControls();
        throw;
    }
    table.enableControls();
}

// Loading fills only columns that exist, so a table without a structure needs this call first. It
// replaces the fields the table had.
void Tvx_XMLTools::DefineFieldsFromXml(const QDomElement &recordSet, MemTable &table)
{
    QList<QPair<QString, QString>> fields;
    const QDomElement fieldsEl = recordSet.firstChildElement(kFields);
    for (QDomElement f = fieldsEl.firstChildElement(kField); !f.isNull(); f = f.nextSiblingElement(kField))
        fields.append({f.attribute(QStringLiteral("Name")), f.attribute(QStringLiteral("Type"))});
    defineFields(table, fields);
}

// ---------------------------------------------------------------------------
// record sets on streams

void Tvx_XMLTools::WriteRecordSet(QXmlStreamWriter &w, MemTable &table, const WriteOptions &options)
{
    // Fields and rows are settled before the first tag, because the counts stand in the opening
    // tag and a stream cannot go back to fill them in.
    const std::vector<WriteField> fields = fieldsToWrite(table, options.fields);
    const std::vector<int> rows = rowsToWrite(table, options);
    w.writeStartElement(kRecordSet);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    w.writeAttribute(QStringLiteral("Source"), QStringLiteral("delphi-dataset"));
    w.writeAttribute(kRecords, QString::number(rows.size()));
    w.writeAttribute(kFields, QString::number(fields.size()));
    w.writeStartElement(kFields);
    for (int i = 0; i < int(fields.size()); ++i) {
        // The attributes that follow belong to this empty element, which stays open for them until
        // the next element is written.
        w.writeEmptyElement(kField);
        w.writeAttribute(QStringLiteral("Index"), QString::number(i));
        w.writeAttribute(QStringLiteral("Name"), fields[std::size_t(i)].name);
        w.writeAttribute(QStringLiteral("Type"), fieldTypeClassName(table.field(fields[std::size_t(i)].field).type));
    }
    w.writeEndElement();
    w.writeStartElement(kRecords);
    QString text; // reused: one allocation for every record
    for (int row : rows) {
        appendRecordText(text, table, row, fields, options.nullMarkers);
        w.writeTextElement(kRecord, text);
    }
    w.writeEndElement();
    w.writeEndElement();
}

void Tvx_XMLTools::ReadRecordSet(QXmlStreamReader &reader, MemTable &table, const QStringList &fieldMap,
                                 const QString &keyField, bool appendOnly, bool defineFields)
{
    // The caller must have read up to the RecordSet start tag. On success the reader is left on
    // the matching end tag, so the caller can go on reading after it.
    if (!reader.isStartElement() || reader.name() != kRecordSet)
        throw Exception(QStringLiteral("XML: no RecordSet here"));
    QList<QPair<QString, QString>> fieldList;
    std::vector<QString> early; // records met before the field list
    std::unique_ptr<RecordLoader> loader;
    bool disabled = false;
    QList<QString> indexes;
    QString recordText;
    // Runs once, when the field list is complete. The table's fields must be defined before
    // addField resolves names to columns, and indexes runs parallel to fieldList.
    auto startLoading = [&]() {
        if (defineFields)
            quellix::defineFields(table, fieldList);
        loader = std::make_unique<RecordLoader>(table, fieldMap, keyField, appendOnly);
        for (qsizetype i = 0; i < fieldList.size(); ++i)
            loader->addField(indexes[i], fieldList[i].first);
        table.checkBrowseMode();
        table.disableControls();
        // Tells the exits below whether controls were disabled, since an exception can also come
        // before this point.
        disabled = true;
    };
    try {
        // Counts the open elements, RecordSet included: 1 directly inside it, 2 inside Fields or
        // Records. Field, Record and unknown elements consume their own end tags, so they leave
        // depth unchanged.
        int depth = 1;
        bool inFields = false, inRecords = false, fieldsDone = false;
        while (depth > 0 && !reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Only the first Fields element counts; fieldsDone sends a later one to the skip
                // branch.
                if (depth == 1 && reader.name() == kFields && !fieldsDone) {
                    inFields = true;
                    ++depth;
                } else if (depth == 2 && inFields && reader.name() == kField) {
                    const auto attrs = reader.attributes();
                    indexes << attrs.value(QStringLiteral("Index")).toString();
                    fieldList.append({attrs.value(QStringLiteral("Name")).toString(),
                                      attrs.value(QStringLiteral("Type")).toString()});
                    reader.skipCurrentElement();
                } else if (depth == 1 && reader.name() == kRecords) {
                    inRecords = true;
                    ++depth;
                } else if (depth == 2 && inRecords && reader.name() == kRecord) {
                    // The text is gathered into one reused buffer (it may come
                    // in several pieces around entities); nested elements are
                    // skipped with their text.
                    recordText.resize(0);
                    // Counts nested elements inside the Record, so the end tag met at 0 is the
                    // Record's own. For a<b>x</b>c the text gathered is "ac".
                    int inner = 0;
                    while (!reader.atEnd()) {
                        const auto t = reader.readNext();
                        if (t == QXmlStreamReader::Characters) {
                            if (inner == 0)
                                recordText.append(reader.text());
                        } else if (t == QXmlStreamReader::StartElement) {
                            ++inner;
                        } else if (t == QXmlStreamReader::EndElement) {
                            if (inner == 0)
                                break;
                            --inner;
                        }
                    }
                    // No loader exists until Fields has ended. Records met earlier wait in early;
                    // if no Fields element follows, they are never loaded, just as the DOM route
                    // loads nothing without one.
                    if (loader)
                        loader->loadRecord(recordText);
                    else
                        early.push_back(recordText);
                } else {
                    reader.skipCurrentElement();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                if (depth == 1 && inFields) {
                    inFields = false;
                    fieldsDone = true;
                    startLoading();
                    // The waiting records are loaded before reading goes on, which keeps the rows
                    // in document order.
                    for (const QString &t : early)
                        loader->loadRecord(t);
                    early.clear();
                }
                if (depth == 1)
                    inRecords = false;
            }
        }
        // A parse error also makes atEnd() true and ends the loop quietly, so it has to be looked
        // for here. Rows already posted remain.
        if (reader.hasError())
            throw Exception(QStringLiteral("XML: %1").arg(reader.errorString()));
    } catch (...) {
        if (disabled)
            table.enableControls();
        throw;
    }
    if (disabled)
        table.enableControls();
}

QByteArray Tvx_XMLTools::SaveToXmlBytes(MemTable &table, const QString &rootName, const WriteOptions &options)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // The declaration is written straight to the buffer ahead of the writer, in the single-quoted
    // form XmlToBytes uses; utf-8 matches what QXmlStreamWriter sends to a device.
    buffer.write("<?xml version='1.0' encoding='utf-8'?>");
    QXmlStreamWriter w(&buffer);
    w.writeStartElement(rootName);
    WriteRecordSet(w, table, options);
    w.writeEndElement();
    return out;
}

bool Tvx_XMLTools::LoadFromXmlBytes(const QByteArray &bytes, MemTable &table, const QStringList &fieldMap,
                                    const QString &keyField, bool appendOnly, bool defineFields)
{
    InputLimits::requireXml(bytes);
    QString decoded;
    const bool gbk = isGbkName(declaredEncoding(bytes));
    if (gbk)
        decoded = GbkCodec::decode(bytes);
    QXmlStreamReader reader;
    // GBK input goes in as text already decoded; other bytes go in raw, and QXmlStreamReader works
    // out their encoding itself.
    if (gbk)
        reader.addData(decoded);
    else
        reader.addData(bytes);
    // Finds the first RecordSet at any depth and reads only that one; what follows it is left
    // unread.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == kRecordSet) {
            ReadRecordSet(reader, table, fieldMap, keyField, appendOnly, defineFields);
            return true;
        }
    }
    if (reader.hasError())
        throw Exception(QStringLiteral("XML: %1").arg(reader.errorString()));
    // Reached only when the XML was read to its end without a RecordSet; the table is then
    // unchanged, while malformed XML raises an Exception instead.
    return false;
}

} // namespace quellix
