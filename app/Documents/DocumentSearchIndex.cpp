/*
 * Answers a search by scanning one block of folded text instead of visiting each object.
 * barcodesContaining() compares the root's address and the shared text revision with the stored
 * ones, and rebuild() refills the containers when either differs. These run in parallel: barcode n
 * owns the ends 3n to 3n + 2, which are character offsets into the block. The wanted string is
 * compared as it comes, so the caller folds it with searchForm() first.
 */
#include "Documents/DocumentSearchIndex.h"

#include "Barcodes/Model/KWTGenericBarcode.h"

#include <algorithm>
#include <cstring>

namespace {

// Appends the search form of text. Plain ASCII is its own decomposition and folds as its lower
// case, so most texts are folded without a copy.
void appendSearchForm(QString& texts, const QString& text)
{
    const char16_t* characters = QStringView(text).utf16();
    const qsizetype length = text.size();
    if (std::any_of(characters, characters + length, [](char16_t character) { return character >= 0x80; })) {
        texts.append(DocumentSearchIndex::searchForm(text));
        return;
    }
    for (qsizetype at = 0; at < length; ++at) {
        const char16_t character = characters[at];
        texts.append(QChar(character >= u'A' && character <= u'Z' ? char16_t(character + (u'a' - u'A')) : character));
    }
}

} // namespace

QString DocumentSearchIndex::searchForm(const QString& text)
{
    // Compatibility decomposition also splits ligatures, so "ﬁ" becomes "fi". "É" becomes "E" and
    // an accent, the loop drops the accent, and case folding leaves "e".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed)
        if (character.category() != QChar::Mark_NonSpacing && character.category() != QChar::Mark_Enclosing)
            folded.append(character);
    return folded.toCaseFolded();
}

void DocumentSearchIndex::clear()
{
    // With a null root no tree matches the index, so the next search rebuilds it.
    m_root = nullptr;
    m_barcodes = {};
    m_textEnds = {};
    m_texts = {};
}

void DocumentSearchIndex::rebuild(const KWTDataEntry& root)
{
    m_root = &root;
    m_revision = KWTDataEntry::textRevision();
    m_barcodes.clear();
    m_textEnds.clear();
    m_texts.clear();
    const KWTDataEntryList barcodes =
        root.filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>([](const KWTDataEntry&) { return true; });
    m_barcodes.reserve(barcodes.size());
    m_textEnds.reserve(barcodes.size() * 3);
    for (const KWTDataEntryPtr& entry : barcodes) {
        const auto& barcode = static_cast<const KWTGenericBarcode&>(*entry);
        m_barcodes.push_back(entry.get());
        for (const QString& text : {barcode.name(), barcode.content(), barcode.descr()}) {
            appendSearchForm(m_texts, text);
            m_textEnds.push_back(m_texts.size());
        }
    }
}

KWTDataEntryList DocumentSearchIndex::barcodesContaining(const KWTDataEntry& root, const QString& wanted)
{
    if (&root != m_root || KWTDataEntry::textRevision() != m_revision)
        rebuild(root);
    KWTDataEntryList found;
    if (wanted.isEmpty()) {
        found.reserve(m_barcodes.size());
        for (KWTDataEntry* barcode : m_barcodes)
            found.push_back(barcode->shared_from_this());
        return found;
    }
    // The block is searched byte for byte; a hit must start on a character and lie within one text.
    const auto* bytes = reinterpret_cast<const char*>(m_texts.utf16());
    const size_t byteCount = size_t(m_texts.size()) * sizeof(char16_t);
    const size_t wantedBytes = size_t(wanted.size()) * sizeof(char16_t);
    size_t from = 0;
    auto textEnd = m_textEnds.cbegin();
    while (from + wantedBytes <= byteCount) {
        const void* hit = memmem(bytes + from, byteCount - from, wanted.utf16(), wantedBytes);
        if (!hit)
            break;
        const size_t hitByte = size_t(static_cast<const char*>(hit) - bytes);
        // A hit can start in the middle of a character: in little-endian memory "aa" is 61 00 61
        // 00, which holds the bytes 00 61 of U+6100 at offset 1.
        if (hitByte % sizeof(char16_t) != 0) {
            from = hitByte + 1;
            continue;
        }
        const qsizetype start = qsizetype(hitByte / sizeof(char16_t));
        // The first end beyond the hit names its text: with ends 2, 2, 4 a hit at 2 passes the
        // empty second text and gives index 2, row 0. Hits only move forward, so the lookup
        // continues from the last position.
        textEnd = std::upper_bound(textEnd, m_textEnds.cend(), start);
        // "ab" next to "cd" reads "abcd", where "bc" belongs to neither. The scan moves on by one
        // character only, as a real match may overlap this one.
        if (start + wanted.size() > *textEnd) {
            from = hitByte + sizeof(char16_t);
            continue;
        }
        // One hit lists the barcode: the search goes on after its last text.
        const size_t row = size_t(textEnd - m_textEnds.cbegin()) / 3;
        found.push_back(m_barcodes[row]->shared_from_this());
        textEnd = m_textEnds.cbegin() + qsizetype(row * 3 + 3);
        from = size_t(m_textEnds[row * 3 + 2]) * sizeof(char16_t);
    }
    return found;
}
