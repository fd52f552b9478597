/*
 * Shows a number as stars on a level indicator and passes the user's clicks back as a whole
 * number. A value set from outside goes through starsOf to the indicator and unchanged to the base
 * class; a click runs ratingChanged, which calls takeValueFromControl. Editability is kept in two
 * places, the indicator and the field, and setIsEditable sets both.
 */
#include "Inspector/Fields/TRVTextViewInspectorRatingField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "Controls/LevelIndicator.h"

#include <cmath>

namespace {

// A number as a whole count of stars: the fraction dropped.
double starsOf(const QVariant& value)
{
    // NaN, infinities, negative numbers and values that do not convert all give 0; 4.7 gives 4.
    // There is no upper limit here.
    const double number = value.toDouble();
    return std::isfinite(number) && number > 0 ? std::floor(number) : 0;
}

} // namespace

const KeyValueTable& TRVTextViewInspectorRatingField::classKeyValueTable()
{
    using F = TRVTextViewInspectorRatingField;
    // Registers "isEditable" with this class's setter, so that setting it by key also reaches the
    // indicator.
    static const KeyValueTable table = KeyValueTable::Builder<F>(TRVTextViewInspectorViewField::classKeyValueTable())
                                           .key(QStringLiteral("isEditable"), &F::isEditable, &F::setIsEditable)
                                           .build();
    return table;
}

QWidget* TRVTextViewInspectorRatingField::viewForField()
{
    auto* indicator = new LevelIndicator;
    indicator->setFixedSize(96, 14);
    indicator->setMinValue(0);
    indicator->setMaxValue(5);
    indicator->setEditable(true);
    indicator->setLevelIndicatorStyle(LevelIndicator::RatingLevelIndicatorStyle);
    // A weak reference, so that the indicator does not keep its field alive.
    const auto field = weakSelf();
    QObject::connect(indicator, &LevelIndicator::actionSent, indicator, [field, indicator] {
        if (const auto self = std::static_pointer_cast<TRVTextViewInspectorRatingField>(field.lock()))
            self->ratingChanged(indicator);
    });
    return indicator;
}

void TRVTextViewInspectorRatingField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    setViewWidthShouldBeAdjusted(false);
    setViewShouldAlwaysBeVisible(true);
}

void TRVTextViewInspectorRatingField::setValue(const QVariant& value)
{
    using namespace TRVInspectorFieldValue;
    if (auto* indicator = qobject_cast<LevelIndicator*>(view())) {
        if (isNumber(value)) {
            indicator->setDoubleValue(starsOf(value));
        } else if (isOrderedList(value)) {
            const QVariantList distinct = distinctElements(elements(value));
            // A selection whose objects differ shows no stars: [3, 3] shows 3, [3, 5] shows 0.
            indicator->setDoubleValue(distinct.size() == 1 ? starsOf(distinct.constFirst()) : 0);
        }
    }
    // The held value keeps its fraction and its list form; only the display is reduced.
    TRVTextViewInspectorViewField::setValue(value);
}

void TRVTextViewInspectorRatingField::ratingChanged(QWidget* sender)
{
    if (auto* indicator = qobject_cast<LevelIndicator*>(sender))
        takeValueFromControl(qlonglong(indicator->integerValue()));
}

void TRVTextViewInspectorRatingField::setIsEditable(bool isEditable)
{
    if (auto* indicator = qobject_cast<LevelIndicator*>(view()))
        indicator->setEditable(isEditable);
    setEditable(isEditable);
}
