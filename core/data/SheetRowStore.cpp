#include "SheetRowStore.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace quellix {

namespace {

// The cells and texts of a long sheet (a year of bills is a hundred
// megabytes) are mapped in blocks the kernel may back with huge pages:
// touching them 4 KB page by page costs more than filling them, most of all
// in a virtual machine. Small blocks come from the heap as usual. Cells are
// left unset when made, as every row is written whole right after.
template <typename T>
struct ChunkAllocator
{
    using value_type = T;
    static constexpr std::size_t kMapped = std::size_t(2) << 20;

    ChunkAllocator() = default;
    template <typename U>
    ChunkAllocator(const ChunkAllocator<U> &) noexcept
    {
    }

    static std::size_t mappedSize(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        return bytes >= kMapped ? (bytes + kMapped - 1) / kMapped * kMapped : 0;
    }
    T *allocate(std::size_t n)
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (const std::size_t size = mappedSize(n)) {
            void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            // Only advice: where huge pages are off the block is an ordinary one.
            madvise(p, size, MADV_HUGEPAGE);
            return static_cast<T *>(p);
        }
#endif
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (const std::size_t size = mappedSize(n)) {
            munmap(p, size);
            return;
        }
#endif
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ChunkAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T>
using Chunk = std::vector<T, ChunkAllocator<T>>;

// Where a text cell's characters are: block, offset in it and length.
constexpr int kLengthBits = 24;
constexpr int kOffsetBits = 20;
constexpr quint64 kLongestText = (quint64(1) << kLengthBits) - 1;
// A block of texts holds a million characters; a longer text gets one of its own.
constexpr std::size_t kTextBlock = std::size_t(1) << kOffsetBits;

quint64 textBits(std::size_t block, std::size_t offset, std::size_t length)
{
    return (quint64(block) << (kOffsetBits + kLengthBits)) | (quint64(offset) << kLengthBits) | quint64(length);
}

} // namespace

SheetCell SheetCell::OfDouble(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {bits, Double};
}

struct SheetRowStore::Data : QSharedData
{
    // Rows are kept in chunks of kChunkRows rows, `width` cells each, so a
    // growing sheet never moves (or clears twice) the rows it already has; a
    // chunk of a wide sheet is large enough for huge pages.
    static constexpr int kShift = 14;
    static constexpr std::size_t kChunkRows = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kChunkRows - 1;

    int width = 0;
    std::size_t rows = 0;
    std::vector<Chunk<quint64>> bits;
    std::vector<Chunk<SheetCell::Kind>> kinds;
    // The characters of the texts, one after another: a text costs no
    // allocation of its own, and its cell finds it by block, offset and length.
    std::vector<Chunk<char16_t>> texts;
    std::size_t textCount = 0;
    std::vector<QVariant> others;
    // The last text cellOf() kept in each column: a name repeated on the
    // next rows is kept once (looking every text up would cost more than it
    // saves on the many texts seen once, such as bill numbers).
    std::vector<SheetCell> lastText;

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
    // One more row at the end, its cells not yet set: the last `width`
    // cells of the last chunk.
    void growRow()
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
        bits.back().resize(bits.back().size() + std::size_t(width));
        kinds.back().resize(kinds.back().size() + std::size_t(width));
        ++rows;
    }
    // One more row at the end, its cells empty.
    void addRow()
    {
        growRow();
        std::fill(bits.back().end() - width, bits.back().end(), quint64(0));
        std::fill(kinds.back().end() - width, kinds.back().end(), SheetCell::Null);
    }
    QStringView text(SheetCell cell) const
    {
        const std::size_t block = std::size_t(cell.bits >> (kOffsetBits + kLengthBits));
        const std::size_t at = std::size_t(cell.bits >> kLengthBits) & (kTextBlock - 1);
        const std::size_t length = std::size_t(cell.bits & kLongestText);
        return QStringView(texts[block].data() + at, qsizetype(length));
    }
    SheetCell keep(QStringView text)
    {
        const std::size_t length = std::size_t(text.size());
        if (texts.empty() || texts.back().capacity() - texts.back().size() < length) {
            // The first block grows with the sheet, so a short sheet stays small.
            Chunk<char16_t> *first = texts.size() == 1 ? &texts.back() : nullptr;
            if (first && first->capacity() < kTextBlock && first->size() + length <= kTextBlock)
                first->reserve(std::min(kTextBlock, std::max(first->capacity() * 2, first->size() + length)));
            else
                texts.emplace_back().reserve(texts.empty() ? std::max<std::size_t>(length, 256) : std::max(length, kTextBlock));
        }
        Chunk<char16_t> &block = texts.back();
        const std::size_t at = block.size();
        block.resize(at + length);
        if (length)
            std::memcpy(block.data() + at, text.utf16(), length * sizeof(char16_t));
        ++textCount;
        return {textBits(texts.size() - 1, at, length), SheetCell::Text};
    }
    // The same rows in `order` (each an index of these rows), `to` cells wide.
    void rebuild(const std::vector<std::size_t> &order, int to)
    {
        Data fresh;
        fresh.width = to;
        const std::size_t keep = std::size_t(std::min(width, to));
        for (const std::size_t r : order) {
            // Row by row, each copied whole; a wider row's new cells empty.
            fresh.growRow();
            quint64 *toBits = fresh.bits.back().data() + fresh.bits.back().size() - std::size_t(to);
            SheetCell::Kind *toKinds = fresh.kinds.back().data() + fresh.kinds.back().size() - std::size_t(to);
            const std::size_t chunk = r >> kShift, from = offset(r, 0);
            std::copy_n(bits[chunk].data() + from, keep, toBits);
            std::copy_n(kinds[chunk].data() + from, keep, toKinds);
            std::fill(toBits + keep, toBits + to, quint64(0));
            std::fill(toKinds + keep, toKinds + to, SheetCell::Null);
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
    case SheetCell::Text: return QVariant(d->text(cell).toString());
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
                data.lastText.resize(std::size_t(column) + 1);
            SheetCell &last = data.lastText[std::size_t(column)];
            if (last.kind == SheetCell::Text && data.text(last) == text)
                return last;
            const SheetCell cell = addText(text);
            if (cell.kind == SheetCell::Text)
                last = cell;
            return cell;
        }
        default: break;
        }
    }
    d->others.push_back(value);
    return {quint64(d->others.size() - 1), SheetCell::Other};
}

SheetCell SheetRowStore::addText(QStringView text)
{
    // A text longer than a cell can point at is kept whole as a value.
    if (quint64(text.size()) > kLongestText) {
        d->others.push_back(QVariant(text.toString()));
        return {quint64(d->others.size() - 1), SheetCell::Other};
    }
    return d->keep(text);
}

QStringView SheetRowStore::textOf(SheetCell cell) const { return cell.kind == SheetCell::Text ? d->text(cell) : QStringView(); }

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
    data.growRow();
    const std::size_t w = std::size_t(data.width);
    quint64 *bits = data.bits.back().data() + data.bits.back().size() - w;
    SheetCell::Kind *kinds = data.kinds.back().data() + data.kinds.back().size() - w;
    for (std::size_t c = 0; c < w; ++c) {
        bits[c] = cells[c].bits;
        kinds[c] = cells[c].kind;
    }
}

std::size_t SheetRowStore::keptTexts() const { return d->textCount + d->others.size(); }

} // namespace quellix
