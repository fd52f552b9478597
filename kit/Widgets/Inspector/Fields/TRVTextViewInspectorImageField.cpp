/*
 * Shows a field's value as a picture in a well of fixed size. viewForField makes the well, and the
 * setters reach it through view(), skipping it when the cast to TRVImageView fails. Target and
 * action go straight to the well and are not kept here, so setting them before it exists has no
 * effect.
 */
#include "Inspector/Fields/TRVTextViewInspectorImageField.h"

const KeyValueTable& TRVTextViewInspectorImageField::classKeyValueTable()
{
    using F = TRVTextViewInspectorImageField;
    static const KeyValueTable table = KeyValueTable::Builder<F>(TRVTextViewInspectorViewField::classKeyValueTable())
                                           .key(QStringLiteral("isEditable"), &F::isEditable, &F::setIsEditable)
                                           .build();
    return table;
}

QWidget* TRVTextViewInspectorImageField::viewForField()
{
    // Created without a parent, so the caller has to take ownership.
    auto* well = new TRVImageView;
    well->setGeometry(0, 0, 120, 120);
    well->setFixedSize(120, 120);
    return well;
}

void TRVTextViewInspectorImageField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // Equals the well's fixed height.
    setMinimumHeight(120);
}

void TRVTextViewInspectorImageField::setValue(const QVariant& value)
{
    // Anything but a QImage, such as a list of several objects' values, empties the well, while
    // the base class still receives the value unchanged.
    if (auto* well = qobject_cast<TRVImageView*>(view()))
        well->setImage(value.typeId() == QMetaType::QImage ? value.value<QImage>() : QImage());
    TRVTextViewInspectorViewField::setValue(value);
}

void TRVTextViewInspectorImageField::setTarget(QObject* target)
{
    if (auto* well = qobject_cast<TRVImageView*>(view()))
        well->setTarget(target);
}

void TRVTextViewInspectorImageField::setAction(const TRVAction& action)
{
    if (auto* well = qobject_cast<TRVImageView*>(view()))
        well->setAction(action);
}
