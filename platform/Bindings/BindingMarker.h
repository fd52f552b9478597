#pragma once

#include <QMetaType>
#include <QVariant>

// The placeholders a controller's selection answers instead of a value: the selected objects
// disagree (multiple values), nothing is selected (no selection), or a selected object does not
// have the key (not applicable). Each control shows a marker one defined way of its own.
struct BindingMarker
{
    enum Kind { MultipleValues, NoSelection, NotApplicable };
    Kind kind = MultipleValues;

    friend bool operator==(const BindingMarker&, const BindingMarker&) = default;
};
Q_DECLARE_METATYPE(BindingMarker)

namespace BindingMarkers {

QVariant multipleValuesMarker();
QVariant noSelectionMarker();
QVariant notApplicableMarker();
bool isMarker(const QVariant& value);
// The marker's kind; only for a value isMarker() accepts.
BindingMarker::Kind kindOf(const QVariant& value);

} // namespace BindingMarkers
