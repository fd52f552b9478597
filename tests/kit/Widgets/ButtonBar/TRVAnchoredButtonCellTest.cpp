/*
 * Checks the cells and buttons that sit in or beside the bar: what they paint, the heights they
 * report, and what survives archiving. Painting is judged from pixels, either by grabbing a bar
 * with a button in it or by letting a cell draw its arrow on a transparent image and measuring the
 * box of dark pixels. The round trips register the archive classes before decoding. Some results
 * depend on the bar made last, because setIsAtBottom leaves a class-wide flag that decoded pop-up
 * buttons take their inset from.
 */
#include "ButtonBar/TRVAnchoredButtonCell.h"
#include "ButtonBar/TRVAnchoredButton.h"
#include "ButtonBar/TRVAnchoredButtonBar.h"
#include "ButtonBar/TRVAnchoredPopUpButton.h"
#include "ButtonBar/TRVAnchoredPopUpButtonCell.h"
#include "ButtonBar/TRVUnanchoredButton.h"
#include "ButtonBar/TRVUnanchoredButtonContainer.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

int cellGrey(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

// The box of the arrow's own pixels (dark and mostly opaque), rows from first to last.
QRect arrowBox(const QImage& image, int fromRow, int toRow)
{
    // Starts as a null rectangle, which a union ignores, so the box grows from the first matching
    // pixel and stays null if none matches.
    QRect box;
    for (int y = fromRow; y <= toRow; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The alpha limit drops faint antialiased edges, and the red limit drops the arrow's
            // light shadow.
            if (qAlpha(pixel) >= 128 && qRed(pixel) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage arrowImage(bool pullsDown, int height)
{
    TRVAnchoredPopUpButtonCell cell;
    cell.setPullsDown(pullsDown);
    QImage image(60, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; with no background, what is
    // opaque afterwards was drawn by the cell.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawArrowInFrame(painter, QRectF(0, 0, 60, height));
    return image;
}

} // namespace

TEST(TRVAnchoredButtonCell, TopBorderAndEndsFollowTheBarKind)
{
    struct Row
    {
        const char* name;
        int barIndex;
        int topRow;
        bool leftColumnIsEndBorder;
    };
    // The top greys are the same 202 and 190 that the bar uses for its own top line, so the line
    // runs on unbroken across the button. The button starts at x 0, where only a bordered bar
    // gives it a left border of grey 170.
    const Row rows[] = {
        {"on a bottom bar: no end borders", 1, 202, false},
        {"on a bordered bar at its left end", 2, 190, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRVAnchoredButtonBar bar;
        bar.setSelectedIndex(row.barIndex);
        bar.resize(200, 24);
        auto* button = new TRVAnchoredButton(&bar);
        button->setGeometry(0, 0, 31, 24);
        const QImage image = bar.grab().toImage();
        EXPECT_EQ(cellGrey(image, 15, 0), row.topRow);
        EXPECT_EQ(cellGrey(image, 0, 12) == 170, row.leftColumnIsEndBorder);
    }
}

TEST(TRVAnchoredButtonCell, ButtonsReportTheBarHeightAndKeepTheirGeometry)
{
    TRVAnchoredButton anchored;
    anchored.setGeometry(5, 3, 40, 30);
    // frame() replaces the height with the bar's 24, while the widget itself keeps the 30 it was
    // given; position and width pass through.
    EXPECT_EQ(anchored.frame(), QRect(5, 3, 40, 24));
    EXPECT_EQ(anchored.height(), 30);
    TRVUnanchoredButton unanchored;
    unanchored.setGeometry(0, 0, 40, 30);
    // An unanchored button reports 22 instead of 24.
    EXPECT_EQ(unanchored.frame().height(), 22);
}

TEST(TRVAnchoredButtonCell, KeepsItsSetUpWhateverItIsGivenOrDecodedWith)
{
    TRVAnchoredButtonBar::registerArchiveClasses();
    auto cell = std::make_shared<TRVAnchoredButtonCell>();
    // The control size is refused at once, whereas the bezel style and button type are checked on
    // the decoded copy, so the values given here must not come back from the archive.
    cell->setControlSize(Cell::RegularControlSize);
    EXPECT_EQ(cell->controlSize(), Cell::SmallControlSize);
    cell->setBezelStyle(ButtonCell::RoundedBezelStyle);
    cell->setButtonType(ButtonCell::ToggleButton);
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(cell);
    const auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVAnchoredButtonCell>(
        bytes, TRVAnchoredButtonBar::archiveClassNames());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bezelStyle(), ButtonCell::TexturedSquareBezelStyle);
    EXPECT_EQ(copy->buttonType(), ButtonCell::MomentaryPushInButton);

    copy->setEnabled(false);
    const QColor title = copy->titleAttributes().value(NSForegroundColorAttributeName).value<QColor>();
    // Disabling the cell shows in the title's alpha of 0.6.
    EXPECT_EQ(title, QColor::fromRgbF(10.0f / 255, 10.0f / 255, 10.0f / 255, 0.6f));
}

namespace {

template <class View>
std::shared_ptr<View> viewRoundTrip(const std::shared_ptr<View>& view)
{
    TRVAnchoredButtonBar::registerArchiveClasses();
    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(view, &error);
    auto copy = KeyedUnarchiver::unarchivedObjectOfClass<View>(bytes, TRVAnchoredButtonBar::archiveClassNames(), &error);
    // A failed decode is reported with the archiver's message but does not stop here, so callers
    // assert on the returned pointer before using it.
    EXPECT_TRUE(copy) << error.toStdString();
    return copy;
}

} // namespace

TEST(TRVAnchoredPopUpButton, ComesBackFromItsArchiveWithTheInsetOfTheLastBar)
{
    auto button = std::make_shared<TRVAnchoredPopUpButton>();
    button->setGeometry(62, 0, 42, 24);
    const auto cell = button->anchoredCell();
    cell->setPullsDown(true);
    cell->addItemWithTitle(QStringLiteral("Actions"));
    cell->addItemWithTitle(QStringLiteral("Duplicate"));

    TRVAnchoredButtonBar bordered;
    // The bar is made for its side effect alone: it sets the class-wide flag, and the button is
    // never placed in it.
    bordered.setIsAtBottom(false);
    const auto afterBordered = viewRoundTrip(button);
    ASSERT_TRUE(afterBordered);
    EXPECT_EQ(afterBordered->geometry(), QRect(62, 0, 42, 24));
    // The same button is archived twice, and only the flag differs between the rounds: a bordered
    // bar gives an inset of 0, a bottom bar an inset of 1 on both axes.
    EXPECT_EQ(afterBordered->topAndLeftInset(), QPointF(0, 0));
    ASSERT_TRUE(afterBordered->anchoredCell());
    EXPECT_TRUE(afterBordered->anchoredCell()->pullsDown());
    EXPECT_EQ(afterBordered->anchoredCell()->itemTitles(),
              QStringList({QStringLiteral("Actions"), QStringLiteral("Duplicate")}));

    TRVAnchoredButtonBar bottom;
    bottom.setIsAtBottom(true);
    const auto afterBottom = viewRoundTrip(button);
    ASSERT_TRUE(afterBottom);
    EXPECT_EQ(afterBottom->topAndLeftInset(), QPointF(1, 1));
}

TEST(TRVUnanchoredButtonContainer, ComesBackFromItsArchiveAndGivesItsButtonsTheUnanchoredHeight)
{
    auto container = std::make_shared<TRVUnanchoredButtonContainer>();
    container->setGeometry(10, 20, 140, 30);
    const auto copy = viewRoundTrip(container);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->geometry(), QRect(10, 20, 140, 30));

    // The buttons are added to the decoded copy, which owns them as their parent widget.
    auto* add = new TRVUnanchoredButton(copy.get());
    add->setGeometry(0, 2, 31, 25);
    auto* remove = new TRVUnanchoredButton(copy.get());
    remove->setGeometry(30, 4, 31, 18);
    // Must come after the buttons are in place, as it adjusts the children present. Heights of 25
    // and 18 both become 22, so it enlarges as well as shrinks, and leaves position and width
    // alone.
    copy->awakeFromNib();
    EXPECT_EQ(add->geometry(), QRect(0, 2, 31, 22));
    EXPECT_EQ(remove->geometry(), QRect(30, 4, 31, 22));
}

TEST(TRVAnchoredPopUpButtonCell, ArrowsSitElevenPointsFromTheRightEnd)
{
    // A pull-down's arrow has its point at (maxX - 11, 10) y-up: its top row is 24 - 10 - 4 down.
    // Half of 23 rounds up to 12, so a 23-point frame puts it at y-up 10 as well.
    for (const int height : {24, 23}) {
        SCOPED_TRACE(height);
        const QRect box = arrowBox(arrowImage(true, height), 0, height - 1);
        // The frame is 60 wide, so 60 - 11 = 49. The top row is 10 for a height of 24 and 9 for
        // 23.
        EXPECT_EQ(box.left(), 49);
        EXPECT_EQ(box.top(), height - 14);
    }
    // A pop-up: the arrow at y-up 8 and its mirror image at 7 in the control's own rows.
    const QImage popUp = arrowImage(false, 24);
    // The halves are measured separately, split at row 12, because one box over the whole image
    // would enclose both arrows. The lower arrow starts at row 12 and the upper one ends at row
    // 10.
    const QRect down = arrowBox(popUp, 12, 23);
    const QRect up = arrowBox(popUp, 0, 11);
    EXPECT_EQ(down.top(), 24 - 8 - 4);
    EXPECT_EQ(up.bottom(), 7 + 4 - 1);
    EXPECT_NEAR(up.left(), 49, 1);   // its light shadow lies under its softened base corner
}
