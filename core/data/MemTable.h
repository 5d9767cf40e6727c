#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QSqlQuery;

namespace quellix {

// The kinds of column an in-memory table holds. Each one stores its values as
// one QVariant type: Integer/AutoInc/SmallInt int, LargeInt qlonglong,
// Float/Currency double, String/WideString/Memo QString, DateTime/Date/Time
// QDateTime (a time alone sits on 1899-12-30), Boolean bool. A null is an
// invalid QVariant.
enum class FieldType {
    Integer,
    SmallInt,
    LargeInt,
    AutoInc,
    Float,
    Currency,
    String,
    WideString,
    Memo,
    DateTime,
    Date,
    Time,
    Boolean,
};

// One column of a MemTable.
struct MemField
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;              // informative for text fields (no cut is made)
    QString displayLabel;      // grid title; the name when empty
    bool required = false;     // post refuses a null here
    bool visible = true;       // grid column shown
    bool readOnly = false;     // grid column not editable

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
};

class MemTable;

// A read-only look at one stored row, handed to filters and sort keys.
class MemRow
{
public:
    MemRow(const MemTable &table, int storeIndex) : m_table(&table), m_store(storeIndex) {}
    QVariant value(int field) const;
    QVariant value(const QString &fieldName) const;
    QString asString(const QString &fieldName) const;
    int storeIndex() const { return m_store; }

private:
    const MemTable *m_table;
    int m_store;
};

// The in-memory data set every module uses where the rules speak of a memory
// table: typed fields in order, rows, a current row and the browse/edit/insert
// states with before-post checks, sort, filter, copy and fill from a query. The
// record-set XML reader and writer (Tvx_XMLTools) and the Qt model adapter
// (MemTableModel) work on it.
//
// Positions (currentRow, moveTo, rowCount) count the rows that are visible
// through the filter, in sort order. A bookmark names a row for as long as it
// lives, whatever the sort and filter do.
//
// Values are read from the current row, or from the pending record while
// editing or inserting. setValue needs the edit or insert state, as the rules
// were written against data sets that refuse writes in browse state. Moving
// the cursor while editing posts first.
class MemTable : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class CopyBy { Name, Position };

    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;
    MemTable(const MemTable &) = delete;
    MemTable &operator=(const MemTable &) = delete;

    // ---- structure -------------------------------------------------------
    // Fields may be added to an open table; existing rows read null there.
    int addField(const QString &name, FieldType type, int size = 0);
    int addField(const MemField &field);
    void setFields(const QList<MemField> &fields);
    // Drops every field and row (the table closes).
    void clearFields();
    // Copies the field list of another table (this table closes first).
    void copyStructure(const MemTable &other);
    int fieldCount() const { return int(m_fields.size()); }
    const MemField &field(int index) const;
    MemField &fieldDef(int index);
    const QList<MemField> &fields() const { return m_fields; }
    // Case-blind, as field look-ups are throughout; -1 when missing.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // Raises quellix::Exception "Field 'x' not found" when missing.
    int fieldIndexOrThrow(const QString &name) const;
    QStringList fieldNames() const;

    // ---- open and close --------------------------------------------------
    void open();
    // Closing drops the rows (an in-memory table keeps nothing when closed).
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Removes every row, keeps the table open.
    void emptyTable();

    // ---- navigation ------------------------------------------------------
    int rowCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    // 0-based visible position of the current row, -1 when there is none.
    int currentRow() const { return m_current; }
    void first();
    void last();
    void next();
    void prior();
    // Moves to a visible position (clamped into range).
    void moveTo(int row);
    // Delphi-style loop guards: eof after next() on the last row or on an
    // empty table, bof after prior() on the first.
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // A stable name of the current row; -1 when there is none.
    qint64 bookmark() const;
    // False (and no move) when the row is gone or filtered out.
    bool gotoBookmark(qint64 bookmark);
    bool bookmarkValid(qint64 bookmark) const;
    // Moves to the first row whose field equals value (compared as the field's
    // type; texts case-blind when asked). False and no move when none.
    bool locate(const QString &fieldName, const QVariant &value, bool caseInsensitive = false);
    bool locate(int field, const QVariant &value, bool caseInsensitive = false);
    // The visible position of that row, -1 when none; does not move.
    int findRow(int field, const QVariant &value, bool caseInsensitive = false) const;

    // ---- editing ---------------------------------------------------------
    void edit();
    // A new row at the end / before the current row; onNewRecord fills defaults.
    void append();
    void insert();
    // Runs beforePost (which refuses by throwing) and the required-field
    // check, then stores the pending record. Nothing happens in browse state.
    void post();
    // Drops the pending record; nothing happens in browse state.
    void cancel();
    // Deletes the current row (posts a pending edit first, cancels an insert).
    void remove();
    // Browse state again: posts a pending record.
    void checkBrowseMode();
    // Appends a whole row in one step (values by field position).
    void appendRecord(const QVariantList &values);

    // ---- values ----------------------------------------------------------
    QVariant value(int field) const;
    QVariant value(const QString &fieldName) const;
    // Needs the edit or insert state; the value is converted to the field's
    // type (a conversion that fails raises quellix::Exception).
    void setValue(int field, const QVariant &value);
    void setValue(const QString &fieldName, const QVariant &value);
    // Assigns a text the way the rules assign AsString: converted to the
    // field's type; an empty text gives null for non-text fields.
    void setAsString(int field, const QString &text);
    void setAsString(const QString &fieldName, const QString &text);
    // The fast, non-throwing form of setAsString the record-set reader uses:
    // false (and nothing assigned) when the text does not convert.
    bool assignText(int field, QStringView text);
    void setNull(int field) { setValue(field, QVariant()); }
    bool isNull(int field) const { return !value(field).isValid(); }
    bool isNull(const QString &fieldName) const { return !value(fieldName).isValid(); }
    // The text form of the current value (see textOf); '' for null.
    QString asString(int field) const;
    QString asString(const QString &fieldName) const;
    int asInteger(const QString &fieldName) const;
    qlonglong asLargeInt(const QString &fieldName) const;
    double asFloat(const QString &fieldName) const;
    bool asBoolean(const QString &fieldName) const;
    QDateTime asDateTime(const QString &fieldName) const;

    // Values of any visible row without moving (for models and filters).
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    // The stored value itself, no copy and no checks: row and field must be
    // valid and the row not being edited (bulk writers).
    const QVariant &valueRefAt(int row, int field) const
    {
        return m_rows[std::size_t(m_view[std::size_t(row)])].values[std::size_t(field)];
    }
    // Values by store index (see MemRow).
    QVariant storedValue(int storeIndex, int field) const;

    // The text form of a value of a field of this type: integers in decimal,
    // floats with 15 significant digits, booleans "True"/"False", date-times
    // "yyyy-MM-dd HH:mm:ss" (the date alone at midnight), dates "yyyy-MM-dd",
    // times "HH:mm:ss", texts as they are; '' for null.
    static QString textOf(FieldType type, const QVariant &value);
    // Converts a value to the field type's storage form; ok=false when it
    // cannot be converted. An empty text gives null for non-text types.
    static QVariant convert(FieldType type, const QVariant &value, bool *ok);
    static bool isTextType(FieldType type);
    static bool isDateTimeType(FieldType type);
    static bool isIntegerType(FieldType type);
    static bool isFloatType(FieldType type);

    // ---- copy ------------------------------------------------------------
    // Copies the source's current values into this table's pending record
    // (edit or insert state needed): by name (fields missing in the source
    // stay untouched) or by position, starting at field fromField.
    void copyRecordFrom(const MemTable &source, CopyBy by, int fromField = 0);
    // Appends every visible row of the source, by name or by position.
    void appendAllFrom(const MemTable &source, CopyBy by, int fromField = 0);

    // ---- sort and filter -------------------------------------------------
    // "name [ASC|DESC], name2 ..." over field names of this table (names not
    // in the table raise); an empty text removes the sort. Nulls sort first.
    void setSort(const QString &spec);
    QString sort() const { return m_sortSpec; }
    // Sort by one field; the same as setSort(name + " DESC") when descending.
    void setSortedField(const QString &fieldName, bool descending = false);
    // Rows for which the filter answers false are hidden; an empty function
    // removes the filter. The current row stays when still visible.
    void setFilter(std::function<bool(const MemRow &)> filter);
    bool isFiltered() const { return bool(m_filter); }
    // Re-evaluates sort and filter over every row (after a change of what the
    // filter reads from outside the table).
    void refresh();

    // ---- fill from a query -----------------------------------------------
    // Appends every row of an executed query. With defineFields the table is
    // closed, takes the query's columns as its fields (types from the values'
    // types) and opens; otherwise values go to the fields of the same name.
    void fillFromQuery(QSqlQuery &query, bool defineFields = true);

    // ---- events (std::function slots) ------------------------------------
    // Throw (EAbort or a quellix::Exception) to refuse the post.
    std::function<void(MemTable &)> beforePost;
    std::function<void(MemTable &)> afterPost;
    // Fills defaults of a new record (append/insert).
    std::function<void(MemTable &)> onNewRecord;
    // Throw to refuse the delete.
    std::function<void(MemTable &)> beforeDelete;
    std::function<void(MemTable &)> afterScroll;

    // ---- batching --------------------------------------------------------
    // While disabled, views get no row signals; enabling again sends one
    // reset. Nested calls count.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // Makes room for a known number of rows before a bulk load.
    void reserve(int rows);

signals:
    void structureChanged();
    void modelReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();

private:
    friend class MemRow;
    struct Row
    {
        qint64 id;
        std::vector<QVariant> values;
    };

    void requireActive() const;
    void requireEditing() const;
    int storeIndexOf(int viewRow) const { return m_view[std::size_t(viewRow)]; }
    int storeIndexById(qint64 id) const;
    bool passesFilter(int storeIndex) const;
    bool lessThan(int a, int b) const;
    void rebuildView(qint64 keepId);
    int placeInView(int storeIndex, int hint);
    void setCurrent(int row, bool notify = true);
    void beginNew(bool atEnd);
    void notifyReset();
    bool signalsOn() const { return m_disableCount == 0; }

    QList<MemField> m_fields;
    std::vector<Row> m_rows;     // storage, in insertion order
    std::vector<int> m_view;     // store indexes of the visible rows, in order
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    qint64 m_nextId = 1;

    // the pending record of edit/insert
    std::vector<QVariant> m_buffer;
    int m_insertAt = -1;   // visible position where an insert goes; -1 append

    struct SortKey
    {
        int field;
        bool descending;
    };
    QString m_sortSpec;
    std::vector<SortKey> m_sortKeys;
    std::function<bool(const MemRow &)> m_filter;
    int m_disableCount = 0;
    bool m_pendingReset = false;
    // next auto number per field (0: not known yet)
    std::vector<int> m_autoNext;
};

// The class names record-set XML writes in the Type attribute of a Field
// ("TIntegerField", "TStringField", ...), and back (unknown names give String).
QString fieldTypeClassName(FieldType type);
FieldType fieldTypeFromClassName(const QString &className);

} // namespace quellix
