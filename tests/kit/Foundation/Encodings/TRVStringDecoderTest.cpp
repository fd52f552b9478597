/*
 * Checks TRVStringDecoder, which decodes bytes arriving in pieces, against a slow but simple
 * model. splits() cuts each example in many ways, decodeByPrefixes() works out the text and the
 * leftover bytes for each cut, and the decoder must give the same text. It must also tell a
 * character that is merely incomplete from bytes that can never decode. A second test covers what
 * happens after such a failure.
 */
#include "Foundation/Encodings/TRVStringDecoder.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace TRVStringEncodings;

namespace {

struct DecoderCase {
    const char* name;
    QByteArray bytes;
    StringEncoding encoding;
    bool neverDecodes;   // holds a sequence no later byte can complete
};

QByteArray shiftJISFixture()
{
    QFile file(TestSupport::dataPath(QStringLiteral("kit/encodings/shiftjis-japanese.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The fixture must hold at least 60 bytes, as first() requires. If the cut falls inside a
    // character, its bytes count as held and not as a failure.
    return file.readAll().first(60);
}

QList<DecoderCase> decoderCases()
{
    return {
        {"accents, euro, emoji, combining mark", QStringLiteral("aé€😀e\u0301").toUtf8(), UTF8StringEncoding, false},
        {"cut last character", QByteArray("ab\xE2\x82"), UTF8StringEncoding, false},
        {"0xFF inside", QByteArray("ab\xFF" "cd"), UTF8StringEncoding, true},
        {"Latin-1 read as UTF-8", QByteArray("Gr\xF6\xDF" "e,x"), UTF8StringEncoding, true},
        {"lead byte then ASCII", QByteArray("a\xE2" "bc"), UTF8StringEncoding, true},
        {"long ASCII runs between other characters",
         QStringLiteral("ASCII for more than sixteen bytes, é, then € and 😀 after ASCII again").toUtf8(),
         UTF8StringEncoding, false},
        {"0xFF after sixteen ASCII bytes", QByteArray("sixteen ASCII by\xFF" "tes"), UTF8StringEncoding, true},
        {"UTF-16LE with a surrogate pair", QByteArray("a\0\xAC\x20\x3D\xD8\x00\xDE", 8), UTF16LittleEndianStringEncoding, false},
        {"Shift_JIS", shiftJISFixture(), 0x80000A01, false},
    };
}

struct Decoded {
    QString text;
    QByteArray pending;
};

// The rule the decoder replaces: after every read, decode the longest prefix of the pending bytes
// that decodes whole; the rest waits for the next read.
Decoded decodeByPrefixes(const QList<QByteArray>& reads, StringEncoding encoding)
{
    Decoded decoded;
    for (const QByteArray& read : reads) {
        decoded.pending += read;
        // Lengths are tried from the longest down. For ab E2 82, four and three bytes fail and two
        // decode, so ab is appended and E2 82 waits. With a leading FF no length ever succeeds, so
        // the pending bytes just grow and no more text comes out.
        for (qsizetype length = decoded.pending.size(); length > 0; --length) {
            if (const std::optional<QString> text = stringWithData(decoded.pending.first(length), encoding)) {
                decoded.text += *text;
                decoded.pending.remove(0, length);
                break;
            }
        }
    }
    return decoded;
}

// Every split of the bytes into two reads, and one read per byte.
QList<QList<QByteArray>> splits(const QByteArray& bytes)
{
    QList<QList<QByteArray>> result;
    // Both ends are included, so four bytes give five splits, the first and last of them with an
    // empty read.
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        result.append({bytes.first(at), bytes.sliced(at)});
    QList<QByteArray> bytewise;
    for (char byte : bytes)
        bytewise.append(QByteArray(1, byte));
    result.append(bytewise);
    return result;
}

} // namespace

TEST(TRVStringDecoder, AgreesWithThePrefixRuleOnEverySplit)
{
    for (const DecoderCase& example : decoderCases()) {
        SCOPED_TRACE(example.name);
        for (const QList<QByteArray>& reads : splits(example.bytes)) {
            const Decoded expected = decodeByPrefixes(reads, example.encoding);
            // A decoder carries held bytes and its failure from call to call, so each split needs
            // a new one.
            TRVStringDecoder decoder(example.encoding);
            QString text;
            for (const QByteArray& read : reads)
                decoder.decode(read, text);
            ASSERT_EQ(text, expected.text) << "reads: " << reads.size() << ", first " << reads.first().size();
            EXPECT_EQ(decoder.hasFailed(), example.neverDecodes);
            // After a failure the model still keeps the bad bytes as pending, so the two are
            // compared only for input that can decode.
            if (!example.neverDecodes) {
                EXPECT_EQ(decoder.hasHeldBytes(), !expected.pending.isEmpty());
            }
        }
    }
}

TEST(TRVStringDecoder, AppendsNothingAfterAFailure)
{
    TRVStringDecoder decoder(UTF8StringEncoding);
    QString text;
    // The good text in front of the bad byte is kept, although both come in the same call.
    decoder.decode("ok\xFF", text);
    decoder.decode("more", text);
    EXPECT_EQ(text, QStringLiteral("ok"));
    EXPECT_TRUE(decoder.hasFailed());
    EXPECT_FALSE(TRVStringDecoder(0).isValid());
}
