#pragma once

#include <QByteArray>
#include <QHash>
#include <QRgba64>
#include <QSet>

#include <array>
#include <cstddef>
#include <optional>

class QColor;

// Device CMYK colours in the documents of a cairo surface, which draws in RGB only. Each CMYK
// colour drawn goes to cairo as a placeholder RGB colour of its own, and the finished document's
// colour operators that set a placeholder are written back as the CMYK colour: "c m y k k" (fill)
// and "K" (stroke) in a PDF content stream, "c m y k setcmykcolor" in PostScript. Inks meant for
// a press reach it as given: black bars stay black ink alone instead of an RGB black that prepress
// separates into four inks.
//
// A placeholder is the colour's own RGB conversion moved by a few 16-bit steps (nothing anyone
// can see), so that a place the rewriting does not reach, such as a picture cairo rasterises,
// still shows the colour. Colours are told apart as cairo tells them apart: by their 16-bit
// components. An RGB colour that happens to equal a placeholder moves by one such step itself.
class DeviceCmykColours
{
public:
    // PostScript has no transparency: cairo rasterises translucent drawing there, so a
    // translucent CMYK colour is drawn as its RGB conversion unless the document keeps alpha.
    explicit DeviceCmykColours(bool documentKeepsAlpha);

    // The colour cairo draws with, 16 bits a component, for the colour drawn at the alpha given.
    QRgba64 colourForCairo(const QColor& colour, double alpha);
    bool hasPlaceholders() const { return !m_operandsOfPlaceholders.isEmpty(); }

    // The document cairo wrote, finished: the placeholders its content streams set become CMYK
    // colours, and the streams cairo left uncompressed are compressed (flate). A PDF page that
    // sets a CMYK colour loses cairo's RGB transparency group, which would make RGB the colour
    // space its colours are composited in (ISO 32000-1, 11.4.7) and so mix the inks again. A
    // PDF that cannot be read stays as cairo wrote it. The streams of a document of many pages
    // are finished on threads of their own besides the calling one, which waits for them. A
    // stream that cannot be finished (memory ran out) throws here, on the calling thread, once
    // every thread has ended.
    QByteArray finishedPdf(const QByteArray& pdf) const;
    QByteArray postScriptWithCmykColours(const QByteArray& postScript) const;

    // A plain decimal without trailing zeros, as PDF and PostScript read it: 100, 100.5, 0.25.
    static QByteArray decimal(double value);

    // Runs before each stream of a PDF is finished, on the thread that finishes it, with the
    // stream's place in the order of finishing; none is set but in tests, which make it throw as
    // an allocation failure would.
    using StreamFinishingHook = void (*)(std::size_t stream);
    static void setStreamFinishingHook(StreamFinishingHook hook);

private:
    using Cmyk = std::array<quint16, 4>;

    static quint64 rgbKey(quint16 red, quint16 green, quint16 blue);
    // "c m y k", as the colour operators take them.
    static QByteArray cmykOperands(const Cmyk& cmyk);
    std::optional<quint64> newPlaceholder(QRgba64 rgb) const;
    // The CMYK operands for the placeholder that an RGB colour operator's operands set, or null.
    const QByteArray* cmykOperandsFor(QByteArrayView red, QByteArrayView green, QByteArrayView blue) const;
    // Answers whether the content sets a placeholder, and then the content with CMYK colours.
    bool rewritesContent(QByteArrayView content, QByteArray& rewritten) const;
    struct FinishedStream;
    // Whether the stream may be written anew: cairo left it uncompressed, or it is compressed
    // content that may set a placeholder.
    bool mayFinish(const FinishedStream& stream) const;
    // Makes the new data of a stream that mayFinish, if it gets any; touches nothing but the
    // stream given.
    void finishStream(FinishedStream& stream) const;

    bool m_documentKeepsAlpha;
    QHash<quint64, quint64> m_placeholdersOfCmyk; // CMYK components → placeholder
    QHash<quint64, QByteArray> m_operandsOfPlaceholders; // placeholder → its CMYK operands
    QHash<quint64, quint64> m_movedRgb; // an RGB colour that met a placeholder → what is drawn
    QSet<quint64> m_rgbDrawn;
};
