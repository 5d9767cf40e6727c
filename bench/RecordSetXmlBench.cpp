// Record-set XML of 100,000 rows by 10 fields, written and read through
// Tvx_XMLTools, beside a bare QXmlStreamWriter/QXmlStreamReader pass over the
// same document. The bare writer gets the record texts ready-made; the bare
// reader only walks the tokens. Target: within 2x of the bare pass.
#include "BenchDatabase.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

#include <vector>

using namespace quellix;

namespace {

// Set before main runs, so it cannot depend on the command line. The same count sizes the sample
// and checks the loaded table in BM_Read_RecordSet.
const int kRows = bench::Sized(100000, 500);

// Gives the written and the read table the same columns. The order matters: sampleTable lists its
// values by position, so a field moved here must move there too. The table is open on return,
// ready for rows.
void defineFields(MemTable &t)
{
    t.addField("intID", FieldType::Integer);
    t.addField("vhrCode", FieldType::String);
    t.addField("vhrName", FieldType::WideString);
    t.addField("decPrice", FieldType::Float);
    t.addField("decQty", FieldType::Float);
    t.addField("dtmBillDate", FieldType::DateTime);
    t.addField("bitSpecify", FieldType::Boolean);
    t.addField("intShopID", FieldType::Integer);
    t.addField("vhrNote", FieldType::WideString);
    t.addField("intStatus", FieldType::Integer);
    t.open();
}

MemTable &sampleTable()
{
    static MemTable *t = [] {
        auto *m = new MemTable;
        defineFields(*m);
        m->reserve(kRows);
        m->disableControls();
        // Row i is stamped i * 61 seconds later, so minutes and seconds both vary: row 60 is 3,660
        // seconds on, at 10:01:00.
        const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
        // Values depend on the row number alone, so each run measures the same data. Row 7 becomes
        // 8, C000007, price 42.5, quantity 0, false, shop 8, a note and status 1. Every fifth row,
        // from row 0, has a null note; the others hold a semicolon and a comma.
        for (int i = 0; i < kRows; ++i)
            m->appendRecord({i + 1, QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')),
                             QStringLiteral("剪发洗吹造型%1").arg(i % 97), 35.5 + i % 50, double(i % 7),
                             base.addSecs(qint64(i) * 61), i % 2 == 0, 1 + i % 12,
                             i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("备注;含,分隔")), i % 3});
        m->enableControls();
        return m;
    }();
    return *t;
}

// The first call pays for building the table and saving it once. Callers therefore take the
// reference before their timed loop.
const QByteArray &sampleXml()
{
    static const QByteArray bytes = Tvx_XMLTools::SaveToXmlBytes(sampleTable());
    return bytes;
}

// What the bare writer writes: the same elements, attributes and texts.
struct Prepared
{
    // Parallel lists: entry i of both describes one field, and BM_Write_Bare indexes them
    // together.
    QStringList names, types;
    std::vector<QString> records;
};

const Prepared &prepared()
{
    static const Prepared p = [] {
        Prepared out;
        QXmlStreamReader r(sampleXml());
        while (!r.atEnd()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Whole names are compared, so the enclosing Fields and Records elements match neither
            // branch.
            if (r.name() == QLatin1String("Field")) {
                out.names << r.attributes().value("Name").toString();
                out.types << r.attributes().value("Type").toString();
            } else if (r.name() == QLatin1String("Record")) {
                // Reads on to the record's end tag, so the next readNext continues after this
                // record.
                out.records.push_back(r.readElementText());
            }
        }
        return out;
    }();
    return p;
}

void BM_Write_Bare(benchmark::State &state)
{
    const Prepared &p = prepared();
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        // Written straight to the buffer before the writer emits anything, so the declaration
        // comes first.
        buffer.write("<?xml version='1.0' encoding='utf-8'?>");
        QXmlStreamWriter w(&buffer);
        w.writeStartElement("Data");
        w.writeStartElement("RecordSet");
        w.writeAttribute("version", "1.1");
        w.writeAttribute("Source", "delphi-dataset");
        w.writeAttribute("Records", QString::number(p.records.size()));
        w.writeAttribute("Fields", QString::number(p.names.size()));
        w.writeStartElement("Fields");
        for (int i = 0; i < p.names.size(); ++i) {
            // The element stays open for attributes until the next write that is not one, so all
            // three must follow at once.
            w.writeEmptyElement("Field");
            w.writeAttribute("Index", QString::number(i));
            w.writeAttribute("Name", p.names[i]);
            w.writeAttribute("Type", p.types[i]);
        }
        w.writeEndElement();
        w.writeStartElement("Records");
        for (const QString &rec : p.records)
            w.writeTextElement("Record", rec);
        // The three ends close Records, RecordSet and Data, innermost first.
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        benchmark::DoNotOptimize(out.data());
        state.counters["bytes"] = double(out.size());
    }
}

void BM_Write_RecordSet(benchmark::State &state)
{
    MemTable &t = sampleTable();
    for (auto _ : state) {
        QByteArray out = Tvx_XMLTools::SaveToXmlBytes(t);
        benchmark::DoNotOptimize(out.data());
        state.counters["bytes"] = double(out.size());
    }
}

void BM_Read_Bare(benchmark::State &state)
{
    const QByteArray &bytes = sampleXml();
    for (auto _ : state) {
        QXmlStreamReader r(bytes);
        // Summing the text lengths gives the pass a result that DoNotOptimize can keep alive.
        qsizetype chars = 0;
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::Characters)
                chars += r.text().size();
        benchmark::DoNotOptimize(chars);
    }
}

void BM_Read_RecordSet(benchmark::State &state)
{
    const QByteArray &bytes = sampleXml();
    for (auto _ : state) {
        // A fresh table each pass, so defining the fields, reserving and freeing the rows count in
        // the time.
        MemTable t;
        defineFields(t);
        t.reserve(kRows);
        Tvx_XMLTools::LoadFromXmlBytes(bytes, t);
        // A load that dropped rows would look fast; this reports an error instead.
        if (t.rowCount() != kRows)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(t.rowCount());
    }
}

} // namespace

// The sample data is built on first use, so any one of these can be run alone.
BENCHMARK(BM_Write_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_RecordSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_RecordSet)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Without TZ, glibc stats /etc/localtime on every local-time conversion,
    // which is most of the cost of a date cell. The same zone named once is
    // read once; the program sets it the same way at start-up.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // The sample's dates are first made once a benchmark runs, by which time TZ is set.
    quellix::bench::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
