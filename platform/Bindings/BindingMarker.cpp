/*
 * Wraps each marker kind in a QVariant and recognises it later by exact meta type, without looking
 * at the kind.
 */
#include "Bindings/BindingMarker.h"

namespace BindingMarkers {

QVariant multipleValuesMarker()
{
    return QVariant::fromValue(BindingMarker{BindingMarker::MultipleValues});
}

QVariant noSelectionMarker()
{
    return QVariant::fromValue(BindingMarker{BindingMarker::NoSelection});
}

QVariant notApplicableMarker()
{
    return QVariant::fromValue(BindingMarker{BindingMarker::NotApplicable});
}

QVariant nullMarker()
{
    return QVariant::fromValue(BindingMarker{BindingMarker::Null});
}

bool isMarker(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<BindingMarker>();
}

BindingMarker::Kind kindOf(const QVariant& value)
{
    // Checked only in debug builds; in release, a variant that cannot convert yields a default
    // BindingMarker, so MultipleValues.
    Q_ASSERT(isMarker(value));
    return value.value<BindingMarker>().kind;
}

} // namespace BindingMarkers
