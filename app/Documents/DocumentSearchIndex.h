#pragma once

#include "Barcodes/Model/KWTDataEntry.h"

#include <QString>

#include <vector>

// The barcodes of a tree in the order a search lists them, with their name, content and
// description in search form side by side in one block of text. A search of a large document
// then reads that block instead of three strings in each of thousands of objects spread over the
// heap, and the folding of accents and case is done once per text, not once per keystroke.
// The index is rebuilt when any entry's text or any list of children has changed since.
class DocumentSearchIndex
{
public:
    // The form in which a search compares texts: canonical decomposition without the combining
    // marks, case-folded, so that "cafe" finds "Café" and "CAFÉ".
    static QString searchForm(const QString& text);

    // The barcodes at any depth below the root whose name, content or description holds wanted
    // (itself in search form), in the order of a search's results: a node's own barcodes first,
    // then those inside each of its children in turn.
    KWTDataEntryList barcodesContaining(const KWTDataEntry& root, const QString& wanted);
    // Forgets the indexed tree (its entries may be about to go).
    void clear();

private:
    void rebuild(const KWTDataEntry& root);

    const KWTDataEntry* m_root = nullptr;
    quint64 m_revision = 0;
    // Not owned: every entry listed here is in the tree as long as the revision stands still.
    std::vector<KWTDataEntry*> m_barcodes;
    // Three texts a barcode; each ends where the next begins.
    std::vector<qsizetype> m_textEnds;
    QString m_texts;
};
