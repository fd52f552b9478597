#include "Inspector/Fields/TRVTextViewInspectorColorField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "Controls/STVColorWell.h"

namespace {

// Accepts the platform colour as it is and converts a QColor; a value of another type gives
// nullopt, which lets the caller choose its own fallback.
std::optional<PlatformColor> colorOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<PlatformColor>())
        return value.value<PlatformColor>();
    if (value.typeId() == QMetaType::QColor)
        return PlatformColor::fromColor(value.value<QColor>());
    return std::nullopt;
}

const PlatformColor clearColor = PlatformColor::white(0, 0);
const PlatformColor blackColor = PlatformColor::white(0, 1);

} // namespace

const KeyValueTable& TRVTextViewInspectorColorField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorColorField>(TRVTextViewInspectorViewField::classKeyValueTable())
            .build();
    return table;
}

QWidget* TRVTextViewInspectorColorField::viewForField()
{
    auto* well = new STVColorWell;
    well->setFixedSize(100, 24);
    // A weak reference, so the well does not keep its field alive.
    const auto field = weakSelf();
    QObject::connect(well, &STVColorWell::colorChanged, well, [field, well] {
        if (const auto self = std::static_pointer_cast<TRVTextViewInspectorColorField>(field.lock()))
            self->colorWellChanged(well);
    });
    return well;
}

void TRVTextViewInspectorColorField::setValue(const QVariant& value)
{
    using namespace TRVInspectorFieldValue;
    if (auto* well = qobject_cast<STVColorWell*>(view())) {
        // Black stands for a value that is neither a colour nor a list, an invalid one included.
        PlatformColor shown = blackColor;
        if (const std::optional<PlatformColor> color = colorOf(value)) {
            shown = *color;
        } else if (isOrderedList(value)) {
            const QVariantList distinct = distinctElements(elements(value));
            // Clear remains for an empty list, for differing colours and for a single null marker.
            // One distinct element that is no colour either falls back to black.
            shown = clearColor;
            if (distinct.size() == 1 && !isNullMarker(distinct.constFirst()))
                shown = colorOf(distinct.constFirst()).value_or(blackColor);
        }
        well->setColor(shown);
    }
    TRVTextViewInspectorViewField::setValue(value);
}

void TRVTextViewInspectorColorField::colorWellChanged(QWidget* sender)
{
    if (auto* well = qobject_cast<STVColorWell*>(sender))
        takeValueFromControl(QVariant::fromValue(well->color()));
}
