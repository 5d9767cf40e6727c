#include "SqliteCursor.h"

#include "DbConnection.h"
#include "DbError.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quellix {

// The texts already kept in one store, column by column, by their bytes:
// a name repeated down a column (an item, an employee) is converted and kept
// once. A column whose texts hardly repeat (bill numbers, moments) is no
// longer looked up after a while: the look-up would cost more than it saves.
struct SqliteCursor::Texts
{
    struct Column
    {
        std::unordered_map<std::string_view, quint64> at;
        std::string last;
        quint64 lastCell = 0;
        bool hasLast = false;
        int looked = 0;
        int found = 0;
        bool lookUp = true;
    };
    const SheetRowStore *store = nullptr;
    std::vector<Column> columns;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::size_t used = 0;
    std::size_t capacity = 0;
    static constexpr std::size_t kBlock = 64 * 1024;
    static constexpr int kTrial = 512;

    std::string_view keep(std::string_view bytes)
    {
        if (blocks.empty() || bytes.size() > capacity - used) {
            capacity = std::max(bytes.size(), kBlock);
            blocks.push_back(std::make_unique<char[]>(capacity));
            used = 0;
        }
        char *to = blocks.back().get() + used;
        if (!bytes.empty())
            std::memcpy(to, bytes.data(), bytes.size());
        used += bytes.size();
        return {to, bytes.size()};
    }
};

namespace {

QString textOf(sqlite3_stmt *statement, int column)
{
    // As the Qt driver reads a text: SQLite's own UTF-16 of it.
    const void *text = sqlite3_column_text16(statement, column);
    return QString(static_cast<const QChar *>(text), sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
}

} // namespace

SqliteCursor::SqliteCursor(DbConnection &db, const QString &sql, const QVariantList &params)
    : m_db(db), m_sql(sql), m_texts(std::make_unique<Texts>())
{
    const QSqlDatabase database = db.database();
    if (!database.isOpen())
        throw DbError(QStringLiteral("数据库连接已经断开"), sql);
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_handle)
        throw DbError(QStringLiteral("Only an SQLite connection can be read by a cursor"), sql);
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement, &tail) != SQLITE_OK)
        raise();
    // One statement only, as the Qt driver takes them: a second one after
    // it would otherwise be dropped unread.
    if (tail && !QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty()) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DbError(QStringLiteral("Unable to execute multiple statements at a time"), sql);
    }
    // A cursor only reads; a statement that would write is a slip of the caller.
    if (!m_statement || !sqlite3_stmt_readonly(m_statement)) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DbError(QStringLiteral("Only a read-only statement can be read by a cursor"), sql);
    }
    if (sqlite3_bind_parameter_count(m_statement) != params.size()) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DbError(QStringLiteral("Parameter count mismatch"), sql);
    }
    for (int i = 0; i < params.size(); ++i) {
        // As query() binds: a text never set is still a text.
        const QVariant &given = params[i];
        const QVariant v = given.typeId() == QMetaType::QString && given.toString().isNull()
            ? QVariant(QStringLiteral(""))
            : DbConnection::toDbValue(given);
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_statement, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob(m_statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::Bool: rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(m_statement, i + 1, v.toDouble()); break;
            default: {
                const QString s = v.toString();
                rc = sqlite3_bind_text16(m_statement, i + 1, s.utf16(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            raise();
    }
}

SqliteCursor::~SqliteCursor() { sqlite3_finalize(m_statement); }

void SqliteCursor::raise()
{
    const QSqlError error(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(m_handle)),
                          QSqlError::StatementError, QString::number(sqlite3_extended_errcode(m_handle)));
    // Done with before the connection may be closed and opened again.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_db.raiseFor(error, m_sql);
}

int SqliteCursor::columnCount() const { return m_statement ? sqlite3_column_count(m_statement) : 0; }

QString SqliteCursor::columnName(int column) const
{
    // The Qt driver drops the quotes of a quoted name; so do we.
    return QString::fromUtf8(sqlite3_column_name(m_statement, column)).remove(QLatin1Char('"'));
}

bool SqliteCursor::next()
{
    if (!m_statement)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        raise();
    // Stepping on would run the statement again.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    return false;
}

bool SqliteCursor::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

bool SqliteCursor::isInteger(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER; }

qint64 SqliteCursor::int64(int column) const { return sqlite3_column_int64(m_statement, column); }

double SqliteCursor::real(int column) const { return sqlite3_column_double(m_statement, column); }

SheetCell SqliteCursor::cell(int column, SheetRowStore &store)
{
    // The cell's value taken once and read without the connection's lock
    // for each part of it: the cursor's statement is stepped on this thread
    // only, as its connection is this thread's.
    sqlite3_value *v = sqlite3_column_value(m_statement, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return SheetCell::OfLongLong(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return SheetCell::OfDouble(sqlite3_value_double(v));
    case SQLITE_BLOB: return store.cellOf(value(column));
    default: break;
    }
    Texts &t = *m_texts;
    if (t.store != &store) {
        t.columns.clear();
        t.store = &store;
    }
    if (t.columns.size() <= std::size_t(column))
        t.columns.resize(std::size_t(column) + 1);
    Texts::Column &c = t.columns[std::size_t(column)];
    const char *bytes = reinterpret_cast<const char *>(sqlite3_value_text(v));
    const std::string_view key(bytes ? bytes : "", std::size_t(sqlite3_value_bytes(v)));
    if (c.hasLast && key == c.last)
        return {c.lastCell, SheetCell::Text};
    std::string_view held;
    if (c.lookUp) {
        const auto kept = c.at.find(key);
        ++c.looked;
        if (kept != c.at.end()) {
            ++c.found;
            c.last.assign(key);
            c.lastCell = kept->second;
            return {kept->second, SheetCell::Text};
        }
        if (c.looked == Texts::kTrial && c.found * 2 < c.looked) {
            c.lookUp = false;
            c.at = {};
        } else {
            // Copied before SQLite makes its UTF-16 of the text.
            held = t.keep(key);
        }
    }
    c.last.assign(key);
    // SQLite's own UTF-16 of the text, as the Qt driver reads it, put
    // straight into the store.
    const void *text = sqlite3_value_text16(v);
    const SheetCell cell = store.addText(
        QStringView(static_cast<const char16_t *>(text), text ? sqlite3_value_bytes16(v) / qsizetype(sizeof(char16_t)) : 0));
    // A text too long for a text cell is kept as a value of its own, each time.
    if (cell.kind != SheetCell::Text) {
        c.hasLast = false;
        return cell;
    }
    if (c.lookUp)
        c.at.emplace(held, cell.bits);
    c.lastCell = cell.bits;
    c.hasLast = true;
    return cell;
}

QVariant SqliteCursor::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                   sqlite3_column_bytes(m_statement, column)));
    default: return QVariant(textOf(m_statement, column));
    }
}

SheetRows SqliteCursor::readAll()
{
    SheetRows r;
    const int width = columnCount();
    for (int i = 0; i < width; ++i)
        r.fields << columnName(i);
    r.rows.setWidth(width);
    std::vector<SheetCell> row(static_cast<std::size_t>(width));
    while (next()) {
        for (int i = 0; i < width; ++i)
            row[std::size_t(i)] = cell(i, r.rows);
        r.rows.appendRow(row.data());
    }
    return r;
}

} // namespace quellix
