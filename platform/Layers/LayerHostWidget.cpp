/*
 * Shows a layer tree in a widget, flipping its y-up coordinates to the device. A paint first fits
 * the root to the widget and lays the tree out, then draws each layer before its sublayers from
 * the presented geometry. The callback set on the root asks for repaints and, being connected only
 * while the widget is shown, also lets changes animate just then.
 */
#include "Layers/LayerHostWidget.h"

#include <QPainter>
#include <QVector4D>

#include <algorithm>

namespace {

// Whether every corner of the bounds lies in front of the viewer.
bool isInFront(const QMatrix4x4& matrix, const QRectF& bounds)
{
    for (const QPointF corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()}) {
        // At or behind the viewer the division by w gives no usable point, so one such corner
        // leaves out the layer and, through drawLayer, its sublayers.
        if (matrix.map(QVector4D(float(corner.x()), float(corner.y()), 0, 1)).w() <= 0)
            return false;
    }
    return true;
}

void drawLayer(QPainter& painter, const Layer& layer, const QMatrix4x4& toRoot, const QTransform& rootToDevice)
{
    if (layer.isHidden())
        return;
    const Layer::Geometry geometry = layer.presentation();
    const QRectF bounds = geometry.bounds;
    if (!isInFront(toRoot, bounds))
        return;
    // Keeps this layer's transform and clip from its siblings. QTransform products apply from left
    // to right, so the map to the root comes first, the reverse of the QMatrix4x4 product below.
    painter.save();
    // The exact projective map of the layer's plane.
    painter.setTransform(toRoot.toTransform(0) * rootToDevice);
    if (layer.backgroundColor().isValid())
        painter.fillRect(bounds, layer.backgroundColor());
    if (!layer.contents().isNull()) {
        // Images are stored top row first; the layer's y axis points up.
        painter.save();
        // Sends y to top + bottom - y, which maps the bounds onto themselves upside down: with top
        // 10 and bottom 60, 10 becomes 60.
        painter.translate(0, bounds.top() + bounds.bottom());
        painter.scale(1, -1);
        painter.drawImage(bounds, layer.contents());
        painter.restore();
    }
    // Intersecting keeps the clips of masking superlayers in force.
    if (layer.masksToBounds())
        painter.setClipRect(bounds, Qt::IntersectClip);

    std::vector<const Layer*> order;
    for (const auto& sublayer : layer.sublayers())
        order.push_back(sublayer.get());
    std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) {
        return a->presentation().zPosition < b->presentation().zPosition;
    });
    for (const Layer* sublayer : order) {
        const Layer::Geometry child = sublayer->presentation();
        const QMatrix4x4 step =
            Layer::matrixToSuperlayer(child.bounds, child.position, child.zPosition, child.transform, &layer, true);
        drawLayer(painter, *sublayer, toRoot * layerFlattening() * step, rootToDevice);
    }
    painter.restore();
}

} // namespace

LayerHostWidget::LayerHostWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LayerHostWidget::~LayerHostWidget()
{
    if (m_layer)
        m_layer->setDisplayCallback({});
}

void LayerHostWidget::setLayer(std::shared_ptr<Layer> layer)
{
    // The old layer may live on elsewhere and must stop calling this widget.
    if (m_layer)
        m_layer->setDisplayCallback({});
    m_layer = std::move(layer);
    if (m_layer) {
        matchRootToSize();
        connectDisplay(isVisible());
    }
    update();
}

void LayerHostWidget::connectDisplay(bool onScreen)
{
    if (!m_layer)
        return;
    if (!onScreen) {
        m_layer->setDisplayCallback({});
        return;
    }
    m_layer->setDisplayCallback([this] {
        // Layout during a paint can change geometry and call back here; the paint under way
        // already draws the result.
        if (!m_isPainting)
            update();
    });
}

void LayerHostWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    connectDisplay(true);
}

void LayerHostWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    connectDisplay(false);
}

void LayerHostWidget::layoutLayersNow()
{
    if (!m_layer)
        return;
    matchRootToSize();
    m_layer->layoutIfNeeded();
}

void LayerHostWidget::matchRootToSize()
{
    // Keeps the bounds origin, so a scrolled root stays scrolled.
    const QRectF bounds(m_layer->bounds().topLeft(), QSizeF(width(), height()));
    m_layer->setBounds(bounds);
    m_layer->setPosition(QPointF(width() / 2.0, height() / 2.0));
}

void LayerHostWidget::renderLayerTree(QPainter& painter, const Layer& root, double height)
{
    const QRectF bounds = root.presentation().bounds;
    QTransform rootToDevice;
    // These apply to a point from last to first: origin to zero, y flipped, then down by the
    // height. With height 100, an offset of 0 lands on 100 and 100 on 0. The root's own position
    // and transform take no part.
    rootToDevice.translate(0, height);
    rootToDevice.scale(1, -1);
    rootToDevice.translate(-bounds.x(), -bounds.y());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawLayer(painter, root, QMatrix4x4(), rootToDevice * painter.transform());
}

void LayerHostWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_layer) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    m_isPainting = true;
    layoutLayersNow();
    renderLayerTree(painter, *m_layer, height());
    m_isPainting = false;
}

void LayerHostWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_layer)
        matchRootToSize();
}
