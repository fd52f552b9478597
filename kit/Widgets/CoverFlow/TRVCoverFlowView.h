#pragma once

#include "Bindings/Binding.h"
#include "KeyValueCoding/KeyValueObserving.h"
#include "Layers/Layer.h"
#include "Layers/LayerHostWidget.h"
#include "Windows/TRVViewController.h"

#include <QImage>
#include <QMatrix4x4>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

class OperationQueue;
class TRVCoverFlowScroller;

inline constexpr float TRVCoverFlowViewPlaceholderHeight = 600;
inline constexpr float TRVCoverFlowViewBottomMargin = 20;
inline constexpr float TRVCoverFlowViewHorizontalMargin = 12;
inline constexpr float TRVCoverFlowScrollerHorizontalMargin = 80;
inline constexpr float TRVCoverFlowScrollerVerticalSpacing = 16;
inline constexpr float TRVCoverFlowViewDefaultItemWidth = 140;
inline constexpr float TRVCoverFlowViewDefaultItemHeight = 100;
inline constexpr float TRVCoverFlowScrollMinimumDeltaThreshold = 0.4f;
inline constexpr float TRVCoverFlowViewPerspectiveCenterPosition = 100;
inline constexpr float TRVCoverFlowViewPerspectiveSidePosition = 0;
inline constexpr float TRVCoverFlowViewPerspectiveSideSpacingFactor = 0.75f;
inline constexpr float TRVCoverFlowViewPerspectiveRowScaleFactor = 0.85f;
inline constexpr float TRVCoverFlowViewPerspectiveAngle = 0.79f;

// The kit's cover-flow browser: a black view with one tile per content object in a row, the
// selected tile facing the viewer in the middle and standing forward, the others turned away and
// closed up on both sides, each above its fading reflection; the left, right and bottom edges fade
// to black. Below the row it can show its own scroller and the view of an accessory controller,
// whose represented object follows the selected object.
//
// Tiles show the image at `imageKeyPath` of their object (an image or image data), or the object
// itself when it is an image; images are made one at a time on a background queue and shown when
// ready, with a drawn placeholder until then. Objects are told apart by equality. "content" and
// "selectionIndex" can be bound. Geometry is y-up, in the view's points.
class TRVCoverFlowView : public LayerHostWidget,
                         public KeyValueCoding,
                         public TRVBindable,
                         private LayerLayoutDelegate,
                         private KeyValueObserver
{
    Q_OBJECT

public:
    STV_KEY_VALUE_CODING(TRVCoverFlowView)

    using Action = std::function<void(QObject* target, TRVCoverFlowView* sender)>;
    static constexpr qint64 notFound = std::numeric_limits<qint64>::max();

    explicit TRVCoverFlowView(const QRectF& frame = QRectF(0, 0, 480, 300), QWidget* parent = nullptr);
    ~TRVCoverFlowView() override;

    // Draws the first placeholder, as a view loaded from an interface file does.
    void awakeFromNib();

    QVariantList content() const { return m_content; }
    void setContent(const QVariantList& content);
    QString imageKeyPath() const { return m_imageKeyPath; }
    void setImageKeyPath(const QString& keyPath);

    qint64 selectionIndex() const { return m_selectionIndex; }
    // Out-of-range indexes are ignored.
    void setSelectionIndex(qint64 index);
    QVariant selectedObject() const;
    void setSelectedObject(const QVariant& object);

    QSizeF itemSize() const;
    void setItemSize(QSizeF size);
    bool autoresizesItems() const { return m_autoresizesItems; }
    void setAutoresizesItems(bool autoresizes);
    bool showsScrollbar() const { return m_showsScrollbar; }
    void setShowsScrollbar(bool shows);
    QImage placeholderIcon() const { return m_placeholderIcon; }
    void setPlaceholderIcon(const QImage& icon) { m_placeholderIcon = icon; }

    TRVViewController* accessoryController() const { return m_accessoryController; }
    void setAccessoryController(TRVViewController* controller);

    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    Action action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }

    // Not owned; where key presses the view does not handle go next (else up the widget tree).
    QObject* nextResponder() const { return m_nextResponder; }
    void setNextResponder(QObject* responder) { m_nextResponder = responder; }

    // Binds "content" or "selectionIndex" to a key path of an object.
    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath);
    void unbind(const QString& binding);
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
    bool automaticallyNotifiesObserversForKey(const QString& key) const override;

    TRVCoverFlowScroller* scroller() const { return m_scroller; }
    // A subview's frame in the view's y-up coordinates.
    QRectF subviewFrame(const QWidget* subview) const;

    void resizeSubviewsWithOldSize(QSizeF oldSize = {});
    void refreshLayers();
    // The tile image's rectangle in the view; the zero rectangle out of range.
    QRectF rectForItemAtIndex(qint64 index) const;
    // The topmost tile under the point, or notFound.
    qint64 indexOfItemAtPoint(QPointF point) const;
    float positionOfSelectedItem() const;
    // The scroll wheel with the platform's deltas (lines; positive up and left).
    void scrollWheel(QPointF delta);

    // The layers, for those who look into the tree.
    std::shared_ptr<Layer> containerLayer() const { return m_containerLayer; }
    std::shared_ptr<ScrollLayer> scrollLayer() const { return m_scrollLayer; }
    std::shared_ptr<Layer> layerForObject(const QVariant& object) const;
    QImage placeholderImage() const;
    // Blocks until the queued image loads have run and their results are shown (for tests and tools).
    void waitForImageLoads();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSublayersOfLayer(Layer* layer) override;
    void observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object, const KeyValueChange& change,
                                void* context) override;

    std::shared_ptr<Layer> insertLayerInScrollLayer();
    void refreshLayer(const std::shared_ptr<Layer>& layer);
    void applyLoadedImage(const std::weak_ptr<Layer>& layer, quint64 generation, std::optional<QImage> image);
    void recachePlaceholder();
    void setUserSelectionIndex(qint64 index);
    void sendAction();
    void scrollerChanged();
    void replaceContainerConstraints();
    void replaceFadeConstraints();
    void setSubviewFrame(QWidget* subview, const QRectF& frame);
    void observeObject(const QVariant& object);
    void stopObservingObject(const QVariant& object);
    std::vector<std::shared_ptr<Layer>> itemLayers() const;
    Qt::KeyboardModifiers currentModifiers() const;
    // Whether a move should go slowly: Shift held, or Caps Lock on as the last key event told.
    bool movesSlowly() const;
    void noteCapsLockOfKeyEvent(const QKeyEvent& event);
    std::shared_ptr<KeyValueCoding> selfReference();

    qint64 m_selectionIndex = 0;
    std::shared_ptr<ScrollLayer> m_scrollLayer;
    std::shared_ptr<Layer> m_containerLayer;
    std::shared_ptr<Layer> m_leftGradientLayer;
    std::shared_ptr<Layer> m_rightGradientLayer;
    std::shared_ptr<Layer> m_bottomGradientLayer;
    QImage m_shadowImage;
    QMatrix4x4 m_leftTransform;
    QMatrix4x4 m_rightTransform;
    QSizeF m_itemSize{TRVCoverFlowViewDefaultItemWidth, TRVCoverFlowViewDefaultItemHeight};
    QPointer<TRVViewController> m_accessoryController;
    TRVCoverFlowScroller* m_scroller = nullptr;
    QRectF m_scrollerFrame;
    bool m_showsScrollbar = false;
    bool m_autoresizesItems = true;
    // Read by the image loads as well; replaced whole under the mutex.
    mutable std::mutex m_placeholderMutex;
    QImage m_placeholderRef;
    QImage m_placeholderIcon;
    QVariantList m_content;
    QString m_imageKeyPath;
    QPointer<QObject> m_target;
    Action m_action;
    QPointer<QObject> m_nextResponder;
    std::optional<Qt::KeyboardModifiers> m_eventModifiers;
    bool m_isCapsLockOn = false;
    quint64 m_loadGeneration = 0;
    Binding m_bindings{this};
    // Last, so that it goes first: no load runs once the rest starts going.
    std::unique_ptr<OperationQueue> m_imageLoadQueue;
};
