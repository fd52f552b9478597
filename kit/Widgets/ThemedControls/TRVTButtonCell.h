#pragma once

#include "Controls/ButtonCell.h"
#include "Themes/TRVThemedObject.h"

class QPainterPath;

// A push or toggle button cell that takes its pressed background, title colour and side lines
// from its theme instead of drawing a bezel. When its key names no theme it draws as the platform
// button cell does.
class TRVTButtonCell : public ButtonCell, public TRVThemedObject
{
public:
    // Theme key none, button type 0, both modes 0; highlighted by change grey and change background.
    TRVTButtonCell();

    static QString archiveName() { return QStringLiteral("TRVTButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    // The copy keeps the key, the modes and the border sides, and takes the masks of its button type.
    std::shared_ptr<Cell> copy() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // Applies the type's masks, and keeps a borderless cell changing its background when pressed.
    void setButtonType(ButtonType type) override;
    // The last type given to setButtonType or read from an archive.
    unsigned pvButtonType() const { return m_buttonType; }

    unsigned highlightBackgroundMode() const { return m_highlightBackgroundMode; }
    void setHighlightBackgroundMode(unsigned mode) { m_highlightBackgroundMode = mode; }
    // Kept and archived; no drawing reads it.
    unsigned stateBackgroundMode() const { return m_stateBackgroundMode; }
    void setStateBackgroundMode(unsigned mode) { m_stateBackgroundMode = mode; }
    unsigned borderSideMask() const { return m_borderSideMask; }
    void setBorderSideMask(unsigned mask) { m_borderSideMask = mask; }
    bool isMouseIn() const { return m_isMouseIn; }

    // A recessed cell highlights while the pointer is over it.
    void mouseEntered(QEvent* event) override;
    void mouseExited(QEvent* event) override;

    QRectF imageRectForBounds(const QRectF& bounds) const override;
    void drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const override;
    void drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const override;

    // The title to draw: the alternate title while pressed when only the contents show highlighting,
    // or while on when the contents show the state of a push-in toggle; else the title.
    AttributedString themedTitle(const QString& title) const;
    // The alternate image while on, when there is one; else the image.
    QImage imageForStateMask(unsigned mask) const;
    void drawHighlightedBackgroundForStateMask(QPainter& painter, unsigned mask, const QRectF& frame,
                                               QWidget* controlView) const;

    // Complete themed bezels, with title and image, for the platform's bezel looks. The cell's own
    // drawing does not use them; without a theme they draw nothing.
    void drawTexturedRoundedButtonInFrame(QPainter& painter, const QRectF& frame) const;
    void drawRoundRectButtonInFrame(QPainter& painter, const QRectF& frame) const;
    void drawSmallSquareButtonInFrame(QPainter& painter, const QRectF& frame) const;
    void drawRoundedButtonInFrame(QPainter& painter, const QRectF& frame) const;
    void drawCheckInFrameIsRadio(QPainter& painter, const QRectF& frame, bool isRadio) const;
    void drawRecessedButtonInFrame(QPainter& painter, const QRectF& frame) const;

private:
    void keepChangingBackgroundWhenBorderless();
    // The mask a bezel's body is painted for: disabled; a toggle's on state; else pressed as on.
    unsigned bezelBodyMask() const;
    // Strokes the outline in the theme's dark stroke colour, under its drop shadow when asked.
    void strokeDarkOutline(QPainter& painter, const TRVTheme& theme, const QPainterPath& outline, bool withShadow) const;
    void drawTitleAndImageInFrame(QPainter& painter, const QRectF& titleFrame, const QRectF& imageFrame) const;

    unsigned m_buttonType = 0;
    unsigned m_highlightBackgroundMode = 0;
    unsigned m_stateBackgroundMode = 0;
    unsigned m_borderSideMask = 0;
    mutable bool m_isMouseIn = false;
};
