/*
 * Maps label numbers to background colours and to a black or white lettering colour, from one
 * shared table built on first use.
 */
#include "LabelColors/TRVColorLabelColors.h"

namespace {

constexpr int labelCount = 7;

} // namespace

TRVColorLabelColors::TRVColorLabelColors()
    : m_colorList{
          QColor(0, 0, 0, 0),
          QColor(252, 99, 89),
          QColor(246, 170, 62),
          QColor(235, 219, 65),
          QColor(174, 216, 65),
          QColor(92, 160, 255),
          QColor(194, 138, 217),
          QColor(168, 168, 168),
      }
{
}

TRVColorLabelColors& TRVColorLabelColors::sharedKWTColorLabelColors()
{
    static TRVColorLabelColors shared;
    return shared;
}

std::optional<QColor> TRVColorLabelColors::getLabelColorAtindex(qint64 index)
{
    // Entry 0 is transparent and keeps the numbers equal to the list indexes, but it is not handed
    // out: 1 to 7 give a colour, 0 and 8 give nullopt.
    if (index <= 0 || index > labelCount)
        return std::nullopt;
    return sharedKWTColorLabelColors().m_colorList.at(index);
}

std::optional<QColor> TRVColorLabelColors::getLabelColorForLabelType(qint32 labelType)
{
    return getLabelColorAtindex(labelType);
}

QColor TRVColorLabelColors::letteringColorForLabelType(qint32 labelType)
{
    switch (labelType) {
    case -1:
    case 4:
    case 5:
    case 6:
        return Qt::white;
    // Label types not listed above, 0 included, get black.
    default:
        return Qt::black;
    }
}
