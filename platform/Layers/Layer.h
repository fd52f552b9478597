#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;
class Layer;

// Drops the depth of a sublayer's transform: sublayers are drawn flat into their parent's plane.
inline QMatrix4x4 layerFlattening()
{
    QMatrix4x4 flatten;
    flatten(2, 2) = 0;
    return flatten;
}

// Lays out the sublayers of a layer in place of its own layout.
class LayerLayoutDelegate
{
public:
    virtual ~LayerLayoutDelegate() = default;
    virtual void layoutSublayersOfLayer(Layer* layer) = 0;
};

// One edge, centre or size of a layer set from one of its superlayer: source × scale + offset.
struct LayerConstraint
{
    enum Attribute { MinX, MidX, MaxX, Width, MinY, MidY, MaxY, Height };

    Attribute attribute = MinX;
    Attribute sourceAttribute = MinX;
    double scale = 1;
    double offset = 0;
};

// A node of a small layer tree drawn with QPainter (LayerHostWidget). Geometry is y-up: a layer's
// position is where the centre of its bounds lies in its superlayer's coordinates, its transform
// turns it about that centre and its z position moves it towards the viewer before the superlayer's
// sublayer transform (a perspective, typically) applies about the superlayer's centre. Sublayers
// draw in order of z position, then of insertion. Contents are stretched over the bounds.
//
// Changes of bounds, position, transform and z position animate implicitly over the current
// transaction's duration unless its actions are disabled; the values read back are always the
// set ones, the host draws the moving ones. Layers are written on the main thread only.
class Layer : public std::enable_shared_from_this<Layer>
{
public:
    enum AutoresizingMask : unsigned {
        NotSizable = 0,
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32,
    };

    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds);
    QPointF position() const { return m_position; }
    void setPosition(QPointF position);
    // The anchor is the centre of the bounds.
    static QPointF anchorPoint() { return {0.5, 0.5}; }
    // The bounding box of the transformed bounds in the superlayer; setting it keeps the bounds'
    // origin and sets their size and the position.
    QRectF frame() const;
    void setFrame(const QRectF& frame);

    QMatrix4x4 transform() const { return m_transform; }
    void setTransform(const QMatrix4x4& transform);
    QMatrix4x4 sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const QMatrix4x4& transform);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double zPosition);

    QImage contents() const { return m_contents; }
    void setContents(const QImage& contents);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);

    // Values stored on the layer under any key.
    QVariant valueForKey(const QString& key) const { return m_values.value(key); }
    void setValueForKey(const QVariant& value, const QString& key) { m_values.insert(key, value); }

    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    // Applied by a superlayer that lays out by constraints.
    const std::vector<LayerConstraint>& constraints() const { return m_constraints; }
    void setConstraints(std::vector<LayerConstraint> constraints);
    void addConstraint(const LayerConstraint& constraint);
    bool usesConstraintLayout() const { return m_usesConstraintLayout; }
    void setUsesConstraintLayout(bool uses);
    // Not owned; lays out the sublayers instead of the constraints.
    LayerLayoutDelegate* layoutDelegate() const { return m_layoutDelegate; }
    void setLayoutDelegate(LayerLayoutDelegate* delegate) { m_layoutDelegate = delegate; }

    Layer* superlayer() const { return m_superlayer; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void removeFromSuperlayer();
    // The topmost ancestor (this layer when it has none).
    Layer* rootLayer();

    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this layer when marked, then its sublayers, down the tree.
    void layoutIfNeeded();
    // Constraints or the delegate, at once.
    virtual void layoutSublayers();

    // Maps a point of this layer's coordinates into an ancestor's (nullptr: the root layer's),
    // as a homogeneous 4-vector. The matrix applies layer by layer, each flattened onto its
    // superlayer's plane.
    QMatrix4x4 matrixToAncestor(const Layer* ancestor) const;
    // The rectangle's corners projected into the ancestor, as their bounding box.
    QRectF convertRectToLayer(const QRectF& rect, const Layer* ancestor) const;
    // This layer's coordinates to its superlayer's, from the given values.
    static QMatrix4x4 matrixToSuperlayer(const QRectF& bounds, QPointF position, double zPosition,
                                         const QMatrix4x4& transform, const Layer* superlayer, bool presented);

    // The values the host draws: the set ones, or where an animation towards them has got to.
    struct Geometry
    {
        QRectF bounds;
        QPointF position;
        double zPosition = 0;
        QMatrix4x4 transform;
        QMatrix4x4 sublayerTransform;
    };
    Geometry presentation() const { return m_presented; }
    bool isAnimating() const { return m_animation != nullptr; }

    // The root's callback, called when anything in the tree needs drawing again.
    void setDisplayCallback(std::function<void()> callback) { m_displayCallback = std::move(callback); }
    void setNeedsDisplay();

private:
    Geometry modelGeometry() const;
    void geometryChanged(const Geometry& before);
    void resizeSublayersWithOldSize(QSizeF oldSize);
    void applyConstraints(Layer& sublayer) const;

    QString m_name;
    QRectF m_bounds;
    QPointF m_position;
    QMatrix4x4 m_transform;
    QMatrix4x4 m_sublayerTransform;
    double m_zPosition = 0;
    QImage m_contents;
    QColor m_backgroundColor;
    bool m_masksToBounds = false;
    bool m_hidden = false;
    QHash<QString, QVariant> m_values;
    unsigned m_autoresizingMask = NotSizable;
    std::vector<LayerConstraint> m_constraints;
    bool m_usesConstraintLayout = false;
    LayerLayoutDelegate* m_layoutDelegate = nullptr;
    Layer* m_superlayer = nullptr;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    bool m_needsLayout = false;
    Geometry m_presented;
    Geometry m_animationStart;
    QVariantAnimation* m_animation = nullptr;
    std::function<void()> m_displayCallback;
};

// A layer whose bounds origin is the visible part of its content, moved by scrollToPoint. It masks
// its sublayers to its bounds, so that content scrolled out of view is not drawn.
class ScrollLayer : public Layer
{
public:
    enum ScrollMode { ScrollNone = 0, ScrollVertically = 1, ScrollHorizontally = 2, ScrollBoth = 3 };

    ScrollLayer() { setMasksToBounds(true); }

    static std::shared_ptr<ScrollLayer> layer() { return std::make_shared<ScrollLayer>(); }

    ScrollMode scrollMode() const { return m_scrollMode; }
    void setScrollMode(ScrollMode mode) { m_scrollMode = mode; }
    // Moves the bounds origin to the point along the directions the mode allows.
    void scrollToPoint(QPointF point);

private:
    ScrollMode m_scrollMode = ScrollBoth;
};
