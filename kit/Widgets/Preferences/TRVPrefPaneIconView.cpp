/*
 * Sorts icons into groups, measures their titles, paints the grid and turns mouse input into
 * clicks or drags. Changes to the icons, columns or grouping only mark the layout as stale;
 * frame(), bounds(), sizeHint(), painting, press and release then run rebuild(), which fills
 * m_iconListList and ends in calculateGeometry() for the measures and the widget's size. The
 * per-group and per-icon frame functions read those results without rebuilding, so they need a
 * current layout. A press stores the icon it hits; a later move turns it into a drag or the
 * release into an action, and both clear it.
 */
#include "Preferences/TRVPrefPaneIconView.h"

#include "Preferences/TRVPreferenceWindowController.h"

#include "TRVNSImage_Extension.h"

#include <QApplication>
#include <QDrag>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr float startHorizontalPadding = 12;
constexpr float startIconSpacing = 32;
constexpr float picturePoints = TRVPrefPaneIcon::pictureSizePoints;
// Row height beyond picture and title: a title 13 points high gives rows of 32 + 13 + 14 = 59.
constexpr float extraRowHeight = 14;
// Added once, after the widest neighbours are known, so at least this much stays free between two
// icons side by side.
constexpr float finalSpacingIncrease = 4;
constexpr float groupGap = 6;        // below the rows of a group
constexpr float groupTopGap = 3;     // above the caption of a group
// Equals the caption top of the first group: its 2 extra points plus groupTopGap.
constexpr float firstDrawingRowY = 5;
constexpr float pictureTop = 11;     // from the drawing position to the picture
// Fonts are measured at 72 dpi: pixel size = point size. The title font is the platform's small
// control size, the caption font its standard system size.
constexpr int iconLabelFontPoints = 11;
constexpr int captionFontPoints = 13;

// The platform's point-in-rectangle test: the left and top edges are inside, the right and bottom
// edges outside.
bool pointInRect(QPointF point, const QRectF& rect)
{
    // Half-open edges give a shared border to one side only: where two groups meet at y = 145,
    // that y belongs to the lower one.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace

TRVPrefPaneIconView::TRVPrefPaneIconView(TRVPreferenceWindowController* controller, const IconList& icons,
                                         qint64 columns, QWidget* parent)
    : QWidget(parent)
    , m_prefsController(controller)
    , m_icons(icons)
    , m_columns(columns)
{
    m_pp_iconLabelFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_pp_iconLabelFont.setPixelSize(iconLabelFontPoints);
    m_pp_captionFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_pp_captionFont.setPixelSize(captionFontPoints);
    m_pp_captionFont.setBold(true);
    // Only marks the layout. Rebuilding here would measure titles with this class's sizeOfTitle()
    // even where a subclass overrides it, because virtual calls in a constructor do not reach the
    // subclass.
    markForRebuild();
}

TRVPrefPaneIconView::TRVPrefPaneIconView(QWidget* parent)
    : TRVPrefPaneIconView(nullptr, {}, defaultColumns, parent)
{
}

void TRVPrefPaneIconView::setIcons(const IconList& icons)
{
    m_icons = icons;
    markForRebuild();
}

void TRVPrefPaneIconView::addIcon(const Icon& icon)
{
    m_icons.append(icon);
    markForRebuild();
}

void TRVPrefPaneIconView::removeAllIcons()
{
    m_icons.clear();
    markForRebuild();
}

void TRVPrefPaneIconView::setColumns(qint64 columns)
{
    // The column count is a divisor in rowCount() and in the frame functions, so zero must not get
    // in.
    Q_ASSERT(columns > 0);
    if (columns != m_columns) {
        m_columns = columns;
        markForRebuild();
    }
}

void TRVPrefPaneIconView::setSortByCategory(bool sortByCategory)
{
    if (sortByCategory != m_sortByCategory) {
        m_sortByCategory = sortByCategory;
        markForRebuild();
    }
}

void TRVPrefPaneIconView::setCategorySortOrder(const std::optional<QStringList>& order)
{
    m_categorySortOrder = order;
    markForRebuild();
}

void TRVPrefPaneIconView::rebuild()
{
    // Cleared first because calculateGeometry() resizes the widget: a size query arriving from
    // there through sizeHint() would otherwise start another rebuild.
    m_dataChanged = false;
    // Used with stable sorts, so icons whose titles differ only in case keep the order in which
    // they were added.
    const auto byTitle = [](const Icon& left, const Icon& right) {
        return left->caseInsensitiveCompare(*right) == TRVPrefPaneIcon::OrderedAscending;
    };
    if (m_sortByCategory) {
        m_iconListList.clear();
        // Groups appear in the order their categories first appear; an icon without a category
        // joins the group of the empty category.
        QHash<QString, qsizetype> groupOfCategory;
        for (const Icon& icon : std::as_const(m_icons)) {
            const QString category = icon->category();
            auto found = groupOfCategory.constFind(category);
            if (found == groupOfCategory.constEnd()) {
                // The list size before the append is the index of the new group. An index stays
                // valid while the list grows, whereas a pointer to a group might not.
                found = groupOfCategory.insert(category, m_iconListList.size());
                m_iconListList.append(IconList());
            }
            m_iconListList[found.value()].append(icon);
        }
        for (IconList& group : m_iconListList)
            std::stable_sort(group.begin(), group.end(), byTitle);
        sortCategories();
    } else {
        // Sorts a copy, so icons() keeps its own order. Without icons the result is one empty
        // group, not an empty list.
        IconList all = m_icons;
        std::stable_sort(all.begin(), all.end(), byTitle);
        m_iconListList = {all};
    }
    calculateGeometry();
}

// The first icon speaks for the whole group, since grouped icons share their category. The group
// must not be empty; rebuild() creates a category group only together with its first icon.
QString TRVPrefPaneIconView::categoryDisplayName(const IconList& group) const
{
    const Icon& first = group.first();
    if (m_prefsController)
        return m_prefsController->categoryDisplayNameForIdentifier(first->itemIdentifier());
    return first->category();
}

void TRVPrefPaneIconView::sortCategories()
{
    if (!m_categorySortOrder) {
        std::stable_sort(m_iconListList.begin(), m_iconListList.end(), [this](const IconList& left, const IconList& right) {
            return categoryDisplayName(left).compare(categoryDisplayName(right), Qt::CaseInsensitive) < 0;
        });
        return;
    }
    // Each listed category moves its group from remaining to ordered; a name that is unknown or
    // listed twice finds nothing. Groups not listed follow in their present order: groups a, b, c
    // with the order c, x give c, a, b. The match is on the raw category, not on the display name.
    QList<IconList> remaining = m_iconListList;
    QList<IconList> ordered;
    for (const QString& category : std::as_const(*m_categorySortOrder)) {
        const auto found = std::find_if(remaining.begin(), remaining.end(), [&category](const IconList& group) {
            return group.first()->category() == category;
        });
        if (found != remaining.end()) {
            ordered.append(*found);
            remaining.erase(found);
        }
    }
    ordered.append(remaining);
    m_iconListList = ordered;
}

// Layout, hit testing and drawing all take title sizes from here, so an override changes them
// together.
QSizeF TRVPrefPaneIconView::sizeOfTitle(const QString& title) const
{
    return QFontMetricsF(m_pp_iconLabelFont).size(Qt::TextSingleLine, title);
}

// Gathers maxima over all icons, so that one spacing and one row height fit the whole grid.
// m_iconSpacing is the distance between the centres of neighbouring icons, not the gap between
// them.
void TRVPrefPaneIconView::calculateGeometry()
{
    // Single-precision arithmetic throughout, as the layout has always been computed.
    m_horizontalPadding = startHorizontalPadding;
    m_iconSpacing = startIconSpacing;
    qint64 rows = 0;
    float previousIconWidth = 0;
    for (const IconList& group : std::as_const(m_iconListList)) {
        qint64 column = 0;
        for (const Icon& icon : group) {
            column += 1;
            // With 7 columns the 8th icon becomes column 1 of a new row. The last row of a group
            // is counted after the inner loop, so 8 icons make 2 rows.
            if (column > m_columns) {
                column = 1;
                rows += 1;
            }
            const QSizeF titleSize = sizeOfTitle(icon->title());
            const float titleWidth = float(titleSize.width());
            const float titleHeight = float(titleSize.height());
            const float iconWidth = std::ceil(std::max(titleWidth, picturePoints));
            const float iconHeight = picturePoints + titleHeight;
            m_iconHeight = std::max(m_iconHeight, iconHeight + extraRowHeight);
            // Icons are centred on their column, so widths of 60 and 40 need centres 50 apart.
            // Column 1 is left out because previousIconWidth then comes from another row or group,
            // or is still 0.
            if (column > 1)
                m_iconSpacing = std::max(m_iconSpacing, (iconWidth + previousIconWidth) / 2);
            // True for the first column only. It uses the spacing found so far: a title 80 wide at
            // spacing 32 asks for (80 - 32) / 2 + 12 = 36.
            if ((column - 1) % m_columns == 0)
                m_horizontalPadding = std::max(m_horizontalPadding, (titleWidth - m_iconSpacing) / 2 + startHorizontalPadding);
            previousIconWidth = iconWidth;
        }
        rows += 1;
    }
    m_iconSpacing += finalSpacingIncrease;
    // When no title is wider than its picture, 7 columns give 7 × 36 + 12 = 264.
    const float width = std::ceil(float(m_columns) * m_iconSpacing + m_horizontalPadding);
    float height = float(rows) * m_iconHeight + 2 + 3 + 6;
    // 1.2 × 13 = 15.6 is rounded up to 16. Without grouping the height is 0, so the position
    // formulas need no separate case for missing captions.
    m_captionHeight = m_sortByCategory ? std::ceil(1.2f * float(m_pp_captionFont.pixelSize())) : 0;
    height += float(m_iconListList.size()) * (groupGap + m_captionHeight);
    resize(int(width), int(std::ceil(height)));
    // Tells an enclosing layout to ask for sizeHint() again.
    updateGeometry();
}

QRectF TRVPrefPaneIconView::frame()
{
    if (m_dataChanged)
        rebuild();
    return QRectF(0, 0, width(), height());
}

QRectF TRVPrefPaneIconView::bounds()
{
    if (m_dataChanged)
        rebuild();
    return QRectF(rect());
}

QSize TRVPrefPaneIconView::sizeHint() const
{
    // The cast is needed because frame() may rebuild, which changes the groups, the measures and
    // the widget's size even though this query is const.
    return const_cast<TRVPrefPaneIconView*>(this)->frame().size().toSize();
}

qint64 TRVPrefPaneIconView::rowCount(qint64 iconCount) const
{
    // Rounds up: with 7 columns, 7 icons take 1 row and 8 take 2. An empty group still takes 1
    // there, because -1 / 7 truncates to 0.
    return (iconCount - 1) / m_columns + 1;
}

// Stacks the groups from the top at full width. The first is 2 higher, which moves the later ones
// down by 2, and the last gets 6 more at the bottom. With row height 59, caption 16 and 7 columns,
// groups of 8 and 3 icons give y 0, height 2 × 59 + 25 + 2 = 145, then y 145, height 59 + 25 + 6 =
// 90.
QRectF TRVPrefPaneIconView::frameForCategoryWithIndex(qint64 categoryIndex) const
{
    Q_ASSERT(categoryIndex >= 0 && categoryIndex < m_iconListList.size());
    qint64 rowsBefore = 0;
    for (qint64 j = 0; j < categoryIndex; ++j)
        rowsBefore += rowCount(m_iconListList.at(j).size());
    const float bandExtra = groupGap + m_captionHeight + groupTopGap;
    float y = float(rowsBefore) * m_iconHeight + float(categoryIndex) * bandExtra;
    float height = float(rowCount(m_iconListList.at(categoryIndex).size())) * m_iconHeight + bandExtra;
    if (categoryIndex == 0)
        height += 2;
    else
        y += 2;
    if (categoryIndex == m_iconListList.size() - 1)
        height += 6;
    return QRectF(0, y, width(), height);
}

QPointF TRVPrefPaneIconView::positionForIconInCategoryWithIndexAtIndex(qint64 categoryIndex, qint64 iconIndex) const
{
    const QRectF group = frameForCategoryWithIndex(categoryIndex);
    const qint64 column = iconIndex % m_columns;
    const qint64 row = iconIndex / m_columns;
    // Gives the top centre of the picture; 16 is firstDrawingRowY plus pictureTop. The position
    // that drawIconAtPositionHighlighted() takes lies higher, by pictureTop and the caption
    // height.
    return QPointF(group.x() + (m_horizontalPadding + m_iconSpacing) / 2 + float(column) * m_iconSpacing,
                   group.y() + m_captionHeight + 16 + float(row) * m_iconHeight);
}

QRectF TRVPrefPaneIconView::imageFrameForIconInCategoryWithIndexAtIndex(qint64 categoryIndex, qint64 iconIndex) const
{
    const QRectF group = frameForCategoryWithIndex(categoryIndex);
    const qint64 column = iconIndex % m_columns;
    const qint64 row = iconIndex / m_columns;
    // Half the picture width is taken off the column's centre: padding 12 and spacing 36 put the
    // first picture at x 8 to 40 and the second at 44 to 76.
    return QRectF(group.x() + (m_horizontalPadding + m_iconSpacing - picturePoints) / 2 + float(column) * m_iconSpacing,
                  group.y() + m_captionHeight + firstDrawingRowY + pictureTop + float(row) * m_iconHeight,
                  picturePoints, picturePoints);
}

QRectF TRVPrefPaneIconView::labelFrameForIconInCategoryWithIndexAtIndex(qint64 categoryIndex, qint64 iconIndex) const
{
    const QRectF group = frameForCategoryWithIndex(categoryIndex);
    const qint64 column = iconIndex % m_columns;
    const qint64 row = iconIndex / m_columns;
    const QSizeF titleSize = sizeOfTitle(m_iconListList.at(categoryIndex).at(iconIndex)->title());
    // The title is centred under the picture, and 33 is the picture's 32 points plus a gap of 1.
    return QRectF(group.x() + (m_horizontalPadding + m_iconSpacing) / 2 + float(column) * m_iconSpacing
                      - titleSize.width() / 2,
                  group.y() + firstDrawingRowY + m_captionHeight + pictureTop + float(row) * m_iconHeight + 33,
                  titleSize.width(), titleSize.height());
}

TRVPrefPaneIconView::Icon TRVPrefPaneIconView::iconAt(QPointF point, qint64* categoryIndex, qint64* iconIndex) const
{
    for (qint64 k = 0; k < m_iconListList.size(); ++k) {
        if (!pointInRect(point, frameForCategoryWithIndex(k)))
            continue;
        const IconList& group = m_iconListList.at(k);
        for (qint64 i = 0; i < group.size(); ++i) {
            if (pointInRect(point, imageFrameForIconInCategoryWithIndexAtIndex(k, i))
                || pointInRect(point, labelFrameForIconInCategoryWithIndexAtIndex(k, i))) {
                if (categoryIndex)
                    *categoryIndex = k;
                if (iconIndex)
                    *iconIndex = i;
                return group.at(i);
            }
        }
        // Groups do not overlap, so once one contains the point, no later group can hold a hit.
        return nullptr;
    }
    return nullptr;
}

void TRVPrefPaneIconView::drawBackgroundForCategoryWithIndex(QPainter& painter, qint64 categoryIndex)
{
    const QRectF group = frameForCategoryWithIndex(categoryIndex);
    if (categoryIndex % 2 == 1) {
        // A faint band that darkens what lies below it (multiply stands in for plus-darker, which
        // gives the same result on the white window background).
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(group, QColor::fromRgbF(0.97f, 0.97f, 0.97f, 0.99f));
        painter.restore();
    }
    // Besides skipping the caption, this keeps categoryDisplayName() away from the single group of
    // the ungrouped layout, which may be empty.
    if (!m_sortByCategory)
        return;
    QPointF captionOrigin(12, group.y() + 3);
    // Later groups already have these 2 points in group.y(), so only the first adds them here.
    if (categoryIndex == 0)
        captionOrigin.ry() += 2;
    if (categoryIndex >= 1)
        painter.fillRect(QRectF(group.x(), group.y(), group.width(), 1), QColor::fromRgbF(0.84f, 0.84f, 0.84f));
    painter.save();
    painter.setFont(m_pp_captionFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString caption = categoryDisplayName(m_iconListList.at(categoryIndex));
    const QSizeF captionSize = QFontMetricsF(m_pp_captionFont).size(Qt::TextSingleLine, caption);
    painter.drawText(QRectF(captionOrigin, captionSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    painter.restore();
}

void TRVPrefPaneIconView::drawIconAtPositionHighlighted(QPainter& painter, const TRVPrefPaneIcon& icon,
                                                        QPointF position, bool highlighted)
{
    // The position is the icon's horizontal centre at the height of the caption's top, so the
    // picture starts 16 to its left and below the caption band.
    const QRectF pictureRect(position.x() - 16, position.y() + pictureTop + m_captionHeight, picturePoints, picturePoints);
    const QImage picture = highlighted
        ? TRVNSImage_Extension::darkenedImageWithColor(icon.image(), QColor::fromRgbF(0.7f, 0.7f, 0.7f))
        : icon.image();
    // Source-over: on the opaque window background it gives what source-atop gives.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect, picture);
    const QSizeF titleSize = sizeOfTitle(icon.title());
    painter.setFont(m_pp_iconLabelFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(position.x() - titleSize.width() / 2, position.y() + 32 + 11 + 1 + m_captionHeight,
                            titleSize.width(), titleSize.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, icon.title());
    painter.restore();
}

void TRVPrefPaneIconView::paintEvent(QPaintEvent*)
{
    if (m_dataChanged)
        rebuild();
    QPainter painter(this);
    const float startX = (m_horizontalPadding + m_iconSpacing) / 2;
    // y follows the caption tops: 5 for the first group, then group.y() + 3 for each later one.
    float y = firstDrawingRowY;
    for (qint64 k = 0; k < m_iconListList.size(); ++k) {
        drawBackgroundForCategoryWithIndex(painter, k);
        float x = startX;
        qint64 column = 0;
        for (const Icon& icon : std::as_const(m_iconListList.at(k))) {
            // Tested before drawing, so a row that is exactly full does not open another; the step
            // after the loop moves past the group's last row.
            if (column == m_columns) {
                column = 0;
                x = startX;
                y += m_iconHeight;
            }
            // Compares pointers, so of two icons with equal titles only the pressed one is
            // darkened, and none is while nothing is pressed.
            drawIconAtPositionHighlighted(painter, *icon, QPointF(x, y), icon == m_pp_selectedIcon);
            column += 1;
            x += m_iconSpacing;
        }
        y += groupGap + m_iconHeight + groupTopGap + m_captionHeight;
    }
}

void TRVPrefPaneIconView::mousePressEvent(QMouseEvent* event)
{
    // Hit testing reads the stored groups and measures, so pending changes must be laid out first.
    if (m_dataChanged)
        rebuild();
    m_pp_mouseDownPoint = event->position();
    if (Icon hit = iconAt(m_pp_mouseDownPoint, &m_pp_selectedIconCategory, &m_pp_selectedIconIndex)) {
        m_pp_selectedIcon = hit;
        update();
    }
}

void TRVPrefPaneIconView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dataChanged)
        rebuild();
    const Icon hit = iconAt(event->position(), &m_pp_selectedIconCategory, &m_pp_selectedIconIndex);
    // Cleared before the action runs: the action may replace this view in its window.
    const Icon pressed = std::exchange(m_pp_selectedIcon, nullptr);
    update();
    // Releasing over another icon or beside the grid cancels the click, and after a drag pressed
    // is already null. The local hit keeps the icon alive if the action empties the grid. This
    // stays the last statement, so no member is used once the action has run.
    if (hit && hit == pressed)
        hit->sendAction();
}

void TRVPrefPaneIconView::mouseMoveEvent(QMouseEvent* event)
{
    // startDrag() clears the pressed icon, so further moves of the same press end here and do not
    // start a second drag.
    if (!m_pp_selectedIcon || !(event->buttons() & Qt::LeftButton))
        return;
    // Small movements still count as a click: with a drag distance of 10, a move by 4 and 5 does
    // nothing, while one by 6 and 4 starts the drag.
    if ((event->position() - m_pp_mouseDownPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    startDrag(event->position());
}

void TRVPrefPaneIconView::startDrag(QPointF location)
{
    // This copy keeps the icon available after m_pp_selectedIcon is cleared below.
    const Icon icon = m_pp_selectedIcon;
    // Group and index were stored by the press and refer to the groups as laid out then.
    const QRectF imageFrame = imageFrameForIconInCategoryWithIndexAtIndex(m_pp_selectedIconCategory, m_pp_selectedIconIndex);
    const QRectF labelFrame = labelFrameForIconInCategoryWithIndexAtIndex(m_pp_selectedIconCategory, m_pp_selectedIconIndex);
    const QSizeF dragSize(std::max(imageFrame.width(), labelFrame.width()), imageFrame.height() + labelFrame.height() + 1);

    // The picture above its title, both at 0.7 opacity, as the icon looks in the grid.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: 50 × 46 points at ratio 2 become 100 × 92 pixels. With the ratio set
    // on the image, the painter below works in points.
    QImage dragImage((dragSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    dragImage.setDevicePixelRatio(ratio);
    dragImage.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter painter(&dragImage);
        painter.setOpacity(0.7);
        painter.drawImage(QRectF((dragSize.width() - picturePoints) / 2, 0, picturePoints, picturePoints), icon->image());
        painter.setFont(m_pp_iconLabelFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF((dragSize.width() - labelFrame.width()) / 2, picturePoints + 1, labelFrame.width(),
                                labelFrame.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, icon->title());
    }

    // The toolbar-item drag types of the platform, carrying the pane's identifier.
    auto* mimeData = new QMimeData;
    // This type carries no data, only its presence; the identifier travels in the second type as
    // UTF-8.
    mimeData->setData(QStringLiteral("NSToolbarIndividualItemDragType"), QByteArray());
    mimeData->setData(QStringLiteral("NSToolbarItemIdentifierPboardType"), icon->itemIdentifier().toUtf8());

    // The highlight has to go before exec(), which does not return until the drag ends. repaint()
    // draws at once, while update() would only schedule it.
    m_pp_selectedIcon = nullptr;
    repaint();

    auto* drag = new QDrag(this);
    // The drag takes ownership of mimeData, so it must not be deleted here.
    drag->setMimeData(mimeData);
    drag->setPixmap(QPixmap::fromImage(dragImage));
    // The pointer's offset within the drag image, chosen so that the picture starts out exactly
    // over the one in the grid. With the pointer at x 30, a picture centred at 24 and a drag image
    // 50 wide, the image's left edge is at -1 and the offset is 31.
    drag->setHotSpot((location - QPointF(imageFrame.center().x() - dragSize.width() / 2, imageFrame.top())).toPoint());
    // Qt offers the operations to every drop target alike; only toolbars of this program accept the types.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}
