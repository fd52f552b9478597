#pragma once

#include "Barcodes/Model/BarcodeLengthRanges.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"

#include <QComboBox>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class NumberFormatter;
class QLineEdit;
class QObject;

// An editable combo box whose items are one of the application's preset lists (Preferences),
// each shown through the box's unit formatter (a container as its number in the unit with its
// info text). Typed text is read, and matched against the list, through the same formatter.
// The default-parameter pane and the document's inspector both serve their boxes this way.
class PresetComboBox
{
public:
    enum class PresetList { FontHeight, FontOffset, ModulWidth, BarcodeHeight };

    PresetComboBox() = default;
    // Makes the box editable, adding no typed item and completing no typed text, and wide enough
    // for its whole text.
    PresetComboBox(QComboBox* comboBox, PresetList list, std::shared_ptr<TRVAppMeasurementNumberFormatter> formatter,
                   LengthRange range);

    QComboBox* comboBox() const { return m_comboBox; }
    std::shared_ptr<TRVAppMeasurementNumberFormatter> formatter() const { return m_formatter; }

    // Numbers (font heights and offsets) or containers (module widths and bar heights), in points.
    QVariantList presets() const;
    int numberOfItems() const { return int(presets().size()); }
    // The list element; an empty string outside the list.
    QVariant objectValueForItemAtIndex(int index) const;
    // The first element equal in value to what the formatter reads from the text; -1 when the text
    // does not read or no element matches.
    int indexOfItemWithStringValue(const QString& string) const;
    // What the box shows, in points: the picked element's number, else the typed text as the
    // formatter reads it; nothing for text that holds no number and for a length outside the
    // box's range, picked or typed.
    std::optional<float> value() const;
    // A length in points as the formatter reads typed text; nothing for text that holds no number
    // (the formatter itself reads letters as 0 and no text as nil) and for a length outside the
    // range. A negative zero reads as 0.
    static std::optional<float> readLength(const NumberFormatter& formatter, const QString& text, LengthRange range);
    // Adds the value to the box's preset list (unless an equal one is there).
    void addToPresets(float points) const;
    // Adds the value the box shows, if it is one the box takes, to its presets.
    void keepShownValue() const;

    // Fills the items again from the list, keeping the text (after the list or the unit changed).
    void reload();
    // The text the box shows for a value in points: the last element equal to it when there is one,
    // else the number; empty for an invalid value.
    QString textForValue(const QVariant& value) const;
    // Shows textForValue(); an invalid value shows an empty box with the placeholder.
    void showValue(const QVariant& value, const QString& placeholder = {});

    // The action runs when the user picks an element or ends typing into the box; text put there
    // by the program does not count.
    void onUserChange(QObject* context, std::function<void()> action);
    // Typing into a field marks it; takeUserEdit answers true once for each such edit.
    static void markUserEdits(QLineEdit* field);
    static bool takeUserEdit(QLineEdit* field);
    static bool hasUserEdit(QLineEdit* field);
    static void clearUserEdit(QLineEdit* field);

private:
    QPointer<QComboBox> m_comboBox;
    PresetList m_list = PresetList::FontHeight;
    LengthRange m_range = LengthRange::Any;
    std::shared_ptr<TRVAppMeasurementNumberFormatter> m_formatter;
};
