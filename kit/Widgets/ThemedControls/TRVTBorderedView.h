#pragma once

#include "Bindings/Bindable.h"
#include "KeyValueCoding/KeyValueObserving.h"
#include "KeyedArchiver/KeyedCoding.h"
#include "Themes/TRVThemedObject.h"

#include <QWidget>

class BezierPath;
class WindowState;

// A container that paints a themed background (gradient, flat fill or both), optionally inside a
// rounded outline, with border lines on chosen sides. It looks inactive when switched off (directly
// or through its "isActive" binding) or, when it respects the window state, while its window is not
// the main window. A dark theme makes every control inside draw for a dark background. Without a
// theme for its key it draws nothing of its own. It draws y-up (the paint event flips once).
class TRVTBorderedView : public QWidget,
                         public KeyedCoding,
                         public KeyValueObserver,
                         public TRVBindable,
                         public TRVThemedObject
{
    Q_OBJECT

public:
    enum BorderSide : unsigned { BorderSideLeft = 1, BorderSideRight = 2, BorderSideTop = 4, BorderSideBottom = 8 };
    static inline const QString isActiveBinding = QStringLiteral("isActive");

    explicit TRVTBorderedView(QWidget* parent = nullptr);
    ~TRVTBorderedView() override;

    static QString archiveName() { return QStringLiteral("TRVTBorderedView"); }
    QString archiveClassName() const override { return archiveName(); }
    // Only the theme key: a decoded view keeps every other setting at zero, inactive included.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    static void registerArchiveClasses();

    unsigned borderSides() const { return m_borderSides; }
    void setBorderSides(unsigned sides) { m_borderSides = sides; }
    // 0 the theme's stroke colour, 1 its dark stroke colour, 2 its grid colour; others draw no border.
    unsigned borderStyle() const { return m_borderStyle; }
    void setBorderStyle(unsigned style) { m_borderStyle = style; }
    // 0 none, 1 rounded rectangle, 2 rounded top corners, 3 rounded bottom corners.
    unsigned pathStyle() const { return m_pathStyle; }
    void setPathStyle(unsigned style) { m_pathStyle = style; }
    TRVGradientPtr activeBackgroundGradient() const { return m_activeBackgroundGradient; }
    void setActiveBackgroundGradient(TRVGradientPtr gradient) { m_activeBackgroundGradient = std::move(gradient); }
    double activeBackgroundGradientAngle() const { return m_activeBackgroundGradientAngle; }
    void setActiveBackgroundGradientAngle(double angle) { m_activeBackgroundGradientAngle = angle; }
    TRVGradientPtr inactiveBackgroundGradient() const { return m_inactiveBackgroundGradient; }
    void setInactiveBackgroundGradient(TRVGradientPtr gradient) { m_inactiveBackgroundGradient = std::move(gradient); }
    double inactiveBackgroundGradientAngle() const { return m_inactiveBackgroundGradientAngle; }
    void setInactiveBackgroundGradientAngle(double angle) { m_inactiveBackgroundGradientAngle = angle; }
    bool respectWindowState() const { return m_respectWindowState; }
    void setRespectWindowState(bool respect) { m_respectWindowState = respect; }
    bool isActive() const { return m_isActive; }
    void setActive(bool isActive) { m_isActive = isActive; }

    // Active when switched on and, if the window state counts, in the main window.
    bool isActiveLook() const;
    // The main-window state the view follows (tests pin it).
    WindowState* windowState() const { return m_windowState; }

    // "isActive" follows a number (or bool) at the key path, through the options' transformer; the
    // no-selection marker switches the view off; other values change nothing. The current value
    // applies at once. Binding again replaces the binding. Other names are ignored.
    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
              const TRVBindingInfo& options = {});
    void unbind(const QString& binding);
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;
    void observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object, const KeyValueChange& change,
                                void* context) override;

    // Sets the dark background style on the cells of every control inside, when the theme is dark.
    void awakeFromNib();
    // The whole view in y-up coordinates.
    void drawRect(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyDarkBackgroundStyle();
    std::optional<PlatformColor> borderColor(const TRVTheme& theme, unsigned mask) const;

    unsigned m_borderSides = 0;
    unsigned m_borderStyle = 0;
    unsigned m_pathStyle = 0;
    TRVGradientPtr m_activeBackgroundGradient;
    double m_activeBackgroundGradientAngle = 0;
    TRVGradientPtr m_inactiveBackgroundGradient;
    double m_inactiveBackgroundGradientAngle = 0;
    bool m_respectWindowState = false;
    bool m_isActive = true;
    std::optional<TRVBindingInfo> m_isActiveBinding;
    WindowState* m_windowState = nullptr;
};
