/*
 * Writes synthetic CSV input to disk and measures how fast, and in how much memory, it is parsed.
 * Registration decides which benchmarks run and writes their input beforehand, so generating it is
 * never timed. The timed functions then parse those files through a delegate that receives fields
 * and line ends, and compare what arrived with what was written. A mismatch skips the benchmark,
 * so a wrong or partial parse never yields a figure. With libcsv built in, the same file is also
 * read through C callbacks that build equal rows, in rounds paired with ours.
 */
#include "CsvBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "PairedRounds.h"

#include "CSV/TRVCSVParser.h"
#include "Foundation/Encodings/TRVStringEncodings.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

#if STV_BENCH_CSV_PEER
#include <csv.h>
#endif

namespace {

// Shared by the writer and by the checks after each read: a reader that ends with another row
// count is reported as failed. It also scales the items-per-second figure.
constexpr int generatedRows = 100'000;
// One letter with this many combining marks (U+0301, two bytes each): one character of 16 MB.
constexpr qsizetype combiningMarks = 8'000'000;
constexpr qint64 readChunkBytes = 16384;

// Deterministic, so every run parses the same bytes. Row 7 takes names[2] and notes[1], then
// 400638100007, 7.7, "Straße 7" and "49 Stück".
QByteArray generatedRow(int row)
{
    static const char* const names[] = {"Müller, Jürgen", "Zoë Brontë", "François Lefèvre", "Ærø Ødegård",
                                        "Łukasz Żółć"};
    // A doubled quote is how CSV writes one quote inside a quoted field, so the second note
    // exercises unescaping as well as a comma that must not split the field.
    static const char* const notes[] = {"plain note", "said \"\"hello\"\", then left", "Crème brûlée",
                                        "naïve café", "Größe: 12"};
    const QByteArray number = QByteArray::number(row);
    QByteArray line;
    line += number + ',';
    line += '"' + QByteArray(names[row % 5]) + "\",";
    // Dividing by 5 first moves the note on only once all five names have passed, so the 25 name
    // and note pairs each occur once in every 25 rows.
    line += "\"" + QByteArray(notes[(row / 5) % 5]) + "\",";
    // Adds two fields, since the literal holds a comma of its own: the text EAN-13 and a
    // twelve-digit number.
    line += "EAN-13,400638" + QByteArray::number(100000 + row % 900000) + ',';
    line += QByteArray::number(row % 977) + "." + QByteArray::number(row % 100) + ',';
    line += "Straße " + number + ',';
    line += "\"Zürich, CH\",";
    line += "señal,";
    line += "\"" + QByteArray::number(row * 7 % 10007) + " Stück\",";
    line += "end\n";
    return line;
}

bool writeGeneratedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int row = 0; row < generatedRows; ++row) {
        if (file.write(generatedRow(row)) < 0)
            return false;
    }
    return true;
}

bool writeCombiningMarksFile(const QString& path)
{
    QFile file(path);
    // One line of three fields, 16,000,006 bytes in all. CC 81 is the UTF-8 form of U+0301, so the
    // whole middle field is a single letter e with its marks.
    return file.open(QIODevice::WriteOnly)
        && file.write("x,e" + QByteArray("\xCC\x81").repeated(combiningMarks) + ",y\n") > 0;
}

// Builds each row as a list of strings and lets it go at the line's end, as a reader's user would.
class RowBuilder : public TRVCSVParserDelegate
{
public:
    void parserDidStartDocument(TRVCSVParser&, const QString&) override {}
    // Cleared when a line starts, not when it ends, so the last row is still there after the
    // parse; readCombiningMarks inspects it.
    void parserDidStartLine(TRVCSVParser&, quint64) override { row.clear(); }
    void parserDidReadField(TRVCSVParser&, QString field) override { row.append(std::move(field)); }
    void parserDidEndLine(TRVCSVParser&, quint64) override
    {
        ++rows;
        // Makes the list count as used, so the optimizer can't drop the work of building it.
        benchmark::DoNotOptimize(row.data());
    }
    void parserDidEndDocument(TRVCSVParser&, const QString&) override {}
    void parserDidFailWithError(TRVCSVParser&, const TRVCSVError&) override { failed = true; }

    QStringList row;
    qint64 rows = 0;
    bool failed = false;
};

// Keeps nothing at all.
class NullDelegate : public TRVCSVParserDelegate
{
public:
    void parserDidStartDocument(TRVCSVParser&, const QString&) override {}
    void parserDidStartLine(TRVCSVParser&, quint64) override {}
    // The string arrives by value and dies on return, so no fields pile up and memoryOfParse sees
    // the parser's own needs.
    void parserDidReadField(TRVCSVParser&, QString) override {}
    void parserDidEndLine(TRVCSVParser&, quint64) override {}
    void parserDidEndDocument(TRVCSVParser&, const QString&) override {}
    void parserDidFailWithError(TRVCSVParser&, const TRVCSVError&) override {}
};

// False when no parser could be made for the file or when the parse ended with an error. The
// delegate is only borrowed and must live until this returns.
bool parse(const QString& path, TRVCSVParserDelegate& delegate,
           TRVStringEncodings::StringEncoding encoding = TRVStringEncodings::UTF8StringEncoding, qsizetype separatorType = 0)
{
    std::unique_ptr<TRVCSVParser> parser = TRVCSVParser::initWithContentsOfCSVFile(path, encoding, nullptr);
    if (!parser)
        return false;
    parser->setSeparatorType(separatorType);
    parser->setTrimSpaces(true);
    parser->setParserDelegate(&delegate);
    parser->parse();
    return !parser->error();
}

// One read of the whole file as the bulk-data window reads it, its encoding and separator found
// from the file first; false, with the benchmark skipped, when it was not read whole.
bool readOursOnce(benchmark::State& state, const QString& path)
{
    // Both detections run on every read, so their cost is part of the time in csv/read and in the
    // paired run.
    const TRVStringEncodings::StringEncoding encoding = TRVStringEncodings::encodingForFile(path);
    const qsizetype separatorType = TRVCSVParser::autodetectSeparatorForCSVFile(path);
    RowBuilder builder;
    // The detected values are checked before parsing, so a wrong guess fails at once. The builder
    // is new for each read, which lets its count be compared directly with generatedRows.
    if (encoding == TRVStringEncodings::UTF8StringEncoding && separatorType == 0
        && parse(path, builder, encoding, separatorType) && builder.rows == generatedRows)
        return true;
    state.SkipWithError("the generated file was not read whole");
    return false;
}

void readOurs(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        if (!readOursOnce(state, path))
            return;
    }
    state.SetItemsProcessed(state.iterations() * generatedRows);
}

void readCombiningMarks(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        RowBuilder builder;
        // QString counts UTF-16 units: one for the e and one per mark, so 8,000,001 here although
        // a reader sees one character. The size test comes first because at(1) needs a second
        // field.
        if (!parse(path, builder) || builder.row.size() != 3 || builder.row.at(1).size() != combiningMarks + 1) {
            state.SkipWithError("the character was not read whole");
            return;
        }
    }
}

void memoryOfParse(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        // The peak must be reset before the parse, or a higher one from earlier in the process
        // would hide this one.
        MemoryUsage::resetPeakResident();
        const MemoryUsage before = MemoryUsage::now();
        NullDelegate nothing;
        if (!parse(path, nothing)) {
            state.SkipWithError("the generated file was not read");
            return;
        }
        const MemoryUsage after = MemoryUsage::now();
        // Peak after minus resident before, so memory the parser freed again still counts. Each
        // iteration overwrites the counter; the benchmark is registered with one.
        state.counters["peakRSSGrowthKiB"] = (double(after.peakResidentBytes) - double(before.residentBytes)) / 1024;
    }
}

#if STV_BENCH_CSV_PEER
struct PeerRows
{
    QStringList row;
    qint64 rows = 0;
};

void peerField(void* field, size_t length, void* data)
{
    // Copies the bytes into a QString, because libcsv reuses its field buffer for the next field.
    static_cast<PeerRows*>(data)->row.append(QString::fromUtf8(static_cast<const char*>(field), qsizetype(length)));
}

void peerRowEnd(int, void* data)
{
    auto* rows = static_cast<PeerRows*>(data);
    benchmark::DoNotOptimize(rows->row.data());
    rows->row.clear();
    ++rows->rows;
}

bool readPeerOnce(benchmark::State& state, const QString& path, QByteArray& chunk)
{
    QFile file(path);
    csv_parser parser;
    // Trim blanks around fields, as ours does for the bulk-data window.
    if (!file.open(QIODevice::ReadOnly) || csv_init(&parser, 0) != 0) {
        state.SkipWithError("libcsv could not start");
        return false;
    }
    PeerRows rows;
    qint64 count = 0;
    // Both the end of the file (0) and a read error (-1) end the loop; an early end then shows as
    // a short row count below.
    while ((count = file.read(chunk.data(), chunk.size())) > 0) {
        // libcsv returns how many bytes it consumed, and fewer than given means an error. Its code
        // is read before csv_free.
        if (csv_parse(&parser, chunk.constData(), size_t(count), peerField, peerRowEnd, &rows) != size_t(count)) {
            state.SkipWithError(csv_strerror(csv_error(&parser)));
            csv_free(&parser);
            return false;
        }
    }
    // Delivers a last record that has no newline, so it has to come before csv_free and before the
    // rows are counted.
    csv_fini(&parser, peerField, peerRowEnd, &rows);
    csv_free(&parser);
    if (rows.rows != generatedRows) {
        state.SkipWithError("libcsv did not read the generated file whole");
        return false;
    }
    return true;
}

// Ours and libcsv in alternating reads of the whole file.
void readPaired(benchmark::State& state, const QString& path)
{
    // Allocated once for all rounds, so no read pays for it. Shared ownership lets copies of the
    // lambda use one buffer and still write to it, which a QByteArray captured by value would not
    // allow.
    auto chunk = std::make_shared<QByteArray>(readChunkBytes, Qt::Uninitialized);
    const PairedRounds::Round ours = [&state, path](std::int64_t count) {
        for (std::int64_t index = 0; index < count; ++index) {
            if (!readOursOnce(state, path))
                return false;
        }
        return true;
    };
    const PairedRounds::Round peer = [&state, path, chunk](std::int64_t count) {
        for (std::int64_t index = 0; index < count; ++index) {
            if (!readPeerOnce(state, path, *chunk))
                return false;
        }
        return true;
    };
    PairedRounds::Settings settings;
    // A read takes a tenth of a second: one a round, and the fewest pairs that still tell.
    settings.pairs = 15;
    state.SetLabel("libcsv");
    for (auto _ : state)
        PairedRounds::measure(state, ours, peer, settings);
}
#endif

} // namespace

void registerCsvBenchmarks(const QString& outputFolder)
{
    // The names asked about here must match those registered below, or a benchmark would be chosen
    // under one name and run under another.
    const bool parseMemory = BenchFamilies::registers("memory/csv parse");
    const bool read = BenchFamilies::registers("csv/read");
#if STV_BENCH_CSV_PEER
    const bool readAgainstPeer = BenchFamilies::registers("csv/read/paired");
#else
    // Lets the conditions below read the same with or without libcsv.
    const bool readAgainstPeer = false;
#endif
    const QString path = outputFolder + QStringLiteral("/rows.csv");
    if (!(parseMemory || read || readAgainstPeer) || !writeGeneratedFile(path))
        return;
    if (parseMemory)
        benchmark::RegisterBenchmark("memory/csv parse", memoryOfParse, path)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    if (read)
        benchmark::RegisterBenchmark("csv/read", readOurs, path)->Unit(benchmark::kMillisecond);
    const QString marksPath = outputFolder + QStringLiteral("/combining-marks.csv");
    if (BenchFamilies::registers("csv/combining-marks") && writeCombiningMarksFile(marksPath))
        benchmark::RegisterBenchmark("csv/combining-marks", readCombiningMarks, marksPath)
            ->Unit(benchmark::kMillisecond);
#if STV_BENCH_CSV_PEER
    if (readAgainstPeer)
        benchmark::RegisterBenchmark("csv/read/paired", readPaired, path)->Iterations(1);
#endif
}
