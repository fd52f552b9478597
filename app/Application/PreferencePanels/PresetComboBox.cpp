/*
 * Ties an editable combo box to one preset list: elements become item texts through the formatter,
 * and the shown text is turned back into points. The list is fetched anew on each use, while the
 * item texts stay as reload() last filled them, so reload() has to follow a change of list or unit
 * for item positions to match the elements again. showValue() puts text into the box and value()
 * reads it. A mark on the line edit tells typing from text set by the program, and onUserChange()
 * uses it to run its action once per edit.
 */
#include "Application/PreferencePanels/PresetComboBox.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Measurement/TRVNumberContainer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// A dynamic property keeps the mark with the field itself, so the static functions also work on a
// line edit without a PresetComboBox. A field never marked has no such property and reads as
// false.
const char* const userEditedProperty = "stvUserEdited";

// Containers carry their number; plain elements are the number.
float numberOf(const QVariant& element)
{
    if (const auto container = keyedObjectCast<TRVNumberContainer>(element))
        return container->numberObject().toFloat();
    return element.toFloat();
}

} // namespace

// The box is not owned; value(), reload() and showValue() return early once it has been destroyed.
// No items are added here, which is left to reload().
PresetComboBox::PresetComboBox(QComboBox* comboBox, PresetList list,
                               std::shared_ptr<TRVAppMeasurementNumberFormatter> formatter, LengthRange range)
    : m_comboBox(comboBox)
    , m_list(list)
    , m_range(range)
    , m_formatter(std::move(formatter))
{
    Q_ASSERT(comboBox && m_formatter);
    // Has to come first: a combo box has a line edit only while it is editable, and the completer
    // and markUserEdits() below depend on it.
    comboBox->setEditable(true);
    // With another policy, Return could insert the typed text as an item with no element behind
    // it, and value() relies on item and element sharing an index.
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    // An editable box completes typed text inline from its items, and Return takes the completion:
    // "0.5" would become the preset "0.5440 mm (SC 7)". A typed size stays as typed; the list
    // still offers the presets.
    comboBox->setCompleter(nullptr);
    comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    markUserEdits(comboBox->lineEdit());
}

// Each call reads the defaults again, and unarchives them for container lists, so loops below take
// the result once into a local.
QVariantList PresetComboBox::presets() const
{
    const auto containers = [](const QList<std::shared_ptr<TRVNumberContainer>>& list) {
        QVariantList elements;
        for (const auto& container : list)
            elements.append(keyedObjectVariant(container));
        return elements;
    };
    // There is no default case, so a compiler can warn when a new PresetList value is not handled.
    switch (m_list) {
    case PresetList::FontHeight:
        return Preferences::fontHeightArray();
    case PresetList::FontOffset:
        return Preferences::fontOffsetArray();
    case PresetList::ModulWidth:
        return containers(Preferences::modulWidthArray());
    case PresetList::BarcodeHeight:
        return containers(Preferences::barcodeHeightArray());
    }
    return {};
}

QVariant PresetComboBox::objectValueForItemAtIndex(int index) const
{
    const QVariantList elements = presets();
    if (index < 0 || index >= elements.size())
        return QStringLiteral("");
    return elements.at(index);
}

int PresetComboBox::indexOfItemWithStringValue(const QString& string) const
{
    // Read without the box's range, so an element outside that range can still be found; value()
    // is where m_range applies.
    const std::optional<float> parsed = readLength(*m_formatter, string, LengthRange::Any);
    if (!parsed)
        return -1;
    const QVariantList elements = presets();
    for (int index = 0; index < elements.size(); ++index)
        if (numberOf(elements.at(index)) == *parsed)
            return index;
    return -1;
}

std::optional<float> PresetComboBox::value() const
{
    if (!m_comboBox)
        return std::nullopt;
    const QString text = m_comboBox->currentText();
    const int index = m_comboBox->currentIndex();
    // An unchanged item text yields the element's own number, free of the rounding in the
    // displayed digits. The text comparison is needed because the index can stay on an item while
    // the user types over it; the last test keeps the lookup inside the list.
    if (index >= 0 && text == m_comboBox->itemText(index) && index < numberOfItems())
        return BarcodeLengthRanges::lengthWithinRange(numberOf(objectValueForItemAtIndex(index)), m_range);
    return readLength(*m_formatter, text, m_range);
}

std::optional<float> PresetComboBox::readLength(const NumberFormatter& formatter, const QString& text,
                                                LengthRange range)
{
    const bool holdsDigit = std::any_of(text.cbegin(), text.cend(), [](QChar character) { return character.isDigit(); });
    QVariant points;
    // The digit test comes first and skips the formatter, so "mm" gives nothing instead of a
    // length of 0, while "0" passes on to be read. The validity test covers a successful read that
    // delivers no object.
    if (!holdsDigit || !formatter.getObjectValueForStringErrorDescription(&points, text, nullptr) || !points.isValid())
        return std::nullopt;
    return BarcodeLengthRanges::lengthWithinRange(points.toFloat(), range);
}

// The items do not change here, so reload() should follow. Adding 15 to the default font heights
// makes it element 8, while item 8 still shows 16 until the box is refilled.
void PresetComboBox::addToPresets(float points) const
{
    switch (m_list) {
    case PresetList::FontHeight:
        Preferences::usedFontHeight(points);
        break;
    case PresetList::FontOffset:
        Preferences::usedFontOffset(points);
        break;
    case PresetList::ModulWidth:
        Preferences::usedModulWidth(points);
        break;
    case PresetList::BarcodeHeight:
        Preferences::usedBarcodeHeight(points);
        break;
    }
}

void PresetComboBox::keepShownValue() const
{
    if (const std::optional<float> shown = value())
        addToPresets(*shown);
}

void PresetComboBox::reload()
{
    if (!m_comboBox)
        return;
    // The list is read from the defaults once; the box is refilled only when its texts changed (it is
    // reloaded on every refresh of the inspector).
    QStringList items;
    for (const QVariant& element : presets())
        items.append(m_formatter->stringForObjectValue(element));
    QStringList shownItems;
    for (int index = 0; index < m_comboBox->count(); ++index)
        shownItems.append(m_comboBox->itemText(index));
    if (items == shownItems)
        return;
    // Clearing and refilling would otherwise emit index and text changes from the box, as if its
    // value had changed.
    const QSignalBlocker blocker(m_comboBox.data());
    const QString text = m_comboBox->currentText();
    const bool edited = m_comboBox->lineEdit()->property(userEditedProperty).toBool();
    m_comboBox->clear();
    m_comboBox->addItems(items);
    // The index goes before the text, because setting it replaces the text in the line edit. A
    // text that matches no item, such as one in the previous unit, gives -1 and an empty field,
    // which the next line fills again.
    m_comboBox->setCurrentIndex(m_comboBox->findText(text));
    m_comboBox->setEditText(text);
    // Typing that has not ended yet keeps its mark and still triggers the action later.
    m_comboBox->lineEdit()->setProperty(userEditedProperty, edited);
}

QString PresetComboBox::textForValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    QVariant shown = value;
    if (!keyedObjectCast<TRVNumberContainer>(value)) {
        const float number = value.toFloat();
        // This is how a bare number gets its label: the float for 0.33 mm finds its container and
        // is shown with "(SC 2)". Plain font sizes have no container and are formatted directly.
        for (const QVariant& element : presets())
            if (keyedObjectCast<TRVNumberContainer>(element) && numberOf(element) == number)
                shown = element;
    }
    return m_formatter->stringForObjectValue(shown);
}

void PresetComboBox::showValue(const QVariant& value, const QString& placeholder)
{
    if (!m_comboBox)
        return;
    const QSignalBlocker blocker(m_comboBox.data());
    const QString text = textForValue(value);
    m_comboBox->setCurrentIndex(m_comboBox->findText(text));
    m_comboBox->setEditText(text);
    m_comboBox->lineEdit()->setCursorPosition(0);   // a long text shows its start
    m_comboBox->lineEdit()->setPlaceholderText(value.isValid() ? QString() : placeholder);
    // The typed text has just been replaced, so leaving the field afterwards must not count as an
    // edit.
    clearUserEdit(m_comboBox->lineEdit());
}

// Call once per box: with a second pair of connections, the first slot would take the mark and the
// second would never see typed edits. The slots capture the widget and not this object, so the
// PresetComboBox may be copied or moved afterwards.
void PresetComboBox::onUserChange(QObject* context, std::function<void()> action)
{
    QComboBox* comboBox = m_comboBox;
    QObject::connect(comboBox, &QComboBox::activated, context, [comboBox, action] {
        // Cleared before the action runs, so that an editingFinished following the pick, or caused
        // by the action, does not run it again.
        clearUserEdit(comboBox->lineEdit());
        action();
    });
    // The signal comes on Return and again on loss of focus, even with nothing typed. After typing
    // "12" and Return the action runs once; leaving the field then finds no mark.
    QObject::connect(comboBox->lineEdit(), &QLineEdit::editingFinished, context, [comboBox, action] {
        if (takeUserEdit(comboBox->lineEdit()))
            action();
    });
}

void PresetComboBox::markUserEdits(QLineEdit* field)
{
    // QLineEdit emits textEdited for user input but not for setText(), which keeps text set by the
    // program unmarked.
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(userEditedProperty, true); });
}

bool PresetComboBox::takeUserEdit(QLineEdit* field)
{
    if (!field || !field->property(userEditedProperty).toBool())
        return false;
    clearUserEdit(field);
    return true;
}

// Leaves the mark in place, so asking does not use up the edit as takeUserEdit() does.
bool PresetComboBox::hasUserEdit(QLineEdit* field)
{
    return field && field->property(userEditedProperty).toBool();
}

void PresetComboBox::clearUserEdit(QLineEdit* field)
{
    if (field)
        field->setProperty(userEditedProperty, false);
}
