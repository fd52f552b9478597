/*
 * Drives a URLTextView with synthetic mouse events and watches two results: the URLs handed to the
 * link opener, and the link's colour in the text storage. The fixture replaces the opener with one
 * that records into a list, marks the address in a short text as a blue link and shows the view.
 * Each test then presses, moves and releases at points computed from the laid-out characters.
 */
#include "Application/About/URLTextView.h"

#include "TRVNSMutableAttributedString_Extensions.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

class URLTextViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The opener belongs to the class, not to this view, and the lambda captures the fixture,
        // so TearDown must take it out again before the fixture is gone.
        URLTextView::setLinkOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        AttributedString text(QStringLiteral("Visit www.qt.io"));
        TRVNSMutableAttributedStringExtensions::detectURLs(text, QColor(Qt::blue));
        view.resize(400, 200);
        view.setTextStorage(text);
        view.show();
    }

    void TearDown() override { URLTextView::setLinkOpener({}); }

    // The middle of a character on screen.
    QPoint pointOfCharacter(int index)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(index);
        // The cursor rectangle at a position marks the character's left edge and the one at the
        // next position its right edge; halfway between lies the glyph. This holds while both
        // positions are on the same line.
        const QRect left = view.cursorRect(cursor);
        cursor.setPosition(index + 1);
        const QRect right = view.cursorRect(cursor);
        return QPoint((left.center().x() + right.center().x()) / 2, left.center().y());
    }

    // The buttons are those still held after the event, which is why a release passes NoButton.
    // Events go to the viewport, where a scroll area receives its mouse input, and sendEvent()
    // returns after delivery, so results can be checked at once.
    void send(QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }

    QColor colorOfCharacter(int index) const
    {
        return view.textStorage().attributeAtIndex(NSForegroundColorAttributeName, index).value<QColor>();
    }

    URLTextView view;
    QList<QUrl> opened;
};

// The link covers positions 6 to 14, so linkStart + 8 is its last character.
constexpr int linkStart = 6;   // "www.qt.io" in "Visit www.qt.io"

TEST_F(URLTextViewTest, AClickOnALinkOpensItAndMarksItVisited)
{
    const QPoint onLink = pointOfCharacter(linkStart + 3);
    send(QEvent::MouseButtonPress, onLink, Qt::LeftButton);
    EXPECT_EQ(colorOfCharacter(linkStart), URLTextView::pressedLinkColor());
    send(QEvent::MouseButtonRelease, onLink, Qt::NoButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.qt.io"))});
    EXPECT_EQ(colorOfCharacter(linkStart + 8), URLTextView::visitedLinkColor());
    EXPECT_EQ(colorOfCharacter(0), QColor());   // the text before the link keeps its colour
}

TEST_F(URLTextViewTest, DraggingOffTheLinkBeforeReleasingOpensNothing)
{
    send(QEvent::MouseButtonPress, pointOfCharacter(linkStart + 1), Qt::LeftButton);
    send(QEvent::MouseMove, pointOfCharacter(linkStart + 2), Qt::LeftButton);
    EXPECT_EQ(colorOfCharacter(linkStart), URLTextView::pressedLinkColor());
    // Position 1 lies in the word before the link; the colour changes on leaving the link, before
    // the button is released.
    send(QEvent::MouseMove, pointOfCharacter(1), Qt::LeftButton);
    EXPECT_EQ(colorOfCharacter(linkStart), URLTextView::visitedLinkColor());
    send(QEvent::MouseButtonRelease, pointOfCharacter(1), Qt::NoButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(colorOfCharacter(linkStart), URLTextView::visitedLinkColor());
}

TEST_F(URLTextViewTest, AClickBesideTheLinksGlyphsIsAnOrdinaryClick)
{
    // Right of the last glyph on the same line: the nearest character belongs to the link.
    const QPoint lastGlyph = pointOfCharacter(linkStart + 8);
    const QPoint beside(lastGlyph.x() + 120, lastGlyph.y());
    send(QEvent::MouseButtonPress, beside, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, beside, Qt::NoButton);
    EXPECT_TRUE(opened.isEmpty());
    // Still the blue that SetUp gave the link, so the press did not count as one on it.
    EXPECT_EQ(colorOfCharacter(linkStart), QColor(Qt::blue));
}

} // namespace
