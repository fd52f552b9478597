/*
 * Supplies what the gallery's inspector pages share. The key tables let a binding reach a sample
 * by the strings "value" and "kind", and the token list field decides which sample object a row
 * stores when its text is committed.
 */
#include "GallerySamples.h"

#include <QPainter>

namespace Gallery {

const KeyValueTable& Sample::classKeyValueTable()
{
    // The static is built on the first call and starts from the base class's table, so inherited
    // keys stay reachable.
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
    // Returning the row's own object keeps its identity and its kind when the text has not
    // changed.
    if (const auto current = kvcObjectAs<Sample>(row->value()); current && current->value() == proposed)
        return row->value();
    auto sample = std::make_shared<Sample>();
    sample->setValue(proposed);
    // A row without a label gives the new sample an invalid kind.
    sample->setKind(label ? label->representedObject() : QVariant());
    return kvcVariant(sample);
}

const KeyValueTable& SampleTokenListField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<SampleTokenListField>(TRVTextViewInspectorTokenListField::classKeyValueTable()).build();
    return table;
}

QImage infoIcon()
{
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(70, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(1, 1, 12, 12), Qt::AlignCenter, QStringLiteral("i"));
    return image;
}

} // namespace Gallery
