#pragma once

#include "AttributedString/AttributedString.h"
#include "KeyedArchiver/KeyedCoding.h"

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class Control;
class KeyedUnarchiver;
class QImage;
class QEvent;
class QMouseEvent;
class QPainter;
class QStyle;
class QStyleOption;


// What every control cell keeps and how it draws: the state, enabled and highlighted flags, tag and
// represented object, control size and background style, a plain or attributed title, and drawing
// steps that subclasses replace one by one. Cells draw in their control's coordinates (y down);
// without a theme of their own they draw with the control's QStyle.
class Cell : public KeyedCoding
{
public:
    enum CellState { MixedState = -1, OffState = 0, OnState = 1 };
    enum ControlSize { RegularControlSize = 0, SmallControlSize = 1, MiniControlSize = 2 };
    enum BackgroundStyle { BackgroundStyleLight = 0, BackgroundStyleDark = 1, BackgroundStyleRaised = 2,
                           BackgroundStyleLowered = 3 };

    Cell() = default;
    Cell(const Cell&) = default;
    Cell& operator=(const Cell&) = default;
    ~Cell() override = default;

    // A cell of the same class and state; a copy shares no mutable part with its original.
    virtual std::shared_ptr<Cell> copy() const = 0;

    int state() const { return m_state; }
    void setState(int state);
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    // On, off, mixed (when allowed), on again.
    int nextState() const;
    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    bool isHighlighted() const { return m_isHighlighted; }
    void setHighlighted(bool isHighlighted) { m_isHighlighted = isHighlighted; }
    bool isBordered() const { return m_isBordered; }
    void setBordered(bool isBordered) { m_isBordered = isBordered; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    // How the title sits in its rectangle, for cells that place it by alignment.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    // Virtual for cells that keep one size whatever they are given.
    virtual ControlSize controlSize() const { return m_controlSize; }
    virtual void setControlSize(ControlSize size) { m_controlSize = size; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }
    // The surface under the title: the background style, unless the cell paints a bezel of its own
    // there. On a dark interior titles are light, dimmed when the cell is disabled.
    virtual BackgroundStyle interiorBackgroundStyle() const { return m_backgroundStyle; }

    QString title() const;
    void setTitle(const QString& title);
    // An attributed title replaces the plain one while it is set; a plain title clears it.
    const AttributedString& attributedTitle() const { return m_attributedTitle; }
    bool hasAttributedTitle() const { return m_hasAttributedTitle; }
    void setAttributedTitle(const AttributedString& title);

    // The control the cell draws in, when it has one (not owned).
    QWidget* controlView() const { return m_controlView; }
    void setControlView(QWidget* view) { m_controlView = view; }

    // The system font at the control size: 13, 11 and 9 units, set as pixel sizes (72 units an inch).
    static QFont systemFontForControlSize(ControlSize size);
    QFont font() const;
    void setFont(const QFont& font) { m_font = font; m_hasFont = true; }

    // Drawing: the whole cell, then its interior; subclasses replace the steps they theme.
    virtual void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const;
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const;
    // The part of the bounds each part of the cell draws in.
    virtual QRectF drawingRectForBounds(const QRectF& bounds) const;
    virtual QRectF titleRectForBounds(const QRectF& bounds) const;
    virtual QRectF imageRectForBounds(const QRectF& bounds) const;
    virtual QRectF highlightRectForBounds(const QRectF& bounds) const;
    // The attributes the title is drawn with: font and colour for the cell's state and interior.
    virtual TextAttributes titleAttributes() const;

    // A press on the control that shows the cell. A cell that handles the whole click answers true:
    // the control then tracks nothing more and the release does nothing. The default answers false
    // and leaves the tracking to the control.
    virtual bool trackMouse(const QMouseEvent& event, const QRectF& cellFrame, Control& controlView);

    // The pointer entering and leaving the control, and moving over it while tracked.
    virtual void mouseEntered(QEvent* event);
    virtual void mouseExited(QEvent* event);
    bool isMouseInside() const { return m_isMouseInside; }

    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Registers the cell classes for archives; safe to call more than once.
    static void registerArchiveClasses();
    static QStringList archiveClassNames();
    // Images travel in archives as PNG data.
    static QByteArray archivedImageData(const QImage& image);
    static QImage imageFromArchivedData(const QByteArray& data);

protected:
    // Reads the keys encodeWithCoder wrote; a missing key leaves the default.
    void decodeCellState(KeyedUnarchiver& coder);
    static int decodeIntOr(KeyedUnarchiver& coder, const QString& key, int fallback);
    static bool decodeBoolOr(KeyedUnarchiver& coder, const QString& key, bool fallback);
    // The style and an option with the control's palette, direction and this cell's state.
    QStyle* styleFor(const QWidget* controlView) const;
    void initStyleOption(QStyleOption& option, const QRectF& frame, const QWidget* controlView) const;
    // The attributed title as one line, each run in its own font and colour, centred in the rectangle.
    void drawAttributedTitle(QPainter& painter, const QRectF& rect) const;
    // Attributed text as one line, each run in its own font and colour (the given font and colour
    // where a run has none), placed in the rectangle by the alignment.
    static void drawAttributedString(QPainter& painter, const AttributedString& text, const QFont& font,
                                     const QColor& color, const QRectF& rect, Qt::Alignment alignment);

private:
    int m_state = OffState;
    bool m_allowsMixedState = false;
    bool m_isEnabled = true;
    bool m_isHighlighted = false;
    bool m_isBordered = false;
    bool m_isMouseInside = false;
    int m_tag = 0;
    QVariant m_representedObject;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    ControlSize m_controlSize = RegularControlSize;
    BackgroundStyle m_backgroundStyle = BackgroundStyleLight;
    QString m_title;
    AttributedString m_attributedTitle;
    bool m_hasAttributedTitle = false;
    QFont m_font;
    bool m_hasFont = false;
    QPointer<QWidget> m_controlView;
};
