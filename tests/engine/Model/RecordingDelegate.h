/*
 * Turns the notifications of an entry tree into lines of text, in the order they arrive, so that a
 * test can compare the whole sequence with a list of strings. Entries are recorded by their name
 * at the time of the call, not by pointer, so the lines stay readable after an entry is renamed or
 * destroyed. Lines pile up until clear() is called, usually just before the step under test.
 */
#pragma once

#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"

#include <QString>
#include <QStringList>

// A tree delegate that writes down every message it hears, one line each, naming entries by name.
class RecordingDelegate : public KWTDataEntryDelegate
{
public:
    QStringList messages;

    void clear() { messages.clear(); }
    // Matches by prefix only: "remove" also counts "remove range" lines, and "drawing B" also
    // counts "drawing B2".
    qsizetype count(const QString& prefix) const
    {
        return std::count_if(messages.begin(), messages.end(), [&prefix](const QString& message) {
            return message.startsWith(prefix);
        });
    }

    void attributesChangedOfDataEntry(KWTDataEntry* entry) override
    {
        messages.append(QStringLiteral("attributes %1").arg(entry->name()));
    }
    void dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override
    {
        messages.append(QStringLiteral("add %1 to %2").arg(entry->name(), parent->name()));
    }
    void dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries, qsizetype index) override
    {
        // Two entries inserted at 1 read "insert A,B at 1 in P".
        messages.append(QStringLiteral("insert %1 at %2 in %3").arg(names(entries)).arg(index).arg(parent->name()));
    }
    void dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override
    {
        messages.append(QStringLiteral("remove %1 from %2").arg(entry->name(), parent->name()));
    }
    void dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range, const KWTDataEntryList& removed) override
    {
        // The range is written as location+length: "remove range 2+3 (A,B,C) from P".
        messages.append(QStringLiteral("remove range %1+%2 (%3) from %4")
                            .arg(range.location).arg(range.length).arg(names(removed), parent->name()));
    }
    void drawingAttributeChanged(KWTGenericBarcode* barcode) override
    {
        messages.append(QStringLiteral("drawing %1").arg(barcode->name()));
    }
    void barcodeWorkAreaChanged(KWTGenericBarcode* barcode) override
    {
        messages.append(QStringLiteral("work area %1").arg(barcode->name()));
    }

    // Joins without spaces; an empty list gives an empty string.
    static QString names(const KWTDataEntryList& entries)
    {
        QStringList list;
        for (const KWTDataEntryPtr& entry : entries)
            list.append(entry->name());
        return list.join(u',');
    }
};
