#include "SheetRowStore.h"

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
    int width = 0;
    std::size_t rows = 0;
    // Row by row, `width` cells each.
    std::vector<quint64> bits;
    std::vector<SheetCell::Kind> kinds;
    std::vector<QString> texts;
    std::vector<QVariant> others;
    // The last text cellOf() kept in each column: a name repeated on the
    // next rows is kept once (looking every text up would cost more than it
    // saves on the many texts seen once, such as bill numbers).
    std::vector<std::size_t> lastText;

    void widen(int to)
    {
        std::vector<quint64> b(rows * std::size_t(to), 0);
        std::vector<SheetCell::Kind> k(rows * std::size_t(to), SheetCell::Null);
        for (std::size_t r = 0; r < rows; ++r)
            for (int c = 0; c < width; ++c) {
                b[r * std::size_t(to) + std::size_t(c)] = bits[r * std::size_t(width) + std::size_t(c)];
                k[r * std::size_t(to) + std::size_t(c)] = kinds[r * std::size_t(width) + std::size_t(c)];
            }
        bits = std::move(b);
        kinds = std::move(k);
        width = to;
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
    const std::size_t at = d->rows * std::size_t(d->width);
    d->bits.resize(at + std::size_t(d->width), 0);
    d->kinds.resize(at + std::size_t(d->width), SheetCell::Null);
    ++d->rows;
    for (int c = 0; c < row.size(); ++c) {
        const SheetCell cell = cellOf(row[c], c);
        d->bits[at + std::size_t(c)] = cell.bits;
        d->kinds[at + std::size_t(c)] = cell.kind;
    }
}

void SheetRowStore::reserve(std::size_t rows)
{
    d->bits.reserve(rows * std::size_t(d->width));
    d->kinds.reserve(rows * std::size_t(d->width));
}

void SheetRowStore::clear() { d = emptyData<Data>(); }

SheetCell SheetRowStore::cell(std::size_t row, int column) const
{
    if (row >= d->rows || column < 0 || column >= d->width)
        return {};
    const std::size_t at = row * std::size_t(d->width) + std::size_t(column);
    return {d->bits[at], d->kinds[at]};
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
    const std::size_t at = row * std::size_t(d->width) + std::size_t(column);
    d->bits[at] = c.bits;
    d->kinds[at] = c.kind;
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

void SheetRowStore::reorder(const std::vector<std::size_t> &order)
{
    const std::size_t w = std::size_t(d->width);
    std::vector<quint64> b(order.size() * w);
    std::vector<SheetCell::Kind> k(order.size() * w);
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::memcpy(&b[i * w], &d->bits[order[i] * w], w * sizeof(quint64));
        std::memcpy(&k[i * w], &d->kinds[order[i] * w], w * sizeof(SheetCell::Kind));
    }
    d->bits = std::move(b);
    d->kinds = std::move(k);
    d->rows = order.size();
}

void SheetRowStore::setWidth(int width)
{
    if (width > d->width)
        d->widen(width);
}

void SheetRowStore::appendRow(const SheetCell *cells)
{
    const std::size_t w = std::size_t(d->width);
    Data &data = *d;
    const std::size_t at = data.rows * w;
    data.bits.resize(at + w);
    data.kinds.resize(at + w);
    for (std::size_t c = 0; c < w; ++c) {
        data.bits[at + c] = cells[c].bits;
        data.kinds[at + c] = cells[c].kind;
    }
    ++data.rows;
}

std::size_t SheetRowStore::keptTexts() const { return d->texts.size() + d->others.size(); }

} // namespace quellix
