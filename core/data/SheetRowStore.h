#pragma once

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace quellix {

// One cell of a sheet as the row store keeps it: its kind and eight bytes
// (the number itself, or the index of its text or other value).
struct SheetCell
{
    enum Kind : quint8 { Null, Int, LongLong, Double, Text, Other };
    quint64 bits = 0;
    Kind kind = Null;

    static SheetCell OfInt(int v) { return {quint64(qint64(v)), Int}; }
    static SheetCell OfLongLong(qint64 v) { return {quint64(v), LongLong}; }
    static SheetCell OfDouble(double v);
};

// The rows of a sheet kept as typed cells: a whole number, a double or a
// text per cell instead of one QVariant (a name repeated down a column is
// kept once), so a year of bills, millions of cells, is built, copied and
// freed in a blink.
// A cell gives back exactly the QVariant it was given (type and value; a
// null that carries a type stays as it was). Copies share the cells until
// one of them changes. Rows read like lists of QVariants; a row holds as
// many cells as the widest row put in.
class SheetRowStore
{
public:
    // One row, read like a QVariantList.
    class Row
    {
    public:
        Row(const SheetRowStore *store, std::size_t row) : m_store(store), m_row(row) {}
        // Const, so that assigning to a cell of a row read out does not
        // compile (set() changes a cell).
        const QVariant at(qsizetype column) const { return m_store->value(m_row, int(column)); }
        const QVariant operator[](qsizetype column) const { return at(column); }
        // Out of the row: an empty value, as QList::value gives.
        const QVariant value(qsizetype column) const { return m_store->value(m_row, int(column)); }
        qsizetype size() const { return m_store->width(); }
        qsizetype count() const { return size(); }
        bool isEmpty() const { return size() == 0; }
        QVariantList toList() const;
        operator QVariantList() const { return toList(); }

    private:
        const SheetRowStore *m_store;
        std::size_t m_row;
    };

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;

        const_iterator(const SheetRowStore *store, std::size_t row) : m_store(store), m_row(row) {}
        Row operator*() const { return Row(m_store, m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_row;
            return before;
        }
        difference_type operator-(const const_iterator &o) const { return difference_type(m_row) - difference_type(o.m_row); }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }
        bool operator!=(const const_iterator &o) const { return m_row != o.m_row; }

    private:
        const SheetRowStore *m_store;
        std::size_t m_row;
    };

    // A row taken out as a list to be changed in place, put back when the
    // edit goes (for small sheets filled cell by cell).
    class RowEdit
    {
    public:
        RowEdit(SheetRowStore &store, std::size_t row) : list(store[row].toList()), m_store(store), m_row(row) {}
        ~RowEdit() { m_store.setRow(m_row, list); }
        RowEdit(const RowEdit &) = delete;
        RowEdit &operator=(const RowEdit &) = delete;
        QVariantList list;

    private:
        SheetRowStore &m_store;
        std::size_t m_row;
    };

    SheetRowStore();
    SheetRowStore(std::initializer_list<QVariantList> rows);
    SheetRowStore(const SheetRowStore &);
    SheetRowStore(SheetRowStore &&) noexcept;
    SheetRowStore &operator=(const SheetRowStore &);
    SheetRowStore &operator=(SheetRowStore &&) noexcept;
    ~SheetRowStore();

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    int width() const;
    Row operator[](std::size_t row) const { return Row(this, row); }
    Row at(std::size_t row) const { return Row(this, row); }
    Row front() const { return Row(this, 0); }
    Row back() const { return Row(this, size() - 1); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    void push_back(const QVariantList &row);
    void reserve(std::size_t rows);
    void clear();

    // A cell as a QVariant; outside the rows or the row an empty value.
    QVariant value(std::size_t row, int column) const;
    bool isNull(std::size_t row, int column) const;
    // A cell's number as QVariant::toDouble gives it, read without one for
    // numbers and empty cells.
    double number(std::size_t row, int column) const;
    SheetCell cell(std::size_t row, int column) const;
    // What a cell of this store holds, as a QVariant and as a number.
    QVariant valueOf(SheetCell cell) const;
    double numberOf(SheetCell cell) const;
    // Replaces one cell (the row and column must exist).
    void set(std::size_t row, int column, const QVariant &value);
    // Replaces a row's cells (a longer row widens every row).
    void setRow(std::size_t row, const QVariantList &cells);
    // Keeps only the given rows, in that order.
    void reorder(const std::vector<std::size_t> &order);

    // Building rows from typed cells: set the width first, then add texts
    // and rows of exactly `width` cells.
    void setWidth(int width);
    // The cell of a value; a text or other value is kept in the store (a
    // text once while the column repeats it row after row).
    SheetCell cellOf(const QVariant &value, int column = -1);
    // Keeps a text; the cell shows it.
    SheetCell addText(QStringView text);
    // The characters of a text cell, valid until the store next changes
    // (none for another cell).
    QStringView textOf(SheetCell cell) const;
    void appendRow(const SheetCell *cells);
    // How many texts and other values the store keeps.
    std::size_t keptTexts() const;

private:
    struct Data;
    QSharedDataPointer<Data> d;
};

} // namespace quellix
