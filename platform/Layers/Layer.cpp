/*
 * Keeps a tree of layers with two sets of geometry: the set values, and the presented ones that
 * are drawn. The geometry setters store a changed value and call geometryChanged, which either
 * copies the set values to the presented ones or starts an animation towards them. A size change
 * also resizes the sublayers by their masks and marks the layer for layout, which runs later from
 * layoutIfNeeded, superlayers before sublayers. Requests to draw climb to the root, whose callback
 * is both the way to the host and a condition for animating.
 */
#include "Layers/Layer.h"

#include "Layers/Transaction.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QThread>
#include <QVariantAnimation>
#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

double interpolate(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

double attributeValue(const QRectF& rect, LayerConstraint::Attribute attribute)
{
    switch (attribute) {
    case LayerConstraint::MinX: return rect.left();
    case LayerConstraint::MidX: return rect.center().x();
    case LayerConstraint::MaxX: return rect.right();
    case LayerConstraint::Width: return rect.width();
    case LayerConstraint::MinY: return rect.top();
    case LayerConstraint::MidY: return rect.center().y();
    case LayerConstraint::MaxY: return rect.bottom();
    case LayerConstraint::Height: return rect.height();
    }
    return 0;
}

// One axis of a frame from the edges, centre and length the constraints give; what they leave
// open keeps its current value.
std::pair<double, double> resolveAxis(std::optional<double> minimum, std::optional<double> middle,
                                      std::optional<double> maximum, std::optional<double> length,
                                      double currentMinimum, double currentLength)
{
    // A given length wins over one worked out from two positions: with minimum 10, maximum 110 and
    // length 40 the maximum is ignored. Without a length, middle 50 and maximum 80 give a size of
    // 2 × (80 - 50) = 60, and below a start of 80 - 60 = 20.
    double size = currentLength;
    if (length)
        size = *length;
    else if (minimum && maximum)
        size = *maximum - *minimum;
    else if (minimum && middle)
        size = 2 * (*middle - *minimum);
    else if (middle && maximum)
        size = 2 * (*maximum - *middle);
    double start = currentMinimum;
    if (minimum)
        start = *minimum;
    else if (maximum)
        start = *maximum - size;
    else if (middle)
        start = *middle - size / 2;
    return {start, size};
}

// The bounding box of the rectangle's corners mapped through the matrix and divided by w.
QRectF projectedBoundingBox(const QMatrix4x4& matrix, const QRectF& rect)
{
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const QVector4D mapped = matrix.map(QVector4D(float(corner.x()), float(corner.y()), 0, 1));
        const double x = mapped.x() / mapped.w();
        const double y = mapped.y() / mapped.w();
        left = first ? x : std::min(left, x);
        right = first ? x : std::max(right, x);
        top = first ? y : std::min(top, y);
        bottom = first ? y : std::max(bottom, y);
        first = false;
    }
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace

Layer::Layer()
{
    m_presented = modelGeometry();
}

Layer::~Layer()
{
    // The animation's slots capture this layer, so it must not outlive it. Sublayers held
    // elsewhere live on and must not keep a pointer to a superlayer that is gone.
    delete m_animation;
    for (const auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

Layer::Geometry Layer::modelGeometry() const
{
    return Geometry{m_bounds, m_position, m_zPosition, m_transform, m_sublayerTransform};
}

void Layer::setBounds(const QRectF& bounds)
{
    if (bounds == m_bounds)
        return;
    const QSizeF oldSize = m_bounds.size();
    m_bounds = bounds;
    // The animation starts from what is drawn now, not from the old set value, so a change in the
    // middle of a move carries on without a jump.
    geometryChanged(m_presented);
    // Moving only the origin, as scrolling does, leaves the sublayers' frames alone. For a new
    // size the resize must come after m_bounds is stored, since it takes the difference from
    // there.
    if (oldSize != bounds.size()) {
        resizeSublayersWithOldSize(oldSize);
        setNeedsLayout();
    }
}

void Layer::setPosition(QPointF position)
{
    if (position == m_position)
        return;
    m_position = position;
    geometryChanged(m_presented);
}

QRectF Layer::frame() const
{
    // Without a transform the box follows directly from position and size. The other way passes no
    // superlayer and zero depth, so neither the z position nor the superlayer's sublayer transform
    // shows in the frame.
    if (m_transform.isIdentity())
        return QRectF(m_position - QPointF(m_bounds.width() / 2, m_bounds.height() / 2), m_bounds.size());
    const QMatrix4x4 matrix = matrixToSuperlayer(m_bounds, m_position, 0, m_transform, nullptr, false);
    return projectedBoundingBox(matrix, m_bounds);
}

void Layer::setFrame(const QRectF& frame)
{
    setBounds(QRectF(m_bounds.topLeft(), frame.size()));
    setPosition(frame.center());
}

void Layer::setTransform(const QMatrix4x4& transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    geometryChanged(m_presented);
}

void Layer::setSublayerTransform(const QMatrix4x4& transform)
{
    if (transform == m_sublayerTransform)
        return;
    m_sublayerTransform = transform;
    geometryChanged(m_presented);
}

void Layer::setZPosition(double zPosition)
{
    if (zPosition == m_zPosition)
        return;
    m_zPosition = zPosition;
    geometryChanged(m_presented);
}

void Layer::setContents(const QImage& contents)
{
    m_contents = contents;
    setNeedsDisplay();
}

void Layer::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    setNeedsDisplay();
}

void Layer::setMasksToBounds(bool masks)
{
    m_masksToBounds = masks;
    setNeedsDisplay();
}

void Layer::setHidden(bool hidden)
{
    m_hidden = hidden;
    setNeedsDisplay();
}

void Layer::setConstraints(std::vector<LayerConstraint> constraints)
{
    m_constraints = std::move(constraints);
    // The superlayer is the one that applies constraints, so the mark goes there. Without one
    // nothing is lost, as addSublayer marks the new superlayer.
    if (m_superlayer)
        m_superlayer->setNeedsLayout();
}

void Layer::addConstraint(const LayerConstraint& constraint)
{
    m_constraints.push_back(constraint);
    if (m_superlayer)
        m_superlayer->setNeedsLayout();
}

void Layer::setUsesConstraintLayout(bool uses)
{
    m_usesConstraintLayout = uses;
    setNeedsLayout();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer)
{
    Q_ASSERT(layer && layer.get() != this);
    // A layer sits in at most one list, so adding it again to the same superlayer moves it to the
    // end. The shared pointer passed in keeps it alive in between.
    layer->removeFromSuperlayer();
    layer->m_superlayer = this;
    m_sublayers.push_back(std::move(layer));
    setNeedsLayout();
}

void Layer::removeFromSuperlayer()
{
    Layer* superlayer = m_superlayer;
    if (!superlayer)
        return;
    // Keeps this layer alive until it has left the list.
    const std::shared_ptr<Layer> self = shared_from_this();
    auto& siblings = superlayer->m_sublayers;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    m_superlayer = nullptr;
    superlayer->setNeedsLayout();
}

Layer* Layer::rootLayer()
{
    Layer* layer = this;
    while (layer->m_superlayer)
        layer = layer->m_superlayer;
    return layer;
}

void Layer::setNeedsLayout()
{
    m_needsLayout = true;
    setNeedsDisplay();
}

void Layer::layoutIfNeeded()
{
    if (m_needsLayout) {
        // Cleared first, so that a mark set during the layout itself survives for the next pass.
        m_needsLayout = false;
        layoutSublayers();
    }
    // A sublayer's layout may change the list; walk a copy.
    const auto sublayers = m_sublayers;
    // Sublayers are visited whether or not this layer was marked, as a mark is not passed up the
    // tree. Sizes set by the layout above reach the sublayers' own layout in the same pass.
    for (const auto& sublayer : sublayers)
        sublayer->layoutIfNeeded();
}

void Layer::layoutSublayers()
{
    if (m_layoutDelegate) {
        m_layoutDelegate->layoutSublayersOfLayer(this);
        return;
    }
    if (!m_usesConstraintLayout)
        return;
    const auto sublayers = m_sublayers;
    for (const auto& sublayer : sublayers) {
        if (!sublayer->m_constraints.empty())
            applyConstraints(*sublayer);
    }
}

void Layer::applyConstraints(Layer& sublayer) const
{
    // One slot per attribute, indexed by the enum's order; of two constraints on the same
    // attribute the later wins. With bounds 200 wide, a Width taken from Width with scale 0.5 and
    // offset -10 gives 90.
    std::optional<double> values[8];
    for (const LayerConstraint& constraint : sublayer.m_constraints)
        values[constraint.attribute] =
            attributeValue(m_bounds, constraint.sourceAttribute) * constraint.scale + constraint.offset;
    const QRectF current = sublayer.frame();
    const auto [x, width] =
        resolveAxis(values[LayerConstraint::MinX], values[LayerConstraint::MidX], values[LayerConstraint::MaxX],
                    values[LayerConstraint::Width], current.x(), current.width());
    const auto [y, height] =
        resolveAxis(values[LayerConstraint::MinY], values[LayerConstraint::MidY], values[LayerConstraint::MaxY],
                    values[LayerConstraint::Height], current.y(), current.height());
    sublayer.setFrame(QRectF(x, y, std::max(0.0, width), std::max(0.0, height)));
}

void Layer::resizeSublayersWithOldSize(QSizeF oldSize)
{
    const double dx = m_bounds.width() - oldSize.width();
    const double dy = m_bounds.height() - oldSize.height();
    const auto sublayers = m_sublayers;
    for (const auto& sublayer : sublayers) {
        const unsigned mask = sublayer->m_autoresizingMask;
        if (mask == NotSizable)
            continue;
        QRectF frame = sublayer->frame();
        // The change is shared out among the flexible margins and length of each axis.
        const auto share = [](unsigned mask, unsigned low, unsigned length, unsigned high, double delta) {
            // Counts the flexible parts. A width growing by 30 with MinXMargin and WidthSizable
            // set moves the sublayer by 15 and widens it by 15; with MaxXMargin as well each part
            // gets 10, the last being the space left over. With none set neither branch divides,
            // so a count of zero does no harm.
            const int flexible = int(bool(mask & low)) + int(bool(mask & length)) + int(bool(mask & high));
            return std::pair{(mask & low) ? delta / flexible : 0.0, (mask & length) ? delta / flexible : 0.0};
        };
        const auto [moveX, growX] = share(mask, MinXMargin, WidthSizable, MaxXMargin, dx);
        const auto [moveY, growY] = share(mask, MinYMargin, HeightSizable, MaxYMargin, dy);
        frame.translate(moveX, moveY);
        frame.setSize(QSizeF(std::max(0.0, frame.width() + growX), std::max(0.0, frame.height() + growY)));
        sublayer->setFrame(frame);
    }
}

QMatrix4x4 Layer::matrixToSuperlayer(const QRectF& bounds, QPointF position, double zPosition,
                                     const QMatrix4x4& transform, const Layer* superlayer, bool presented)
{
    // Each call multiplies on the right, so a point meets the steps from last to first: off the
    // anchor, through the transform, to the position, then the sublayer transform about the
    // superlayer's centre. With identity transforms, bounds (0, 0, 100, 50) and position (200,
    // 100), the corner (0, 0) becomes (-50, -25) and then (150, 75).
    QMatrix4x4 matrix;
    if (superlayer) {
        const Geometry parent = presented ? superlayer->m_presented : superlayer->modelGeometry();
        if (!parent.sublayerTransform.isIdentity()) {
            const QPointF centre = parent.bounds.center();
            matrix.translate(float(centre.x()), float(centre.y()));
            matrix *= parent.sublayerTransform;
            matrix.translate(float(-centre.x()), float(-centre.y()));
        }
    }
    matrix.translate(float(position.x()), float(position.y()), float(zPosition));
    matrix *= transform;
    const QPointF anchor = bounds.center();
    matrix.translate(float(-anchor.x()), float(-anchor.y()));
    return matrix;
}

QMatrix4x4 Layer::matrixToAncestor(const Layer* ancestor) const
{
    QMatrix4x4 matrix;
    const Layer* layer = this;
    // An ancestor that is not above this layer is never met, so the walk ends at the root, as with
    // nullptr.
    while (layer != ancestor && layer->m_superlayer) {
        const QMatrix4x4 step = matrixToSuperlayer(layer->m_bounds, layer->m_position, layer->m_zPosition,
                                                   layer->m_transform, layer->m_superlayer, false);
        // The newest step goes on the left, as it applies after the ones below it. Flattening
        // follows each step, so depth counts within one superlayer and is not carried to the next.
        matrix = layerFlattening() * step * matrix;
        layer = layer->m_superlayer;
    }
    return matrix;
}

QRectF Layer::convertRectToLayer(const QRectF& rect, const Layer* ancestor) const
{
    return projectedBoundingBox(matrixToAncestor(ancestor), rect);
}

void Layer::setNeedsDisplay()
{
    Layer* root = rootLayer();
    if (root->m_displayCallback)
        root->m_displayCallback();
}

void Layer::geometryChanged(const Geometry& before)
{
    const Geometry model = modelGeometry();
    const double duration = Transaction::animationDuration();
    Layer* root = rootLayer();
    // Only a tree on screen animates; one being built or read without a window takes its values at once.
    const bool animates = root->m_displayCallback && !Transaction::disableActions() && duration > 0
        && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!animates) {
        // Taking all the set values at once also ends a move still running on this layer,
        // whichever property started it.
        delete m_animation;
        m_animation = nullptr;
        m_presented = model;
        setNeedsDisplay();
        return;
    }
    m_animationStart = before;
    if (!m_animation) {
        m_animation = new QVariantAnimation;
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        // The animation is also the context object, so deleting it cuts the connection. The target
        // is read afresh on each tick, so a reused animation heads for the latest set values.
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, m_animation, [this](const QVariant& value) {
            const double progress = value.toDouble();
            const Geometry target = modelGeometry();
            const Geometry& start = m_animationStart;
            m_presented.bounds = QRectF(interpolate(start.bounds.x(), target.bounds.x(), progress),
                                        interpolate(start.bounds.y(), target.bounds.y(), progress),
                                        interpolate(start.bounds.width(), target.bounds.width(), progress),
                                        interpolate(start.bounds.height(), target.bounds.height(), progress));
            m_presented.position = QPointF(interpolate(start.position.x(), target.position.x(), progress),
                                           interpolate(start.position.y(), target.position.y(), progress));
            m_presented.zPosition = interpolate(start.zPosition, target.zPosition, progress);
            m_presented.transform = start.transform * float(1 - progress) + target.transform * float(progress);
            m_presented.sublayerTransform = target.sublayerTransform;
            setNeedsDisplay();
        });
        QObject::connect(m_animation, &QVariantAnimation::finished, m_animation, [this] {
            m_presented = modelGeometry();
            // This runs inside the animation's own signal, so the deletion has to wait; clearing
            // the pointer now makes the next change build a new one.
            m_animation->deleteLater();
            m_animation = nullptr;
            setNeedsDisplay();
        });
    }
    // A running animation has to stop before start() can begin again from zero. Seconds become
    // milliseconds: 0.25 gives 250, and a duration that rounds to 0 is raised to 1.
    m_animation->stop();
    m_animation->setDuration(std::max(1, int(std::lround(duration * 1000))));
    m_animation->start();
}

void ScrollLayer::scrollToPoint(QPointF point)
{
    // The size stays as it is, so setBounds neither resizes sublayers nor marks layout. A
    // direction the mode leaves out keeps its origin.
    QRectF bounds = this->bounds();
    if (m_scrollMode & ScrollHorizontally)
        bounds.moveLeft(point.x());
    if (m_scrollMode & ScrollVertically)
        bounds.moveTop(point.y());
    setBounds(bounds);
}
