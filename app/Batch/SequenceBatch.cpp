/*
 * Turns the four texts of a numbered series into item strings, the items into named barcodes, and
 * puts finished barcodes into the document tree. The texts are parsed afresh on each call, and the
 * step count computed from them gates both the refusal and the making of strings. Each item is
 * split at its first "//", becomes a barcode from a template copy or a registered class, and is
 * named once its content is set. Insertion is a separate last step, because it changes the tree
 * and the undo stack while the making does neither.
 */
#include "Batch/SequenceBatch.h"

#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Batch/SequenceDecimal.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "TRVNSString_Extension.h"
#include "UndoManager/UndoManager.h"

namespace {
// Splitting an item and placing the check digit in a name both search for this text, so the two
// stay in step.
const QString addOnSeparator = QStringLiteral("//");

struct ParsedFields
{
    SequenceDecimal start;
    SequenceDecimal end;
    SequenceDecimal increment;
};

// A text that is no number still yields a value here; sequenceRefusal() finds it with isNumber().
ParsedFields parsed(const SequenceFields& fields)
{
    return {SequenceDecimal::fromString(fields.startValue), SequenceDecimal::fromString(fields.endValue),
            SequenceDecimal::fromString(fields.incrementBy)};
}

// Registration has to come before the lookup. The result is null when the name is unknown, the
// class has no maker, or the made object is not a barcode.
std::shared_ptr<KWTGenericBarcode> newBarcodeOfClass(const QString& className)
{
    registerBarcodeClasses();
    const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(className);
    if (!registered || !registered->make)
        return {};
    return std::dynamic_pointer_cast<KWTGenericBarcode>(registered->make());
}
} // namespace

// Walks pattern and digits backwards together, one character for each "$". "A$$$" with "42" gives
// "A042", and "$$" with "12345" gives "45". Other pattern characters stay as they are.
QString SequenceBatch::itemStringForDigits(const QString& format, const QString& digits)
{
    QString item = format;
    qsizetype digitIndex = digits.size() - 1;
    for (qsizetype position = item.size() - 1; position >= 0 && digitIndex >= 0; --position) {
        if (item.at(position) == u'$')
            item[position] = digits.at(digitIndex--);
    }
    item.replace(u'$', u'0');
    return item;
}

QStringList SequenceBatch::sequenceStringArray(const SequenceFields& fields, bool limit)
{
    const ParsedFields values = parsed(fields);
    QStringList items;
    // Only a series that can be counted exactly is made, so the items always match the count.
    if (SequenceDecimal::stepCount(values.start, values.end, values.increment) == 0)
        return items;
    // The end value itself is excluded: 1 to 4 by 1 gives 1, 2, 3. The zero-count return above
    // matters here, since an increment of zero would keep the value below the end forever.
    for (SequenceDecimal value = values.start; value < values.end; value = value + values.increment) {
        items.append(itemStringForDigits(fields.format, value.toString()));
        if (limit && items.size() == previewLimit)
            break;
    }
    return items;
}

qint64 SequenceBatch::sequenceItemCount(const SequenceFields& fields)
{
    const ParsedFields values = parsed(fields);
    return SequenceDecimal::stepCount(values.start, values.end, values.increment);
}

SequenceBatch::Refusal SequenceBatch::sequenceRefusal(const SequenceFields& fields, QString* text)
{
    const ParsedFields values = parsed(fields);
    // The array order decides which field is reported when several are not numbers.
    const std::pair<const SequenceDecimal&, const QString&> inputs[] = {
        {values.start, fields.startValue}, {values.end, fields.endValue}, {values.increment, fields.incrementBy}};
    for (const auto& [value, fieldText] : inputs) {
        if (!value.isNumber()) {
            if (text)
                *text = fieldText;
            return Refusal::NotANumber;
        }
    }
    if (!SequenceDecimal::fitOneScale(values.start, values.end, values.increment))
        return Refusal::TooManyDigits;
    // With bad numbers and scales already ruled out, a count of zero can be put down to the
    // increment. Asked earlier, it would hide those more exact reasons.
    const qint64 count = SequenceDecimal::stepCount(values.start, values.end, values.increment);
    if (count == 0)
        return Refusal::NoProgress;
    // A series of exactly maximumItemCount items is still accepted.
    return count > maximumItemCount ? Refusal::TooManyItems : Refusal::None;
}

QString SequenceBatch::contentFromSequenceString(const QString& string)
{
    const qsizetype separator = string.indexOf(addOnSeparator);
    return separator < 0 ? string : string.left(separator);
}

QString SequenceBatch::addonFromSequenceString(const QString& string)
{
    // Later separators belong to the add-on: "12//34//5" gives "34//5".
    const qsizetype separator = string.indexOf(addOnSeparator);
    return separator < 0 ? QString() : string.mid(separator + addOnSeparator.size());
}

std::shared_ptr<KWTGenericBarcode> SequenceBatch::barcodeWithContentString(const QString& item,
                                                                           const QString& className,
                                                                           const KWTGenericBarcode* barcodeTemplate)
{
    return barcodeWithContentStringAndAddOnContent(contentFromSequenceString(item), addonFromSequenceString(item),
                                                   className, barcodeTemplate);
}

std::shared_ptr<KWTGenericBarcode> SequenceBatch::barcodeWithContentStringAndAddOnContent(
    const QString& content, const QString& addOnContent, const QString& className,
    const KWTGenericBarcode* barcodeTemplate)
{
    std::shared_ptr<KWTGenericBarcode> barcode;
    if (barcodeTemplate) {
        // Every barcode gets its own copy, so the label and description resets below never reach
        // the template.
        barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(barcodeTemplate->copy());
        barcode->setLabelColorType(-1);
        barcode->setDescr(QString());
    } else {
        barcode = newBarcodeOfClass(className);
        if (!barcode)
            return {};
    }
    // Parameters and content first, the work area once at the end.
    {
        const KWTGenericBarcode::LayoutBatch batch(*barcode);
        if (!barcodeTemplate)
            DefaultBarcode::setDefaultParameterToBarcode(*barcode);
        barcode->setContent(content);
        // An empty add-on text is not passed on, so the barcode keeps what its defaults or the
        // template copy gave it.
        if (barcode->supportAddOn() && !addOnContent.isEmpty())
            barcode->setAddOnContent(addOnContent);
    }
    return barcode;
}

// Call this after the content is set, because the check digit is generated from the barcode as it
// stands.
void SequenceBatch::nameBatchBarcode(KWTGenericBarcode& barcode, const QString& itemText,
                                     const QStringList& targetNames)
{
    QString name = barcode.barcodeName() + QStringLiteral(": ") + itemText;
    if (barcode.generateChecksumIsPossible() && barcode.calculateChecksum()) {
        barcode.generateChecksum();
        const QString checksum = QString::fromLatin1(barcode.checksum());
        // A check digit 7 turns "X: 123//45" into "X: 1237//45", next to the content it belongs
        // to; without a separator it goes at the end.
        const qsizetype separator = name.indexOf(addOnSeparator);
        name.insert(separator < 0 ? name.size() : separator, checksum);
    }
    barcode.setName(TRVNSStringExtension::uniqueStringWithStringForStringArray(name, targetNames));
}

// An empty list can mean an oversized or empty series, a cancelled run or a class that cannot be
// made; callers that must tell these apart ask sequenceRefusal() beforehand.
KWTDataEntryList SequenceBatch::makeSequenceBarcodes(const SequenceFields& fields, const QString& className,
                                                     const KWTGenericBarcode* barcodeTemplate,
                                                     const QStringList& targetNames,
                                                     const std::function<void(qint64)>& progress,
                                                     const std::function<bool()>& isCancelled)
{
    KWTDataEntryList barcodes;
    if (sequenceItemCount(fields) > maximumItemCount)
        return barcodes;
    qint64 progressValue = 1;
    for (const QString& item : sequenceStringArray(fields, false)) {
        if (isCancelled && isCancelled())
            return {};
        if (progress)
            progress(progressValue++);
        // All items share one class and template, so a null result ends the whole run instead of
        // leaving a partial series.
        const std::shared_ptr<KWTGenericBarcode> barcode = barcodeWithContentString(item, className, barcodeTemplate);
        if (!barcode)
            return {};
        nameBatchBarcode(*barcode, item, targetNames);
        barcodes.push_back(barcode);
    }
    // Catches a cancel that arrives while the last barcode is being made, after the check in the
    // loop.
    if (isCancelled && isCancelled())
        return {};
    return barcodes;
}

void SequenceBatch::insertSequenceBarcodes(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                           const KWTDataEntryList& barcodes,
                                           const KWTDataEntryUndoables::OpenTrees& openTrees,
                                           const QString& groupName, const char* undoNameKey)
{
    undoManager.beginUndoGrouping();
    KWTDataEntryPtr target = node;
    // The test is for null, so an empty but non-null name still makes a group.
    if (!groupName.isNull()) {
        target = KWTDataEntry::create<KWTDataGroupEntry>();
        // The name is set while the group is still outside the tree, so undoing the insertion
        // covers it too.
        target->setName(groupName);
        KWTDataEntryUndoables::dataEntryAddEntry(undoManager, node, target, openTrees);
    }
    KWTDataEntryUndoables::dataEntryAddEntrys(undoManager, target, barcodes, openTrees);
    // The action name is set before the grouping closes, so it applies to this step.
    undoManager.setActionName(documentString(undoNameKey));
    undoManager.endUndoGrouping();
}
