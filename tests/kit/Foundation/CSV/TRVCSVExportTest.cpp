/*
 * Writes rows through TRVCSVExport into an in-memory buffer and compares the exact bytes left
 * there. The table test goes through the local writeRows(), which applies its settings before the
 * one call to the writer. The other tests drive a writer directly, and where several calls share
 * one buffer the expected bytes add up over them.
 */
#include "CSV/TRVCSVExport.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDate>

#include <gtest/gtest.h>

using namespace TRVStringEncodings;

namespace {

struct Written {
    bool succeeded = false;
    QByteArray bytes;
};

// Rows written by writeRows() with the given settings (UTF-8).
Written writeRows(const QList<QVariantList>& rows, qint64 separatorType = 0, qint64 lineEndType = 0,
                  bool forceQuotes = false)
{
    // The writer and this function share the buffer, so its bytes can still be read here after
    // writing.
    auto buffer = std::make_shared<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    TRVCSVExport writer(buffer);
    writer.setEncoding(UTF8StringEncoding);
    writer.setSeparatorType(separatorType);
    writer.setLineEndType(lineEndType);
    writer.setForceQuotes(forceQuotes);
    const bool succeeded = writer.writeRows(rows);
    return {succeeded, buffer->data()};
}

} // namespace

TEST(TRVCSVExport, WritesRowsWithTheChosenSeparatorAndLineEnd)
{
    const struct {
        const char* name;
        QList<QVariantList> rows;
        qint64 separatorType;
        qint64 lineEndType;
        bool forceQuotes;
        QByteArray expected;
    } cases[] = {
        {"defaults", {{"a", "b", "c"}}, 0, 0, false, "a,b,c\r\n"},
        {"semicolon and CR", {{"a", "b"}, {"c"}}, 1, 1, false, "a;b\rc\r"},
        {"tab and LF", {{"a", "b"}}, 2, 2, false, "a\tb\n"},
        {"unknown types mean comma and CR LF", {{"a", "b"}}, 9, 9, false, "a,b\r\n"},
        {"a space is quoted", {{"hello world", "hello"}}, 0, 0, false, "\"hello world\",hello\r\n"},
        {"forced quotes", {{"hello", ""}}, 0, 0, true, "\"hello\",\"\"\r\n"},
        {"a double quote is doubled", {{"say \"hi\""}}, 0, 0, false, "\"say \"\"hi\"\"\"\r\n"},
        {"empty field", {{"a", "", "b"}}, 0, 0, false, "a,,b\r\n"},
        {"every separator is quoted whatever the chosen one", {{"a,b", "c;d", "e\tf"}}, 2, 2, false,
         "\"a,b\"\t\"c;d\"\t\"e\tf\"\n"},
        {"a line feed is quoted, a lone CR is not", {{"a\nb", "c\rd"}}, 0, 2, false, "\"a\nb\",c\rd\n"},
        {"no fields", {{}}, 0, 0, false, "\r\n"},
        {"values other than strings", {{42, 1.5, QDate(2024, 2, 29)}}, 0, 0, false, "42,1.5,2024-02-29\r\n"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const Written written = writeRows(example.rows, example.separatorType, example.lineEndType, example.forceQuotes);
        EXPECT_TRUE(written.succeeded);
        EXPECT_EQ(written.bytes, example.expected);
    }
}

TEST(TRVCSVExport, WriteRowAloneUsesCommaAndCR)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    TRVCSVExport writer(buffer);
    writer.setEncoding(UTF8StringEncoding);
    // Type 1 means a semicolon to writeRows(), yet the row below comes out with commas and a bare
    // CR: writeRow() does not use this setting.
    writer.setSeparatorType(1);
    EXPECT_TRUE(writer.writeRow({"a", "b", "c"}));
    EXPECT_EQ(buffer->data(), QByteArray("a,b,c\r"));
}

TEST(TRVCSVExport, RefusesLinesItCannotWriteWhole)
{
    auto buffer = std::make_shared<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    TRVCSVExport writer(buffer);
    EXPECT_FALSE(writer.writeRow({"a"}));   // no encoding set
    writer.setEncoding(ISOLatin1StringEncoding);
    EXPECT_TRUE(writer.writeRow({"Größe"}));
    // The 5 alone would fit Latin-1, but the euro sign does not, so the whole line is refused and
    // not even the 5 reaches the buffer.
    EXPECT_FALSE(writer.writeRow({"5", "€"}));
    // Here x is already written when the euro row fails, and y does not follow.
    EXPECT_FALSE(writer.writeRows({{"x"}, {"€"}, {"y"}}));
    // The line from writeRow() ends in CR, the one from writeRows() in CR LF. The literal is split
    // because e is a hex digit and would join the escape before it.
    EXPECT_EQ(buffer->data(), QByteArray("Gr\xF6\xDF" "e\rx\r\n"));

    auto readOnly = std::make_shared<QBuffer>();
    readOnly->open(QIODevice::ReadOnly);
    writer.setFilehandle(readOnly);
    EXPECT_FALSE(writer.writeRow({"a"}));
    writer.setFilehandle(nullptr);
    EXPECT_FALSE(writer.writeRow({"a"}));
}
