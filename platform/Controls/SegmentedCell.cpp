/*
 * Lays out, selects, draws and archives a row of segments. Selection is held twice: a flag in each
 * segment and m_selectedSegment, the latest one. setSelectedForSegment() updates both, and
 * setSelectedSegment() and most clicks go through it. Drawing and hit testing share
 * rectForSegment(), so given the same bounds a click lands on the segment seen there. Archiving
 * writes one map per segment, and decoding reads the same keys back with out-of-range numbers
 * brought into range.
 */
#include "Controls/SegmentedCell.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

const QString segmentsKey = QStringLiteral("NSSegmentImages");
const QString trackingModeKey = QStringLiteral("NSTrackingMode");
const QString segmentStyleKey = QStringLiteral("NSSegmentStyle");
const QString imageScalingKey = QStringLiteral("NSSegmentItemImageScaling");
const QString selectedSegmentKey = QStringLiteral("NSSelectedSegment");
const QString labelKey = QStringLiteral("NSSegmentItemLabel");
const QString segmentImageKey = QStringLiteral("NSSegmentItemImage");
const QString widthKey = QStringLiteral("NSSegmentItemWidth");
const QString segmentTagKey = QStringLiteral("NSSegmentItemTag");
const QString toolTipKey = QStringLiteral("NSSegmentItemTooltip");
const QString selectedKey = QStringLiteral("NSSegmentItemSelected");
const QString disabledKey = QStringLiteral("NSSegmentItemDisabled");

} // namespace

SegmentedCell::SegmentedCell()
{
    setBordered(true);
}

void SegmentedCell::setSegmentCount(int count)
{
    // A negative count empties the row. Segments that remain keep their contents, and the selected
    // index is reset only if its segment was dropped.
    m_segments.resize(std::max(0, count));
    if (m_selectedSegment >= segmentCount())
        m_selectedSegment = -1;
}

const SegmentedCell::Segment& SegmentedCell::segment(int index) const
{
    Q_ASSERT(index >= 0 && index < segmentCount());
    return m_segments[index];
}

// Gives direct write access: changing isSelected here leaves m_selectedSegment as it was and does
// not clear the other segments. The range is checked by an assertion only, so callers must pass a
// valid index.
SegmentedCell::Segment& SegmentedCell::segment(int index)
{
    Q_ASSERT(index >= 0 && index < segmentCount());
    return m_segments[index];
}

void SegmentedCell::setSelectedSegment(int index)
{
    // An index out of range, such as -1, clears the whole selection in every tracking mode.
    if (index < 0 || index >= segmentCount()) {
        for (Segment& segment : m_segments)
            segment.isSelected = false;
        m_selectedSegment = -1;
        return;
    }
    setSelectedForSegment(true, index);
}

// Selecting clears the other flags unless the mode allows several. Deselecting touches only the
// given segment, and resets the latest index only when it names that segment; no other selected
// segment takes its place.
void SegmentedCell::setSelectedForSegment(bool isSelected, int index)
{
    if (index < 0 || index >= segmentCount())
        return;
    if (isSelected && m_trackingMode != SegmentSwitchTrackingSelectAny) {
        for (Segment& segment : m_segments)
            segment.isSelected = false;
    }
    m_segments[index].isSelected = isSelected;
    if (isSelected)
        m_selectedSegment = index;
    else if (m_selectedSegment == index)
        m_selectedSegment = -1;
}

bool SegmentedCell::isSelectedForSegment(int index) const
{
    return index >= 0 && index < segmentCount() && m_segments[index].isSelected;
}

bool SegmentedCell::clickSegment(int index)
{
    if (index < 0 || index >= segmentCount() || !m_segments[index].isEnabled || !isEnabled())
        return false;
    switch (m_trackingMode) {
    case SegmentSwitchTrackingSelectOne:
        setSelectedForSegment(true, index);
        break;
    case SegmentSwitchTrackingSelectAny:
        // Deselecting may have just reset m_selectedSegment to -1, so the clicked index is put
        // back afterwards. Code handling the action can then tell which segment was toggled, but
        // must read its flag to learn the new state.
        setSelectedForSegment(!m_segments[index].isSelected, index);
        if (!m_segments[index].isSelected)
            m_selectedSegment = index;   // the clicked one, whichever way it went
        break;
    case SegmentSwitchTrackingMomentary:
        // The flag stays unset, so the segment does not remain drawn as pressed, while
        // selectedSegment() still names the one clicked.
        m_selectedSegment = index;   // selected only while pressed
        break;
    }
    return true;
}

QRectF SegmentedCell::rectForSegment(int index, const QRectF& bounds) const
{
    if (index < 0 || index >= segmentCount())
        return {};
    double fixedWidth = 0;
    int autoCount = 0;
    for (const Segment& segment : m_segments) {
        if (segment.width > 0)
            fixedWidth += segment.width;
        else
            ++autoCount;
    }
    // Segments without a width share what is left equally. In bounds 200 wide, widths 50, 0 and 0
    // give 75 to each of the last two, and segment 2 starts at 125. If the fixed widths exceed the
    // bounds, the share is 0 and later segments may run past the right edge.
    const double autoWidth = autoCount ? std::max(0.0, bounds.width() - fixedWidth) / autoCount : 0;
    double x = bounds.left();
    for (int i = 0; i < index; ++i)
        x += m_segments[i].width > 0 ? m_segments[i].width : autoWidth;
    const double width = m_segments[index].width > 0 ? m_segments[index].width : autoWidth;
    return {x, bounds.top(), width, bounds.height()};
}

// Tests from left to right, so a point on the edge between two segments belongs to the left one. A
// segment of zero width is never found.
int SegmentedCell::segmentAtPoint(QPointF point, const QRectF& bounds) const
{
    for (int i = 0; i < segmentCount(); ++i) {
        if (rectForSegment(i, bounds).contains(point))
            return i;
    }
    return -1;
}

void SegmentedCell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    for (int i = 0; i < segmentCount(); ++i)
        drawSegmentInFrame(painter, i, rectForSegment(i, cellFrame), controlView);
}

void SegmentedCell::drawSegmentInFrame(QPainter& painter, int index, const QRectF& frame, QWidget* controlView) const
{
    const Segment& segment = m_segments[index];
    QStyleOptionButton option;
    initStyleOption(option, frame, controlView);
    const bool isEnabled = this->isEnabled() && segment.isEnabled;
    // The segment's own flag is combined with the cell's, so a disabled cell dims all its
    // segments. This overrides the state from initStyleOption() and must follow it.
    option.state.setFlag(QStyle::State_Enabled, isEnabled);
    // A momentary segment carries no selected flag from a click, so its pressed look comes from
    // the cell's highlight and the latest index.
    const bool isPressed = segment.isSelected || (m_trackingMode == SegmentSwitchTrackingMomentary && isHighlighted()
                                                  && m_selectedSegment == index);
    option.state |= isPressed ? (QStyle::State_Sunken | QStyle::State_On) : QStyle::State_Raised;
    option.text = segment.label;
    if (!segment.image.isNull()) {
        option.icon = QIcon(QPixmap::fromImage(segment.image));
        option.iconSize = segment.image.size();
    }
    QStyle* style = styleFor(controlView);
    painter.save();
    painter.setFont(font());
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, controlView);
    // The bevel needs the full frame, so the rectangle is narrowed to the contents only after the
    // bevel is drawn and before the label is.
    option.rect = style->subElementRect(QStyle::SE_PushButtonContents, &option, controlView);
    style->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, controlView);
    painter.restore();
}

void SegmentedCell::encodeWithCoder(KeyedArchiver& coder) const
{
    Cell::encodeWithCoder(coder);
    coder.encodeIntForKey(m_trackingMode, trackingModeKey);
    coder.encodeIntForKey(m_segmentStyle, segmentStyleKey);
    coder.encodeIntForKey(m_selectedSegment, selectedSegmentKey);
    QVariantList segments;
    for (const Segment& segment : m_segments) {
        // These four are written for each segment. The entries below are written only when they
        // differ from the defaults, and decoding turns a missing key into that same default.
        QVariantMap entry {{labelKey, segment.label}, {widthKey, segment.width}, {segmentTagKey, segment.tag},
                           {imageScalingKey, segment.imageScaling}};
        if (!segment.toolTip.isEmpty())
            entry.insert(toolTipKey, segment.toolTip);
        if (segment.isSelected)
            entry.insert(selectedKey, true);
        // Stored as disabled rather than enabled, so that a missing key, which reads as false,
        // means an enabled segment.
        if (!segment.isEnabled)
            entry.insert(disabledKey, true);
        if (!segment.image.isNull())
            entry.insert(segmentImageKey, archivedImageData(segment.image));
        segments.append(entry);
    }
    coder.encodeObjectForKey(segments, segmentsKey);
}

KeyedObject SegmentedCell::initWithCoder(KeyedUnarchiver& coder)
{
    auto cell = std::make_shared<SegmentedCell>();
    cell->decodeCellState(coder);
    cell->setBordered(decodeBoolOr(coder, QStringLiteral("NSBordered"), true));
    // Brought into the enum's range before the cast, since clickSegment() handles just these three
    // modes: a stored 7 becomes 2, momentary.
    cell->m_trackingMode = SegmentSwitchTracking(std::clamp(coder.decodeIntForKey(trackingModeKey), 0, 2));
    cell->m_segmentStyle = std::clamp(coder.decodeIntForKey(segmentStyleKey), 0, 8);
    for (const QVariant& value : coder.decodeArrayForKey(segmentsKey)) {
        const QVariantMap entry = value.toMap();
        Segment segment;
        segment.label = entry.value(labelKey).toString();
        segment.width = std::max(0.0, entry.value(widthKey).toDouble());
        segment.tag = entry.value(segmentTagKey).toInt();
        segment.imageScaling = std::clamp(entry.value(imageScalingKey).toInt(), 0, 3);
        segment.toolTip = entry.value(toolTipKey).toString();
        segment.isSelected = entry.value(selectedKey).toBool();
        segment.isEnabled = !entry.value(disabledKey).toBool();
        segment.image = imageFromArchivedData(entry.value(segmentImageKey).toByteArray());
        cell->m_segments.append(segment);
    }
    const int selected = decodeIntOr(coder, selectedSegmentKey, -1);
    // Checked after the segments are read because the valid range depends on their count. The
    // selected flags come from the entries alone and are not adjusted to match this index.
    cell->m_selectedSegment = selected >= 0 && selected < cell->segmentCount() ? selected : -1;
    return cell;
}
