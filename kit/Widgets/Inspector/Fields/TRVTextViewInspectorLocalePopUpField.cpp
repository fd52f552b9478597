/*
 * Runs a pop-up button whose items come from an array controller filled with the subclass's
 * entries. Going in, setValue turns an identifier into an entry index and selects it in the
 * controller, and the pop-up follows through its bindings. Going out, the button's action reaches
 * popUpButtonChanged, which hands the chosen entry's identifier to takeValueFromControl. When no
 * single entry fits, a temporary title item is added after the entries, and m_showsTitleItem
 * records that it has to be taken out again.
 */
#include "Inspector/Fields/TRVTextViewInspectorLocalePopUpField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "TRVNSObject_Extension.h"

#include "Controls/PopUpButton.h"

namespace {

const QString inspectorTable = QStringLiteral("TRVTextViewInspector");

QString inspectorString(const QString& key)
{
    return TRVNSObjectExtension::bundle().localizedString(key, inspectorTable, QString());
}

} // namespace

const KeyValueTable& TRVTextViewInspectorLocalePopUpField::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TRVTextViewInspectorLocalePopUpField>(
                                           TRVTextViewInspectorViewField::classKeyValueTable())
                                           .build();
    return table;
}

QWidget* TRVTextViewInspectorLocalePopUpField::viewForField()
{
    // The controller is created together with the pop-up, so until this has run m_controller is
    // null and the other methods test for that.
    m_controller = std::make_shared<ArrayController>();
    auto* popUp = new PopUpButton;
    popUp->setGeometry(0, 0, 126, 21);
    const std::shared_ptr<PopUpButtonCell> cell = popUp->popUpButtonCell();
    cell->setPullsDown(false);
    cell->setControlSize(Cell::SmallControlSize);
    cell->setFont(Cell::systemFontForControlSize(Cell::SmallControlSize));
    const QVariant controller = kvcVariant(m_controller);
    // Given to the content and selected-index bindings: the text to show for multiple values, and
    // leave to edit such a selection.
    TRVBindingInfo options;
    options.hasOptions = true;
    options.multipleValuesPlaceholder = QStringLiteral("Multiple Values");
    options.allowsEditingMultipleValuesSelection = true;
    popUp->bind(PopUpButton::contentBinding, controller, QStringLiteral("arrangedObjects"), options);
    // The entry objects themselves are the items' objects, while each entry's displayName supplies
    // the item's title.
    popUp->bind(PopUpButton::contentObjectsBinding, controller, QStringLiteral("arrangedObjects.self"));
    popUp->bind(PopUpButton::contentValuesBinding, controller, QStringLiteral("arrangedObjects.displayName"));
    popUp->bind(PopUpButton::selectedIndexBinding, controller, QStringLiteral("selectionIndex"), options);
    // The handler holds the field weakly, so the button does not keep it alive; an action sent
    // after the field is gone does nothing. The connection itself ends with the pop-up, its
    // context object.
    const auto field = weakSelf();
    QObject::connect(popUp, &Control::actionSent, popUp, [field] {
        if (const auto self = std::static_pointer_cast<TRVTextViewInspectorLocalePopUpField>(field.lock()))
            self->popUpButtonChanged();
    });
    return popUp;
}

void TRVTextViewInspectorLocalePopUpField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // Runs after the base set-up; the subclass collects its entries here.
    setSupportedEntries();
    setViewWidthShouldBeAdjusted(true);
}

PopUpButton* TRVTextViewInspectorLocalePopUpField::popUpButton() const
{
    return qobject_cast<PopUpButton*>(view());
}

// To be called after the subclass's entries change. The selection is emptied because an index
// chosen among the old entries may name a different one in the new list.
void TRVTextViewInspectorLocalePopUpField::entriesDidChange()
{
    if (m_controller)
        m_controller->setContent(entryObjects());
    if (m_controller)
        m_controller->setSelectionIndexes({});
}

// Tries the string, then the current code, then the first entry. Only the looked-up strings are
// normalized, not the entries' identifiers, so subclasses must supply identifiers already in
// normalized form. With entries en, fr, de and current code fr, "de" gives 2 and an unknown "xx"
// gives 1.
qsizetype TRVTextViewInspectorLocalePopUpField::indexOfEntryForString(const QString& string) const
{
    const QVariantList entries = entryObjects();
    const auto lastWithIdentifier = [&](const QString& identifier) -> qsizetype {
        for (qsizetype index = entries.size() - 1; index >= 0; --index)
            if (identifierOfEntry(entries.at(index)) == identifier)
                return index;
        return -1;
    };
    if (const qsizetype found = lastWithIdentifier(normalizedIdentifier(string)); found >= 0)
        return found;
    if (const qsizetype current = lastWithIdentifier(normalizedIdentifier(currentCode())); current >= 0)
        return current;
    // An empty list has no first entry to fall back on: nothing is selected.
    return entries.isEmpty() ? -1 : 0;
}

void TRVTextViewInspectorLocalePopUpField::setValue(const QVariant& value)
{
    using namespace TRVInspectorFieldValue;
    PopUpButton* popUp = popUpButton();
    if (m_controller && popUp) {
        if (value.typeId() == QMetaType::QString) {
            // The title item goes first, so that the pop-up's items match the controller's entries
            // again before an index is selected.
            removeShownTitle();
            m_controller->setSelectionIndexes({});
            if (const qsizetype index = indexOfEntryForString(value.toString()); index >= 0)
                m_controller->setSelectionIndex(index);
        } else if (isOrderedList(value)) {
            const QVariantList elementsOfValue = elements(value);
            removeShownTitle();
            if (elementsOfValue.size() == 1) {
                m_controller->setSelectionIndexes({});
                const QVariant element = elementsOfValue.constFirst();
                // A string is looked up with the usual fallbacks; any other element must equal an
                // entry object, and if none does, nothing stays selected.
                const qsizetype index = element.typeId() == QMetaType::QString
                    ? indexOfEntryForString(element.toString())
                    : entryObjects().indexOf(element);
                if (index >= 0)
                    m_controller->setSelectionIndex(index);
                // Undoes the disabling that showTitle does for an empty list.
                popUp->setEnabled(true);
            } else {
                m_controller->setSelectionIndexes({});
                // An empty list means no selection and shows a disabled title; two or more
                // elements show the multiple-values title and leave the pop-up usable. The
                // elements are counted as they come, without dropping equal ones.
                if (elementsOfValue.isEmpty())
                    showTitle(inspectorString(QStringLiteral("TRVTextViewInspectorNoSelection")), false);
                else
                    showTitle(inspectorString(QStringLiteral("TRVTextViewInspectorMultipleValues")), true);
            }
        }
    }
    // The value is held as given, even where the pop-up shows a fallback entry for an unknown
    // identifier.
    TRVTextViewInspectorViewField::setValue(value);
}

void TRVTextViewInspectorLocalePopUpField::showTitle(const QString& title, bool isEnabled)
{
    // The pop-up must exist; setValue checks this before calling.
    PopUpButton* popUp = popUpButton();
    const std::shared_ptr<PopUpButtonCell> cell = popUp->popUpButtonCell();
    // As a pop-up shows a title that none of its items has: an item of its own, selected.
    cell->addItemWithTitle(title);
    m_showsTitleItem = true;
    cell->selectItemAtIndex(cell->numberOfItems() - 1);
    popUp->setEnabled(isEnabled);
    popUp->update();
}

void TRVTextViewInspectorLocalePopUpField::removeShownTitle()
{
    PopUpButton* popUp = popUpButton();
    // A pop-up exists only where viewForField has also made the controller, so the controller
    // needs no test of its own below.
    if (!m_showsTitleItem || !popUp)
        return;
    // The count tells whether the title item is still there. With 3 entries and 4 items the last
    // one is removed; with 3 items there is no extra one, and removing the last would lose a real
    // entry.
    const std::shared_ptr<PopUpButtonCell> cell = popUp->popUpButtonCell();
    // The title item is the last one, after the controller's entries.
    if (cell->numberOfItems() > m_controller->arrangedObjects().size())
        cell->removeItemAtIndex(cell->numberOfItems() - 1);
    m_showsTitleItem = false;
}

QString TRVTextViewInspectorLocalePopUpField::notEditableReplacementString() const
{
    const QString replacement = TRVTextViewInspectorViewField::notEditableReplacementString();
    if (!replacement.isEmpty())
        return replacement;
    const PopUpButton* popUp = popUpButton();
    return popUp ? popUp->popUpButtonCell()->titleOfSelectedItem() : QString();
}

void TRVTextViewInspectorLocalePopUpField::popUpButtonChanged()
{
    const PopUpButton* popUp = popUpButton();
    if (!popUp || !m_controller)
        return;
    const int index = popUp->popUpButtonCell()->indexOfSelectedItem();
    const QVariantList entries = m_controller->arrangedObjects();
    // An index past the entries is the title item: with 3 entries it sits at index 3, and picking
    // it changes nothing. A pop-up with nothing selected gives a negative index.
    if (index < 0 || index >= entries.size())
        return;
    removeShownTitle();
    takeValueFromControl(identifierOfEntry(entries.at(index)));
}
