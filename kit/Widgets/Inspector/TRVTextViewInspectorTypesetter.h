#pragma once

#include <QRectF>

class TRVTextViewInspector;

// Places the lines of the inspector's form: each field's line starts at least the reference
// field's minimum height below the top of that field's line, is moved right by the field's inset,
// and is recorded on the field. The reference is the field laid out before, so lines must be laid
// out in text order.
class TRVTextViewInspectorTypesetter
{
public:
    virtual ~TRVTextViewInspectorTypesetter() = default;

    // Called for every line before it is placed; may move both rectangles.
    void willSetLineFragmentRect(TRVTextViewInspector& inspector, QRectF& lineFragmentRect, int firstCharacterIndex,
                                 QRectF& usedRect, double baselineOffset) const;
};
