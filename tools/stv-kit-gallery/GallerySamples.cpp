#include "GallerySamples.h"

namespace Gallery {

const KeyValueTable& Sample::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Sample>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("value"), &Sample::value, &Sample::setValue)
                                           .key(QStringLiteral("kind"), &Sample::kind, &Sample::setKind)
                                           .build();
    return table;
}

QVariant SampleTokenListField::objectToInsertWithProposedObjectFieldAtIndexLabel(
    const QVariant& proposed, const TRVTextViewInspectorFieldPtr& row, qsizetype,
    const TRVTextViewInspectorFieldLabelPtr& label)
{
    if (const auto current = kvcObjectAs<Sample>(row->value()); current && current->value() == proposed)
        return row->value();
    auto sample = std::make_shared<Sample>();
    sample->setValue(proposed);
    sample->setKind(label ? label->representedObject() : QVariant());
    return kvcVariant(sample);
}

const KeyValueTable& SampleTokenListField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<SampleTokenListField>(TRVTextViewInspectorTokenListField::classKeyValueTable()).build();
    return table;
}

} // namespace Gallery
