#pragma once

#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KWTGenericBarcode;
class UndoManager;

// The texts of the four fields a numbered series is made from.
struct SequenceFields
{
    QString startValue;
    QString endValue;
    QString incrementBy;
    QString format;   // each "$" is a digit position
};

// Numbered series and batch barcode making, shared by the sequence sheet and the bulk-data
// window. Holds no state: every operation takes what it needs, so the batch work runs on a worker
// thread on a snapshot of the sheet while the sheet keeps drawing its preview.
class SequenceBatch
{
public:
    // The preview list never holds more items than this.
    static constexpr int previewLimit = 99;
    // Larger series are not made: they would exhaust memory with no way out.
    static constexpr qint64 maximumItemCount = 100000;

    // The item strings of the series: start, start + increment, … while below the end value,
    // each written into the pattern. With limit, at most previewLimit items; without, all of them
    // (callers check sequenceItemCount() against maximumItemCount first).
    static QStringList sequenceStringArray(const SequenceFields& fields, bool limit);
    // The number of items sequenceStringArray() yields without limit, computed without making them.
    static qint64 sequenceItemCount(const SequenceFields& fields);
    // Why the fields make no series, or one that is not made (more than maximumItemCount items), in
    // the order they are told: a text that is no number (the first of start, end and increment),
    // values that need more than 38 digits at one scale, an increment that does not lead from the
    // start value towards the end value, too many items.
    enum class Refusal { None, NotANumber, TooManyDigits, NoProgress, TooManyItems };
    // With NotANumber, *text is the field's text.
    static Refusal sequenceRefusal(const SequenceFields& fields, QString* text = nullptr);
    // The pattern with its "$" filled by the digit text from the right; surplus leading digits are
    // dropped and unfilled "$" become "0".
    static QString itemStringForDigits(const QString& format, const QString& digits);

    // Text before the first "//" (the whole string without one) and after it ("" without one).
    static QString contentFromSequenceString(const QString& string);
    static QString addonFromSequenceString(const QString& string);

    // A new barcode of the class (archive name), with the default parameters of its class, or a
    // copy of the template with no colour label (-1) and no description; the class is not used
    // when there is a template. Takes the content and, if the symbology has one, the add-on
    // content. The name is left empty.
    static std::shared_ptr<KWTGenericBarcode> barcodeWithContentString(const QString& item, const QString& className,
                                                                       const KWTGenericBarcode* barcodeTemplate);
    static std::shared_ptr<KWTGenericBarcode> barcodeWithContentStringAndAddOnContent(
        const QString& content, const QString& addOnContent, const QString& className,
        const KWTGenericBarcode* barcodeTemplate);

    // Names a batch barcode "<symbology>: <item text>", with its check digit at the end or right
    // before the first "//", made unique against the target's child names (not against the other
    // barcodes of the batch).
    static void nameBatchBarcode(KWTGenericBarcode& barcode, const QString& itemText, const QStringList& targetNames);

    // Makes and names the barcodes of the whole series. Runs on any thread and touches no widget
    // and no document entry: the template is the caller's private copy. progress gets 1, 2, 3 …
    // after each barcode; once isCancelled answers YES the run stops and answers an empty list.
    static KWTDataEntryList makeSequenceBarcodes(const SequenceFields& fields, const QString& className,
                                                 const KWTGenericBarcode* barcodeTemplate,
                                                 const QStringList& targetNames,
                                                 const std::function<void(qint64)>& progress = {},
                                                 const std::function<bool()>& isCancelled = {});

    // Appends the barcodes to the node, inside a new group named groupName when that is not null
    // (the group is appended to the node), as one undo step named by the "DocumentStrings" key,
    // whose opposites act in the trees that openTrees opens to them.
    static void insertSequenceBarcodes(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                       const KWTDataEntryList& barcodes,
                                       const KWTDataEntryUndoables::OpenTrees& openTrees, const QString& groupName = {},
                                       const char* undoNameKey = "NewBarcodeSequenceUndoName");
};
