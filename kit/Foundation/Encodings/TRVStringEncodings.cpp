#include "Foundation/Encodings/TRVStringEncodings.h"

#include "Foundation/Encodings/TRVStringDecoder.h"
#include "TRVNSString_Extension.h"

#include <QFile>
#include <QHash>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <langinfo.h>

#include <algorithm>
#include <bit>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace TRVStringEncodings {

namespace {

constexpr quint32 cfUnicode = 0x0100;
// String-encoding numbers of Core Foundation encodings without a number of their own.
constexpr StringEncoding fromCF(quint32 cfEncoding)
{
    return 0x80000000u | cfEncoding;
}

// Script families (the most compatible Mac encodings).
constexpr quint32 macRoman = 0;
constexpr quint32 macJapanese = 1;
constexpr quint32 macChineseTrad = 2;
constexpr quint32 macKorean = 3;
constexpr quint32 macArabic = 4;
constexpr quint32 macHebrew = 5;
constexpr quint32 macGreek = 6;
constexpr quint32 macCyrillic = 7;
constexpr quint32 macThai = 21;
constexpr quint32 macChineseSimp = 25;
constexpr quint32 macCentralEurRoman = 29;
constexpr quint32 macVietnamese = 30;
constexpr quint32 macTurkish = 35;
constexpr quint32 macUkrainian = 0x98;

// Only encodings ICU converts are listed. Core Foundation numbers from CFStringEncodingExt.h; the
// platform's own numbers where it has one (NSString.h), else 0x80000000 plus the CF number.
constexpr EncodingInfo encodings[] = {
    {UTF8StringEncoding, 0x08000100, cfUnicode, "UTF-8", "UTF-8", "Unicode (UTF-8)"},
    {UnicodeStringEncoding, 0x0100, cfUnicode, "UTF-16", "UTF-16", "Unicode (UTF-16)"},
    {UTF16BigEndianStringEncoding, 0x10000100, cfUnicode, "UTF-16BE", "UTF-16BE", "Unicode (UTF-16BE)"},
    {UTF16LittleEndianStringEncoding, 0x14000100, cfUnicode, "UTF-16LE", "UTF-16LE", "Unicode (UTF-16LE)"},
    {UTF32StringEncoding, 0x0C000100, cfUnicode, "UTF-32", "UTF-32", "Unicode (UTF-32)"},
    {UTF32BigEndianStringEncoding, 0x18000100, cfUnicode, "UTF-32BE", "UTF-32BE", "Unicode (UTF-32BE)"},
    {UTF32LittleEndianStringEncoding, 0x1C000100, cfUnicode, "UTF-32LE", "UTF-32LE", "Unicode (UTF-32LE)"},
    {fromCF(0x04000100), 0x04000100, cfUnicode, "UTF-7", "UTF-7", "Unicode (UTF-7)"},
    {MacOSRomanStringEncoding, 0, macRoman, "macintosh", "macintosh", "Western (Mac OS Roman)"},
    {ASCIIStringEncoding, 0x0600, macRoman, "US-ASCII", "US-ASCII", "Western (ASCII)"},
    {ISOLatin1StringEncoding, 0x0201, macRoman, "ISO-8859-1", "ISO-8859-1", "Western (ISO Latin 1)"},
    {WindowsCP1252StringEncoding, 0x0500, macRoman, "windows-1252", "windows-1252", "Western (Windows Latin 1)"},
    {fromCF(0x020F), 0x020F, macRoman, "ISO-8859-15", "ISO-8859-15", "Western (ISO Latin 9)"},
    {fromCF(0x0203), 0x0203, macRoman, "ISO-8859-3", "ISO-8859-3", "Western (ISO Latin 3)"},
    {fromCF(0x0400), 0x0400, macRoman, "IBM437", "IBM437", "Latin-US (DOS)"},
    {fromCF(0x0410), 0x0410, macRoman, "IBM850", "IBM850", "Western (DOS Latin 1)"},
    {fromCF(0x020A), 0x020A, macRoman, "ISO-8859-10", "ISO-8859-10", "Nordic (ISO Latin 6)"},
    {fromCF(0x0A01), 0x0A01, macJapanese, "Shift_JIS", "Shift_JIS", "Japanese (Shift JIS)"},
    {8, 0x0420, macJapanese, "windows-31j", "CP932", "Japanese (Windows, DOS)"},
    {3, 0x0920, macJapanese, "EUC-JP", "EUC-JP", "Japanese (EUC)"},
    {21, 0x0820, macJapanese, "ISO-2022-JP", "ISO-2022-JP", "Japanese (ISO 2022-JP)"},
    {fromCF(0x0A03), 0x0A03, macChineseTrad, "Big5", "Big5", "Traditional Chinese (Big 5)"},
    {fromCF(0x0A06), 0x0A06, macChineseTrad, "Big5-HKSCS", "Big5-HKSCS", "Traditional Chinese (Big 5 HKSCS)"},
    {fromCF(0x0931), 0x0931, macChineseTrad, "EUC-TW", "EUC-TW", "Traditional Chinese (EUC)"},
    {fromCF(0x0940), 0x0940, macKorean, "EUC-KR", "EUC-KR", "Korean (EUC)"},
    {fromCF(0x0422), 0x0422, macKorean, "cp949", "KS_C_5601-1987", "Korean (Windows, DOS)"},
    {fromCF(0x0840), 0x0840, macKorean, "ISO-2022-KR", "ISO-2022-KR", "Korean (ISO 2022-KR)"},
    {fromCF(0x0206), 0x0206, macArabic, "ISO-8859-6", "ISO-8859-6", "Arabic (ISO 8859-6)"},
    {fromCF(0x0506), 0x0506, macArabic, "windows-1256", "windows-1256", "Arabic (Windows)"},
    {fromCF(0x0208), 0x0208, macHebrew, "ISO-8859-8", "ISO-8859-8", "Hebrew (ISO 8859-8)"},
    {fromCF(0x0505), 0x0505, macHebrew, "windows-1255", "windows-1255", "Hebrew (Windows)"},
    {fromCF(6), 6, macGreek, "x-mac-greek", "x-mac-greek", "Greek (Mac OS)"},
    {fromCF(0x0207), 0x0207, macGreek, "ISO-8859-7", "ISO-8859-7", "Greek (ISO 8859-7)"},
    {13, 0x0503, macGreek, "windows-1253", "windows-1253", "Greek (Windows)"},
    {fromCF(7), 7, macCyrillic, "x-mac-cyrillic", "x-mac-cyrillic", "Cyrillic (Mac OS)"},
    {fromCF(0x0205), 0x0205, macCyrillic, "ISO-8859-5", "ISO-8859-5", "Cyrillic (ISO 8859-5)"},
    {11, 0x0502, macCyrillic, "windows-1251", "windows-1251", "Cyrillic (Windows)"},
    {fromCF(0x0A02), 0x0A02, macCyrillic, "KOI8-R", "KOI8-R", "Cyrillic (KOI8-R)"},
    {fromCF(0x0419), 0x0419, macCyrillic, "IBM866", "IBM866", "Cyrillic (DOS)"},
    {fromCF(0x020B), 0x020B, macThai, "TIS-620", "TIS-620", "Thai (TIS 620)"},
    {fromCF(0x0632), 0x0632, macChineseSimp, "GB18030", "GB18030", "Simplified Chinese (GB 18030)"},
    {fromCF(0x0631), 0x0631, macChineseSimp, "GBK", "GBK", "Simplified Chinese (GBK)"},
    {fromCF(0x0930), 0x0930, macChineseSimp, "GB2312", "GB2312", "Simplified Chinese (GB 2312)"},
    {fromCF(0x0A05), 0x0A05, macChineseSimp, "HZ-GB-2312", "HZ-GB-2312", "Simplified Chinese (HZ GB 2312)"},
    {fromCF(0x0830), 0x0830, macChineseSimp, "ISO-2022-CN", "ISO-2022-CN", "Simplified Chinese (ISO 2022-CN)"},
    {fromCF(29), 29, macCentralEurRoman, "x-mac-centraleurroman", "x-mac-centraleurroman", "Central European (Mac OS)"},
    {9, 0x0202, macCentralEurRoman, "ISO-8859-2", "ISO-8859-2", "Central European (ISO Latin 2)"},
    {15, 0x0501, macCentralEurRoman, "windows-1250", "windows-1250", "Central European (Windows Latin 2)"},
    {fromCF(0x0412), 0x0412, macCentralEurRoman, "IBM852", "IBM852", "Central European (DOS Latin 2)"},
    {fromCF(0x0204), 0x0204, macCentralEurRoman, "ISO-8859-4", "ISO-8859-4", "Central European (ISO Latin 4)"},
    {fromCF(0x020D), 0x020D, macCentralEurRoman, "ISO-8859-13", "ISO-8859-13", "Baltic (ISO Latin 7)"},
    {fromCF(0x0507), 0x0507, macCentralEurRoman, "windows-1257", "windows-1257", "Baltic (Windows)"},
    {fromCF(0x0508), 0x0508, macVietnamese, "windows-1258", "windows-1258", "Vietnamese (Windows)"},
    {fromCF(35), 35, macTurkish, "x-mac-turkish", "x-mac-turkish", "Turkish (Mac OS)"},
    {fromCF(0x0209), 0x0209, macTurkish, "ISO-8859-9", "ISO-8859-9", "Turkish (ISO Latin 5)"},
    {14, 0x0504, macTurkish, "windows-1254", "windows-1254", "Turkish (Windows Latin 5)"},
    {fromCF(0x0A08), 0x0A08, macUkrainian, "KOI8-U", "KOI8-U", "Ukrainian (KOI8-U)"},
};

// The built-in list of enabled encodings, as Core Foundation numbers: UTF-16, UTF-8, Mac OS Roman,
// Windows Latin 1, Mac Japanese, Shift JIS, Mac Traditional Chinese, Mac Korean, Mac Simplified
// Chinese, GB 18030. The Mac CJK encodings have no converter, so they drop out.
constexpr quint32 builtInCFEncodings[] = {0x0100, 0x08000100, 0, 0x0500, 1, 0x0A01, 2, 3, 25, 0x0632};

// The window a file's encoding is guessed from.
constexpr qint64 sniffedBytes = 1'000'000;
// ICU's detector answers confidences from 0 to 100. A recognizer that merely finds nothing it
// cannot read answers 10 (the multi-byte ones on up to ten characters, UTF-16 on any even length):
// no evidence at all.
constexpr int uninformedDetectionConfidence = 10;
// How far another encoding's confidence must lead the Western one's before text that is not UTF-8
// is read in it. On a corpus of one-line and 200-row files, Western European text scored ISO 8859-2
// at least 2 below ISO 8859-1, Czech and Polish words scored it at least 9 above, and Russian,
// Japanese and Chinese text led by at least 17: 5 leaves room on both sides. (A list of Czech names
// leads by only 3 and reads as Western, as it would on a system without a guess.)
constexpr int westernDetectionMargin = 5;
// ICU's n-gram scores on a few letters are noise ("ab,é" scores KOI8-R 60), so another single-byte
// encoding needs at least this many bytes above 0x7F.
constexpr qsizetype minimumSingleByteEvidence = 16;
// Latin-1 words are often valid GB 18030 by accident ("Größe" is F6 DF, "Köln" F6 6C), so a
// multi-byte encoding needs this many characters of two or more bytes besides validity.
constexpr int minimumMultiByteCharacters = 2;

// ICU's internal converter name for a name or alias; empty when ICU does not know it.
QByteArray converterName(const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status))
        return {};
    const QByteArray result(ucnv_getName(converter, &status));
    ucnv_close(converter);
    return U_SUCCESS(status) ? result : QByteArray();
}

const QHash<QByteArray, StringEncoding>& encodingsByConverterName()
{
    static const QHash<QByteArray, StringEncoding> byName = [] {
        QHash<QByteArray, StringEncoding> names;
        for (const EncodingInfo& row : encodings) {
            const QByteArray name = converterName(row.icuName);
            // The first row wins where two names share one converter (Shift_JIS and CP932).
            if (!name.isEmpty() && !names.contains(name))
                names.insert(name, row.stringEncoding);
        }
        return names;
    }();
    return byName;
}

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < qsizetype(mark.size()))
        return false;
    return std::equal(mark.begin(), mark.end(), reinterpret_cast<const unsigned char*>(bytes.data()));
}

// The encoding a byte-order mark names; InvalidStringEncoding without one.
StringEncoding encodingOfByteOrderMark(QByteArrayView bytes)
{
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return UTF8StringEncoding;
    // The UTF-32 marks first: the little-endian one begins like UTF-16's.
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}) || startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return UTF32StringEncoding;
    if (startsWith(bytes, {0xFE, 0xFF}) || startsWith(bytes, {0xFF, 0xFE}))
        return UnicodeStringEncoding;
    return InvalidStringEncoding;
}

// Whether the bytes read as text in the encoding, as the CSV reader decodes them; a last
// character cut off counts only where the window may have cut it.
bool readsAsText(QByteArrayView bytes, StringEncoding encoding, bool mayBeCut)
{
    TRVStringDecoder decoder(encoding);
    QString text;
    decoder.decode(bytes, text);
    return !decoder.hasFailed() && (mayBeCut || !decoder.hasHeldBytes());
}

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF),
// as the CSV reader's decoder judges them, without decoding them; a last character cut off counts
// only where the window may have cut it.
bool isWellFormedUTF8(QByteArrayView bytes, bool mayBeCut)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end) {
#ifdef __SSE2__
        // Sixteen bytes at a time up to the first that is not ASCII.
        if (end - at >= 16) {
            const uint others = uint(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
            if (others == 0) {
                at += 16;
                continue;
            }
            at += std::countr_zero(others);
        }
#endif
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The range of the byte after the lead, and the sequence's length.
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        qsizetype length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                secondLow = 0xA0;
            else if (lead == 0xED)
                secondHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                secondLow = 0x90;
            else if (lead == 0xF4)
                secondHigh = 0x8F;
        } else {
            return false;
        }
        for (qsizetype index = 1; index < length; ++index) {
            if (at + index == end)
                return mayBeCut;
            const unsigned char next = at[index];
            if (index == 1 ? next < secondLow || next > secondHigh : (next & 0xC0) != 0x80)
                return false;
        }
        at += length;
    }
    return true;
}

bool isWestern(StringEncoding encoding)
{
    return encoding == WindowsCP1252StringEncoding || encoding == ISOLatin1StringEncoding;
}

bool isUTF16OrUTF32(StringEncoding encoding)
{
    switch (encoding) {
    case UnicodeStringEncoding:
    case UTF16BigEndianStringEncoding:
    case UTF16LittleEndianStringEncoding:
    case UTF32StringEncoding:
    case UTF32BigEndianStringEncoding:
    case UTF32LittleEndianStringEncoding:
        return true;
    default:
        return false;
    }
}

struct ConverterDeleter
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::unique_ptr<UConverter, ConverterDeleter> openConverter(const char* icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterDeleter> converter(ucnv_open(icuName, &status));
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

// Whether some characters of the encoding take more than one byte.
bool isMultiByte(const char* icuName)
{
    const std::unique_ptr<UConverter, ConverterDeleter> converter = openConverter(icuName);
    return converter && ucnv_getMaxCharSize(converter.get()) > 1;
}

// Whether the bytes, valid in the encoding, hold at least `wanted` characters of two or more bytes.
bool holdsMultiByteCharacters(QByteArrayView bytes, const char* icuName, int wanted)
{
    const std::unique_ptr<UConverter, ConverterDeleter> converter = openConverter(icuName);
    if (!converter)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const char* source = bytes.data();
    const char* const limit = source + bytes.size();
    int found = 0;
    while (source < limit && found < wanted && U_SUCCESS(status)) {
        const char* const start = source;
        ucnv_getNextUChar(converter.get(), &source, limit, &status);
        if (U_SUCCESS(status) && source - start > 1)
            ++found;
    }
    return found >= wanted;
}

struct DetectorDeleter
{
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

// ICU's matches for the bytes, best first, as encodings of the table, with their confidences.
QList<std::pair<StringEncoding, int>> detectedEncodings(QByteArrayView bytes)
{
    QList<std::pair<StringEncoding, int>> result;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorDeleter> detector(ucsdet_open(&status));
    if (U_FAILURE(status) || bytes.isEmpty())
        return result;
    ucsdet_setText(detector.get(), bytes.data(), int32_t(std::min<qsizetype>(bytes.size(), sniffedBytes)), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return result;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode matchStatus = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[i], &matchStatus);
        const int confidence = ucsdet_getConfidence(matches[i], &matchStatus);
        if (U_FAILURE(matchStatus))
            continue;
        const StringEncoding encoding = stringEncodingForMIMEEncoding(QString::fromLatin1(name));
        if (encoding != 0)
            result.append({encoding, confidence});
    }
    return result;
}

} // namespace

std::span<const EncodingInfo> table()
{
    return encodings;
}

const EncodingInfo* info(StringEncoding encoding)
{
    for (const EncodingInfo& row : encodings) {
        if (row.stringEncoding == encoding)
            return &row;
    }
    return nullptr;
}

StringEncoding convertEncodingToNSStringEncoding(quint32 cfEncoding)
{
    for (const EncodingInfo& row : encodings) {
        if (row.cfEncoding == cfEncoding)
            return row.stringEncoding;
    }
    return InvalidStringEncoding;
}

StringEncoding stringEncodingForMIMEEncoding(const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (const EncodingInfo& row : encodings) {
        if (name.compare(QLatin1String(row.ianaName), Qt::CaseInsensitive) == 0)
            return row.stringEncoding;
    }
    const QByteArray converter = converterName(name.toLatin1().constData());
    return converter.isEmpty() ? 0 : encodingsByConverterName().value(converter, 0);
}

QString MIMEEncodingForStringEncoding(StringEncoding encoding)
{
    const EncodingInfo* row = info(encoding);
    return row ? QString::fromLatin1(row->ianaName) : QString();
}

QString localizedNameOfStringEncoding(StringEncoding encoding)
{
    const EncodingInfo* row = info(encoding);
    return row ? QString::fromUtf8(row->displayName) : QString();
}

const QList<StringEncoding>& allAvailableStringEncodings()
{
    static const QList<StringEncoding> available = [] {
        QList<const EncodingInfo*> rows;
        for (const EncodingInfo& row : encodings)
            rows.append(&row);
        // Unicode encodings lead; the rest are grouped by script family, each family and each
        // group ordered by encoding number.
        std::sort(rows.begin(), rows.end(), [](const EncodingInfo* a, const EncodingInfo* b) {
            const bool aUnicode = a->macEncoding == cfUnicode;
            const bool bUnicode = b->macEncoding == cfUnicode;
            if (aUnicode != bUnicode)
                return aUnicode;
            if (!aUnicode && a->macEncoding != b->macEncoding)
                return a->macEncoding < b->macEncoding;
            return a->cfEncoding < b->cfEncoding;
        });
        QList<StringEncoding> list;
        for (const EncodingInfo* row : rows)
            list.append(row->stringEncoding);
        return list;
    }();
    return available;
}

StringEncoding defaultCStringEncoding()
{
    const StringEncoding encoding = stringEncodingForMIMEEncoding(QString::fromLatin1(nl_langinfo(CODESET)));
    return encoding == 0 ? ASCIIStringEncoding : encoding;
}

QList<StringEncoding> builtInEncodings()
{
    QList<StringEncoding> list;
    for (quint32 cfEncoding : builtInCFEncodings) {
        const StringEncoding encoding = convertEncodingToNSStringEncoding(cfEncoding);
        if (encoding != InvalidStringEncoding)
            list.append(encoding);
    }
    const StringEncoding localeEncoding = defaultCStringEncoding();
    if (!list.contains(localeEncoding))
        list.append(localeEncoding);
    return list;
}

StringEncoding encodingForFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return UTF8StringEncoding;
    const QByteArray bytes = file.read(sniffedBytes);
    return encodingForData(bytes);
}

StringEncoding encodingForData(QByteArrayView bytes)
{
    const bool isCut = bytes.size() >= sniffedBytes;
    bytes = bytes.first(std::min<qsizetype>(bytes.size(), sniffedBytes));
    if (bytes.isEmpty())
        return UTF8StringEncoding;
    const StringEncoding marked = encodingOfByteOrderMark(bytes);
    if (marked != InvalidStringEncoding)
        return marked;
    if (isWellFormedUTF8(bytes, isCut))
        return UTF8StringEncoding;
    // Not UTF-8: the Western encoding unless another one clearly reads better. Windows-1252 reads
    // every byte and is ISO 8859-1 for printable text.
    const QList<std::pair<StringEncoding, int>> detected = detectedEncodings(bytes);
    int westernConfidence = 0;
    for (const auto& [encoding, confidence] : detected) {
        if (isWestern(encoding))
            westernConfidence = std::max(westernConfidence, confidence);
    }
    // UTF-16 and UTF-32 put zero bytes beside every ASCII character: the separators and line ends
    // of a data file at least.
    const bool hasZeroByte = bytes.contains('\0');
    const qsizetype highBytes =
        std::count_if(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
    for (const auto& [encoding, confidence] : detected) {
        if (isWestern(encoding) || confidence <= uninformedDetectionConfidence
            || confidence < westernConfidence + westernDetectionMargin || (isUTF16OrUTF32(encoding) && !hasZeroByte))
            continue;
        // The guess must read every byte.
        if (!readsAsText(bytes, encoding, true))
            continue;
        const char* const icuName = info(encoding)->icuName;
        if (isMultiByte(icuName) ? holdsMultiByteCharacters(bytes, icuName, minimumMultiByteCharacters)
                                 : highBytes >= minimumSingleByteEvidence)
            return encoding;
    }
    return WindowsCP1252StringEncoding;
}

StringEncoding autoDetectedStringEncodingOfData(QByteArrayView bytes)
{
    const QList<std::pair<StringEncoding, int>> detected = detectedEncodings(bytes);
    QStringList names;
    for (const auto& [encoding, confidence] : detected) {
        qInfo("encoding: %s", qUtf8Printable(localizedNameOfStringEncoding(encoding)));
        names.append(localizedNameOfStringEncoding(encoding));
    }
    qInfo("result: (%s)", qUtf8Printable(names.join(QStringLiteral(", "))));
    return detected.isEmpty() ? UTF8StringEncoding : detected.first().first;
}

std::optional<QByteArray> dataUsingEncoding(const QString& string, StringEncoding encoding)
{
    const EncodingInfo* row = info(encoding);
    if (!row)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(row->icuName, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Refuse what the encoding cannot represent instead of substituting.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto* source = reinterpret_cast<const UChar*>(string.utf16());
    const auto length = int32_t(string.size());
    const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, source, length, &status);
    std::optional<QByteArray> result;
    if (status == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(status) && needed == 0)) {
        status = U_ZERO_ERROR;
        QByteArray bytes(needed, Qt::Uninitialized);
        ucnv_fromUChars(converter, bytes.data(), needed, source, length, &status);
        if (U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING)
            result = bytes;
    }
    ucnv_close(converter);
    return result;
}

std::optional<QString> stringWithData(QByteArrayView bytes, StringEncoding encoding)
{
    const EncodingInfo* row = info(encoding);
    if (!row)
        return std::nullopt;
    return TRVNSStringExtension::stringWithDataEncoding(bytes.toByteArray(), row->icuName);
}

} // namespace TRVStringEncodings
