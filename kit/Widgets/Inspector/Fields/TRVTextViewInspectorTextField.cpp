/*
 * Turns a field's value into inspector text and typed text back into a value.
 * displayStringForValue and valueObjectForString are the two directions, both using the formatter
 * when there is one. Setting a value stores it, validates its text and then asks the inspector to
 * redraw the field. A value may be a list or set gathered from several selected objects, which is
 * why several methods reduce it to distinct elements first. The integer variant differs only in
 * the number formatter it installs.
 */
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "TRVNSObject_Extension.h"
#include "TRVNSString_Extension.h"

#include <QCollator>
#include <QRegularExpression>

namespace {

bool equalsIgnoringCase(const QString& one, const QString& other)
{
    // Compares by the default locale's collation rules, not character by character.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(one, other) == 0;
}

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separator.
const QRegularExpression& newlineCharacters()
{
    static const QRegularExpression newlines(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    return newlines;
}

} // namespace

const KeyValueTable& TRVTextViewInspectorTextField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorTextField>(TRVTextViewInspectorField::classKeyValueTable()).build();
    return table;
}

const KeyValueTable& TRVTextViewInspectorIntegerField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorIntegerField>(TRVTextViewInspectorTextField::classKeyValueTable())
            .build();
    return table;
}

TRVTextViewInspectorTextField::TRVTextViewInspectorTextField()
{
    setEditable(true);
}

std::shared_ptr<TRVTextViewInspectorField> TRVTextViewInspectorTextField::copy() const
{
    // The cast relies on the base copy making an object of this same class. The settings below
    // belong to this class, so a new member needs its own line here or copies will lack it.
    auto copy = std::static_pointer_cast<TRVTextViewInspectorTextField>(TRVTextViewInspectorField::copy());
    copy->m_overrideFontSizeWithPointSize = m_overrideFontSizeWithPointSize;
    copy->m_supportTextCompletion = m_supportTextCompletion;
    copy->m_supportMultipleValues = m_supportMultipleValues;
    copy->m_validationMethod = m_validationMethod;
    copy->setFormatter(m_formatter);
    return copy;
}

// Gives a null string when there is nothing to show, and validate relies on that. It is not a
// plain getter: it may replace the held value.
QString TRVTextViewInspectorTextField::displayStringForValue()
{
    using namespace TRVInspectorFieldValue;
    QVariant shown = value();
    if (!shown.isValid())
        return {};
    if ((isOrderedList(shown) || isUnorderedSet(shown)) && !m_supportMultipleValues) {
        const QVariantList distinct = distinctElements(elements(shown));
        // Differing values have no common text. [x, x] goes on as x, while [x, y] gives a null
        // string.
        if (distinct.size() != 1)
            return {};
        // One value for the whole selection: the field holds it from now on.
        shown = distinct.constFirst();
        storeValue(shown);
    }
    if (m_formatter) {
        const QString text = m_formatter->stringForObjectValue(shown);
        // An empty result from the formatter is turned into a null string, so that it counts as no
        // text.
        return text.isEmpty() ? QString() : text;
    }
    // Without a formatter only strings can be shown; a number, or a list kept whole by
    // m_supportMultipleValues, gives no text.
    if (shown.typeId() != QMetaType::QString)
        return {};
    const QString string = shown.toString();
    const QStringList lines = string.split(newlineCharacters());
    if (lines.size() == 1)
        return string;
    // Empty pieces are dropped, which also handles paired line ends: "a", carriage return, line
    // feed, "b" splits into "a", "" and "b", and is shown as two lines.
    QStringList kept;
    for (const QString& line : lines)
        if (!line.isEmpty())
            kept.append(line);
    // One paragraph of the inspector's text: the lines joined by line separators.
    return kept.join(QChar(0x2028));
}

QVariant TRVTextViewInspectorTextField::valueObjectForString(const QString& string) const
{
    // Text equal to the placeholder, or to the multiple-values text below, is what the field shows
    // in place of a value, so it yields an invalid variant and is not taken as input.
    if (!placeholder().isEmpty() && equalsIgnoringCase(string, placeholder()))
        return {};
    const QString multipleValues = TRVNSObjectExtension::bundle().localizedString(
        QStringLiteral("TRVTextViewInspectorMultipleValues"), QStringLiteral("TRVTextViewInspector"));
    if (equalsIgnoringCase(string, multipleValues))
        return {};
    if (m_formatter) {
        QVariant object;
        // Text that the formatter refuses is not lost: it falls through and is returned as a
        // string.
        if (m_formatter->getObjectValueForStringErrorDescription(&object, string, nullptr))
            return object;
    }
    return QString(string);
}

// Offers no completions and leaves the index untouched; subclasses override it to supply some.
QStringList TRVTextViewInspectorTextField::completionsForPartialStringIndexOfSelectedItem(const QString&, int*) const
{
    return {};
}

void TRVTextViewInspectorTextField::validate()
{
    bool isValid = false;
    switch (m_validationMethod) {
    case NoValidation: isValid = true; break;
    case EMailAddressValidation:
    case URLValidation: {
        const QString text = displayStringForValue();
        // A null string, as for a missing value or a selection of differing values, counts as not
        // valid under these two methods.
        if (!text.isNull())
            isValid = m_validationMethod == EMailAddressValidation ? TRVNSStringExtension::validateEMailAddress(text)
                                                                   : TRVNSStringExtension::validateURL(text);
        break;
    }
    default: break;
    }
    setValid(isValid);
    // The result also goes out through the "isValid" binding, so that a bound model learns of it.
    TRVNSObjectExtension::propagateValueForBinding(*this, isValid, QStringLiteral("isValid"));
}

void TRVTextViewInspectorTextField::setValue(const QVariant& value)
{
    // The order matters: validate reads the value just stored, and the display is updated last,
    // when both value and validity are settled. A field outside an inspector skips the display
    // step.
    TRVTextViewInspectorField::setValue(value);
    validate();
    if (const auto inspector = textViewInspector())
        inspector->updateDisplayOfTextField(*this);
}

bool TRVTextViewInspectorTextField::shouldBeVisibleWithEditableState(bool isEditable) const
{
    if (!TRVTextViewInspectorField::shouldBeVisibleWithEditableState(isEditable))
        return false;
    // In a read-only inspector the field needs a value or a replacement text to appear; in an
    // editable one an empty field stays visible so it can be filled in.
    return isEditable || valueState() != NoValue || !notEditableReplacementString().isEmpty();
}

bool TRVTextViewInspectorTextField::isMultipleValue() const
{
    using namespace TRVInspectorFieldValue;
    // A set holds no duplicates, so its size is enough; a list is reduced first, so [3, 3] is not
    // multiple and [3, 5] is.
    if (isUnorderedSet(value()))
        return elements(value()).size() > 1;
    return isOrderedList(value()) && distinctElements(elements(value())).size() > 1;
}

// Blank strings and the number 0 count as empty, but 0.4 does not. A list or set is judged by its
// element count alone, so a list holding one blank string is not empty.
bool TRVTextViewInspectorTextField::isValueEmpty() const
{
    using namespace TRVInspectorFieldValue;
    const QVariant current = value();
    if (!current.isValid())
        return true;
    if (current.typeId() == QMetaType::QString)
        return current.toString().trimmed().isEmpty();
    if (isNumber(current))
        return current.toDouble() == 0 && current.toLongLong() == 0;
    if (isOrderedList(current) || isUnorderedSet(current))
        return elements(current).isEmpty();
    return false;
}

void TRVTextViewInspectorIntegerField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    const std::shared_ptr<const NumberFormatter> formatter = sharedIntegerFormatter();
    TRVTextViewInspectorTextField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    setFormatter(formatter);
}

// One formatter, built on first use, serves all integer fields; it is handed out as const because
// a change would affect every one of them.
std::shared_ptr<const NumberFormatter> TRVTextViewInspectorIntegerField::sharedIntegerFormatter()
{
    static const std::shared_ptr<const NumberFormatter> formatter = [] {
        auto integers = std::make_shared<NumberFormatter>();
        integers->setAllowsFloats(false);
        integers->setLocalizesFormat(true);
        integers->setFormat(QStringLiteral("#0"));
        integers->setLenient(true);
        return integers;
    }();
    return formatter;
}
