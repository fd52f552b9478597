/*
 * Links the inspector's controls to the selected entries of a document and marks the document
 * changed after edits. Two tables drive the setup: setupFormatters() fills m_formatters and
 * m_presetComboBoxes, and bindInspectorControls() looks both up, so it has to run second.
 * Selection changes flow through refreshInspectorBindings(), which loads m_inspectedObjects, the
 * controller the bindings share, and then refreshes them. Edits come back on two routes: a binding
 * calls its action once a change was taken, while typing in the plain text fields reaches
 * controlTextDidChange(), whose handlers mostly write straight to the entry.
 */
#include "Documents/MyDocument.h"

#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/BarcodeKeys.h"
#include "Barcodes/Model/BarcodeLengthRanges.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/StringFormat.h"
#include "Controls/STVColorWell.h"
#include "Documents/InspectorBinding.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>
#include <QtDebug>

namespace {

// The bound controls and their key paths below "selection" of the inspected-objects controller.
struct BoundControl
{
    const char* outletKey;
    // Appended to "selection." when the control is bound, so a dotted path such as
    // "font.displayName" reaches a property of the entry's font.
    const char* keyPath;
};
// The name, content, add-on, description and info fields are absent here because their handlers
// under controlTextDidChange() write the text to the entry. Adding one of them would give it a
// second way to write.
constexpr BoundControl boundControls[] = {
    {"colorLabelWidget", "labelColorType"},
    {"calculateCecksumButton", "calculateChecksum"},
    {"autoCalcQuietZoneButton", "calcQuietZone"},
    {"drawCaptionButton", "drawCaption"},
    {"drawCaptionAsVectorButton", "convertTextToVector"},
    {"drawBackgroundButton", "shouldDrawBackground"},
    {"drawLightMarginIdicators", "drawLightMarginIndicators"},
    {"barcodeColorWell", "barColor"},
    {"backgroundColorWell", "backgroundColor"},
    {"fontOffsetComboBox", "fontOffset"},
    {"modulWidthComboBox", "barWidth"},
    {"barcodeHeightComboBox", "height"},
    {"fontHeightComboBox", "fontSize"},
    {"barcodeWidthTextField", "width"},
    {"quietZoneTop", "quietZoneTop"},
    {"quietZoneBottom", "quietZoneBottom"},
    {"quietZoneRight", "quietZoneRight"},
    {"quietZoneLeft", "quietZoneLeft"},
    {"fontTextField", "font.displayName"},
    {"addOffsetTextField", "addonOffset"},
};

// The unit formatters of the length fields and combo boxes: the application unit slot each
// follows and its digits after the point (none given: the formatter's own four), and the reason
// given for a length outside what its attribute takes.
struct FormattedControl
{
    const char* outletKey;
    TRVAppUnitType unitSlot;
    std::optional<quint32> digits;
    // Set for combo boxes only. A control without it gets a formatter but no PresetComboBox.
    std::optional<PresetComboBox::PresetList> presets;
    // A key for documentString(); the text it yields is filled with the refused length, formatted
    // in the control's unit.
    const char* outsideRangeReasonKey;
};
using PresetList = PresetComboBox::PresetList;
// Each outlet here also needs a row in boundControls, because its range is found through the key
// path there. Without one, lengthRangeOfControl() falls back to LengthRange::Any and the control
// loses its limits.
const FormattedControl formattedControls[] = {
    {"fontHeightComboBox", TRVAppUnitFont, 2, PresetList::FontHeight, "InspectorFontSizeOutsideLimits"},
    {"fontOffsetComboBox", TRVAppUnitFont, 2, PresetList::FontOffset, "InspectorFontOffsetOutsideLimits"},
    {"modulWidthComboBox", TRVAppUnitLine, std::nullopt, PresetList::ModulWidth, "InspectorModulWidthOutsideLimits"},
    {"barcodeHeightComboBox", TRVAppUnitLine, std::nullopt, PresetList::BarcodeHeight,
     "InspectorBarHeightOutsideLimits"},
    {"quietZoneTop", TRVAppUnitLine, 2, std::nullopt, "InspectorQuietZoneOutsideLimits"},
    {"quietZoneBottom", TRVAppUnitLine, 2, std::nullopt, "InspectorQuietZoneOutsideLimits"},
    {"quietZoneLeft", TRVAppUnitLine, 2, std::nullopt, "InspectorQuietZoneOutsideLimits"},
    {"quietZoneRight", TRVAppUnitLine, 2, std::nullopt, "InspectorQuietZoneOutsideLimits"},
    {"barcodeWidthTextField", TRVAppUnitLine, 2, std::nullopt, "InspectorWidthOutsideLimits"},
    {"addOffsetTextField", TRVAppUnitLine, 2, std::nullopt, "InspectorAddOnOffsetOutsideLimits"},
};

QString key(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// The lengths the control takes: those of the attribute it is bound to.
LengthRange lengthRangeOfControl(const char* outletKey)
{
    // Compares the characters, as equal literals need not share an address. For example,
    // "modulWidthComboBox" matches the row with "barWidth", and the range of that attribute is
    // returned.
    for (const BoundControl& bound : boundControls)
        if (qstrcmp(bound.outletKey, outletKey) == 0)
            return BarcodeLengthRanges::lengthRangeOfAttribute(key(bound.keyPath));
    return LengthRange::Any;
}

// Gives the entry, when it is of the setter's class, the text of the field or the state of the
// button; false when there is no such entry or control.
template <class Entry, class Value>
bool takeControlValue(const KWTDataEntryPtr& entry, QWidget* control, void (Entry::*setter)(Value))
{
    // The cast gives null both for a null entry and for an entry of another class, so callers may
    // pass the result of a selection lookup unchecked.
    const auto target = std::dynamic_pointer_cast<Entry>(entry);
    if (!target || !control)
        return false;
    // Value is deduced from the setter: a bool setter reads the control as a button, any other as
    // a line edit. The casts are unchecked, so the caller must pass a widget of the matching kind.
    if constexpr (std::is_same_v<std::decay_t<Value>, bool>)
        ((*target).*setter)(static_cast<QAbstractButton*>(control)->isChecked());
    else
        ((*target).*setter)(static_cast<QLineEdit*>(control)->text());
    return true;
}

// Why a length field refuses its text: the text holds no length, or one outside what the field takes.
QString reasonForRefusedLength(const MyDocument& document, const InspectorBinding& binding)
{
    // The binding must have a text field here; commitEditing() calls this only after a binding
    // refused its text.
    const QString text = binding.textField()->text();
    for (const FormattedControl& control : formattedControls) {
        if (binding.control() != document.outlet(key(control.outletKey)) || !control.outsideRangeReasonKey
            || !binding.formatter())
            continue;
        // The length as the field reads it, which the text may not show: a right-to-left override
        // before "0.8" reads as 0.
        if (const std::optional<float> points =
                PresetComboBox::readLength(*binding.formatter(), text, LengthRange::Any))
            return stringWithFormat(documentString(control.outsideRangeReasonKey),
                                    {binding.formatter()->stringForObjectValue(*points)});
    }
    // Reached when the text cannot be read as a length, or when no row of formattedControls with a
    // reason fits the control. The text is inserted as typed, so a caller that shows it as rich
    // text has to escape it.
    return stringWithFormat(documentString("InspectorLengthNotANumber"), {text});
}

} // namespace

void MyDocument::setupFormatters()
{
    for (const FormattedControl& control : formattedControls) {
        auto formatter = std::make_shared<TRVAppMeasurementNumberFormatter>();
        formatter->setAppUnitType(control.unitSlot);
        if (control.digits)
            formatter->setNumberOfDigitsAfterPoint(*control.digits);
        // One formatter is shared by this map, the preset box below and later the binding, so the
        // three agree on unit and digits.
        m_formatters[key(control.outletKey)] = formatter;
        if (control.presets)
            if (auto* comboBox = outlet<QComboBox>(key(control.outletKey)))
                m_presetComboBoxes.insert_or_assign(
                    key(control.outletKey),
                    PresetComboBox(comboBox, *control.presets, formatter, lengthRangeOfControl(control.outletKey)));
    }
}

void MyDocument::bindInspectorControls()
{
    // All bindings get the same controller, which is why replacing its content in
    // refreshInspectorBindings() is enough to point them at other entries.
    const QVariant controller = kvcVariant(m_inspectedObjects);
    for (const BoundControl& bound : boundControls) {
        QWidget* control = outlet(key(bound.outletKey));
        if (!control)
            continue;
        const auto formatter = m_formatters.find(key(bound.outletKey));
        const auto presets = m_presetComboBoxes.find(key(bound.outletKey));
        // A row with "barWidth" is bound to "selection.barWidth". Formatter and presets are
        // optional: a check box gets null for both, a quiet zone field a formatter only, and a
        // preset combo box both.
        m_inspectorBindings.push_back(std::make_unique<InspectorBinding>(
            control, controller, QStringLiteral("selection.") + QLatin1String(bound.keyPath),
            formatter != m_formatters.end() ? formatter->second : nullptr,
            presets != m_presetComboBoxes.end() ? &presets->second : nullptr,
            lengthRangeOfControl(bound.outletKey)));
    }
    // Follow-up work for a change made through a binding. Bound controls that are not listed get
    // no action here.
    const std::pair<const char*, void (MyDocument::*)()> actions[] = {
        {"calculateCecksumButton", &MyDocument::calculateChecksumButtonChanged},
        {"autoCalcQuietZoneButton", &MyDocument::autoCalcQuietZoneStateChanged},
        {"quietZoneTop", &MyDocument::quietZoneChanged},
        {"quietZoneBottom", &MyDocument::quietZoneChanged},
        {"quietZoneLeft", &MyDocument::quietZoneChanged},
        {"quietZoneRight", &MyDocument::quietZoneChanged},
        {"barcodeColorWell", &MyDocument::barcodeColorChanged},
        {"backgroundColorWell", &MyDocument::backgroundColorChanged},
        {"modulWidthComboBox", &MyDocument::modulWidthChanged},
        {"barcodeHeightComboBox", &MyDocument::barcodeHeightChanged},
        {"fontHeightComboBox", &MyDocument::fontHeightChanged},
        {"fontOffsetComboBox", &MyDocument::fontOffsetChanged},
    };
    for (const auto& [outletKey, action] : actions) {
        if (InspectorBinding* binding = inspectorBinding(key(outletKey))) {
            // If the last change was not taken, the handler is skipped, so a refused length does
            // not mark the document changed through this route.
            binding->setAction([this, binding, action] {
                if (binding->lastChangeWasTaken())
                    (this->*action)();
            });
        }
    }
}

void MyDocument::unbindInspectorControls()
{
    // Every binding is released before the first one is destroyed by clear().
    for (const std::unique_ptr<InspectorBinding>& binding : m_inspectorBindings)
        binding->unbindValue();
    m_inspectorBindings.clear();
    // The font manager is shared by all documents. The target is dropped only if it is this one,
    // so another document keeps its hold on the font panel, and no pointer to this document stays
    // behind.
    if (FontManager::sharedFontManager().target() == this)
        FontManager::sharedFontManager().setTarget(nullptr);
}

InspectorBinding* MyDocument::inspectorBinding(const QString& outletKey) const
{
    // Bindings do not carry their outlet key, so they are found by widget. The null check keeps a
    // missing outlet from matching a binding whose control is null.
    for (const std::unique_ptr<InspectorBinding>& binding : m_inspectorBindings)
        if (binding->control() && binding->control() == outlet(outletKey))
            return binding.get();
    return nullptr;
}

void MyDocument::refreshInspectorBindings()
{
    QVariantList content;
    for (const KWTDataEntryPtr& entry : selectedEntrys())
        content.append(kvcVariant(entry));
    // A length typed and not yet confirmed belongs to the entries it was typed for. A command that
    // selects others while the field keeps the focus (a new barcode, an undo) ends the edit first,
    // while the controller still holds those entries.
    const QVariantList inspected = m_inspectedObjects->content();
    // Compares the objects themselves, in order and number, not their values. Going from [A] to
    // [A, B] or from [A, B] to [B, A] counts as other content; an edited A that stays selected
    // does not, so an unfinished edit goes on.
    const bool inspectsOthers = !std::equal(content.cbegin(), content.cend(), inspected.cbegin(), inspected.cend(),
                                            [](const QVariant& entry, const QVariant& shown) {
                                                return kvcObject(entry) == kvcObject(shown);
                                            });
    if (inspectsOthers)
        for (const std::unique_ptr<InspectorBinding>& binding : m_inspectorBindings)
            binding->endEditingBeforeOtherContent();
    // Set even when the entries are the same, and before the refresh below, which has to read from
    // the new content.
    m_inspectedObjects->setContent(content);
    for (const std::unique_ptr<InspectorBinding>& binding : m_inspectorBindings)
        binding->refresh();
}

KWTDataEntryPtr MyDocument::inspectedEntry() const
{
    const KWTDataEntryList selection = selectedEntrys();
    // With several entries selected, the last one receives the text typed in the name, content and
    // similar fields. An empty selection gives null, which takeControlValue() turns into no
    // change.
    return selection.empty() ? nullptr : selection.back();
}

bool MyDocument::commitEditing()
{
    // Asks the window rather than the application for its focus widget, so a pending edit is also
    // found while another window is active.
    QWidget* focus = m_window ? m_window->focusWidget() : nullptr;
    if (!focus)
        return true;
    for (const std::unique_ptr<InspectorBinding>& binding : m_inspectorBindings) {
        QWidget* control = binding->control();
        // In an editable combo box the inner line edit has the focus, not the bound control, so a
        // control that contains the focus widget counts as well.
        if (!control || (control != focus && !control->isAncestorOf(focus)))
            continue;
        if (binding->commitEditing())
            return true;
        // No dialog: one would take the focus, and its leaving would end the edit after all.
        if (!m_window->isActiveWindow()) {
            m_window->raise();
            m_window->activateWindow();
        }
        QApplication::beep();
        const QString reason = reasonForRefusedLength(*this, *binding);
        // The text is escaped because the reason may quote what was typed. The surrounding qt tag
        // makes it rich text, which lets a long reason wrap.
        QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())),
                           QStringLiteral("<qt>%1</qt>").arg(reason.toHtmlEscaped()), control);
        // Keys do not hide a tip here; the reason goes once the text is corrected or given up.
        connect(
            binding->textField(), &QLineEdit::textChanged, control, [] { QToolTip::hideText(); },
            Qt::SingleShotConnection);
        return false;
    }
    // The focus is in no bound control, so there is no length to confirm.
    return true;
}

void MyDocument::markChanged()
{
    updateChangeCount(ChangeType::ChangeDone);
}

void MyDocument::controlTextDidChange(QObject* field)
{
    // A null field would otherwise equal an outlet that does not exist and run its handler.
    if (!field)
        return;
    // The fields are connected to textEdited, so these handlers run at each keystroke, not when
    // editing ends.
    const std::pair<const char*, void (MyDocument::*)()> handlers[] = {
        {"nameTextField", &MyDocument::nameChanged},
        {"contentTextField", &MyDocument::contentChanged},
        {"addOnTextField", &MyDocument::addOnChanged},
        {"descriptionTextField", &MyDocument::descriptionChanged},
        {"infoTextField", &MyDocument::infoTextChanged},
        {"addOffsetTextField", &MyDocument::addonOffsetChanged},
    };
    for (const auto& [outletKey, handler] : handlers)
        if (field == outlet(key(outletKey)))
            (this->*handler)();
}

void MyDocument::nameChanged()
{
    // The setter belongs to KWTDataEntry, so entries of any class take a name. The content, add-on
    // and info handlers use setters of KWTGenericBarcode and leave other entries, and the change
    // mark, alone.
    if (takeControlValue(inspectedEntry(), outlet<QLineEdit>(QStringLiteral("nameTextField")), &KWTDataEntry::setName))
        markChanged();
}

void MyDocument::contentChanged()
{
    if (takeControlValue(inspectedEntry(), outlet<QLineEdit>(QStringLiteral("contentTextField")), &KWTGenericBarcode::setContent))
        markChanged();
}

void MyDocument::addOnChanged()
{
    if (takeControlValue(inspectedEntry(), outlet<QLineEdit>(QStringLiteral("addOnTextField")), &KWTGenericBarcode::setAddOnContent))
        markChanged();
}

void MyDocument::descriptionChanged()
{
    if (takeControlValue(inspectedEntry(), outlet<QLineEdit>(QStringLiteral("descriptionTextField")), &KWTDataEntry::setDescr))
        markChanged();
}

void MyDocument::infoTextChanged()
{
    if (takeControlValue(inspectedEntry(), outlet<QLineEdit>(QStringLiteral("infoTextField")), &KWTGenericBarcode::setInfoString))
        markChanged();
}

void MyDocument::addonOffsetChanged()
{
    // The offset itself travels through the field's binding to "addonOffset"; typing only marks
    // the document.
    markChanged();
}

void MyDocument::calculateChecksumButtonChanged()
{
    if (takeControlValue(singleSelectedEntry(), outlet<QAbstractButton>(QStringLiteral("calculateCecksumButton")),
                         &KWTGenericBarcode::setCalculateChecksum))
        markChanged();
}

void MyDocument::autoCalcQuietZoneStateChanged()
{
    if (takeControlValue(singleSelectedEntry(), outlet<QAbstractButton>(QStringLiteral("autoCalcQuietZoneButton")),
                         &KWTGenericBarcode::setCalcQuietZone))
        markChanged();
}

void MyDocument::quietZoneChanged()
{
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(singleSelectedEntry());
    if (!barcode)
        return;
    // A field that shows no single value (or no length it takes) gives the side the barcode has now.
    const auto side = [this](const char* outletKey, double current) {
        auto* field = outlet<QLineEdit>(key(outletKey));
        const auto formatter = m_formatters.find(key(outletKey));
        if (!field || formatter == m_formatters.end())
            return float(current);
        // Yields no value when the text holds no length or one outside the field's range; the
        // barcode's present side is then used.
        return PresetComboBox::readLength(*formatter->second, field->text(), lengthRangeOfControl(outletKey))
            .value_or(float(current));
    };
    // The rectangle is only a carrier for four lengths: x is left, y bottom, width right and
    // height top. Sides of left 2, bottom 3, right 4 and top 5 become QRectF(2, 3, 4, 5), so its
    // own right() and top() must not be read as zone sides.
    const QRectF zone(side("quietZoneLeft", barcode->quietZoneLeft()), side("quietZoneBottom", barcode->quietZoneBottom()),
                      side("quietZoneRight", barcode->quietZoneRight()), side("quietZoneTop", barcode->quietZoneTop()));
    barcode->setQuietZone(zone);
    markChanged();
}

void MyDocument::barcodeColorChanged()
{
    auto* well = outlet<STVColorWell>(QStringLiteral("barcodeColorWell"));
    if (!well)
        return;
    const QColor color = well->color().color();
    // The bar colour goes to every selected barcode, and entries of other classes are passed over.
    // The background colour below is set on the single selected entry only.
    for (const KWTDataEntryPtr& entry : selectedEntrys())
        if (auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(entry))
            barcode->setBarColor(color);
    markChanged();
}

void MyDocument::backgroundColorChanged()
{
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(singleSelectedEntry());
    auto* well = outlet<STVColorWell>(QStringLiteral("backgroundColorWell"));
    if (!barcode || !well)
        return;
    barcode->setBackgroundColor(well->color().color());
    markChanged();
}

void MyDocument::addOnCaptionDrawingPositionChanged()
{
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(singleSelectedEntry());
    auto* position = outlet<QComboBox>(QStringLiteral("addOnCaptionDrawingPosition"));
    if (!barcode || !position)
        return;
    // Uses the item's data, not its index, so the items can be reordered without changing the
    // stored positions. The builder gives 0 for above and 1 for below.
    barcode->setAddOnVerticalCaptionPosition(position->currentData().toInt());
    markChanged();
}

void MyDocument::modulWidthChanged()
{
    // This and the next three handlers only tell the preset box to keep its shown value; they
    // write nothing to the barcode and do not mark the document.
    keepShownValueOfPresetBox(outlet<QComboBox>(QStringLiteral("modulWidthComboBox")));
}

void MyDocument::barcodeHeightChanged()
{
    keepShownValueOfPresetBox(outlet<QComboBox>(QStringLiteral("barcodeHeightComboBox")));
}

void MyDocument::fontHeightChanged()
{
    keepShownValueOfPresetBox(outlet<QComboBox>(QStringLiteral("fontHeightComboBox")));
}

void MyDocument::fontOffsetChanged()
{
    keepShownValueOfPresetBox(outlet<QComboBox>(QStringLiteral("fontOffsetComboBox")));
}

void MyDocument::keepShownValueOfPresetBox(const QComboBox* comboBox) const
{
    if (const PresetComboBox* presets = presetsOf(comboBox))
        presets->keepShownValue();
}

void MyDocument::chooseFontButtonAction()
{
    FontManager& manager = FontManager::sharedFontManager();
    // Set before the panel comes to the front, so that a font chosen there is sent to this
    // document's changeFont().
    manager.setTarget(this);
    manager.orderFrontFontPanel();
}

void MyDocument::updateFontPanel(const KWTGenericBarcode& barcode)
{
    FontManager& manager = FontManager::sharedFontManager();
    manager.setSelectedFontIsMultiple(barcode.font(), false);
    manager.setTarget(this);
}

void MyDocument::changeFont(FontManager& sender)
{
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(singleSelectedEntry());
    if (!barcode)
        return;
    // The barcode's present font goes in as the base for the conversion, and the result replaces
    // it.
    barcode->setFont(sender.convertFont(barcode->font()));
    markChanged();
}

int MyDocument::validModesForFontPanel(const FontManager& sender) const
{
    Q_UNUSED(sender)
    return FaceMode | SizeMode | CollectionMode;
}

const PresetComboBox* MyDocument::presetsOf(const QComboBox* comboBox) const
{
    // A null box finds nothing, even if a stored preset box has lost its combo box.
    for (const auto& [outletKey, presets] : m_presetComboBoxes)
        if (comboBox && presets.comboBox() == comboBox)
            return &presets;
    return nullptr;
}

int MyDocument::numberOfItemsInComboBox(const QComboBox* comboBox) const
{
    const PresetComboBox* presets = presetsOf(comboBox);
    // This and the next two methods answer for a box without presets as for an empty list: no
    // items, an empty string as value, and index -1 for a search.
    return presets ? presets->numberOfItems() : 0;
}

QVariant MyDocument::comboBoxObjectValueForItemAtIndex(const QComboBox* comboBox, int index) const
{
    const PresetComboBox* presets = presetsOf(comboBox);
    return presets ? presets->objectValueForItemAtIndex(index) : QVariant(QStringLiteral(""));
}

int MyDocument::comboBoxIndexOfItemWithStringValue(const QComboBox* comboBox, const QString& string) const
{
    const PresetComboBox* presets = presetsOf(comboBox);
    return presets ? presets->indexOfItemWithStringValue(string) : -1;
}
