#include "PdfDevice/DeviceCmykColours.h"

#include "PdfDevice/PdfFileEditor.h"
#include "PdfDevice/PdfLexer.h"

#include <QColor>
#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// How far a placeholder may move from its colour's conversion, in steps of each component.
constexpr int maximumPlaceholderSteps = 4096;
// A document of many pages finishes their streams on several threads, each taking at least this
// many: fewer are finished sooner than a thread starts.
constexpr std::size_t streamsPerFinishingThread = 16;

std::atomic<DeviceCmykColours::StreamFinishingHook> streamFinishingHook = nullptr;

quint16 placeholderComponentNear(quint16 component, int steps)
{
    return quint16(component < 0x8000 ? component + steps : component - steps);
}

quint16 sixteenBitComponent(double unit)
{
    return quint16(qRound(qBound(0.0, unit, 1.0) * 65535.0));
}

quint16 placeholderRed(quint64 key)
{
    return quint16(key >> 32);
}

quint16 placeholderGreen(quint64 key)
{
    return quint16(key >> 16);
}

quint16 placeholderBlue(quint64 key)
{
    return quint16(key);
}

// A barcode's content stream is a few kilobytes: small enough that setting zlib up would cost as
// much as passing it through. Each thread keeps an inflater and a deflater for them, the latter
// with a window and hash table to their measure (4 KiB and 4096 entries rather than 32 KiB and
// 32768), which compresses them as well.
class FinishedPdfStreamCodec
{
public:
    static FinishedPdfStreamCodec& ofThisThread()
    {
        thread_local FinishedPdfStreamCodec codec;
        return codec;
    }

    FinishedPdfStreamCodec() = default;
    FinishedPdfStreamCodec(const FinishedPdfStreamCodec&) = delete;
    FinishedPdfStreamCodec& operator=(const FinishedPdfStreamCodec&) = delete;
    ~FinishedPdfStreamCodec()
    {
        if (m_hasInflater)
            inflateEnd(&m_inflater);
        if (m_hasDeflater)
            deflateEnd(&m_deflater);
    }

    std::optional<QByteArray> inflated(QByteArrayView data)
    {
        if (!m_hasInflater)
            m_hasInflater = inflateInit(&m_inflater) == Z_OK;
        else
            inflateReset(&m_inflater);
        if (!m_hasInflater)
            return std::nullopt;
        QByteArray result(std::max<qsizetype>(data.size() * 4, 1024), Qt::Uninitialized);
        m_inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        m_inflater.avail_in = uInt(data.size());
        int status = Z_OK;
        for (;;) {
            m_inflater.next_out = reinterpret_cast<Bytef*>(result.data()) + m_inflater.total_out;
            m_inflater.avail_out = uInt(result.size() - qsizetype(m_inflater.total_out));
            status = inflate(&m_inflater, Z_FINISH);
            if (status != Z_BUF_ERROR || m_inflater.avail_out > 0)
                break;
            result.resize(result.size() * 2);
        }
        result.resize(qsizetype(m_inflater.total_out));
        if (status != Z_STREAM_END)
            return std::nullopt;
        return result;
    }

    QByteArray deflated(const QByteArray& data)
    {
        if (data.size() > smallWindowBytes)
            return deflatedOnce(data);
        if (!m_hasDeflater)
            m_hasDeflater = deflateInit2(&m_deflater, Z_BEST_SPEED, Z_DEFLATED, smallWindowBits, smallMemoryLevel,
                                         Z_DEFAULT_STRATEGY)
                == Z_OK;
        else
            deflateReset(&m_deflater);
        return m_hasDeflater ? deflatedWith(m_deflater, data) : QByteArray();
    }

private:
    static constexpr int smallWindowBits = 12;
    static constexpr qsizetype smallWindowBytes = qsizetype(1) << smallWindowBits;
    static constexpr int smallMemoryLevel = 5;

    static QByteArray deflatedWith(z_stream& stream, const QByteArray& data)
    {
        QByteArray result(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(result.data());
        stream.avail_out = uInt(result.size());
        const int status = deflate(&stream, Z_FINISH);
        result.resize(qsizetype(stream.total_out));
        return status == Z_STREAM_END ? result : QByteArray();
    }

    static QByteArray deflatedOnce(const QByteArray& data)
    {
        z_stream stream{};
        if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
            return {};
        const QByteArray result = deflatedWith(stream, data);
        deflateEnd(&stream);
        return result;
    }

    z_stream m_inflater{};
    z_stream m_deflater{};
    bool m_hasInflater = false;
    bool m_hasDeflater = false;
};

// The data of an inline image runs from one white-space character after ID to EI
// (ISO 32000-1, 8.9.7); its bytes are no operators.
qsizetype endOfPdfInlineImage(QByteArrayView content, qsizetype dataStart)
{
    const auto isSpace = [](char character) {
        return character == ' ' || character == '\n' || character == '\r' || character == '\t' || character == '\f'
            || character == '\0';
    };
    for (qsizetype at = content.indexOf("EI", dataStart); at >= 0; at = content.indexOf("EI", at + 1)) {
        if (at > dataStart && isSpace(content[at - 1]) && (at + 2 == content.size() || isSpace(content[at + 2])))
            return at;
    }
    return content.size();
}

} // namespace

DeviceCmykColours::DeviceCmykColours(bool documentKeepsAlpha)
    : m_documentKeepsAlpha(documentKeepsAlpha)
{
}

void DeviceCmykColours::setStreamFinishingHook(StreamFinishingHook hook)
{
    streamFinishingHook.store(hook);
}

quint64 DeviceCmykColours::rgbKey(quint16 red, quint16 green, quint16 blue)
{
    return quint64(red) << 32 | quint64(green) << 16 | quint64(blue);
}

QByteArray DeviceCmykColours::decimal(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 6);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

std::optional<quint64> DeviceCmykColours::newPlaceholder(QRgba64 rgb) const
{
    for (int steps = 1; steps <= maximumPlaceholderSteps; ++steps) {
        // Each component moves by a different number of steps: a grey would be written as a
        // grey level in PostScript, not as the RGB colour looked for.
        const quint16 red = placeholderComponentNear(rgb.red(), steps);
        const quint16 green = placeholderComponentNear(rgb.green(), 2 * steps);
        const quint16 blue = placeholderComponentNear(rgb.blue(), 3 * steps);
        const quint64 key = rgbKey(red, green, blue);
        if ((red != green || green != blue) && !m_rgbDrawn.contains(key) && !m_operandsOfPlaceholders.contains(key))
            return key;
    }
    return std::nullopt;
}

QRgba64 DeviceCmykColours::colourForCairo(const QColor& colour, double alpha)
{
    const QRgba64 rgb = colour.toRgb().rgba64();
    if (colour.spec() == QColor::Cmyk && (m_documentKeepsAlpha || alpha >= 1.0)) {
        const Cmyk cmyk{sixteenBitComponent(colour.cyanF()), sixteenBitComponent(colour.magentaF()),
                        sixteenBitComponent(colour.yellowF()), sixteenBitComponent(colour.blackF())};
        const quint64 cmykKey =
            quint64(cmyk[0]) << 48 | quint64(cmyk[1]) << 32 | quint64(cmyk[2]) << 16 | quint64(cmyk[3]);
        auto found = m_placeholdersOfCmyk.constFind(cmykKey);
        if (found == m_placeholdersOfCmyk.cend()) {
            if (const std::optional<quint64> placeholder = newPlaceholder(rgb)) {
                m_operandsOfPlaceholders.insert(*placeholder, cmykOperands(cmyk));
                found = m_placeholdersOfCmyk.insert(cmykKey, *placeholder);
            }
        }
        if (found != m_placeholdersOfCmyk.cend())
            return QRgba64::fromRgba64(placeholderRed(found.value()), placeholderGreen(found.value()),
                                       placeholderBlue(found.value()), rgb.alpha());
    }
    quint64 key = rgbKey(rgb.red(), rgb.green(), rgb.blue());
    if (m_operandsOfPlaceholders.contains(key)) {
        auto moved = m_movedRgb.constFind(key);
        if (moved == m_movedRgb.cend()) {
            quint64 free = key;
            for (int steps = 1; m_operandsOfPlaceholders.contains(free); ++steps)
                free = rgbKey(rgb.red(), rgb.green(), placeholderComponentNear(rgb.blue(), steps));
            moved = m_movedRgb.insert(key, free);
        }
        key = moved.value();
    }
    m_rgbDrawn.insert(key);
    return QRgba64::fromRgba64(placeholderRed(key), placeholderGreen(key), placeholderBlue(key), rgb.alpha());
}

QByteArray DeviceCmykColours::cmykOperands(const Cmyk& cmyk)
{
    QByteArray operands;
    for (const quint16 component : cmyk) {
        if (!operands.isEmpty())
            operands += ' ';
        operands += decimal(component / 65535.0);
    }
    return operands;
}

const QByteArray* DeviceCmykColours::cmykOperandsFor(QByteArrayView red, QByteArrayView green,
                                                     QByteArrayView blue) const
{
    bool isRed = false;
    bool isGreen = false;
    bool isBlue = false;
    // cairo writes at least six significant digits: each component is its 16-bit value again.
    const quint64 key = rgbKey(sixteenBitComponent(red.toDouble(&isRed)), sixteenBitComponent(green.toDouble(&isGreen)),
                               sixteenBitComponent(blue.toDouble(&isBlue)));
    if (!isRed || !isGreen || !isBlue)
        return nullptr;
    const auto found = m_operandsOfPlaceholders.constFind(key);
    return found == m_operandsOfPlaceholders.cend() ? nullptr : &found.value();
}

bool DeviceCmykColours::rewritesContent(QByteArrayView content, QByteArray& rewritten) const
{
    PdfLexer lexer(content);
    QByteArrayView operands[3]; // the numbers just before the token, the latest last
    int operandCount = 0;
    qsizetype copied = 0;
    for (PdfLexer::Token token = lexer.next(); token.kind != PdfLexer::Kind::End; token = lexer.next()) {
        if (token.kind == PdfLexer::Kind::Number) {
            operands[0] = operands[1];
            operands[1] = operands[2];
            operands[2] = token.text;
            ++operandCount;
            continue;
        }
        const QByteArrayView text = token.text;
        const bool setsRgb = token.kind == PdfLexer::Kind::Keyword && text.size() == 2
            && ((text[0] == 'r' && text[1] == 'g') || (text[0] == 'R' && text[1] == 'G'));
        if (setsRgb && operandCount >= 3) {
            if (const QByteArray* cmyk = cmykOperandsFor(operands[0], operands[1], operands[2])) {
                const qsizetype operandsStart = operands[0].data() - content.data();
                if (copied == 0)
                    rewritten.reserve(content.size() + 64);
                rewritten.append(content.sliced(copied, operandsStart - copied));
                rewritten.append(*cmyk);
                rewritten.append(text[0] == 'r' ? " k" : " K");
                copied = token.end;
            }
        } else if (token.kind == PdfLexer::Kind::Keyword && text == "ID") {
            lexer.setPosition(endOfPdfInlineImage(content, token.end + 1));
        }
        operandCount = 0;
    }
    if (copied == 0)
        return false;
    rewritten.append(content.sliced(copied));
    return true;
}

// A stream of the document to be written anew, and what it becomes.
struct DeviceCmykColours::FinishedStream
{
    const PdfFileEditor::Object* object = nullptr;
    QByteArrayView data;
    QByteArrayView filter;
    bool isContent = false; // a page's, a form's or a tiling pattern's
    // What it becomes: nothing without replacement data.
    std::optional<QByteArray> replacement;
    bool isCompressedNow = false; // the replacement is compressed where the data was not
    bool setsCmyk = false;
};

bool DeviceCmykColours::mayFinish(const FinishedStream& stream) const
{
    return stream.filter.isEmpty() || (stream.isContent && hasPlaceholders() && stream.filter == "/FlateDecode");
}

// Writes the stream anew where cairo left it uncompressed or it is content that sets a
// placeholder: compressed, its placeholders set as CMYK colours.
void DeviceCmykColours::finishStream(FinishedStream& stream) const
{
    FinishedPdfStreamCodec& codec = FinishedPdfStreamCodec::ofThisThread();
    const bool isUncompressed = stream.filter.isEmpty();
    const bool mayHoldPlaceholders = stream.isContent && hasPlaceholders();
    const std::optional<QByteArray> data =
        isUncompressed ? std::optional<QByteArray>(stream.data.toByteArray()) : codec.inflated(stream.data);
    if (!data)
        return;
    QByteArray withCmyk;
    const bool setsCmyk = mayHoldPlaceholders && rewritesContent(*data, withCmyk);
    if (!setsCmyk && !isUncompressed)
        return;
    QByteArray compressed = codec.deflated(setsCmyk ? withCmyk : *data);
    if (!compressed.isEmpty()) {
        stream.replacement = std::move(compressed);
        stream.isCompressedNow = isUncompressed;
    } else if (setsCmyk && isUncompressed) {
        stream.replacement = std::move(withCmyk);
    } else {
        return;
    }
    stream.setsCmyk = setsCmyk;
}

QByteArray DeviceCmykColours::finishedPdf(const QByteArray& pdf) const
{
    PdfFileEditor editor(pdf);
    if (!editor.isReadable())
        return pdf;
    // The streams to finish are found first, finished (each on its own, several threads at once
    // for a document of many pages) and then written into the file.
    std::vector<FinishedStream> streams;
    QSet<int> found;
    // Only the streams that may change are kept: the rest (fonts, images, whatever cairo
    // compressed that sets no placeholder) would only count as work for the threads.
    const auto add = [&](const PdfFileEditor::Object& object, bool isContent) {
        found.insert(object.number);
        FinishedStream stream;
        stream.object = &object;
        stream.data = editor.streamData(object);
        stream.filter = editor.valueOf(object, "/Filter");
        stream.isContent = isContent;
        if (mayFinish(stream))
            streams.push_back(std::move(stream));
    };
    // Each page with its content streams, streams[first] up to streams[end]: a page that sets a
    // CMYK colour there loses its group.
    struct PageContents
    {
        const PdfFileEditor::Object* page;
        std::size_t first;
        std::size_t end;
    };
    std::vector<PageContents> pages;
    for (const PdfFileEditor::Object* page : editor.pages()) {
        const std::size_t first = streams.size();
        for (const int number : PdfFileEditor::referencesIn(editor.valueOf(*page, "/Contents"))) {
            const PdfFileEditor::Object* contents = found.contains(number) ? nullptr : editor.object(number);
            if (contents && contents->streamStart >= 0)
                add(*contents, true);
        }
        pages.push_back(PageContents{page, first, streams.size()});
        // The forms and tiling patterns the page draws have content of their own.
        QList<QByteArrayView> resources = {editor.dictionaryOf(editor.valueOf(*page, "/Resources"))};
        while (!resources.isEmpty()) {
            const QByteArrayView dictionary = resources.takeLast();
            for (const char* kind : {"/XObject", "/Pattern"}) {
                const QByteArrayView used = editor.dictionaryOf(PdfFileEditor::valueIn(dictionary, kind));
                for (const int number : PdfFileEditor::referencesIn(used)) {
                    const PdfFileEditor::Object* object = found.contains(number) ? nullptr : editor.object(number);
                    if (!object || object->streamStart < 0
                        || (editor.valueOf(*object, "/Subtype") != "/Form"
                            && editor.valueOf(*object, "/PatternType") != "1"))
                        continue;
                    add(*object, true);
                    resources.append(editor.dictionaryOf(editor.valueOf(*object, "/Resources")));
                }
            }
        }
    }
    // Every other stream cairo left uncompressed (character maps, glyph procedures), except
    // metadata, which is meant to stay readable.
    for (const int number : editor.objectNumbers()) {
        const PdfFileEditor::Object* object = found.contains(number) ? nullptr : editor.object(number);
        if (object && object->streamStart >= 0 && editor.valueOf(*object, "/Type") != "/Metadata")
            add(*object, false);
    }

    std::atomic<std::size_t> next = 0;
    // A stream that cannot be finished (memory ran out) fails the document. No exception may
    // leave a thread: the first is kept, the threads take no further stream, and it rises here
    // once they have all ended.
    std::mutex failureMutex;
    std::exception_ptr failure;
    const StreamFinishingHook hook = streamFinishingHook.load(std::memory_order_relaxed);
    const auto finishSome = [&]() noexcept {
        try {
            for (std::size_t index = next++; index < streams.size(); index = next++) {
                if (hook)
                    hook(index);
                finishStream(streams[index]);
            }
        } catch (...) {
            next = streams.size();
            const std::lock_guard locker(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // The number of processors is asked for only where a second thread would have work: glibc
    // reads it from /sys every time, which would cost a barcode's file three system calls.
    const std::size_t threadsWithWork = std::max<std::size_t>(1, streams.size() / streamsPerFinishingThread);
    const std::size_t threads = threadsWithWork == 1
        ? 1
        : std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), threadsWithWork);
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    {
        // Every thread started is joined, however this one leaves.
        const auto joinHelpers = qScopeGuard([&helpers] {
            for (std::thread& helper : helpers)
                helper.join();
        });
        try {
            for (std::size_t helper = 1; helper < threads; ++helper)
                helpers.emplace_back(finishSome);
        } catch (const std::exception&) {
            // No further thread could start: those there, this one among them, finish the rest.
        }
        finishSome();
    }
    if (failure)
        std::rethrow_exception(failure);

    for (const FinishedStream& stream : streams) {
        if (!stream.replacement)
            continue;
        editor.replaceStreamData(*stream.object, *stream.replacement);
        if (stream.isCompressedNow)
            editor.addEntry(*stream.object, "/Filter /FlateDecode");
    }
    for (const PageContents& contents : pages) {
        if (std::any_of(streams.cbegin() + std::ptrdiff_t(contents.first),
                        streams.cbegin() + std::ptrdiff_t(contents.end),
                        [](const FinishedStream& stream) { return stream.setsCmyk; }))
            editor.removeEntry(*contents.page, "/Group");
    }
    return editor.result();
}

QByteArray DeviceCmykColours::postScriptWithCmykColours(const QByteArray& postScript) const
{
    if (!hasPlaceholders())
        return postScript;
    // cairo sets a colour on a line of its own: "r g b rg". Lines of image and font data hold no
    // such line (ASCII85 and hexadecimal lines have no spaces; cairo starts ASCII85 lines with one).
    QByteArray result;
    qsizetype copied = 0;
    for (qsizetype lineStart = 0; lineStart < postScript.size();) {
        qsizetype lineEnd = postScript.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = postScript.size();
        const QByteArrayView line = QByteArrayView(postScript).sliced(lineStart, lineEnd - lineStart);
        const qsizetype nextLine = lineEnd + 1;
        if (!line.endsWith(" rg")) {
            lineStart = nextLine;
            continue;
        }
        PdfLexer lexer(line);
        const PdfLexer::Token red = lexer.next();
        const PdfLexer::Token green = lexer.next();
        const PdfLexer::Token blue = lexer.next();
        const PdfLexer::Token setColour = lexer.next();
        const QByteArray* cmyk = nullptr;
        if (red.start == 0 && red.kind == PdfLexer::Kind::Number && green.kind == PdfLexer::Kind::Number
            && blue.kind == PdfLexer::Kind::Number && setColour.is(PdfLexer::Kind::Keyword, "rg")
            && lexer.next().kind == PdfLexer::Kind::End)
            cmyk = cmykOperandsFor(red.text, green.text, blue.text);
        if (cmyk) {
            if (result.isEmpty())
                result.reserve(postScript.size() + 256);
            result.append(postScript.constData() + copied, lineStart - copied);
            result.append(*cmyk);
            result.append(" setcmykcolor");
            copied = lineEnd;
        }
        lineStart = nextLine;
    }
    if (copied == 0)
        return postScript;
    result.append(postScript.constData() + copied, postScript.size() - copied);
    return result;
}
