/*
 * Pushes a line down when the field before it needs more height than its text took, shifts it by
 * the field's inset, and stores the result on the field, where the lines of later fields look it
 * up.
 */
#include "Inspector/TRVTextViewInspectorTypesetter.h"

#include "Inspector/TRVTextViewInspector.h"

void TRVTextViewInspectorTypesetter::willSetLineFragmentRect(TRVTextViewInspector& inspector, QRectF& lineFragmentRect,
                                                             int firstCharacterIndex, QRectF& usedRect, double) const
{
    TRVTextViewInspectorField* field = inspector.fieldAtIndex(firstCharacterIndex);
    if (!field)
        return;
    const QList<TRVTextViewInspectorFieldPtr>& visible = inspector.visibleFieldsArray();
    qsizetype index = -1;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].get() == field) {
            index = i;
            break;
        }
    }

    TRVTextViewInspectorField* reference = nullptr;
    // Declared outside the branch because reference may point to this object and is used until the
    // height test below.
    std::shared_ptr<TRVTextViewInspectorField> compound;
    if (index > 0) {
        reference = visible[index - 1].get();
        compound = reference->compoundField();
        // After a compound field the height of the whole counts, not that of its last part; inside
        // the same compound the preceding part is used.
        if (compound && !field->isSubFieldOf(compound.get()))
            reference = compound.get();
        for (qsizetype i = index - 1; i > 0 && reference->suppressMinimumHeight();)
            reference = visible[--i].get();
    }

    if (reference && reference->minimumHeight() != 0 && !field->suppressMinimumHeight()) {
        // With a reference top of 40 and a minimum height of 22 the limit is 62: a line at 55
        // moves to 62, one at 70 stays.
        const float limit = float(reference->lineFragmentRect().y()) + float(reference->minimumHeight());
        if (limit > lineFragmentRect.y()) {
            lineFragmentRect.moveTop(limit);
            usedRect.moveTop(limit);
        }
    }
    if (field->insetValue() > 0)
        lineFragmentRect.translate(field->insetValue(), 0);
    field->setLineFragmentRect(lineFragmentRect);
}
