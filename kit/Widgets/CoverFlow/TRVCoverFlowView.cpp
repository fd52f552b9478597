/*
 * Shows a row of tiles as layers, with the selected one facing the viewer and the others tilted on
 * either side. setContent() matches tiles to objects, refreshLayer() loads each image on a queue,
 * and applyLoadedImage() puts the result on the tile back on the main thread. Input from keys,
 * mouse, wheel and scroller goes through setUserSelectionIndex(), which writes to a bound model if
 * there is one; setSelectionIndex() then does the actual move, layout and scrolling. Layer and
 * subview frames are y-up while Qt's widget geometry is y-down, so coordinates are flipped where
 * the two meet. Layers are touched on the main thread, and the placeholder image is guarded by a
 * mutex.
 */
#include "CoverFlow/TRVCoverFlowView.h"

#include "CoverFlow/TRVCoverFlowScroller.h"
#include "Preferences/TRVNamedImage.h"
#include "TRVNSImage_Extension.h"
#include "Windows/TRVViewController.h"

#include "Dispatch/Dispatch.h"
#include "Dispatch/OperationQueue.h"
#include "Drawing/Gradient.h"
#include "Layers/Transaction.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QWheelEvent>
#include <QtDebug>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <condition_variable>

namespace {

// These names do double duty. Some are key-value keys and binding names of the view, while
// representedObject, index, hasImage and loadGeneration are values stored on each item layer;
// representedObject is also the accessory controller's bound key.
const QString contentKey = QStringLiteral("content");
const QString selectionIndexKey = QStringLiteral("selectionIndex");
const QString selectedObjectKey = QStringLiteral("selectedObject");
const QString representedObjectKey = QStringLiteral("representedObject");
const QString indexKey = QStringLiteral("index");
const QString hasImageKey = QStringLiteral("hasImage");
const QString generationKey = QStringLiteral("loadGeneration");

// Tags the view's own observations of its content objects' image key path.
int TRVCoverFlowViewImagePathContext = 0;

constexpr double perspectiveDistance = 420;
constexpr double itemDepthStep = 0.1;
constexpr double containerWidthInset = 20;
constexpr double containerTopInset = 10;
constexpr double bottomFadeHeight = 32;
constexpr double placeholderBandHeight = 5;
constexpr float shiftMoveDuration = 2.1f;
constexpr float moveDuration = 0.7f;
// The lock bit of the modifier state that X11 (and XKB under Wayland) hands a key event as its
// native modifiers: Caps Lock is on. Qt's own modifiers leave it out.
constexpr quint32 coverFlowCapsLockMask = 0x2;

// Reads as attribute = source * scale + offset, in y-up layer coordinates, where MinY is the
// bottom edge.
LayerConstraint constraint(LayerConstraint::Attribute attribute, LayerConstraint::Attribute source, double scale = 1,
                           double offset = 0)
{
    return LayerConstraint{attribute, source, scale, offset};
}

// At least one pixel each way, since a painter cannot open on an empty image. The fill is needed
// because a new QImage starts with undefined pixels.
QImage newBitmap(QSizeF size)
{
    QImage image(std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A two-colour linear gradient over a whole new bitmap, its angle in the bitmap's y-down space.
QImage gradientImage(QSizeF size, const PlatformColor& start, const PlatformColor& end, double angleDegrees)
{
    QImage image = newBitmap(size);
    QPainter painter(&image);
    Gradient(std::vector<PlatformColor>{start, end})
        .drawInRect(painter, QRectF(QPointF(0, 0), image.size()), angleDegrees);
    return image;
}

// The tile's image, or none when there is no value (or data that does not decode); nullopt when
// the value cannot be shown at all and the tile is to stay as it is. Runs on the load queue.
std::optional<std::optional<QImage>> produceImage(const QVariant& object, const QString& imageKeyPath)
{
    // The outer optional says whether the value was of a usable kind, the inner one whether it
    // gave an image.
    QVariant value;
    try {
        // Without a key path the object has to be the image itself; anything else leaves the value
        // invalid.
        if (!imageKeyPath.isEmpty())
            value = KeyValue::valueForKeyPath(object, imageKeyPath);
        else if (object.metaType() == QMetaType::fromType<QImage>())
            value = object;
    } catch (...) {
        // A failing key path must not let its exception escape into the load queue, so it is
        // reported as a value that cannot be shown.
        return std::nullopt;
    }
    if (!value.isValid() || value.isNull())
        return std::optional<QImage>();
    if (value.metaType() == QMetaType::fromType<QByteArray>()) {
        QByteArray data = value.toByteArray();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // The reader keeps its allocation limit: oversized images fail like undecodable ones.
        QImageReader reader(&buffer);
        const QImage decoded = reader.read();
        if (decoded.isNull())
            return std::optional<QImage>();
        return std::optional<QImage>(TRVNSImage_Extension::imageRefCopy(decoded));
    }
    if (value.metaType() == QMetaType::fromType<QImage>()) {
        const QImage image = TRVNSImage_Extension::imageRefCopy(value.value<QImage>());
        return image.isNull() ? std::optional<QImage>() : std::optional<QImage>(image);
    }
    return std::nullopt;
}

// Relies on the nesting that insertLayerInScrollLayer() builds: item, then image, then reflection,
// then shade, each the first child of the one before. Another sublayer put in front would be
// mistaken for the image.
std::shared_ptr<Layer> imageLayerOf(const Layer& itemLayer)
{
    return itemLayer.sublayers().empty() ? nullptr : itemLayer.sublayers().front();
}

std::shared_ptr<Layer> reflectionLayerOf(const Layer& itemLayer)
{
    const auto image = imageLayerOf(itemLayer);
    return image && !image->sublayers().empty() ? image->sublayers().front() : nullptr;
}

} // namespace

const KeyValueTable& TRVCoverFlowView::classKeyValueTable()
{
    // The selectionIndex key leads straight to setSelectionIndex(), so a value arriving from a
    // bound model is not written back to that model. The selectedObject key takes the user's route
    // and does reach the binding.
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVCoverFlowView>(KeyValueCoding::classKeyValueTable())
            .key(contentKey, &TRVCoverFlowView::content, &TRVCoverFlowView::setContent)
            .key(selectionIndexKey, &TRVCoverFlowView::selectionIndex,
                 [](TRVCoverFlowView& view, const QVariant& value) { view.setSelectionIndex(value.toLongLong()); })
            .key(selectedObjectKey, &TRVCoverFlowView::selectedObject, &TRVCoverFlowView::setSelectedObject)
            .key(QStringLiteral("imageKeyPath"), &TRVCoverFlowView::imageKeyPath, &TRVCoverFlowView::setImageKeyPath)
            .build();
    return table;
}

TRVCoverFlowView::TRVCoverFlowView(const QRectF& frame, QWidget* parent)
    : LayerHostWidget(parent)
{
    setGeometry(frame.toRect());
    m_imageLoadQueue = std::make_unique<OperationQueue>(1);
    m_placeholderIcon = TRVNamedImage::imageNamed(QStringLiteral("NSQuickLookTemplate"));
    setFocusPolicy(Qt::StrongFocus);

    m_scroller = new TRVCoverFlowScroller(this);
    m_scroller->setEnabled(true);
    m_scroller->setHidden(true);
    m_scroller->setKnobProportion(1.0);
    connect(m_scroller, &Scroller::actionSent, this, &TRVCoverFlowView::scrollerChanged);
    // The height of 16 given here lasts, because later resizing reads it back from the stored
    // frame.
    setSubviewFrame(m_scroller, QRectF(10, 10, 400, 16));

    // Both tilts use the same angle about the vertical axis with opposite signs, so tiles left and
    // right of the selection mirror each other.
    m_leftTransform.rotate(qRadiansToDegrees(-TRVCoverFlowViewPerspectiveAngle), 0, -1, 0);
    m_rightTransform.rotate(qRadiansToDegrees(TRVCoverFlowViewPerspectiveAngle), 0, -1, 0);
    m_itemSize = QSizeF(TRVCoverFlowViewDefaultItemWidth, TRVCoverFlowViewDefaultItemHeight);

    auto root = Layer::layer();
    root->setUsesConstraintLayout(true);
    root->setBackgroundColor(Qt::black);

    m_containerLayer = Layer::layer();
    m_containerLayer->setName(QStringLiteral("body"));
    root->addSublayer(m_containerLayer);

    m_scrollLayer = ScrollLayer::layer();
    m_scrollLayer->setScrollMode(ScrollLayer::ScrollHorizontally);
    m_scrollLayer->setAutoresizingMask(Layer::WidthSizable | Layer::HeightSizable);
    // Tiles are placed by layoutSublayersOfLayer() rather than by constraints, since their
    // positions depend on the selection.
    m_scrollLayer->setLayoutDelegate(this);
    m_containerLayer->addSublayer(m_scrollLayer);

    const QSizeF size = itemSize();
    // Black, fully opaque at the top and 0.6 opaque at the bottom. As a child of the mirrored
    // reflection it is turned over as well, so the reflection fades out away from its tile.
    m_shadowImage = gradientImage(size, PlatformColor::white(0, 1.0), PlatformColor::white(0, 0.6), 90);

    auto overlay = Layer::layer();
    overlay->setAutoresizingMask(Layer::WidthSizable | Layer::HeightSizable);
    overlay->setUsesConstraintLayout(true);
    // A view that has no size yet still gets a usable bitmap; the layers stretch it later.
    const QSizeF viewSize(std::max(1, width()), std::max(1, height()));
    m_leftGradientLayer = Layer::layer();
    m_leftGradientLayer->setContents(
        gradientImage(viewSize, PlatformColor::white(0, 1), PlatformColor::white(0, 0), 0));
    m_rightGradientLayer = Layer::layer();
    m_rightGradientLayer->setContents(
        gradientImage(viewSize, PlatformColor::white(0, 1), PlatformColor::white(0, 0), 180));
    m_bottomGradientLayer = Layer::layer();
    // Opaque along the bottom edge: the bitmap's last row lies at the layer's bottom.
    m_bottomGradientLayer->setContents(gradientImage(QSizeF(viewSize.width(), bottomFadeHeight),
                                                     PlatformColor::white(0, 1), PlatformColor::white(0, 0), -90));
    m_bottomGradientLayer->setMasksToBounds(true);
    m_bottomGradientLayer->setConstraints({
        constraint(LayerConstraint::MaxX, LayerConstraint::MaxX),
        constraint(LayerConstraint::MinY, LayerConstraint::MinY),
        constraint(LayerConstraint::MinX, LayerConstraint::MinX),
        constraint(LayerConstraint::MaxY, LayerConstraint::MinY, 1, bottomFadeHeight),
    });
    overlay->addSublayer(m_rightGradientLayer);
    overlay->addSublayer(m_leftGradientLayer);
    overlay->addSublayer(m_bottomGradientLayer);
    // Added after the scroll layer so that the fades lie over the tiles.
    m_containerLayer->addSublayer(overlay);

    // Both calls write to layers made above, so they have to wait until the container and the
    // fades exist.
    replaceContainerConstraints();
    replaceFadeConstraints();
    setLayer(root);
}

TRVCoverFlowView::~TRVCoverFlowView()
{
    // Queued loads finish first; their results, queued to this view, are dropped with it.
    m_imageLoadQueue->cancelAllOperations();
    m_imageLoadQueue->waitUntilAllOperationsAreFinished();
    // The controller is bound to this view through a reference that does not own it, so the
    // binding has to be taken down while the view is still whole.
    setAccessoryController(nullptr);
    m_bindings.unbind(contentKey);
    m_bindings.unbind(selectionIndexKey);
    // Content objects can outlive the view and would otherwise go on notifying a destroyed
    // observer.
    for (const auto& itemLayer : itemLayers())
        stopObservingObject(itemLayer->valueForKey(representedObjectKey));
}

void TRVCoverFlowView::awakeFromNib()
{
    recachePlaceholder();
}

std::shared_ptr<KeyValueCoding> TRVCoverFlowView::selfReference()
{
    // The view belongs to its parent widget; the reference only lets bindings name it.
    return std::shared_ptr<KeyValueCoding>(static_cast<KeyValueCoding*>(this), [](KeyValueCoding*) {});
}

// Geometry

QSizeF TRVCoverFlowView::itemSize() const
{
    // With autoresizing on, the stored size matters only for its proportions.
    if (!m_autoresizesItems)
        return m_itemSize;
    float reserve = TRVCoverFlowViewBottomMargin;
    if (m_showsScrollbar)
        reserve += TRVCoverFlowScrollerVerticalSpacing + float(m_scrollerFrame.height());
    if (m_accessoryController && m_accessoryController->isViewLoaded())
        reserve += float(m_accessoryController->view()->height());
    const float viewHeight = float(height());
    // A third of the view and the reserve are taken off. At a height of 600 with 100 reserved, the
    // tile is 600 - 100 - 200 = 300 high. A view too small for that gives a height of 1, not zero
    // or a negative one.
    float tileHeight = (viewHeight - reserve) - viewHeight / 3;
    if (std::isnan(tileHeight) || tileHeight < 1)
        tileHeight = 1;
    const double tileWidth = tileHeight * m_itemSize.width() / m_itemSize.height();
    return QSizeF(std::floor(tileWidth), std::floor(tileHeight));
}

// Each side that is not positive falls back to its default on its own. That also keeps the height
// nonzero for the divisions in itemSize() and recachePlaceholder().
void TRVCoverFlowView::setItemSize(QSizeF size)
{
    m_itemSize = QSizeF(size.width() <= 0 ? TRVCoverFlowViewDefaultItemWidth : size.width(),
                        size.height() <= 0 ? TRVCoverFlowViewDefaultItemHeight : size.height());
    replaceContainerConstraints();
    replaceFadeConstraints();
    recachePlaceholder();
    layer()->setNeedsLayout();
    // Layout has to finish before scrolling, because positionOfSelectedItem() reads the scroll
    // layer's current width.
    layoutLayersNow();
    m_scrollLayer->scrollToPoint(QPointF(positionOfSelectedItem(), 0));
}

void TRVCoverFlowView::setAutoresizesItems(bool autoresizes)
{
    m_autoresizesItems = autoresizes;
    resizeSubviewsWithOldSize(size());
}

void TRVCoverFlowView::setShowsScrollbar(bool shows)
{
    m_showsScrollbar = shows;
    m_scroller->setHidden(!shows);
    resizeSubviewsWithOldSize(size());
}

// Gives a y-up frame: in a view 300 high, a child at y 270 with height 16 has its lower edge at
// 300 - 270 - 16 = 14. For the scroller the stored frame is returned, free of the rounding that
// widget geometry brings.
QRectF TRVCoverFlowView::subviewFrame(const QWidget* subview) const
{
    if (subview == m_scroller)
        return m_scrollerFrame;
    const QRect geometry = subview->geometry();
    return QRectF(geometry.x(), height() - geometry.y() - geometry.height(), geometry.width(), geometry.height());
}

// The inverse of subviewFrame(). The result depends on the view's current height, so it has to be
// applied again after each resize, even if the frame is unchanged.
void TRVCoverFlowView::setSubviewFrame(QWidget* subview, const QRectF& frame)
{
    if (subview == m_scroller)
        m_scrollerFrame = frame;
    subview->setGeometry(
        QRectF(frame.x(), height() - frame.y() - frame.height(), frame.width(), frame.height()).toRect());
}

// Stacks the scroller and then the accessory upwards from the bottom edge, and fits the tiles
// around them. The old size plays no part.
void TRVCoverFlowView::resizeSubviewsWithOldSize(QSizeF)
{
    const double viewWidth = width();
    float y = TRVCoverFlowScrollerVerticalSpacing;
    if (m_showsScrollbar) {
        const double scrollerWidth = viewWidth - 2 * TRVCoverFlowScrollerHorizontalMargin;
        const QRectF frame((viewWidth - scrollerWidth) / 2, TRVCoverFlowViewBottomMargin, scrollerWidth,
                           m_scrollerFrame.height());
        setSubviewFrame(m_scroller, frame);
        // In a y-up frame, QRectF's bottom() is y plus height and so the upper edge. The accessory
        // starts above it.
        y += float(frame.bottom());
    } else {
        // A hidden scroller keeps its frame; only its place follows the view's height.
        setSubviewFrame(m_scroller, m_scrollerFrame);
    }
    if (m_accessoryController) {
        QWidget* accessory = m_accessoryController->view();
        const QSize size = accessory->size();
        setSubviewFrame(accessory, QRectF(std::floor((viewWidth - size.width()) / 2), y, size.width(), size.height()));
    }
    replaceContainerConstraints();
    // Selecting the same index again lays out the tiles and scrolls for the new size. It also
    // notifies selectionIndex observers although the index has not changed.
    setSelectionIndex(m_selectionIndex);
}

void TRVCoverFlowView::resizeEvent(QResizeEvent* event)
{
    LayerHostWidget::resizeEvent(event);
    resizeSubviewsWithOldSize(QSizeF(event->oldSize()));
}

// Sinks the container's bottom three quarters of a tile below the accessory's upper edge. With
// tiles 200 high and that edge at 40, the container starts at -110. Tiles stand one tile height
// up, at 90, so 50 of each reflection stays visible above the accessory.
void TRVCoverFlowView::replaceContainerConstraints()
{
    const double accessoryTop = m_accessoryController ? subviewFrame(m_accessoryController->view()).bottom() : 0.0;
    const double tileHeight = itemSize().height();
    m_containerLayer->setConstraints({
        constraint(LayerConstraint::MidX, LayerConstraint::MidX),
        constraint(LayerConstraint::Width, LayerConstraint::Width, 1, -containerWidthInset),
        constraint(LayerConstraint::MinY, LayerConstraint::MinY, 1, accessoryTop - 3 * tileHeight / 4),
        constraint(LayerConstraint::MaxY, LayerConstraint::MaxY, 1, -containerTopInset),
    });
}

// Leaves a clear gap one tile wide in the middle: in an overlay 800 wide with tiles of 200, the
// left fade covers 0 to 300 and the right one 500 to 800.
void TRVCoverFlowView::replaceFadeConstraints()
{
    const double tileWidth = itemSize().width();
    m_leftGradientLayer->setConstraints({
        constraint(LayerConstraint::MinX, LayerConstraint::MinX),
        constraint(LayerConstraint::MinY, LayerConstraint::MinY),
        constraint(LayerConstraint::MaxY, LayerConstraint::MaxY),
        constraint(LayerConstraint::MaxX, LayerConstraint::MaxX, 0.5, -tileWidth / 2),
    });
    m_rightGradientLayer->setConstraints({
        constraint(LayerConstraint::MaxX, LayerConstraint::MaxX),
        constraint(LayerConstraint::MinY, LayerConstraint::MinY),
        constraint(LayerConstraint::MaxY, LayerConstraint::MaxY),
        constraint(LayerConstraint::MinX, LayerConstraint::MaxX, 0.5, tileWidth / 2),
    });
}

// The order is that of insertion, not of the content. A tile's place in the row comes from the
// index stored on it.
std::vector<std::shared_ptr<Layer>> TRVCoverFlowView::itemLayers() const
{
    return m_scrollLayer->sublayers();
}

// Lays out the tiles by a direct call, so a new selection takes effect even if no layer was marked
// for layout. The first step brings the scroll layer's bounds up to date, which the second reads.
void TRVCoverFlowView::refreshLayers()
{
    layoutLayersNow();
    layoutSublayersOfLayer(m_scrollLayer.get());
}

void TRVCoverFlowView::layoutSublayersOfLayer(Layer* layer)
{
    if (layer != m_scrollLayer.get())
        return;
    const double scrollWidth = m_scrollLayer->bounds().width();
    const QSizeF size = itemSize();
    const double w = size.width();
    const double h = size.height();
    const auto layers = itemLayers();
    const double count = double(layers.size());
    // Centres the whole row, with gaps of a tenth of a tile. Three tiles of 200 take 600 + 40 =
    // 640, so in a width of 800 the margin is 80 plus the fixed one. positionOfSelectedItem()
    // repeats this formula, and the two must change together.
    const float margin =
        std::floor(float(TRVCoverFlowViewHorizontalMargin + (scrollWidth - count * w - (count - 1) * w / 10) * 0.5));
    for (const auto& itemLayer : layers) {
        const qint64 index = itemLayer->valueForKey(indexKey).toLongLong();
        const auto imageLayer = imageLayerOf(*itemLayer);
        const auto reflectionLayer = reflectionLayerOf(*itemLayer);
        double x = margin + index * (w + w / 10);
        if (index != m_selectionIndex) {
            // The shift is counted in steps from the selection, and is added on the left and
            // subtracted on the right, which keeps the two sides symmetric.
            const qint64 distance = index < m_selectionIndex ? m_selectionIndex - index : index - m_selectionIndex;
            const double shift = TRVCoverFlowViewPerspectiveSideSpacingFactor * w
                * (float(distance) - TRVCoverFlowViewPerspectiveRowScaleFactor);
            x += index < m_selectionIndex ? shift : -shift;
            imageLayer->setTransform(index < m_selectionIndex ? m_leftTransform : m_rightTransform);
            imageLayer->setZPosition(TRVCoverFlowViewPerspectiveSidePosition);
            // Tiles further out lie deeper, at -0.3 for a distance of 3, so that where tiles
            // overlap the nearer one is in front.
            itemLayer->setZPosition(-itemDepthStep * double(distance));
        } else {
            imageLayer->setTransform(QMatrix4x4());
            imageLayer->setZPosition(TRVCoverFlowViewPerspectiveCenterPosition);
            itemLayer->setZPosition(TRVCoverFlowViewPerspectiveSidePosition);
        }
        // One tile height is left free underneath for the reflection, which hangs from the image
        // layer at -h.
        itemLayer->setFrame(QRectF(x, h, w, h));
        imageLayer->setFrame(QRectF(0, 0, w, h));
        reflectionLayer->setFrame(QRectF(0, -h, w, h));
        reflectionLayer->setBounds(QRectF(QPointF(0, 0), reflectionLayer->bounds().size()));
    }
}

// The scroll offset that brings the selected tile's centre to the middle of the view. Leaving out
// the fixed margin, with three tiles of 200 in a width of 800, index 1 gives 80 + 220 - 400 + 100
// = 0 and index 2 gives 220.
float TRVCoverFlowView::positionOfSelectedItem() const
{
    const double scrollWidth = m_scrollLayer->bounds().width();
    const QSizeF size = itemSize();
    const double w = size.width();
    const double count = double(itemLayers().size());
    const float margin =
        std::floor(float(TRVCoverFlowViewHorizontalMargin + (scrollWidth - count * w - (count - 1) * w / 10) * 0.5));
    return float(margin + m_selectionIndex * (w + w / 10) - 0.5 * scrollWidth + 0.5 * w);
}

// Builds one tile showing the placeholder and appends it. The caller still has to set the
// represented object.
std::shared_ptr<Layer> TRVCoverFlowView::insertLayerInScrollLayer()
{
    const QSizeF size = itemSize();
    const double w = size.width();
    const double h = size.height();
    const QImage placeholder = placeholderImage();

    auto itemLayer = Layer::layer();
    itemLayer->setBounds(QRectF(0, 0, w, h));
    QMatrix4x4 perspective;
    // Makes depth visible by dividing by 1 - z / 420: a point 42 nearer to the viewer is divided
    // by 0.9 and looks about 11 percent larger. As a sublayer transform it acts on the image and
    // its reflection but not on the tile's own frame.
    perspective(3, 2) = float(-1 / perspectiveDistance);
    itemLayer->setSublayerTransform(perspective);
    // A provisional index; refreshLayer() and setContent() replace it with the object's place in
    // the content.
    itemLayer->setValueForKey(qint64(itemLayers().size()), indexKey);
    itemLayer->setValueForKey(false, hasImageKey);

    auto imageLayer = Layer::layer();
    imageLayer->setName(QStringLiteral("image"));
    imageLayer->setBounds(QRectF(0, 0, w, h));
    imageLayer->setPosition(QPointF(w / 2, h / 2));
    imageLayer->setContents(placeholder);

    auto reflectionLayer = Layer::layer();
    reflectionLayer->setName(QStringLiteral("reflection"));
    reflectionLayer->setFrame(QRectF(0, -h, w, h));
    QMatrix4x4 mirror;
    mirror.scale(1, -1, 1);
    reflectionLayer->setTransform(mirror);
    reflectionLayer->setContents(placeholder);

    auto shadeLayer = Layer::layer();
    // Slightly larger than the reflection, so that no bright edge shows at its sides.
    shadeLayer->setFrame(QRectF(-1, 0, w + 2, h + 2));
    shadeLayer->setContents(m_shadowImage);
    shadeLayer->setAutoresizingMask(Layer::WidthSizable | Layer::HeightSizable);

    reflectionLayer->addSublayer(shadeLayer);
    // Hanging the reflection from the image makes it tilt along with it.
    imageLayer->addSublayer(reflectionLayer);
    itemLayer->addSublayer(imageLayer);
    m_scrollLayer->addSublayer(itemLayer);
    return itemLayer;
}

QImage TRVCoverFlowView::placeholderImage() const
{
    std::lock_guard lock(m_placeholderMutex);
    return m_placeholderRef;
}

// Draws the placeholder in the tile's proportions at a fixed height, publishes it under the lock
// and hands it to the tiles that show no image of their own. It has to run again when the
// proportions change.
void TRVCoverFlowView::recachePlaceholder()
{
    const QSizeF size = itemSize();
    const double placeholderHeight = TRVCoverFlowViewPlaceholderHeight;
    const double placeholderWidth = size.width() * placeholderHeight / size.height();
    QImage placeholder = newBitmap(QSizeF(placeholderWidth, placeholderHeight));
    {
        // Drawn y-down: the top edge is at y 0.
        QPainter painter(&placeholder);
        const QRectF whole(0, 0, placeholder.width(), placeholder.height());
        Gradient(std::vector<PlatformColor>{PlatformColor::white(0.15), PlatformColor::white(0.0)})
            .drawInRectRelativeCenterPosition(painter, whole, QPointF(0, -1));
        painter.fillRect(QRectF(0, 0, whole.width(), placeholderBandHeight), QColor::fromRgbF(0.3f, 0.3f, 0.3f));
        painter.fillRect(QRectF(0, whole.height() - placeholderBandHeight, whole.width(), placeholderBandHeight),
                         QColor::fromRgbF(0.1f, 0.1f, 0.1f));
        const QImage& icon = m_placeholderIcon;
        if (!icon.isNull() && icon.height() > 0 && icon.width() > 0) {
            double iconHeight = whole.height() / 2;
            double iconWidth = iconHeight * icon.width() / icon.height();
            // An icon that comes out too wide is fitted by width instead. On a 100 by 100
            // placeholder, a 200 by 100 icon starts as 100 by 50, exceeds 66.6 and ends as 50 by
            // 25.
            if (iconWidth > 0.666 * whole.width()) {
                iconWidth = whole.width() / 2;
                iconHeight = iconWidth * icon.height() / icon.width();
            }
            QImage shape = newBitmap(QSizeF(iconWidth, iconHeight));
            {
                QPainter iconPainter(&shape);
                const QRectF iconRect(0, 0, shape.width(), shape.height());
                Gradient(std::vector<PlatformColor>{PlatformColor::rgb(0.38, 0.4, 0.427),
                                                    PlatformColor::rgb(0.224, 0.255, 0.302)})
                    .drawInRect(iconPainter, iconRect, 90);
                // Uses the icon as a stencil: the gradient stays where the icon is opaque and
                // vanishes where it is transparent, so the icon's own colours do not matter.
                iconPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                iconPainter.setRenderHint(QPainter::SmoothPixmapTransform);
                iconPainter.drawImage(iconRect, icon);
            }
            painter.drawImage(QPointF((whole.width() - shape.width()) / 2, (whole.height() - shape.height()) / 2),
                              shape);
        }
    }
    // Copied only after the painter's block has closed, when the drawing is complete.
    const QImage published = TRVNSImage_Extension::imageRefCopy(placeholder);
    {
        std::lock_guard lock(m_placeholderMutex);
        m_placeholderRef = published;
    }
    for (const auto& itemLayer : itemLayers()) {
        if (itemLayer->valueForKey(hasImageKey).toBool())
            continue;
        imageLayerOf(*itemLayer)->setContents(published);
        reflectionLayerOf(*itemLayer)->setContents(published);
    }
}

// The tile's rectangle in the root layer's y-up coordinates, including its tilt but not its
// reflection. It is empty for an index out of range or an object without a tile.
QRectF TRVCoverFlowView::rectForItemAtIndex(qint64 index) const
{
    if (index < 0 || index >= m_content.size())
        return {};
    const auto itemLayer = layerForObject(m_content.at(index));
    if (!itemLayer)
        return {};
    const auto imageLayer = imageLayerOf(*itemLayer);
    return imageLayer->convertRectToLayer(imageLayer->bounds(), layer().get());
}

// Tries the selection first, then the tiles to its left and then those to its right, each going
// outwards, so that of two overlapping tiles on one side the nearer wins. With 2 selected out of 5
// the order is 2, 1, 0, 3, 4. The half-open test means an empty rectangle is never hit.
qint64 TRVCoverFlowView::indexOfItemAtPoint(QPointF point) const
{
    const qint64 count = m_content.size();
    const auto contains = [point](const QRectF& rect) {
        return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
            && point.y() < rect.bottom();
    };
    std::vector<qint64> order;
    if (m_selectionIndex >= 0 && m_selectionIndex < count)
        order.push_back(m_selectionIndex);
    // The selection can lie beyond the content after it has shrunk. Clamping keeps the indices
    // valid: a selection of 7 with 3 items gives 2, 1, 0.
    for (qint64 index = std::min(m_selectionIndex, count) - 1; index >= 0; --index)
        order.push_back(index);
    for (qint64 index = std::max<qint64>(m_selectionIndex + 1, 0); index < count; ++index)
        order.push_back(index);
    for (const qint64 index : order) {
        if (contains(rectForItemAtIndex(index)))
            return index;
    }
    return notFound;
}

// Content and images

std::shared_ptr<Layer> TRVCoverFlowView::layerForObject(const QVariant& object) const
{
    // Objects are compared by value and the first match wins, so the content is expected to hold
    // distinct objects.
    for (const auto& itemLayer : itemLayers()) {
        if (itemLayer->valueForKey(representedObjectKey) == object)
            return itemLayer;
    }
    return nullptr;
}

// Objects without key-value support are passed over; their tiles load once but do not follow later
// changes. Callers make sure that the key path is not empty.
void TRVCoverFlowView::observeObject(const QVariant& object)
{
    if (KeyValueCoding* observed = kvcObject(object))
        observed->addObserver(this, m_imageKeyPath, 0, &TRVCoverFlowViewImagePathContext);
}

void TRVCoverFlowView::stopObservingObject(const QVariant& object)
{
    if (m_imageKeyPath.isEmpty())
        return;
    if (KeyValueCoding* observed = kvcObject(object))
        observed->removeObserver(this, m_imageKeyPath, &TRVCoverFlowViewImagePathContext);
}

// Keeps the tiles of objects that stay, so their images need not load again. Going from A, B, C to
// B, D adds a tile for D, removes those of A and C, and renumbers B to 0 and D to 1.
void TRVCoverFlowView::setContent(const QVariantList& content)
{
    if (content == m_content)
        return;
    const QVariantList oldContent = m_content;
    // Observers hear of the new content before the tiles have been matched to it, so a tile for a
    // new object cannot be found yet at that moment.
    willChangeValueForKey(contentKey);
    m_content = content;
    didChangeValueForKey(contentKey);

    for (const QVariant& object : content) {
        if (oldContent.contains(object))
            continue;
        // refreshLayer() looks the object up in m_content, so the new content must already be in
        // place and the represented object set first.
        const auto itemLayer = insertLayerInScrollLayer();
        itemLayer->setValueForKey(object, representedObjectKey);
        if (!m_imageKeyPath.isEmpty())
            observeObject(object);
        refreshLayer(itemLayer);
    }
    for (const QVariant& object : oldContent) {
        if (content.contains(object))
            continue;
        const auto itemLayer = layerForObject(object);
        if (!itemLayer)
            continue;
        // Goes before the removal, as the final loop of the destructor reaches only tiles still in
        // the scroll layer.
        stopObservingObject(object);
        itemLayer->removeFromSuperlayer();
    }
    // Numbers all the tiles again, since insertions and removals also move the objects that
    // stayed.
    for (const auto& itemLayer : itemLayers())
        itemLayer->setValueForKey(qint64(m_content.indexOf(itemLayer->valueForKey(representedObjectKey))), indexKey);
    // One step fewer than there are tiles, as the steps lie between them. This precedes the
    // selection, which places the knob using the new count.
    m_scroller->setNumberOfIncrements(m_content.isEmpty() ? 0u : unsigned(m_content.size() - 1));
    setSelectionIndex(m_selectionIndex);
}

void TRVCoverFlowView::setImageKeyPath(const QString& keyPath)
{
    if (!m_imageKeyPath.isEmpty()) {
        // Observers have to be removed under the old path, which stopObservingObject() reads from
        // the member, so this comes before the member changes.
        for (const auto& itemLayer : itemLayers())
            stopObservingObject(itemLayer->valueForKey(representedObjectKey));
        m_imageKeyPath.clear();
    }
    m_imageKeyPath = keyPath;
    for (const auto& itemLayer : itemLayers()) {
        if (!m_imageKeyPath.isEmpty())
            observeObject(itemLayer->valueForKey(representedObjectKey));
        refreshLayer(itemLayer);
    }
}

void TRVCoverFlowView::observeValueForKeyPath(const QString&, KeyValueCoding* object, const KeyValueChange&,
                                              void* context)
{
    if (context != &TRVCoverFlowViewImagePathContext || !object)
        return;
    // Finds the tile by the identity of the changed object and reloads that one alone.
    for (const auto& itemLayer : itemLayers()) {
        if (kvcObject(itemLayer->valueForKey(representedObjectKey)) == object) {
            refreshLayer(itemLayer);
            return;
        }
    }
}

// Starts a fresh load for one tile. Until the result arrives the tile keeps what it shows, but it
// counts as having no image, so a redrawn placeholder may replace its contents.
void TRVCoverFlowView::refreshLayer(const std::shared_ptr<Layer>& itemLayer)
{
    if (!itemLayer)
        return;
    const QVariant object = itemLayer->valueForKey(representedObjectKey);
    const qsizetype index = m_content.indexOf(object);
    itemLayer->setValueForKey(index < 0 ? notFound : qint64(index), indexKey);
    itemLayer->setValueForKey(false, hasImageKey);
    // A newer refresh makes the results of older loads of this tile stale.
    const quint64 generation = ++m_loadGeneration;
    itemLayer->setValueForKey(generation, generationKey);

    const QString keyPath = m_imageKeyPath;
    // The load holds copies of the object and path and only weak references to the tile and view.
    // Both may disappear while it runs, and the main thread checks for that before using them.
    const std::weak_ptr<Layer> weakLayer = itemLayer;
    QPointer<TRVCoverFlowView> view(this);
    m_imageLoadQueue->addOperation([view, weakLayer, generation, object, keyPath] {
        std::optional<std::optional<QImage>> image = produceImage(object, keyPath);
        // Layers are written on the main thread only.
        Dispatch::runOnMainThread(
            [view, weakLayer, generation, image = std::move(image)] {
                if (view && image)
                    view->applyLoadedImage(weakLayer, generation, *image);
                else if (view)
                    view->applyLoadedImage(weakLayer, generation, std::nullopt);
            },
            false);
    });
}

void TRVCoverFlowView::applyLoadedImage(const std::weak_ptr<Layer>& weakLayer, quint64 generation,
                                        std::optional<QImage> image)
{
    const auto itemLayer = weakLayer.lock();
    if (!itemLayer || itemLayer->valueForKey(generationKey).toULongLong() != generation)
        return;
    const auto imageLayer = imageLayerOf(*itemLayer);
    const auto reflectionLayer = reflectionLayerOf(*itemLayer);
    if (!image) {
        // A value that cannot be shown leaves the tile as it was.
        itemLayer->setValueForKey(false, hasImageKey);
        return;
    }
    const bool hasImage = !image->isNull();
    const QImage contents = hasImage ? *image : placeholderImage();
    itemLayer->setValueForKey(hasImage, hasImageKey);
    // Both layers get the same bitmap; the reflection's own transform turns it over.
    for (const auto& target : {imageLayer, reflectionLayer}) {
        target->setContents(contents);
        target->setBackgroundColor(QColor());
    }
}

// Takes two steps because a finished load has only posted its result. The posted events must then
// be delivered before the tiles show their images. Call it on the main thread.
void TRVCoverFlowView::waitForImageLoads()
{
    m_imageLoadQueue->waitUntilAllOperationsAreFinished();
    QCoreApplication::sendPostedEvents();   // the loaded images, handed to this thread
}

// Selection

void TRVCoverFlowView::setSelectionIndex(qint64 index)
{
    // An index out of range is ignored, not clamped, and with no tiles nothing happens at all.
    if (index < 0 || index >= qint64(itemLayers().size()))
        return;
    // Set before any layer changes so that the whole move runs at this speed: 2.1 seconds with
    // Shift or Caps Lock, otherwise 0.7.
    Transaction::setValueForKey(movesSlowly() ? shiftMoveDuration : moveDuration, Transaction::animationDurationKey);
    willChangeValueForKey(selectionIndexKey);
    m_selectionIndex = index;
    didChangeValueForKey(selectionIndexKey);
    // The tiles must be in their new places before the next lines read the selected tile's frame
    // and the scroll position.
    refreshLayers();
    const auto selected = layerForObject(m_content.value(index));
    m_scrollLayer->scrollToPoint(QPointF(positionOfSelectedItem(), selected ? selected->frame().y() : 0));
    m_scroller->setIntegerValue(index);
}

QVariant TRVCoverFlowView::selectedObject() const
{
    if (m_content.isEmpty() || m_selectionIndex < 0 || m_selectionIndex >= m_content.size())
        return {};
    return m_content.at(m_selectionIndex);
}

// Takes the same route as user input, so a bound model learns of the change. An unknown object
// leaves the selection as it is.
void TRVCoverFlowView::setSelectedObject(const QVariant& object)
{
    const qsizetype index = m_content.indexOf(object);
    if (index < 0) {
        qWarning().noquote()
            << "[TRVCoverFlowView setSelectedObject:] -- The view does not contain the specified object.";
        return;
    }
    setUserSelectionIndex(index);
}

// Clamps the index, so stepping past either end stays on the last tile there. With a binding, only
// the model is written to: the view moves when the model reports the new value, and a model that
// refuses it leaves the selection unchanged.
void TRVCoverFlowView::setUserSelectionIndex(qint64 index)
{
    if (index < 0)
        index = 0;
    else if (index >= m_content.size())
        index = m_content.size() - 1;
    if (const std::optional<TRVBindingInfo> info = m_bindings.infoForBinding(selectionIndexKey)) {
        try {
            KeyValue::setValueForKey(info->observedObject, index, info->observedKeyPath);
        } catch (const PlatformException& exception) {
            qWarning().noquote() << exception.reason();
        }
        return;
    }
    setSelectionIndex(index);
}

// Lets observers of selectedObject, such as the accessory controller's binding, follow each change
// of the index.
QStringList TRVCoverFlowView::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    return key == selectedObjectKey ? QStringList{selectionIndexKey} : QStringList{};
}

bool TRVCoverFlowView::automaticallyNotifiesObserversForKey(const QString& key) const
{
    // These setters notify themselves.
    return key != contentKey && key != selectionIndexKey;
}

// Only the content and the selection index can be bound; other names are ignored.
void TRVCoverFlowView::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath)
{
    if (binding != contentKey && binding != selectionIndexKey)
        return;
    m_bindings.bind(binding, observedObject, keyPath);
}

void TRVCoverFlowView::unbind(const QString& binding)
{
    m_bindings.unbind(binding);
}

std::optional<TRVBindingInfo> TRVCoverFlowView::infoForBinding(const QString& binding) const
{
    return m_bindings.infoForBinding(binding);
}

// Accessory controller

void TRVCoverFlowView::setAccessoryController(TRVViewController* controller)
{
    if (controller == m_accessoryController)
        return;
    if (m_accessoryController) {
        // Undoes the steps below for the old controller. Its view is detached and not deleted, so
        // this widget will not destroy it as a child.
        TRVViewController* old = m_accessoryController;
        if (old->isViewLoaded()) {
            old->view()->hide();
            old->view()->setParent(nullptr);
        }
        old->bindings().unbind(representedObjectKey);
        m_accessoryController = nullptr;
        // Takes the old controller out of the responder chain. A chain of view, old controller, R
        // becomes view, R before the new controller is put in between.
        m_nextResponder = old->nextResponder();
    }
    if (controller) {
        m_accessoryController = controller;
        QWidget* accessory = controller->view();
        accessory->setParent(this);
        // Needed because QWidget::setParent() hides the widget it moves.
        accessory->show();
        controller->setNextResponder(m_nextResponder);
        m_nextResponder = controller;
        controller->bindings().bind(representedObjectKey, kvcVariant(selfReference()), selectedObjectKey);
    }
    // The accessory's height counts in both the tile size and the container's position, so
    // everything is laid out again, also after a removal.
    resizeSubviewsWithOldSize(size());
}

// Input

Qt::KeyboardModifiers TRVCoverFlowView::currentModifiers() const
{
    // While an event is handled its own modifiers apply, which may differ from the keyboard's
    // state by then. Outside of event handling the application's state is used.
    return m_eventModifiers ? *m_eventModifiers : QGuiApplication::keyboardModifiers();
}

// Caps Lock is known only from the latest key event seen here, because Qt's modifiers do not
// report it.
bool TRVCoverFlowView::movesSlowly() const
{
    return currentModifiers().testFlag(Qt::ShiftModifier) || m_isCapsLockOn;
}

void TRVCoverFlowView::noteCapsLockOfKeyEvent(const QKeyEvent& event)
{
    const bool isLocked = event.nativeModifiers() & coverFlowCapsLockMask;
    // The Caps Lock key's own event carries the state before it toggles the lock.
    if (event.key() == Qt::Key_CapsLock)
        m_isCapsLockOn = event.type() == QEvent::KeyPress ? !isLocked : m_isCapsLockOn;
    else
        m_isCapsLockOn = isLocked;
}

void TRVCoverFlowView::sendAction()
{
    if (m_target && m_action)
        m_action(m_target, this);
}

void TRVCoverFlowView::keyPressEvent(QKeyEvent* event)
{
    noteCapsLockOfKeyEvent(*event);
    m_eventModifiers = event->modifiers();
    // Clears the stored modifiers on every way out, including the early returns, so that a later
    // change from code does not move at a stale speed.
    const auto done = qScopeGuard([this] { m_eventModifiers.reset(); });
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_target && m_action) {
            sendAction();
            return;
        }
        // Without a target and action, Return is passed on like any other unhandled key.
        break;
    case Qt::Key_Left: setUserSelectionIndex(m_selectionIndex - 1); return;
    case Qt::Key_Right: setUserSelectionIndex(m_selectionIndex + 1); return;
    default: break;
    }
    // Up the responder chain: the next responder first, else the parent widget.
    event->ignore();
    if (m_nextResponder) {
        // The event counts as handled unless the responder ignores it, in which case Qt offers it
        // to the parent widget.
        event->accept();
        QCoreApplication::sendEvent(m_nextResponder, event);
    }
}

void TRVCoverFlowView::keyReleaseEvent(QKeyEvent* event)
{
    noteCapsLockOfKeyEvent(*event);
    LayerHostWidget::keyReleaseEvent(event);
}

void TRVCoverFlowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        LayerHostWidget::mousePressEvent(event);
        return;
    }
    m_eventModifiers = event->modifiers();
    const auto done = qScopeGuard([this] { m_eventModifiers.reset(); });
    // Turned into y-up coordinates for the hit test: in a view 300 high, a click at y 40 becomes
    // 260.
    const QPointF point(event->position().x(), height() - event->position().y());
    const qint64 index = indexOfItemAtPoint(point);
    if (index != notFound)
        setUserSelectionIndex(index);
}

void TRVCoverFlowView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    sendAction();
    // Qt sends a double click in place of the second press, so the press handling is called by
    // hand. The first press has already been delivered, so the action normally finds the clicked
    // tile selected.
    mousePressEvent(event);
}

// Moves one tile per call however large the delta is. Vertical movement has priority, and the
// horizontal one counts only when the vertical stays within the threshold. A positive delta goes
// to the previous tile.
void TRVCoverFlowView::scrollWheel(QPointF delta)
{
    if (std::abs(delta.y()) > TRVCoverFlowScrollMinimumDeltaThreshold)
        setUserSelectionIndex(delta.y() > 0 ? m_selectionIndex - 1 : m_selectionIndex + 1);
    else if (std::abs(delta.x()) > TRVCoverFlowScrollMinimumDeltaThreshold)
        setUserSelectionIndex(delta.x() > 0 ? m_selectionIndex - 1 : m_selectionIndex + 1);
}

void TRVCoverFlowView::wheelEvent(QWheelEvent* event)
{
    m_eventModifiers = event->modifiers();
    const auto done = qScopeGuard([this] { m_eventModifiers.reset(); });
    // One notch of a wheel (120 eighths of a degree) is one line.
    scrollWheel(QPointF(event->angleDelta()) / 120.0);
    // Accepted even when the movement was too small to count, so that a surrounding scroll area
    // does not scroll instead.
    event->accept();
}

// Arrow clicks step from the view's own selection and ignore the scroller's value; only a dragged
// knob is read for its step. Other parts do nothing.
void TRVCoverFlowView::scrollerChanged()
{
    switch (m_scroller->hitPart()) {
    case Scroller::IncrementLine: setUserSelectionIndex(m_selectionIndex + 1); break;
    case Scroller::DecrementLine: setUserSelectionIndex(m_selectionIndex - 1); break;
    case Scroller::Knob: setUserSelectionIndex(m_scroller->integerValue()); break;
    default: break;
    }
}
