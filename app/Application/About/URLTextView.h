#pragma once

#include "AttributedString/AttributedString.h"

#include <QColor>
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <optional>

// A read-only text view whose links (the "NSLink" attribute) open with the desktop when clicked.
// A pressed link turns orange; when the click ends it takes the visited colour, whether it was
// opened or not. Only a release over the link's own glyphs opens it; the pointer becomes a hand
// over links.
class URLTextView : public QTextEdit
{
public:
    // Opens a link; the desktop's handler unless replaced (tests replace it).
    using LinkOpener = std::function<bool(const QUrl&)>;

    // The platform's plain orange, and the colour a link keeps after a click.
    static QColor pressedLinkColor() { return QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f); }
    static QColor visitedLinkColor() { return QColor::fromRgbF(0.1f, 0.3f, 0.8f, 1.0f); }

    explicit URLTextView(QWidget* parent = nullptr);

    // The text storage the view shows.
    const AttributedString& textStorage() const { return m_textStorage; }
    void setTextStorage(const AttributedString& text);

    static void setLinkOpener(LinkOpener opener);

    // The link under a point of the viewport and its character range; none beside the glyphs.
    std::optional<QUrl> linkAtPoint(QPoint viewportPoint, TextRange* range = nullptr) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pointIsInLink(QPoint viewportPoint) const;
    void paintLink(const QColor& color);

    AttributedString m_textStorage;
    // The link being clicked.
    std::optional<QUrl> m_trackedURL;
    TextRange m_trackedRange;
    bool m_highlighted = false;
};
