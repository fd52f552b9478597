/*
 * Checks how the themed button, pop-up and image cells draw, highlight and archive themselves. The
 * drawing tests render a cell into a transparent image, then compare whole images or probe alpha
 * at chosen pixels, so zero alpha means that nothing was painted there. A theme key with no
 * registered theme makes the themed cells fall back to the plain drawing. The archiving tests pass
 * cells through KeyedArchiver and KeyedUnarchiver after registering the archive classes, and
 * PartialArchive takes the place of a cell when some keys have to be absent.
 */
#include "ThemedControls/TRVTButton.h"
#include "ThemedControls/TRVTButtonCell.h"
#include "ThemedControls/TRVTImageCell.h"
#include "ThemedControls/TRVTPopUpButtonCell.h"
#include "ThemedControls/TRVThemedCells.h"
#include "Themes/TRVThemeManager.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Has to stay unregistered with the theme manager, because the tests that use it expect no themed
// drawing.
const QString unknownThemeKey = QStringLiteral("NoSuchTheme");
const QRectF buttonFrame(0, 0, 120, 30);

// The painter is not translated, so the rectangle has to start at the origin; one starting at x =
// 10 would lose its rightmost 10 points. The fill is needed because a new QImage has undefined
// pixels, which could make two equal drawings compare as different.
QImage drawn(const Cell& cell, const QRectF& rect = buttonFrame)
{
    QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    cell.drawWithFrame(painter, rect, nullptr);
    return image;
}

// Spreads a state mask over the cell: 1 disables it, 4 highlights it and 8 turns it on. The first
// bit is inverted, so mask 0 gives an enabled, unhighlighted cell in the off state, and mask 8
// differs from that in the state alone.
void applyState(Cell& cell, unsigned mask)
{
    cell.setEnabled(!(mask & 1));
    cell.setHighlighted(mask & 4);
    cell.setState((mask & 8) ? Cell::OnState : Cell::OffState);
}

QImage sampleImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(TRVThemedCells, AnUnknownThemeDrawsAsThePlatformCells)
{
    // The plain state, then one bit at a time; combinations such as 4 | 8 are not covered.
    for (const unsigned mask : {0u, 1u, 4u, 8u}) {
        SCOPED_TRACE(mask);
        TRVTButtonCell themedButton;
        ButtonCell button;
        // Both cells are set up through base pointers in one loop, so a difference between the
        // images cannot come from a difference in set-up. The cast gives the braced list a single
        // element type, which the range loop needs.
        for (ButtonCell* cell : {static_cast<ButtonCell*>(&themedButton), &button}) {
            cell->setButtonType(ButtonCell::PushOnPushOffButton);
            cell->setTitle(QStringLiteral("Title"));
            applyState(*cell, mask);
        }
        themedButton.setThemeKey(unknownThemeKey);
        // The side bits are on, yet the image must still equal the plain button's: without a theme
        // the side strips are not painted either.
        themedButton.setBorderSideMask(15);
        EXPECT_EQ(drawn(themedButton), drawn(button));

        TRVTPopUpButtonCell themedPopUp;
        PopUpButtonCell popUp;
        for (PopUpButtonCell* cell : {static_cast<PopUpButtonCell*>(&themedPopUp), &popUp}) {
            cell->addItemWithTitle(QStringLiteral("First"));
            cell->selectItemAtIndex(0);
            // 12 is 4 | 8. Both pop-ups get it, so the pass with mask 4 compares two cells that
            // highlight by the same rule.
            cell->setHighlightsBy(12);
            applyState(*cell, mask);
        }
        themedPopUp.setThemeKey(unknownThemeKey);
        EXPECT_EQ(drawn(themedPopUp), drawn(popUp));

        TRVTImageCell themedImage;
        ImageCell image;
        for (ImageCell* cell : {static_cast<ImageCell*>(&themedImage), &image}) {
            cell->setImage(sampleImage(QSize(8, 8)));
            applyState(*cell, mask);
        }
        themedImage.setThemeKey(unknownThemeKey);
        EXPECT_EQ(drawn(themedImage), drawn(image));
    }
}

TEST(TRVTButtonCell, ImageOnlyBorderlessCellsInsetTheirImage)
{
    TRVTButtonCell cell;
    cell.setBordered(false);
    cell.setImagePosition(ButtonCell::ImageOnly);
    cell.setImage(sampleImage(QSize(4, 4)));
    const QRectF bounds(0, 0, 70, 35);
    // Mode 1 takes 20 off the left and right and 10 off the top and bottom: 70 - 40 = 30 and 35 -
    // 20 = 15. Modes 0 and 2 take half as much, which leaves 50 by 25. The result is the inset
    // area, not the image's own 4 by 4 size.
    cell.setHighlightBackgroundMode(1);
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(20, 10, 30, 15));
    for (const unsigned mode : {0u, 2u}) {
        cell.setHighlightBackgroundMode(mode);
        EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(10, 5, 50, 25));
    }
    // Mode 1 alone does not bring the wide inset: with highlightsBy at 4 the same mode gives the
    // narrow one.
    cell.setHighlightsBy(4);
    cell.setHighlightBackgroundMode(1);
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(10, 5, 50, 25));
}

// The strips fill the outermost row or column of pixels and stop two pixels short of each corner.
// In a 40 by 20 frame the left and right strips cover y from 2 to 17, and the top and bottom ones
// cover x from 2 to 37.
TEST(TRVTButtonCell, SideStripsLieOnePointInsideTheEdges)
{
    TRVTButtonCell cell;
    cell.setBordered(false);
    cell.setThemeKey(TRVGlassThemeKey);
    const QRectF rect(0, 0, 40, 20);
    cell.setBorderSideMask(15);
    const QImage image = drawn(cell, rect);
    const auto painted = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
    for (int y = 0; y < 20; ++y) {
        SCOPED_TRACE(y);
        const bool inside = y >= 2 && y < 18;
        EXPECT_EQ(painted(0, y), inside);
        EXPECT_EQ(painted(39, y), inside);
        // The column beside the left strip has to be blank, which holds the strip to one pixel in
        // width. Rows 0 and 19 are exempt here because the loop over x checks them.
        EXPECT_FALSE(painted(1, y) && y > 0 && y < 19);
    }
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        const bool inside = x >= 2 && x < 38;
        EXPECT_EQ(painted(x, 0), inside);
        EXPECT_EQ(painted(x, 19), inside);
    }
    // The light grey theme has no side-line gradient.
    cell.setThemeKey(TRVLightGrayThemeKey);
    // Mask 15 is still set, so the blank left edge comes from the change of theme alone.
    const QImage none = drawn(cell, rect);
    EXPECT_EQ(qAlpha(none.pixel(0, 10)), 0);
}

TEST(TRVTButtonCell, CheckBoxesKeepTheirTitleFrame)
{
    TRVTButtonCell cell;
    cell.setThemeKey(TRVWhiteThemeKey);
    // Left unfilled, since the test compares returned rectangles and never reads a pixel.
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QRectF rect(10, 4, 100, 30);
    for (const auto type : {ButtonCell::SwitchButton, ButtonCell::RadioButton}) {
        cell.setButtonType(type);
        EXPECT_EQ(cell.drawTitle(painter, QStringLiteral("Title"), rect, nullptr), rect);
    }
    cell.setButtonType(ButtonCell::MomentaryPushInButton);
    // The push button's title frame loses 5 at either side and 2 from its height, while its top
    // stays put: 10 + 5 = 15, 100 - 10 = 90 and 30 - 2 = 28.
    EXPECT_EQ(cell.drawTitle(painter, QStringLiteral("Title"), rect, nullptr), QRectF(15, 4, 90, 28));
}

TEST(TRVTButtonCell, ShowsTheAlternateTitleByTheMasks)
{
    struct Row {
        const char* name;
        int showsStateBy;
        int highlightsBy;
        bool isHighlighted;
        int state;
        bool showsAlternate;
    };
    // A pressed cell swaps titles with highlightsBy at 1 but not at 5, which is 1 | 4, so the
    // added bit 4 stops the swap. An unpressed cell that is on swaps with the masks 1 and 3 but
    // not with 1 and 1, so being on and showing state by 1 is not enough.
    const Row rows[] = {
        {"pressed, contents only", 0, 1, true, 0, true},
        {"not pressed", 0, 1, false, 0, false},
        {"pressed, contents and grey", 0, 5, true, 0, false},
        {"on, toggle masks", 1, 3, false, 1, true},
        {"off, toggle masks", 1, 3, false, 0, false},
        {"on, other masks", 1, 1, false, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRVTButtonCell cell;
        cell.setTitle(QStringLiteral("Title"));
        cell.setAlternateTitle(QStringLiteral("Alternate"));
        cell.setShowsStateBy(row.showsStateBy);
        cell.setHighlightsBy(row.highlightsBy);
        cell.setHighlighted(row.isHighlighted);
        cell.setState(row.state);
        // The plain title goes in for each row; themedTitle itself picks the alternate one from
        // the cell's masks and state.
        EXPECT_EQ(cell.themedTitle(cell.title()).string(), row.showsAlternate ? "Alternate" : "Title");
    }
}

TEST(TRVTButtonCell, ARecessedButtonHighlightsWhileThePointerIsIn)
{
    for (const auto bezel : {ButtonCell::RecessedBezelStyle, ButtonCell::RoundedBezelStyle}) {
        TRVTButton button;
        button.themedCell()->setBezelStyle(bezel);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent delivers the event before it returns, so the highlight can be read at once
        // without running an event loop.
        QApplication::sendEvent(&button, &enter);
        // The rounded bezel is the counterexample: entering must leave it unhighlighted, so the
        // hover effect is tied to the recessed style.
        EXPECT_EQ(button.themedCell()->isHighlighted(), bezel == ButtonCell::RecessedBezelStyle);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        EXPECT_FALSE(button.themedCell()->isHighlighted());
    }
}

TEST(TRVTButtonCell, ChangingTheTypeOfABorderlessCellKeepsChangeBackground)
{
    TRVTButtonCell cell;
    // Borderless has to be set first, since the point is what setButtonType does to the masks of a
    // cell that already has no border: the result must hold bit 8 beside bit 1, 9 in all.
    cell.setBordered(false);
    cell.setButtonType(ButtonCell::MomentaryChangeButton);
    EXPECT_EQ(cell.highlightsBy(), 1 | 8);
    EXPECT_EQ(cell.pvButtonType(), 5u);
}

namespace {

// An archived cell of the themed class holding only the given keys.
class PartialArchive : public KeyedCoding
{
public:
    PartialArchive(QString className, QVariantMap keys) : m_className(std::move(className)), m_keys(std::move(keys)) {}
    // This name goes into the archive in place of PartialArchive's own, which is why decoding
    // yields a themed cell.
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        // The variant's type picks the encoder. A number has to be a plain int to be written as an
        // integer; an unsigned value would fall through to the object branch along with the
        // strings.
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
            if (it.value().typeId() == QMetaType::Bool)
                coder.encodeBoolForKey(it.value().toBool(), it.key());
            else if (it.value().typeId() == QMetaType::Int)
                coder.encodeIntForKey(it.value().toInt(), it.key());
            else
                coder.encodeObjectForKey(it.value(), it.key());
        }
    }

private:
    QString m_className;
    QVariantMap m_keys;
};

// Archives the keys under the class name and reads them back as a T. The result can be null: the
// checks here are EXPECTs, because the fatal ASSERT macros need a function that returns void, so
// the caller has to test the pointer before using it.
template<class T>
std::shared_ptr<T> decoded(const QString& className, const QVariantMap& keys)
{
    // Done on each call, so a test does not depend on another one having registered the classes
    // before it.
    TRVThemedCells::registerArchiveClasses();
    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(std::make_shared<PartialArchive>(className, keys), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto cell = KeyedUnarchiver::unarchivedObjectOfClass<T>(bytes, TRVThemedCells::archiveClassNames(), &error);
    EXPECT_TRUE(cell) << error.toStdString();
    return cell;
}

} // namespace

TEST(TRVTButtonCell, DecodesItsKeysAndDefaultsTheMissingOnes)
{
    struct Row {
        const char* name;
        QVariantMap keys;
        QString themeKey;
        unsigned buttonType;
        unsigned highlightMode;
        unsigned stateMode;
        int highlightsBy;
    };
    // The last row stores 4 and must read back 12, which is 4 | 8: decoding a borderless cell adds
    // bit 8, while the bordered rows keep their 4. Keys of the themed class that a row leaves out
    // must come back as a null theme key and zeros.
    const Row rows[] = {
        {"all keys",
         {{"NSBordered", true}, {"NSHighlightsBy", 4}, {"themeKey", QStringLiteral("TRVGlassTheme")},
          {"PVButtonType", 1}, {"highlightBgMode", 2}, {"stateBgMode", 1}},
         QStringLiteral("TRVGlassTheme"), 1, 2, 1, 4},
        {"no keys of its own, bordered", {{"NSBordered", true}, {"NSHighlightsBy", 4}}, QString(), 0, 0, 0, 4},
        {"borderless gains change background", {{"NSBordered", false}, {"NSHighlightsBy", 4}}, QString(), 0, 0, 0, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto cell = decoded<TRVTButtonCell>(TRVTButtonCell::archiveName(), row.keys);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->themeKey(), row.themeKey);
        // Qt compares a null and an empty QString as equal, so the check above cannot tell a
        // missing key from an empty one; this one can.
        EXPECT_EQ(cell->themeKey().isNull(), row.themeKey.isNull());
        EXPECT_EQ(cell->pvButtonType(), row.buttonType);
        EXPECT_EQ(cell->highlightBackgroundMode(), row.highlightMode);
        EXPECT_EQ(cell->stateBackgroundMode(), row.stateMode);
        EXPECT_EQ(cell->highlightsBy(), row.highlightsBy);
    }
}

TEST(TRVThemedCells, RoundTripThroughAnArchive)
{
    TRVThemedCells::registerArchiveClasses();
    auto button = std::make_shared<TRVTButtonCell>();
    button->setThemeKey(TRVHUDThemeKey);
    button->setButtonType(ButtonCell::ToggleButton);
    button->setHighlightBackgroundMode(1);
    button->setStateBackgroundMode(2);
    // Non-zero, so that the 0 read back below shows the mask was dropped and not merely left
    // unset.
    button->setBorderSideMask(3);
    auto popUp = std::make_shared<TRVTPopUpButtonCell>();
    popUp->setThemeKey(TRVGrayThemeKey);
    popUp->setHighlightBackgroundMode(2);
    popUp->setBorderSideMask(15);
    popUp->addItemWithTitle(QStringLiteral("Item"));
    auto image = std::make_shared<TRVTImageCell>();
    image->setThemeKey(TRVWhiteThemeKey);

    const QStringList allowed = TRVThemedCells::archiveClassNames();
    const auto button2 = KeyedUnarchiver::unarchivedObjectOfClass<TRVTButtonCell>(
        KeyedArchiver::archivedDataWithRootObject(button), allowed);
    // No error string is passed in this test, so a failed decode shows as a null pointer, and the
    // ASSERT stops before it is dereferenced.
    ASSERT_TRUE(button2);
    EXPECT_EQ(button2->themeKey(), TRVHUDThemeKey);
    EXPECT_EQ(button2->pvButtonType(), 2u);
    EXPECT_EQ(button2->highlightBackgroundMode(), 1u);
    EXPECT_EQ(button2->stateBackgroundMode(), 2u);
    EXPECT_EQ(button2->borderSideMask(), 0u);

    const auto popUp2 = KeyedUnarchiver::unarchivedObjectOfClass<TRVTPopUpButtonCell>(
        KeyedArchiver::archivedDataWithRootObject(popUp), allowed);
    ASSERT_TRUE(popUp2);
    EXPECT_EQ(popUp2->themeKey(), TRVGrayThemeKey);
    EXPECT_EQ(popUp2->highlightBackgroundMode(), 2u);
    EXPECT_EQ(popUp2->borderSideMask(), 0u);   // the sides are not archived
    EXPECT_EQ(popUp2->itemTitles(), QStringList {QStringLiteral("Item")});

    const auto image2 = KeyedUnarchiver::unarchivedObjectOfClass<TRVTImageCell>(
        KeyedArchiver::archivedDataWithRootObject(image), allowed);
    ASSERT_TRUE(image2);
    EXPECT_EQ(image2->themeKey(), TRVWhiteThemeKey);
    // The chain runs from the class itself up to NSObject and is compared in order, so a missing
    // or misplaced ancestor fails the test.
    EXPECT_EQ(ClassRegistry::shared().classNamed(TRVTPopUpButtonCell::archiveName())->archiveClassChain,
              (QStringList {"TRVTPopUpButtonCell", "NSPopUpButtonCell", "NSMenuItemCell", "NSButtonCell", "NSActionCell",
                            "NSCell", "NSObject"}));
}

TEST(TRVTButtonCell, BezelRoutinesPaintABodyOnlyWithATheme)
{
    using Routine = std::function<void(const TRVTButtonCell&, QPainter&, const QRectF&)>;
    // The lambdas give the drawing methods one signature, so a single loop can run them. The last
    // two entries call the same method and differ in its radio flag.
    const std::pair<const char*, Routine> routines[] = {
        {"textured rounded", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawTexturedRoundedButtonInFrame(p, f); }},
        {"round rect", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawRoundRectButtonInFrame(p, f); }},
        {"small square", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawSmallSquareButtonInFrame(p, f); }},
        {"rounded", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawRoundedButtonInFrame(p, f); }},
        {"recessed", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawRecessedButtonInFrame(p, f); }},
        {"check box", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawCheckInFrameIsRadio(p, f, false); }},
        {"radio", [](const TRVTButtonCell& c, QPainter& p, const QRectF& f) { c.drawCheckInFrameIsRadio(p, f, true); }},
    };
    for (const auto& [name, routine] : routines) {
        SCOPED_TRACE(name);
        for (const QString& key : {unknownThemeKey, TRVHUDThemeKey}) {
            TRVTButtonCell cell;
            cell.setThemeKey(key);
            cell.setState(Cell::OnState);
            QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The inner block ends the painter before the pixels are read.
                QPainter painter(&image);
                routine(cell, painter, QRectF(0, 0, 60, 30));
            }
            // Where the box or body lies in every routine's frame.
            const QPoint inside = QString(name).startsWith(QStringLiteral("check")) || QString(name) == QStringLiteral("radio")
                ? QPoint(6, 8) : QPoint(30, 12);
            // This checks both directions: paint at the point with the HUD theme, none with the
            // unknown key. The check box and radio are probed near the left end, the other bodies
            // at the middle of the 60 point width.
            EXPECT_EQ(qAlpha(image.pixel(inside)) > 0, key == TRVHUDThemeKey) << key.toStdString();
        }
    }
}
