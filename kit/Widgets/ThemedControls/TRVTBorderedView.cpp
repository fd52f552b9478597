/*
 * Paints a themed background, optionally within a rounded path, with border lines on top, and
 * keeps its active flag in step with a key-value binding. A paint event flips the painter and
 * calls drawRect, which takes the state from isActiveLook and uses it to choose the view's own
 * gradient or, through a state mask, the theme's gradient, fill and border colours. Bound values
 * arrive in observeValueForKeyPath, which sets the flag and asks for a repaint, as a window state
 * change does. Separately, a dark theme is passed on to the controls inside when children arrive.
 */
#include "ThemedControls/TRVTBorderedView.h"

#include "BezierPath/BezierPath.h"
#include "Bindings/BindingMarker.h"
#include "Controls/Cell.h"
#include "Controls/Control.h"
#include "Controls/WindowState.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "TRVNSNumber_Extensions.h"
#include "Themes/TRVNSColor_ThemeExtension.h"
#include "Widgets/Views/TRVNSView_Extension.h"
#include "Widgets/Views/TRVViewCoding.h"

#include <QChildEvent>
#include <QPainter>

#include <mutex>

namespace {

// Marks the view's own observation of the bound key path.
int isActiveContext = 0;

constexpr double roundedRectRadius = 4;
constexpr double cornerRadius = 8;

// Black fading from opaque at the left to clear at the right, over the view.
QImage leftToRightMask(QSize size)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    Gradient({{PlatformColor::white(0, 1), 0.0}, {PlatformColor::white(0, 0), 1.0}})
        .drawInRect(painter, QRectF(QPointF(0, 0), QSizeF(size)), 0);
    return mask;
}

} // namespace

TRVTBorderedView::TRVTBorderedView(QWidget* parent)
    : QWidget(parent)
    , m_windowState(new WindowState(this))
{
    // The active look can depend on the window being the main one, so each change of window state
    // needs a repaint.
    connect(m_windowState, &WindowState::windowStateChanged, this, qOverload<>(&QWidget::update));
}

TRVTBorderedView::~TRVTBorderedView()
{
    // Ends the observation while the view still exists; otherwise the observed object would keep a
    // pointer to a destroyed observer.
    unbind(isActiveBinding);
}

bool TRVTBorderedView::isActiveLook() const
{
    return (!m_respectWindowState || m_windowState->isMainWindow()) && m_isActive;
}

void TRVTBorderedView::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                            const TRVBindingInfo& options)
{
    if (binding == isActiveBinding) {
        // Dropping the old binding first keeps the view to one observation at a time.
        unbind(isActiveBinding);
        TRVBindingInfo info = options;
        info.observedObject = observedObject;
        info.observedKeyPath = keyPath;
        // Stored before the observer is added: the Initial option reports the current value at
        // once, and observeValueForKeyPath ignores reports while no binding is stored.
        m_isActiveBinding = info;
        if (KeyValueCoding* object = kvcObject(observedObject))
            object->addObserver(this, keyPath, KeyValueObservingOptions::New | KeyValueObservingOptions::Initial,
                                &isActiveContext);
    }
    update();
}

void TRVTBorderedView::unbind(const QString& binding)
{
    if (binding == isActiveBinding && m_isActiveBinding) {
        // The removal names the same key path and context as the registration, so the stored
        // binding is reset only afterwards.
        if (KeyValueCoding* object = kvcObject(m_isActiveBinding->observedObject))
            object->removeObserver(this, m_isActiveBinding->observedKeyPath, &isActiveContext);
        m_isActiveBinding.reset();
    }
    update();
}

std::optional<TRVBindingInfo> TRVTBorderedView::infoForBinding(const QString& binding) const
{
    return binding == isActiveBinding ? m_isActiveBinding : std::nullopt;
}

void TRVTBorderedView::observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object,
                                              const KeyValueChange& change, void* context)
{
    // Lets through only this view's own observation of the currently bound path, and only the
    // report that follows a plain set, not the one announcing it beforehand.
    if (context != &isActiveContext || !m_isActiveBinding || keyPath != m_isActiveBinding->observedKeyPath
        || change.kind != KeyValueChangeKind::Setting || change.isPrior)
        return;
    QVariant value;
    try {
        // The value is read from the object itself rather than taken from the change record.
        value = object->valueForKeyPath(keyPath);
    } catch (const PlatformException&) {
        return; // a key the object lacks changes nothing
    }
    if (BindingMarkers::isMarker(value)) {
        if (BindingMarkers::kindOf(value) == BindingMarker::NoSelection) {
            setActive(false);
            update();
        }
        return;
    }
    // The bound value is a flag: a boolean, or a number that is set when it is not zero.
    if (!TRVNSNumberExtensions::isNumber(value, TRVNSNumberExtensions::Booleans::AreNumbers))
        return;
    std::shared_ptr<ValueTransformer> transformer;
    // A transformer given by name takes precedence; the one given as an object is used when there
    // is no name or the name finds nothing.
    if (!m_isActiveBinding->valueTransformerName.isEmpty())
        transformer = ValueTransformer::valueTransformerForName(m_isActiveBinding->valueTransformerName);
    if (!transformer)
        transformer = m_isActiveBinding->valueTransformer;
    if (transformer)
        value = transformer->transformedValue(value);
    // A transformer may return no value at all, which counts as off.
    setActive(value.isValid() && value.toBool());
    update();
}

void TRVTBorderedView::awakeFromNib()
{
    applyDarkBackgroundStyle();
}

bool TRVTBorderedView::event(QEvent* event)
{
    // The base class handles the event first, so the styling works on the state it leaves behind.
    const bool handled = QWidget::event(event);
    // A child made with this view as its parent is a control only once polished.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
        applyDarkBackgroundStyle();
    return handled;
}

// Works in one direction only: with a light theme or none it returns without touching the
// controls' styles. Repeated calls are harmless because they set the same style again, which lets
// event() call it for each child.
void TRVTBorderedView::applyDarkBackgroundStyle()
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme || theme->backgroundStyle() != Cell::BackgroundStyleDark)
        return;
    for (Control* control : TRVNSViewExtension::descendantsKindOfClass<Control>(this)) {
        control->cell()->setBackgroundStyle(Cell::BackgroundStyleDark);
        control->update();
    }
}

void TRVTBorderedView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Moves the origin to the bottom left and turns the y axis upwards: in a view 100 high, y 10
    // is painted 90 below the top edge.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter);
}

std::optional<PlatformColor> TRVTBorderedView::borderColor(const TRVTheme& theme, unsigned mask) const
{
    switch (m_borderStyle) {
    case 0: return theme.strokeColorForStateMask(mask);
    case 1: return theme.darkStrokeColorForStateMask(mask);
    case 2: return theme.gridColorForStateMask(mask);
    default: return std::nullopt;
    }
}

void TRVTBorderedView::drawRect(QPainter& painter)
{
    const std::shared_ptr<const TRVTheme> theme = currentTheme();
    if (!theme)
        return;
    const QRectF bounds(0, 0, width(), height());
    const bool isActive = isActiveLook();
    // The inactive mask also applies when the view itself is switched off, not just when its
    // window is in the background.
    const unsigned mask = isActive ? 0 : unsigned(TRVTheme::StateMaskInactiveWindow);

    TRVGradientPtr gradient = isActive ? m_activeBackgroundGradient : m_inactiveBackgroundGradient;
    double angle = isActive ? m_activeBackgroundGradientAngle : m_inactiveBackgroundGradientAngle;
    const bool hasOwnGradient = bool(gradient);
    // The angle is replaced together with the gradient, so an angle set on the view has no effect
    // without a gradient of its own for the current state.
    if (!hasOwnGradient) {
        gradient = theme->gradientForStateMask(mask);
        angle = theme->gradientAngleForStateMask(mask);
    }
    const std::optional<PlatformColor> fill = theme->fillColorForStateMask(mask);

    std::optional<BezierPath> fillPath;
    std::optional<BezierPath> outlinePath;
    // In y-up coordinates QRectF's top() is the smaller y, so minY is the lower edge on screen and
    // maxY the upper one.
    const double minX = bounds.left(), maxX = bounds.right(), minY = bounds.top(), maxY = bounds.bottom();
    const double midX = bounds.center().x();
    switch (m_pathStyle) {
    case 1:
        fillPath = BezierPath::bezierPathWithRoundedRectXRadiusYRadius(bounds, roundedRectRadius, roundedRectRadius);
        outlinePath = fillPath;
        break;
    case 2:
    case 3: {
        // Rounded at the top (2) or, mirrored, at the bottom (3); open along the other edge.
        const bool top = m_pathStyle == 2;
        // The path starts on the open edge and runs around the rounded one. In a view 100 by 40,
        // style 2 goes from (0, 0) up, around the corners at (0, 40) and (100, 40), and down to
        // (100, 0).
        const double near = top ? minY : maxY;
        const double far = top ? maxY : minY;
        BezierPath path;
        path.moveToPoint(QPointF(minX, near));
        path.appendBezierPathWithArcFromPointToPointRadius(QPointF(minX, far), QPointF(midX, far), cornerRadius);
        path.appendBezierPathWithArcFromPointToPointRadius(QPointF(maxX, far), QPointF(maxX, near), cornerRadius);
        path.lineToPoint(QPointF(maxX, near));
        fillPath = path;
        // Without the flag for the rounded side there is no outline, and the chosen sides are
        // drawn as straight lines although the background remains rounded.
        if (m_borderSides & (top ? BorderSideTop : BorderSideBottom))
            outlinePath = path;
        break;
    }
    default: break;
    }

    painter.save();
    if (gradient) {
        // This inner save confines the gradient's clip, so the fill and the border set up their
        // own.
        painter.save();
        if (fillPath)
            painter.setClipPath(fillPath->toPainterPath(), Qt::IntersectClip);
        if (hasOwnGradient) {
            // An own gradient fades out to the right: the mask shows as black fading away, and the
            // gradient is drawn through it (QPainter has no image clip: a DestinationIn layer).
            const QImage mask = leftToRightMask(size());
            // Images are stored from the top down while this painter is y-up, so the image is
            // mirrored vertically to come out upright.
            painter.drawImage(bounds, mask.mirrored(false, true));
            QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                // The block ends the layer's painter before the layer is read below. The gradient
                // is drawn under the same flip as the view, so its angle has the same meaning here
                // as in the direct drawing.
                QPainter layerPainter(&layer);
                layerPainter.translate(0, height());
                layerPainter.scale(1, -1);
                gradient->drawInRect(layerPainter, bounds, angle);
                layerPainter.resetTransform();
                // DestinationIn keeps the layer's colours and scales their opacity by the mask's
                // alpha: full at the left edge, about half in the middle, nothing at the right.
                layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                layerPainter.drawImage(0, 0, mask);
            }
            painter.drawImage(bounds, layer.mirrored(false, true));
        } else {
            gradient->drawInRect(painter, bounds, angle);
        }
        painter.restore();
    }
    // Painted after the gradient, so the gradient shows through only where the fill is missing or
    // translucent.
    if (fill) {
        const QColor color = TRVNSColorExtension::CGColor(*fill);
        if (fillPath) {
            // The clip stays in force for the border.
            painter.setClipPath(fillPath->toPainterPath(), Qt::IntersectClip);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            fillPath->fill(painter);
        } else {
            painter.fillRect(bounds, color);
        }
    }
    if (const std::optional<PlatformColor> border = borderColor(*theme, mask)) {
        painter.setPen(TRVNSColorExtension::CGColor(*border));
        if (outlinePath)
            outlinePath->setLineWidth(0);
        for (const unsigned side : {BorderSideTop, BorderSideBottom, BorderSideLeft, BorderSideRight}) {
            if (!(m_borderSides & side))
                continue;
            // An outline is stroked whole for a chosen side, so a single side flag is enough to
            // draw the full border of a rounded rectangle.
            if (outlinePath) {
                outlinePath->stroke(painter);
                continue;
            }
            BezierPath line;
            switch (side) {
            case BorderSideTop:
                // The half-point inset centres the line on the outermost row of pixels: at a
                // height of 40 it runs at y 39.5, between 39 and 40. The other sides do the same.
                line.moveToPoint(QPointF(minX, maxY - 0.5));
                line.lineToPoint(QPointF(maxX, maxY - 0.5));
                break;
            case BorderSideBottom:
                line.moveToPoint(QPointF(minX, minY + 0.5));
                line.lineToPoint(QPointF(maxX, minY + 0.5));
                break;
            case BorderSideLeft:
                line.moveToPoint(QPointF(minX + 0.5, minY));
                line.lineToPoint(QPointF(minX + 0.5, maxY));
                break;
            // The loop passes only the four side flags, so what remains here is the right side.
            default:
                line.moveToPoint(QPointF(maxX - 0.5, minY));
                line.lineToPoint(QPointF(maxX - 0.5, maxY));
                break;
            }
            line.stroke(painter);
        }
    }
    painter.restore();
}

void TRVTBorderedView::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVViewCoding::encodeViewWithCoder(*this, coder);
    coder.encodeObjectForKey(themeKey().isNull() ? QVariant() : QVariant(themeKey()), themeKeyArchiveKey());
}

KeyedObject TRVTBorderedView::initWithCoder(KeyedUnarchiver& coder)
{
    auto view = std::make_shared<TRVTBorderedView>();
    TRVViewCoding::decodeViewWithCoder(*view, coder);
    // The constructor leaves the view active, so a decoded one has to be switched off explicitly.
    view->m_isActive = false;
    // An archive without the key leaves the theme key as the constructor set it.
    if (coder.containsValueForKey(themeKeyArchiveKey()))
        view->setThemeKey(coder.decodeStringForKey(themeKeyArchiveKey()));
    return view;
}

void TRVTBorderedView::registerArchiveClasses()
{
    static std::once_flag once;
    // Repeated calls, even from several threads, register the class only once.
    std::call_once(once, [] {
        ClassRegistry::shared().registerClass(
            {archiveName(),
             {},
             {archiveName(), QStringLiteral("NSView"), QStringLiteral("NSResponder"), QStringLiteral("NSObject")},
             [] { return std::make_shared<TRVTBorderedView>(); },
             &TRVTBorderedView::initWithCoder});
    });
}
