#pragma once

#include <QMetaType>
#include <QVariant>

// The placeholders a controller's selection answers instead of a value: the selected objects
// disagree (multiple values), nothing is selected (no selection), or a selected object does not
// have the key (not applicable); and the null marker, which stands for nil where a list or a
// dictionary cannot hold nothing. Each control shows a marker one defined way of its own. A marker
// equals only itself: a list holding the null marker is a list, not the marker.
struct BindingMarker
{
    enum Kind { MultipleValues, NoSelection, NotApplicable, Null };
    Kind kind = MultipleValues;

    friend bool operator==(const BindingMarker&, const BindingMarker&) = default;
};
Q_DECLARE_METATYPE(BindingMarker)

namespace BindingMarkers {

QVariant multipleValuesMarker();
QVariant noSelectionMarker();
QVariant notApplicableMarker();
QVariant nullMarker();
bool isMarker(const QVariant& value);
// The marker's kind; only for a value isMarker() accepts.
BindingMarker::Kind kindOf(const QVariant& value);

} // namespace BindingMarkers
