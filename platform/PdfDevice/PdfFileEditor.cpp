/*
 * Reads a finished PDF that has a single classic cross-reference table, finds its objects and
 * pages, and makes an edited copy without rebuilding the file. The constructor reads the table and
 * the trailer; an object is parsed when it is first asked for and kept from then on. Stream
 * replacements and dictionary changes are only recorded, as byte ranges of the original file, so
 * their order does not shift one another. result() then sorts them, splices them in and corrects
 * the table's offsets and the startxref number. Whatever it cannot edit consistently it answers as
 * the original bytes.
 */
#include "PdfDevice/PdfFileEditor.h"

#include "PdfDevice/PdfLexer.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A cross-reference entry's offset: ten digits (ISO 32000-1, 7.5.4).
constexpr qsizetype crossReferenceOffsetDigits = 10;
// Deeper page trees are taken for damaged ones.
constexpr int maximumPageTreeDepth = 64;
// The start of an object ("12 0 obj") that must be found again where its new offset points.
constexpr qsizetype objectHeaderBytesCompared = 8;

// An entry's value, a reference ("4 0 R") being one value of three tokens.
bool skipPdfEntryValue(PdfLexer& lexer)
{
    // One token alone does not tell a number from a reference: in "/Length 42 /Type" the 42 is the
    // whole value, in "/Length 4 0 R" the 4 only begins it. Two more tokens are read, and the
    // lexer goes back behind the first number unless they complete a reference.
    const PdfLexer::Token first = lexer.next();
    if (first.kind != PdfLexer::Kind::Number) {
        lexer.setPosition(first.start);
        return lexer.skipValue();
    }
    const qsizetype afterNumber = lexer.position();
    const PdfLexer::Token generation = lexer.next();
    const PdfLexer::Token keyword = lexer.next();
    if (generation.kind != PdfLexer::Kind::Number || !keyword.is(PdfLexer::Kind::Keyword, "R"))
        lexer.setPosition(afterNumber);
    return true;
}

// Reads the entries of the dictionary whose "<<" the lexer has just passed, up to its ">>".
template <typename Found>
bool readPdfDictionary(PdfLexer& lexer, Found&& found)
{
    // The callback gets the key and the start and end of its value. When it answers false the
    // reading stops early and still counts as success, but the lexer then stands behind that value
    // and not behind the ">>".
    for (;;) {
        const PdfLexer::Token key = lexer.next();
        if (key.kind == PdfLexer::Kind::DictionaryEnd)
            return true;
        if (key.kind != PdfLexer::Kind::Name)
            return false;
        // This token is read only to learn where the value starts, past any white space; the lexer
        // then steps back so that the value is skipped as a whole.
        const PdfLexer::Token value = lexer.next();
        lexer.setPosition(value.start);
        if (!skipPdfEntryValue(lexer))
            return false;
        if (!found(key, value.start, lexer.position()))
            return true;
    }
}

} // namespace

PdfFileEditor::PdfFileEditor(const QByteArray& pdf)
    : m_pdf(pdf)
{
    // When this fails, object() answers null for every number and result() answers the file as it
    // was given.
    m_isReadable = read();
}

bool PdfFileEditor::read()
{
    // The last startxref is the one that counts, so the search runs from the end of the file.
    const qsizetype startxref = m_pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    PdfLexer trailer(m_pdf, startxref + qsizetype(sizeof("startxref")) - 1);
    const PdfLexer::Token offset = trailer.next();
    if (offset.kind != PdfLexer::Kind::Number)
        return false;
    // Beside the table's offset, the place of its digits is kept, because result() writes a new
    // number there when the table moves.
    m_tableOffset = PdfLexer::integerValue(offset.text);
    m_tableOffsetStart = offset.start;
    m_tableOffsetEnd = offset.end;
    if (m_tableOffset < 0 || m_tableOffset >= startxref)
        return false;

    PdfLexer table(m_pdf, m_tableOffset);
    if (!table.next().is(PdfLexer::Kind::Keyword, "xref"))
        return false; // a cross-reference stream
    // Each round reads one subsection: its first object number, its count, then that many entries.
    // The keyword "trailer" ends the table.
    for (;;) {
        const PdfLexer::Token first = table.next();
        if (first.is(PdfLexer::Kind::Keyword, "trailer"))
            break;
        const PdfLexer::Token count = table.next();
        if (first.kind != PdfLexer::Kind::Number || count.kind != PdfLexer::Kind::Number)
            return false;
        const qint64 firstNumber = PdfLexer::integerValue(first.text);
        const qint64 entries = PdfLexer::integerValue(count.text);
        // A table longer than the file could hold is damaged.
        if (firstNumber < 0 || entries < 0 || firstNumber + entries > m_pdf.size() / 20)
            return false;
        // Subsections may leave gaps or come in any order, so the table grows to the highest
        // number met and is indexed by object number.
        if (m_table.size() < firstNumber + entries)
            m_table.resize(firstNumber + entries);
        for (qint64 index = 0; index < entries; ++index) {
            const PdfLexer::Token objectOffset = table.next();
            const PdfLexer::Token generation = table.next();
            const PdfLexer::Token type = table.next();
            // Exactly ten digits are required because result() overwrites ten digits in place; a
            // shorter field would make it write over the bytes that follow.
            if (objectOffset.kind != PdfLexer::Kind::Number || objectOffset.text.size() != crossReferenceOffsetDigits
                || generation.kind != PdfLexer::Kind::Number || type.kind != PdfLexer::Kind::Keyword)
                return false;
            const qsizetype at = PdfLexer::integerValue(objectOffset.text);
            // Objects in use must start before the table. result() relies on this when it takes
            // the table to come after every object.
            if (type.text == "n" && (at < 0 || at >= m_tableOffset))
                return false;
            // A free entry gets the offset -1, which the other methods take as "no such object".
            // The second value is where the entry's digits stand in the file, for result() to
            // overwrite.
            m_table[firstNumber + index] = TableEntry{type.text == "n" ? at : -1, objectOffset.start};
        }
    }
    const PdfLexer::Token dictionary = table.next();
    if (dictionary.kind != PdfLexer::Kind::DictionaryStart)
        return false;
    bool isUpdate = false;
    const bool isRead = readPdfDictionary(table, [&](const PdfLexer::Token& key, qsizetype, qsizetype) {
        isUpdate = key.text == "/Prev"; // an update section chains to an earlier table
        return !isUpdate;
    });
    if (!isRead || isUpdate)
        return false;
    // The view runs from "<<" to ">>" and points into m_pdf, as the values handed out by valueOf()
    // do, so it holds only while m_pdf keeps its bytes.
    m_trailer = QByteArrayView(m_pdf).sliced(dictionary.start, table.position() - dictionary.start);
    m_objects.resize(m_table.size());
    m_isRead.resize(m_table.size());
    return true;
}

// Parses the object at its table offset without storing it. The number found there must be the
// number asked for, or the table points to the wrong place. isLength is set when the object is
// wanted as a stream's length: such an object may not be a stream itself, which keeps the
// recursion one level deep even if a stream names itself as its length.
std::optional<PdfFileEditor::Object> PdfFileEditor::readObject(int number, bool isLength) const
{
    PdfLexer lexer(m_pdf, m_table.at(number).objectOffset);
    const PdfLexer::Token objectNumber = lexer.next();
    const PdfLexer::Token generation = lexer.next();
    if (objectNumber.kind != PdfLexer::Kind::Number || PdfLexer::integerValue(objectNumber.text) != number
        || generation.kind != PdfLexer::Kind::Number || !lexer.next().is(PdfLexer::Kind::Keyword, "obj"))
        return std::nullopt;
    Object object;
    object.number = number;
    const PdfLexer::Token first = lexer.next();
    object.valueStart = first.start;
    // A number, an array or another plain value has no entries; only its range is kept, which is
    // what a length object needs.
    if (first.kind != PdfLexer::Kind::DictionaryStart) {
        lexer.setPosition(first.start);
        if (!skipPdfEntryValue(lexer))
            return std::nullopt;
        object.valueEnd = lexer.position();
        return object;
    }
    object.entries.reserve(8);
    const bool isRead = readPdfDictionary(lexer, [&](const PdfLexer::Token& key, qsizetype valueStart, qsizetype end) {
        object.entries.append(Entry{key.text, key.start, valueStart, end});
        return true;
    });
    if (!isRead)
        return std::nullopt;
    object.valueEnd = lexer.position();
    const PdfLexer::Token keyword = lexer.next();
    if (!keyword.is(PdfLexer::Kind::Keyword, "stream"))
        return object;
    if (isLength)
        return std::nullopt;
    // The data starts after the end of the line (CR LF or LF, ISO 32000-1, 7.3.8.1).
    qsizetype start = keyword.end;
    if (start < m_pdf.size() && m_pdf.at(start) == '\r')
        ++start;
    if (start < m_pdf.size() && m_pdf.at(start) == '\n')
        ++start;
    object.streamStart = start;
    QByteArrayView length = valueOf(object, "/Length");
    // With "/Length 5 0 R" the view is moved from the reference to the value of object 5, say
    // "42", so that both forms are converted by the same line below.
    if (const QList<int> references = referencesIn(length); references.size() == 1) {
        // The length's own object, read here without keeping it.
        const int lengthNumber = references.first();
        if (lengthNumber < 0 || lengthNumber >= m_table.size() || m_table.at(lengthNumber).objectOffset < 0)
            return std::nullopt;
        const std::optional<Object> lengthObject = readObject(lengthNumber, true);
        if (!lengthObject)
            return std::nullopt;
        length =
            QByteArrayView(m_pdf).sliced(lengthObject->valueStart, lengthObject->valueEnd - lengthObject->valueStart);
    }
    object.streamLength = PdfLexer::integerValue(length.trimmed());
    // The data must end before the table, as every edit must.
    if (object.streamLength < 0 || start + object.streamLength > m_tableOffset)
        return std::nullopt;
    // A length that does not end the data where "endstream" follows is damaged: replacing that
    // many bytes would cut into what comes after.
    PdfLexer end(m_pdf, start + object.streamLength);
    if (!end.next().is(PdfLexer::Kind::Keyword, "endstream"))
        return std::nullopt;
    return object;
}

const PdfFileEditor::Object* PdfFileEditor::object(int number)
{
    if (!m_isReadable || number < 0 || number >= m_table.size() || m_table.at(number).objectOffset < 0)
        return nullptr;
    if (!m_isRead.at(number)) {
        // Marked before reading, so that an object that cannot be read is tried once and answers
        // null from then on. m_objects got its full size in read(), so pointers handed out earlier
        // stay valid while further objects are read.
        m_isRead[number] = true;
        m_objects[number] = readObject(number);
    }
    const std::optional<Object>& found = m_objects.at(number);
    return found ? &*found : nullptr;
}

// Follows the trailer's /Root to the catalog and its /Pages to the top of the page tree. Each link
// must hold exactly one reference to a readable object; otherwise the list is empty.
QList<const PdfFileEditor::Object*> PdfFileEditor::pages()
{
    QList<const Object*> pages;
    const QList<int> root = referencesIn(valueIn(m_trailer, "/Root"));
    if (const Object* catalog = root.size() == 1 ? object(root.first()) : nullptr) {
        const QList<int> tree = referencesIn(valueOf(*catalog, "/Pages"));
        QSet<int> visited;
        if (const Object* node = tree.size() == 1 ? object(tree.first()) : nullptr)
            collectPages(*node, 0, visited, pages);
    }
    return pages;
}

// Walks the tree depth first in the order of /Kids, which gives the pages in document order. A kid
// that cannot be read is passed over, and its siblings are still collected.
void PdfFileEditor::collectPages(const Object& node, int depth, QSet<int>& visited, QList<const Object*>& pages)
{
    // A node met twice makes a cycle or a page listed twice: damage either way.
    if (visited.contains(node.number))
        return;
    visited.insert(node.number);
    const QByteArrayView type = valueOf(node, "/Type");
    if (type == "/Page") {
        pages.append(&node);
    } else if (type == "/Pages" && depth < maximumPageTreeDepth) {
        for (const int kid : referencesIn(valueOf(node, "/Kids"))) {
            if (const Object* child = object(kid))
                collectPages(*child, depth + 1, visited, pages);
        }
    }
}

// Answers the value as it stands in the file, a reference unresolved. The first entry wins if a
// key is repeated, and a missing key gives an empty view.
QByteArrayView PdfFileEditor::valueOf(const Object& object, QByteArrayView key) const
{
    for (const Entry& entry : object.entries) {
        if (entry.key == key)
            return QByteArrayView(m_pdf).sliced(entry.valueStart, entry.end - entry.valueStart);
    }
    return {};
}

QByteArrayView PdfFileEditor::valueIn(QByteArrayView dictionary, QByteArrayView key)
{
    PdfLexer lexer(dictionary);
    if (lexer.next().kind != PdfLexer::Kind::DictionaryStart)
        return {};
    QByteArrayView value;
    readPdfDictionary(lexer, [&](const PdfLexer::Token& name, qsizetype valueStart, qsizetype end) {
        if (name.text == key)
            value = dictionary.sliced(valueStart, end - valueStart);
        // Stops at the first match. Nested dictionaries are skipped as values, so only keys of the
        // outer level are found.
        return value.isEmpty();
    });
    return value;
}

// Takes a value that is either a dictionary itself or one reference to it, and answers its bytes
// from "<<" to ">>", ready for valueIn(). A referred object without entries gives an empty view.
QByteArrayView PdfFileEditor::dictionaryOf(QByteArrayView value)
{
    if (value.startsWith("<<"))
        return value;
    const QList<int> references = referencesIn(value);
    const Object* referred = references.size() == 1 ? object(references.first()) : nullptr;
    if (!referred || referred->entries.isEmpty())
        return {};
    return QByteArrayView(m_pdf).sliced(referred->valueStart, referred->valueEnd - referred->valueStart);
}

// Keeps the last two tokens while reading: in "[4 0 R 7 0 R]" the first R finds 4 and 0 before it
// and adds 4, the second adds 7. Brackets play no part, so a lone reference and an array are read
// alike. The numbers are not checked against the table here.
QList<int> PdfFileEditor::referencesIn(QByteArrayView value)
{
    QList<int> references;
    PdfLexer lexer(value);
    PdfLexer::Token previous[2];
    for (PdfLexer::Token token = lexer.next(); token.kind != PdfLexer::Kind::End; token = lexer.next()) {
        if (token.is(PdfLexer::Kind::Keyword, "R") && previous[0].kind == PdfLexer::Kind::Number
            && previous[1].kind == PdfLexer::Kind::Number) {
            const qint64 number = PdfLexer::integerValue(previous[0].text);
            if (number >= 0 && number <= INT_MAX)
                references.append(int(number));
        }
        previous[0] = previous[1];
        previous[1] = token;
    }
    return references;
}

// The bytes are as stored in the file, with any filter still applied.
QByteArrayView PdfFileEditor::streamData(const Object& object) const
{
    if (object.streamStart < 0)
        return {};
    return QByteArrayView(m_pdf).sliced(object.streamStart, object.streamLength);
}

// Records the new data and the new length together. The data is written as given, so a change of
// filter needs its own removeEntry() or addEntry(). Replacing the same stream twice gives
// overlapping length edits, and result() then drops all edits.
void PdfFileEditor::replaceStreamData(const Object& object, const QByteArray& data)
{
    Q_ASSERT(object.streamStart >= 0);
    m_edits.append(Edit{object.streamStart, object.streamStart + object.streamLength, data});
    const QByteArray length = QByteArray::number(data.size());
    for (const Entry& entry : object.entries) {
        if (entry.key != "/Length")
            continue;
        const QByteArrayView value = QByteArrayView(m_pdf).sliced(entry.valueStart, entry.end - entry.valueStart);
        if (const QList<int> references = referencesIn(value); references.size() == 1) {
            const std::optional<Object> lengthObject =
                references.first() < m_table.size() && m_table.at(references.first()).objectOffset >= 0
                ? readObject(references.first(), true)
                : std::nullopt;
            if (!lengthObject) {
                // This gives up every edit, those recorded earlier included, as result() checks
                // the flag first.
                m_isEditable = false; // data without its length would break the file
                return;
            }
            m_edits.append(Edit{lengthObject->valueStart, lengthObject->valueEnd, length});
        } else {
            m_edits.append(Edit{entry.valueStart, entry.end, length});
        }
    }
}

// Takes out key and value together, and every occurrence of a repeated key.
void PdfFileEditor::removeEntry(const Object& object, QByteArrayView key)
{
    for (const Entry& entry : object.entries) {
        if (entry.key == key)
            m_edits.append(Edit{entry.start, entry.end, {}});
    }
}

// The entry is key and value in one piece. An existing entry of the same key is not looked for, so
// replacing one takes a removeEntry() as well; the two ranges cannot overlap, since an entry ends
// at or before the closing ">>".
void PdfFileEditor::addEntry(const Object& object, const QByteArray& entry)
{
    Q_ASSERT(!object.entries.isEmpty() || m_pdf.sliced(object.valueStart).startsWith("<<"));
    // Just before the closing ">>".
    const qsizetype at = object.valueEnd - 2;
    m_edits.append(Edit{at, at, ' ' + entry + '\n'});
}

// Ascending numbers of the entries in use, taken from the table alone; object() may still answer
// null for one of them.
QList<int> PdfFileEditor::objectNumbers() const
{
    QList<int> numbers;
    for (qsizetype number = 0; number < m_table.size(); ++number) {
        if (m_table.at(number).objectOffset >= 0)
            numbers.append(int(number));
    }
    return numbers;
}

QByteArray PdfFileEditor::result() const
{
    if (!m_isReadable || !m_isEditable || m_edits.isEmpty())
        return m_pdf;
    QList<Edit> edits = m_edits;
    // The sort has to be stable: entries added to one dictionary are all inserted at the same
    // place and keep the order in which they were added.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
    // Edits that overlap (two streams sharing one length object) or reach into the table would
    // make a broken file: the file stays as it is instead.
    qsizetype previousEnd = 0;
    for (const Edit& edit : std::as_const(edits)) {
        if (edit.start < previousEnd || edit.end > m_tableOffset)
            return m_pdf;
        previousEnd = edit.end;
    }
    // Every edit lies inside one object, so an object's offset moves by the growth of the edits
    // that end before it; the table comes after every object. The edits lie apart in order, so
    // their ends are in order too and those edits are found by bisection (a file of many pages
    // has thousands of objects and edits).
    QList<qsizetype> growthBefore(edits.size() + 1, 0);
    // Running sums with a leading zero. If bytes 100 to 150 become 30 bytes and 12 bytes are
    // inserted at 300, the sums are 0, -20 and -8.
    for (qsizetype index = 0; index < edits.size(); ++index) {
        const Edit& edit = edits.at(index);
        growthBefore[index + 1] = growthBefore.at(index) + edit.replacement.size() - (edit.end - edit.start);
    }
    const auto moved = [&edits, &growthBefore](qsizetype offset) {
        // Finds the first edit that ends after the offset; all edits before it count. With the
        // sums above, offset 200 moves to 180 and 400 to 392. An offset equal to an edit's end is
        // moved by that edit.
        const auto after = std::upper_bound(edits.cbegin(), edits.cend(), offset,
                                            [](qsizetype at, const Edit& edit) { return at < edit.end; });
        return offset + growthBefore.at(after - edits.cbegin());
    };
    const QByteArray tableOffset = QByteArray::number(moved(m_tableOffset));
    // The startxref number may change its digit count, as from 1000 to 992. It stands behind the
    // table, so this moves no object and is counted apart from the edits.
    qsizetype size = m_pdf.size() + tableOffset.size() - (m_tableOffsetEnd - m_tableOffsetStart);
    for (const Edit& edit : std::as_const(edits))
        size += edit.replacement.size() - (edit.end - edit.start);
    QByteArray result;
    result.reserve(size);
    qsizetype copied = 0;
    for (const Edit& edit : std::as_const(edits)) {
        result.append(m_pdf.constData() + copied, edit.start - copied);
        result.append(edit.replacement);
        copied = edit.end;
    }
    // No edit ends after the table's start, so the rest up to the startxref number, the table
    // included, is copied in one piece.
    result.append(m_pdf.constData() + copied, m_tableOffsetStart - copied);
    result.append(tableOffset);
    result.append(m_pdf.constData() + m_tableOffsetEnd, m_pdf.size() - m_tableOffsetEnd);
    // Each entry's ten digits in place. An object must start at its new offset as it started at
    // its old one; where one does not, an edit ran across objects and the file stays as it is.
    const qsizetype tableShift = moved(m_tableOffset) - m_tableOffset;
    char* data = result.data();
    for (const TableEntry& entry : m_table) {
        if (entry.objectOffset < 0)
            continue;
        // The table moved as a block, so its digit fields are all shifted by tableShift, while
        // each object moves by its own amount.
        qsizetype offset = moved(entry.objectOffset);
        // The shortest header, "1 0 obj", takes seven bytes, so eight reach at most one byte past
        // it.
        const qsizetype header = std::min<qsizetype>(objectHeaderBytesCompared, m_pdf.size() - entry.objectOffset);
        if (offset + header > result.size()
            || std::memcmp(data + offset, m_pdf.constData() + entry.objectOffset, size_t(header)) != 0)
            return m_pdf;
        // Fills the field from its last digit to its first, which also writes the leading zeros:
        // 392 becomes 0000000392.
        for (qsizetype digit = crossReferenceOffsetDigits - 1; digit >= 0; --digit) {
            data[entry.offsetStart + tableShift + digit] = char('0' + offset % 10);
            offset /= 10;
        }
    }
    return result;
}
