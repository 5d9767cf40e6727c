#include "SheetRowStore.h"

#include <algorithm>
#include <cstring>

namespace quellix {

SheetCell SheetCell::OfDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {bits, Double};
}

struct SheetRowStore::Data : QSharedData
{
    // Rows are kept in chunks of kChunkRows rows, `width` cells each, so a
    // growing sheet never moves (or clears twice) the rows it already has.
    static constexpr int kShift = 10;
    static constexpr std::size_t kChunkRows = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kChunkRows - 1;

    int width = 0;
    std::size_t rows = 0;
    std::vector<std::vector<quint64>> bits;
    std::vector<std::vector<SheetCell::Kind>> kinds;
    std::vector<QString> texts;
    std::vector<QVariant> others;
    // The last text cellOf() kept in each column: a name repeated on the
    // next rows is kept once (looking every text up would cost more than it
    // saves on the many texts seen once, such as bill numbers).
    std::vector<std::size_t> lastText;

    std::size_t offset(std::size_t row, int column) const { return (row & kMask) * std::size_t(width) + std::size_t(column); }
    SheetCell get(std::size_t row, int column) const
    {
        const std::size_t c = row >> kShift, o = offset(row, column);
        return {bits[c][o], kinds[c][o]};
    }
    void put(std::size_t row, int column, SheetCell cell)
    {
        const std::size_t c = row >> kShift, o = offset(row, column);
        bits[c][o] = cell.bits;
        kinds[c][o] = cell.kind;
    }
    // One more row at the end, its cells empty.
    void addRow()
    {
        if ((rows & kMask) == 0) {
            bits.emplace_back();
            kinds.emplace_back();
            // A long sheet takes whole chunks; a short one only what it fills.
            if (bits.size() > 1) {
                bits.back().reserve(kChunkRows * std::size_t(width));
                kinds.back().reserve(kChunkRows * std::size_t(width));
            }
        }
        bits.back().resize(bits.back().size() + std::size_t(width), 0);
        kinds.back().resize(kinds.back().size() + std::size_t(width), SheetCell::Null);
        ++rows;
    }
    // The same rows in `order` (each an index of these rows), `to` cells wide.
    void rebuild(const std::vector<std::size_t> &order, int to)
    {
        Data fresh;
        fresh.width = to;
        const int keep = std::min(width, to);
        for (const std::size_t r : order) {
            fresh.addRow();
            for (int c = 0; c < keep; ++c)
                fresh.put(fresh.rows - 1, c, get(r, c));
        }
        bits = std::move(fresh.bits);
        kinds = std::move(fresh.kinds);
        width = to;
        rows = order.size();
    }
    void widen(int to)
    {
        std::vector<std::size_t> all(rows);
        for (std::size_t r = 0; r < rows; ++r)
            all[r] = r;
        rebuild(all, to);
    }
};

namespace {

// Every empty store shares one, so the many empty sheets allocate nothing.
template <typename D>
const QSharedDataPointer<D> &emptyData()
{
    static const QSharedDataPointer<D> empty(new D);
    return empty;
}

} // namespace

SheetRowStore::SheetRowStore() : d(emptyData<Data>()) {}

SheetRowStore::SheetRowStore(std::initializer_list<QVariantList> rows) : d(emptyData<Data>())
{
    for (const QVariantList &row : rows)
        push_back(row);
}

SheetRowStore::SheetRowStore(const SheetRowStore &) = default;
// A store moved from is empty, not unusable.
SheetRowStore::SheetRowStore(SheetRowStore &&o) noexcept : d(emptyData<Data>()) { d.swap(o.d); }
SheetRowStore &SheetRowStore::operator=(const SheetRowStore &) = default;
SheetRowStore &SheetRowStore::operator=(SheetRowStore &&o) noexcept
{
    d.swap(o.d);
    o.d = emptyData<Data>();
    return *this;
}
SheetRowStore::~SheetRowStore() = default;

std::size_t SheetRowStore::size() const { return d->rows; }

int SheetRowStore::width() const { return d->width; }

QVariantList SheetRowStore::Row::toList() const
{
    QVariantList list;
    const int n = m_store->width();
    list.reserve(n);
    for (int c = 0; c < n; ++c)
        list << m_store->value(m_row, c);
    return list;
}

void SheetRowStore::push_back(const QVariantList &row)
{
    if (row.size() > d->width)
        d->widen(int(row.size()));
    d->addRow();
    for (int c = 0; c < row.size(); ++c)
        d->put(d->rows - 1, c, cellOf(row[c], c));
}

void SheetRowStore::reserve(std::size_t rows)
{
    d->bits.reserve(rows / Data::kChunkRows + 1);
    d->kinds.reserve(rows / Data::kChunkRows + 1);
}

void SheetRowStore::clear() { d = emptyData<Data>(); }

SheetCell SheetRowStore::cell(std::size_t row, int column) const
{
    if (row >= d->rows || column < 0 || column >= d->width)
        return {};
    return d->get(row, column);
}

QVariant SheetRowStore::valueOf(SheetCell cell) const
{
    switch (cell.kind) {
    case SheetCell::Null: return QVariant();
    case SheetCell::Int: return QVariant(int(qint64(cell.bits)));
    case SheetCell::LongLong: return QVariant(qlonglong(cell.bits));
    case SheetCell::Double: {
        double v;
        std::memcpy(&v, &cell.bits, sizeof v);
        return QVariant(v);
    }
    case SheetCell::Text: return QVariant(d->texts[cell.bits]);
    case SheetCell::Other: return d->others[cell.bits];
    }
    return QVariant();
}

QVariant SheetRowStore::value(std::size_t row, int column) const { return valueOf(cell(row, column)); }

bool SheetRowStore::isNull(std::size_t row, int column) const
{
    const SheetCell c = cell(row, column);
    if (c.kind == SheetCell::Null)
        return true;
    return c.kind == SheetCell::Other && d->others[c.bits].isNull();
}

double SheetRowStore::number(std::size_t row, int column) const { return numberOf(cell(row, column)); }

double SheetRowStore::numberOf(SheetCell c) const
{
    switch (c.kind) {
    case SheetCell::Null: return 0;
    case SheetCell::Int:
    case SheetCell::LongLong: return double(qint64(c.bits));
    case SheetCell::Double: {
        double v;
        std::memcpy(&v, &c.bits, sizeof v);
        return v;
    }
    default: return valueOf(c).toDouble();
    }
}

SheetCell SheetRowStore::cellOf(const QVariant &value, int column)
{
    if (!value.isValid())
        return {};
    // A null carrying its type (as a query gives it) is kept as it is.
    if (!value.isNull()) {
        switch (value.typeId()) {
        case QMetaType::Int: return SheetCell::OfInt(*static_cast<const int *>(value.constData()));
        case QMetaType::LongLong: return SheetCell::OfLongLong(*static_cast<const qlonglong *>(value.constData()));
        case QMetaType::Double: return SheetCell::OfDouble(*static_cast<const double *>(value.constData()));
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            // A null text stays apart from an empty one.
            if (text.isNull())
                break;
            Data &data = *d;
            if (column < 0)
                return addText(text);
            if (data.lastText.size() <= std::size_t(column))
                data.lastText.resize(std::size_t(column) + 1, std::size_t(-1));
            std::size_t &lastAt = data.lastText[std::size_t(column)];
            if (lastAt < data.texts.size()) {
                const QString &last = data.texts[lastAt];
                if (last.constData() == text.constData() || last == text)
                    return {lastAt, SheetCell::Text};
            }
            const SheetCell cell = addText(text);
            lastAt = cell.bits;
            return cell;
        }
        default: break;
        }
    }
    d->others.push_back(value);
    return {quint64(d->others.size() - 1), SheetCell::Other};
}

SheetCell SheetRowStore::addText(const QString &text)
{
    d->texts.push_back(text);
    return {quint64(d->texts.size() - 1), SheetCell::Text};
}

void SheetRowStore::set(std::size_t row, int column, const QVariant &value)
{
    if (row >= d->rows || column < 0 || column >= d->width)
        return;
    const SheetCell c = cellOf(value, column);
    d->put(row, column, c);
}

void SheetRowStore::setRow(std::size_t row, const QVariantList &cells)
{
    if (row >= d->rows)
        return;
    if (cells.size() > d->width)
        d->widen(int(cells.size()));
    for (int c = 0; c < d->width; ++c)
        set(row, c, cells.value(c));
}

void SheetRowStore::reorder(const std::vector<std::size_t> &order) { d->rebuild(order, d->width); }

void SheetRowStore::setWidth(int width)
{
    if (width > d->width)
        d->widen(width);
}

void SheetRowStore::appendRow(const SheetCell *cells)
{
    Data &data = *d;
    data.addRow();
    const std::size_t w = std::size_t(data.width);
    quint64 *bits = data.bits.back().data() + data.bits.back().size() - w;
    SheetCell::Kind *kinds = data.kinds.back().data() + data.kinds.back().size() - w;
    for (std::size_t c = 0; c < w; ++c) {
        bits[c] = cells[c].bits;
        kinds[c] = cells[c].kind;
    }
}

std::size_t SheetRowStore::keptTexts() const { return d->texts.size() + d->others.size(); }

} // namespace quellix
