/*
 * Tests how a themed bordered view decides whether it looks active, what survives archiving, how
 * it strokes its borders, how its active binding reacts to values, and how a dark theme reaches
 * the controls inside it. Painting is checked by rendering a view into an image and reading single
 * pixels, so the view needs a size first. Several tests register a ThemedTestTheme with a known
 * stroke or style and hand the resulting key to the view. The binding test uses a small key-value
 * model as the other end.
 */
#include "ThemedControls/TRVTBorderedView.h"
#include "ThemedTestTheme.h"

#include "Bindings/BindingMarker.h"
#include "Controls/Button.h"
#include "Controls/WindowState.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A model with one value of any kind under "state".
class StateHolder : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(StateHolder)
    QVariant state() const { return m_state; }
    void setState(const QVariant& state) { m_state = state; }

private:
    QVariant m_state;
};

// Passing empty render flags leaves out the window background and the child widgets, which
// QWidget::render would otherwise draw. On the transparent image, an alpha of 0 therefore means
// the view itself painted nothing at that pixel.
QImage rendered(TRVTBorderedView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), {});
    return image;
}

} // namespace

// Extends the base class table with the "state" key, so the model can be read and written by name.
// The static is built on the first call and shared afterwards.
const KeyValueTable& StateHolder::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<StateHolder>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("state"), &StateHolder::state, &StateHolder::setState)
                                           .build();
    return table;
}

// The rows follow one rule: the view looks active if it is active and either is in the main window
// or ignores the window state. For example, active, not main and respecting the window gives
// false, while the same view without respect gives true.
TEST(TRVTBorderedView, LooksActiveWhenSwitchedOnAndInTheMainWindowIfThatCounts)
{
    struct Row
    {
        bool isMainWindow;
        bool respectWindowState;
        bool isActive;
        bool looksActive;
    };
    const Row rows[] = {
        {true, true, false, false}, {false, false, false, false}, {true, false, true, true},
        {false, false, true, true}, {true, true, true, true},     {false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "W " << row.isMainWindow << " R " << row.respectWindowState << " A "
                                        << row.isActive);
        TRVTBorderedView view;
        // The override fixes the main window answer, so the result doesn't depend on which window
        // the desktop has really activated.
        view.windowState()->setOverride(row.isMainWindow);
        view.setRespectWindowState(row.respectWindowState);
        view.setActive(row.isActive);
        EXPECT_EQ(view.isActiveLook(), row.looksActive);
    }
}

// The source differs from the expected copy in both dropped properties: it is active and has sides
// 15, while the copy must be inactive with sides 0. Equal values would not show whether the
// archive had carried them.
TEST(TRVTBorderedView, ADecodedViewKeepsOnlyItsThemeKeyAndStartsInactive)
{
    TRVTBorderedView::registerArchiveClasses();
    auto view = std::make_shared<TRVTBorderedView>();
    EXPECT_TRUE(view->isActive());
    view->setThemeKey(TRVGlassThemeKey);
    view->setBorderSides(15);
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(view);
    const auto copy =
        KeyedUnarchiver::unarchivedObjectOfClass<TRVTBorderedView>(bytes, {TRVTBorderedView::archiveName()});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->themeKey(), TRVGlassThemeKey);
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->borderSides(), 0u);
}

TEST(TRVTBorderedView, BordersFollowThePathStyleAndTheSides)
{
    // Declared before the view, so the theme is destroyed after it.
    ThemedTestTheme theme;
    theme.stroke = PlatformColor::fromColor(Qt::red);
    const QString key = theme.registerAs(QStringLiteral("BorderedRed"));
    TRVTBorderedView view;
    view.setThemeKey(key);
    view.resize(60, 40);
    view.setPathStyle(2);
    // Left and right only: straight lines, the rounded top stays unstroked.
    view.setBorderSides(1 | 2);
    QImage image = rendered(view);
    // In a view 60 wide, x = 0 and x = 59 are the first and last columns; y = 20 is halfway down,
    // away from the corners. An exact match with red requires the stroke to cover these pixels
    // fully.
    EXPECT_EQ(image.pixelColor(0, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(59, 20), QColor(Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(30, 0)), 0);
    // With the top side the whole rounded outline is stroked.
    view.setBorderSides(4);
    image = rendered(view);
    EXPECT_GT(qAlpha(image.pixel(30, 0)), 0);
    // A border style beyond 2 draws none.
    view.setBorderStyle(3);
    image = rendered(view);
    EXPECT_EQ(qAlpha(image.pixel(30, 0)), 0);
}

// Each stroke lets 1 - a of what lies below show through, so four strokes of alpha a add up to 1 -
// (1 - a)^4. With a = 0.25 that is 1 - 0.75^4, about 0.68, far from the 0.25 of a single stroke.
// An opaque colour would hide the difference.
TEST(TRVTBorderedView, EachSetSideStrokesTheWholeOutlineOnceMore)
{
    ThemedTestTheme theme;
    theme.stroke = PlatformColor::white(0, 0.25);
    TRVTBorderedView view;
    view.setThemeKey(theme.registerAs(QStringLiteral("BorderedTranslucent")));
    view.resize(60, 40);
    view.setPathStyle(1);
    view.setBorderSides(1);
    const double once = qAlpha(rendered(view).pixel(0, 20)) / 255.0;
    view.setBorderSides(15);
    const double fourTimes = qAlpha(rendered(view).pixel(0, 20)) / 255.0;
    // Without this check a view that paints nothing would pass, since the formula gives 0 for a =
    // 0.
    ASSERT_GT(once, 0);
    // The single stroke is measured, not assumed, and the tolerance absorbs rounding to 8-bit
    // alpha.
    EXPECT_NEAR(fourTimes, 1 - std::pow(1 - once, 4), 0.03);
}

TEST(TRVTBorderedView, TheIsActiveBindingTakesNumbersAndTheNoSelectionMarker)
{
    auto model = std::make_shared<StateHolder>();
    // A new view is active, so starting the model at false makes the first check show that bind
    // has already read the value.
    model->setState(false);
    TRVTBorderedView view;
    view.bind(TRVTBorderedView::isActiveBinding, kvcVariant(model), QStringLiteral("state"));
    EXPECT_FALSE(view.isActive()); // the current value at once
    ASSERT_TRUE(view.infoForBinding(TRVTBorderedView::isActiveBinding));

    struct Step
    {
        const char* name;
        QVariant value;
        bool isActive;
    };
    // The steps share one view and their order matters. Both "change nothing" rows come while the
    // view is active, so wrongly switching off would show. The last row leaves it active for the
    // check after unbind.
    const Step steps[] = {
        {"a number switches on", 1, true},
        {"multiple values change nothing", BindingMarkers::multipleValuesMarker(), true},
        {"a string changes nothing", QStringLiteral("no"), true},
        {"no selection switches off", BindingMarkers::noSelectionMarker(), false},
        {"a bool switches on", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Written by key, because setState merely assigns the field and tells nobody about the
        // change.
        model->setValueForKey(step.value, QStringLiteral("state"));
        EXPECT_EQ(view.isActive(), step.isActive);
    }
    view.unbind(TRVTBorderedView::isActiveBinding);
    // The model now says false while the view is still active, so an unchanged view proves that
    // the connection is gone.
    model->setValueForKey(false, QStringLiteral("state"));
    EXPECT_TRUE(view.isActive());
    EXPECT_FALSE(view.infoForBinding(TRVTBorderedView::isActiveBinding));
}

// Covers a control that is already a child when the theme is set, and one that arrives later
// inside a plain container. The glass theme at the end is the counterpart, where a control gets
// the light style.
TEST(TRVTBorderedView, ADarkThemeGivesEveryControlInsideTheDarkStyle)
{
    ThemedTestTheme theme;
    theme.style = Cell::BackgroundStyleDark;
    TRVTBorderedView view;
    auto* before = new Button(&view);
    view.setThemeKey(theme.registerAs(QStringLiteral("BorderedDark")));
    view.awakeFromNib();
    EXPECT_EQ(before->cell()->backgroundStyle(), Cell::BackgroundStyleDark);
    auto* holder = new QWidget;
    // The button joins the holder before the holder joins the view, so the view gains only the
    // holder as a direct child and the style has to reach the nested button too.
    auto* later = new Button(holder);
    holder->setParent(&view);
    EXPECT_EQ(later->cell()->backgroundStyle(), Cell::BackgroundStyleDark);

    TRVTBorderedView light;
    light.setThemeKey(TRVGlassThemeKey);
    auto* inLight = new Button;
    inLight->setParent(&light);
    EXPECT_EQ(inLight->cell()->backgroundStyle(), Cell::BackgroundStyleLight);
}

// Measures the brightest pixel in the title area on a black image. Enabled titles must reach at
// least 230; the disabled one must stay between 80 and 180, which is visible but clearly dimmer.
TEST(TRVTBorderedView, PlainControlsInsideADarkThemeWriteLightTitles)
{
    const struct {
        const char* name;
        ButtonCell::ButtonType type;
        bool isEnabled;
        int lightestAtLeast;
        int lightestAtMost;
    } rows[] = {
        {"borderless push button", ButtonCell::MomentaryPushInButton, true, 230, 255},
        {"check box", ButtonCell::SwitchButton, true, 230, 255},
        {"borderless push button, disabled: dimmed", ButtonCell::MomentaryPushInButton, false, 80, 180},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TRVTBorderedView view;
        view.resize(160, 40);
        view.setThemeKey(TRVFlatDarkThemeKey);
        auto* button = new Button;
        const std::shared_ptr<ButtonCell> cell = button->buttonCell();
        cell->setButtonType(row.type);
        cell->setBordered(false);
        cell->setTitle(QStringLiteral("MMMM"));
        cell->setEnabled(row.isEnabled);
        button->setGeometry(10, 8, 120, 24);
        button->setParent(&view);
        // Stops here if the style never reached the cell, so a later brightness failure points to
        // the drawing.
        ASSERT_EQ(cell->backgroundStyle(), Cell::BackgroundStyleDark);

        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // The default render flags include child widgets, which is needed here because the button
        // is what gets measured.
        view.render(&image);
        // The cell gives the title rectangle in button coordinates, so it is moved by the button's
        // position, (10, 8), to match the image of the whole view. toAlignedRect rounds outwards
        // and keeps partly covered edge pixels.
        const QRect title = cell->titleRectForBounds(QRectF(button->rect())).toAlignedRect().translated(button->pos());
        // An empty title rectangle would leave this at 0 and fail the lower bound of each row.
        int lightest = 0;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x)
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
        }
        EXPECT_GE(lightest, row.lightestAtLeast);
        EXPECT_LE(lightest, row.lightestAtMost);
    }
}
