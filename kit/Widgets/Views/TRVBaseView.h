#pragma once

#include "AttributedString/AttributedString.h"
#include "Widgets/Views/TRVContainerBox.h"

#include <QImage>

#include <functional>

// An empty-state placeholder: over the box's gradient it shows an optional icon and a centred
// text ("No Content" at first) in grey 24-point type with a white shadow, and leaves them out
// while it has child widgets.
class TRVBaseView : public TRVContainerBox
{
    Q_OBJECT

public:
    // Where a child view comes in from, for frameForViewWithAnimationEffect.
    enum AnimationEffect { AnimationFromTop = 2, AnimationFromRight = 3, AnimationFromBottom = 4, AnimationFromLeft = 5 };

    explicit TRVBaseView(QWidget* parent = nullptr);
    TRVBaseView(const QImage& icon, const QString& text, QWidget* parent = nullptr);
    TRVBaseView(const QImage& icon, const AttributedString& attributedText, QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVBaseView"); }
    QString archiveClassName() const override { return archiveName(); }
    // Only the box comes back: no icon, no text, text box width 0, drawn with subviews too.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // The class's text look: grey, a white shadow one point below, "HelveticaNeue-Medium" at 24
    // points where the system has it, else the system label font at 24 points, centred, kern 0.95.
    static TextAttributes defaultTextAttributes();

    QImage icon() const { return m_icon; }
    void setIcon(const QImage& icon) { m_icon = icon; }
    QString text() const { return m_text; }
    // A null string shows nothing.
    void setText(const QString& text);
    AttributedString attributedText() const { return m_attributedText; }
    // Ignored when its text is the present text; else its first character's attributes become the
    // text attributes.
    void setAttributedText(const AttributedString& text);
    TextAttributes textBoxAttributes() const { return m_textBoxAttributes; }
    double textBoxWidth() const { return m_textBoxWidth; }
    void setTextBoxWidth(double width);
    double iconVerticalOffset() const { return m_iconVerticalOffset; }
    void setIconVerticalOffset(double offset) { m_iconVerticalOffset = offset; }
    double iconTextMargin() const { return m_iconTextMargin; }
    void setIconTextMargin(double margin) { m_iconTextMargin = margin; }
    bool preventDrawingWithSubviews() const { return m_preventDrawingWithSubviews; }
    void setPreventDrawingWithSubviews(bool prevent) { m_preventDrawingWithSubviews = prevent; }

    // The text measured afresh within the text box width (several lines where needed), at the
    // origin of the last drawing.
    QRectF calculatedTextBoxRect();
    void setCalculatedTextBoxRect(const QRectF& rect) { m_calculatedTextBoxRect = rect; }
    bool hasIcon() const { return !m_icon.isNull(); }
    bool hasText() const { return !m_text.isEmpty(); }

    // The view's bounds moved beside this view's frame for the effect (y up); other effects leave them.
    QRectF frameForViewWithAnimationEffect(const QWidget* view, int effect) const;
    // Child-view animation is not offered: these do nothing and never call the handler.
    void pushChildViewWithAnimationEffectUsingCompletionHandler(QWidget* view, int effect, const std::function<void()>& handler);
    void popChildViewWithAnimationEffectUsingCompletionHandler(int effect, const std::function<void()>& handler);

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

protected:
    void childEvent(QChildEvent* event) override;

private:
    void commonConfiguration();
    void drawTextInBox(QPainter& painter, const QRectF& box) const;

    QImage m_icon;
    QString m_text;
    AttributedString m_attributedText;
    TextAttributes m_textBoxAttributes;
    QList<QWidget*> m_childViewStack;
    bool m_isAnimating = false;
    QRectF m_calculatedTextBoxRect;
    double m_textBoxWidth = 0;
    double m_iconVerticalOffset = 0;
    double m_iconTextMargin = 0;
    bool m_preventDrawingWithSubviews = false;
};
