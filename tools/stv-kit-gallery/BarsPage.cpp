/*
 * Builds one page of sample controls, each in a fixed state, on a grid of captioned cells.
 * barsPage() calls a builder for each group; the builder makes its widgets without a parent, and
 * captioned() then fixes the outer size and takes the result into the widget tree, so the page
 * ends up owning it. Positions inside a cell are often plain pixel numbers, so the sizes given in
 * barsPage() and the coordinates in the builders have to agree. Where awakeFromNib() is called, it
 * comes after the children or the parent of that control are in place.
 */
#include "BarsPage.h"

#include "ButtonBar/TRVAnchoredButton.h"
#include "ButtonBar/TRVAnchoredButtonBar.h"
#include "ButtonBar/TRVAnchoredPopUpButton.h"
#include "ButtonBar/TRVUnanchoredButton.h"
#include "ButtonBar/TRVUnanchoredButtonContainer.h"
#include "Widgets/Controls/TRVRoundedBox.h"
#include "Widgets/Controls/TRVSplitSubviewResizeButton.h"
#include "Widgets/Controls/TRVURLClickField.h"
#include "Preferences/TRVNamedImage.h"
#include "ThemedControls/TRVTBorderedView.h"
#include "ThemedControls/TRVTButton.h"
#include "ThemedControls/TRVTSegmentedCell.h"
#include "Themes/TRVThemeManager.h"

#include "Controls/SegmentedControl.h"
#include "Controls/SplitPane.h"
#include "Controls/SplitView.h"
#include "Drawing/Gradient.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The stretch below the view keeps caption and view together at the top when the grid cell is
// taller than they are. The size set here replaces whatever size the builder gave the view, and
// adding the view to the layout makes box its parent.
QWidget* captioned(const QString& caption, QWidget* view, QSize size)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(caption));
    view->setFixedSize(size);
    layout->addWidget(view);
    layout->addStretch();
    return box;
}

// The button copies the height the bar has at this moment, so the bar must be given its height
// before the first call. Buttons are 31 wide, which is why callers place neighbours 31 apart. With
// an empty image name the cell gets no image and is left with its title.
TRVAnchoredButton* anchoredButton(QWidget* bar, int x, const QString& imageName, const QString& title = {})
{
    auto* button = new TRVAnchoredButton(bar);
    const auto cell = button->buttonCell();
    if (!imageName.isEmpty()) {
        cell->setImage(TRVNamedImage::imageNamed(imageName));
        cell->setImagePosition(ButtonCell::ImageOnly);
    }
    cell->setTitle(title);
    button->setGeometry(x, 0, 31, bar->height());
    return button;
}

// A pull-down ends up with three items, the icon and two choices; a plain pop-up has the two
// choices only and starts with index 0 selected. The bar's height must already be set here too.
TRVAnchoredPopUpButton* anchoredPopUp(QWidget* bar, int x, int width, bool pullsDown)
{
    auto* popUp = new TRVAnchoredPopUpButton(bar);
    const auto cell = popUp->anchoredCell();
    cell->setPullsDown(pullsDown);
    if (pullsDown) {
        // The first item of a pull-down is what the closed button shows, so the icon goes in as an
        // item of its own ahead of the choices.
        PopUpButtonCell::MenuItem title;
        title.image = TRVNamedImage::imageNamed(QStringLiteral("NSActionTemplate"));
        cell->addItem(title);
    }
    cell->addItemWithTitle(QStringLiteral("Choice"));
    cell->addItemWithTitle(QStringLiteral("Another"));
    if (!pullsDown)
        cell->selectItemAtIndex(0);
    popUp->setGeometry(x, 0, width, bar->height());
    return popUp;
}

// A bar at the foot of a pane, with add, remove, action and pop-up buttons.
TRVAnchoredButtonBar* footBar(QWidget* pane)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* content = new QLabel(QStringLiteral("Drag the bar's handle"));
    content->setAlignment(Qt::AlignCenter);
    layout->addWidget(content, 1);
    auto* bar = new TRVAnchoredButtonBar;
    // Must come before the buttons are made, since they copy it: all three come out 23 high.
    bar->setFixedHeight(23);
    layout->addWidget(bar);
    anchoredButton(bar, 0, QStringLiteral("NSAddTemplate"));
    anchoredButton(bar, 31, QStringLiteral("NSRemoveTemplate"));
    // Starts where the second button ends, 31 + 31 = 62, and runs to 104.
    anchoredPopUp(bar, 62, 42, true);
    return bar;
}

// Two panes of 300 and a divider of 1 add up to the width of 601 that barsPage() gives this view.
QWidget* splitBars()
{
    auto* splitView = new SplitView;
    splitView->setHandleWidth(1);
    auto* left = new SplitPane;
    auto* right = new SplitPane;
    splitView->addWidget(left);
    splitView->addWidget(right);
    footBar(left)->awakeFromNib();
    TRVAnchoredButtonBar* rightBar = footBar(right);
    // The handle sits at the left end of a bar in the last pane: the buttons make room for it.
    for (QObject* child : rightBar->children()) {
        // children() can also list objects that are not widgets, so the cast picks out those that
        // can be moved. The buttons go from 0, 31 and 62 to 16, 47 and 78.
        if (auto* button = qobject_cast<QWidget*>(child))
            button->move(button->x() + 16, 0);
    }
    // Added after the loop so that it is not shifted as well: 120 is where the moved pull-down
    // ends, 78 + 42.
    anchoredPopUp(rightBar, 120, 90, false);
    rightBar->setHandleIsRightAligned(true);
    splitView->setSizes({300, 300});
    return splitView;
}

// The bar is resized before its buttons are added because they take their height, 24, from it. The
// last button sits flush with the right end: 169 + 31 = 200.
QWidget* borderedBar()
{
    auto* bar = new TRVAnchoredButtonBar;
    bar->setSelectedIndex(2);
    bar->setIsAtBottom(false);
    bar->resize(200, 24);
    anchoredButton(bar, 0, QStringLiteral("NSAddTemplate"));
    anchoredButton(bar, 31, QStringLiteral("NSRemoveTemplate"));
    anchoredButton(bar, 62, QString(), QStringLiteral("Off"))->setCellEnabled(false);
    anchoredButton(bar, 169, QStringLiteral("NSActionTemplate"));
    return bar;
}

// The buttons cover 0 to 60 and 66 to 136, which fits the 140 by 30 that barsPage() gives the
// container.
QWidget* unanchoredButtons()
{
    auto* container = new TRVUnanchoredButtonContainer;
    auto* add = new TRVUnanchoredButton(container);
    add->buttonCell()->setTitle(QStringLiteral("Add"));
    add->setGeometry(0, 0, 60, 30);
    auto* remove = new TRVUnanchoredButton(container);
    remove->buttonCell()->setTitle(QStringLiteral("Remove"));
    remove->setGeometry(66, 0, 70, 30);
    container->awakeFromNib();
    return container;
}

// The three segments show the three kinds of content: text alone, an image alone, and both
// together.
QWidget* segmented(const QString& themeKey, int style, bool enabled)
{
    auto* control = new SegmentedControl;
    auto cell = std::make_shared<TRVTSegmentedCell>();
    cell->setThemeKey(themeKey);
    cell->setSegmentStyle(style);
    cell->setSegmentCount(3);
    cell->segment(0).label = QStringLiteral("List");
    cell->segment(1).image = TRVNamedImage::imageNamed(QStringLiteral("NSIconViewTemplate"));
    cell->segment(2).label = QStringLiteral("Flow");
    cell->segment(2).image = TRVNamedImage::imageNamed(QStringLiteral("NSListViewTemplate"));
    cell->setSelectedSegment(0);
    cell->setEnabled(enabled);
    const auto theme = TRVThemeManager::sharedThemeManager().themeForKey(themeKey);
    // A key without a theme gives null here; the cell is then treated as standing on a light
    // background.
    cell->setBackgroundStyle(theme ? theme->backgroundStyle() : Cell::BackgroundStyleLight);
    control->setCell(cell);
    control->setFixedSize(190, 24);
    return control;
}

QWidget* segmentedControls()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const QString& key : {TRVGlassThemeKey, TRVGrayThemeKey, TRVLightGrayThemeKey, TRVWhiteThemeKey,
                               TRVFlatDarkThemeKey, TRVHUDThemeKey}) {
        grid->addWidget(new QLabel(key), row, 0);
        grid->addWidget(segmented(key, SegmentedCell::SegmentStyleRounded, true), row, 1);
        // This column is disabled on odd rows, so the gray, white and HUD themes show their
        // disabled look next to an enabled rounded control.
        grid->addWidget(segmented(key, SegmentedCell::SegmentStyleSmallSquare, row % 2 == 0), row, 2);
        ++row;
    }
    return box;
}

// Going by the captions below, pathStyle 1 is rounded, 2 rounds the top corners and 3 the bottom
// ones. sides is a sum of bits: 15 is all four sides, 7 is 1 + 2 + 4, and 4 | 8 is top and bottom.
TRVTBorderedView* borderedView(const QString& themeKey, unsigned pathStyle, unsigned sides)
{
    auto* view = new TRVTBorderedView;
    view->setThemeKey(themeKey);
    view->setPathStyle(pathStyle);
    view->setBorderSides(sides);
    return view;
}

QWidget* borderedViews()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    const QSize size(150, 70);
    grid->addWidget(captioned(QStringLiteral("Glass, rounded, all sides"), borderedView(TRVGlassThemeKey, 1, 15), size),
                    0, 0);
    grid->addWidget(
        captioned(QStringLiteral("Grey, top corners, sides 1 2 4"), borderedView(TRVGrayThemeKey, 2, 7), size), 0, 1);
    grid->addWidget(
        captioned(QStringLiteral("Light grey, bottom corners"), borderedView(TRVLightGrayThemeKey, 3, 8), size), 0, 2);
    auto* inactive = borderedView(TRVGlassThemeKey, 0, 4 | 8);
    inactive->setActive(false);
    grid->addWidget(captioned(QStringLiteral("Glass, inactive, top and bottom"), inactive, size), 1, 0);
    auto* own = borderedView(TRVGlassThemeKey, 0, 0);
    own->setActiveBackgroundGradient(Gradient::gradientWithStartingColorEndingColor(PlatformColor::rgb(0.9, 0.3, 0.2),
                                                                                    PlatformColor::rgb(0.2, 0.4, 0.9)));
    // The caption gives the direction of this angle: from the red start colour at the left to the
    // blue at the right.
    own->setActiveBackgroundGradientAngle(90);
    grid->addWidget(captioned(QStringLiteral("Own gradient, fading right"), own, size), 1, 1);
    auto* dark = borderedView(TRVFlatDarkThemeKey, 1, 15);
    auto* button = new TRVTButton;
    button->setThemeKey(TRVFlatDarkThemeKey);
    button->buttonCell()->setTitle(QStringLiteral("Inside"));
    button->setGeometry(20, 20, 90, 26);
    button->setParent(dark);
    grid->addWidget(captioned(QStringLiteral("Flat dark with a control inside"), dark, size), 1, 2);
    return box;
}

QWidget* roundedBoxes()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    const QSize size(170, 80);
    auto* plain = new TRVRoundedBox;
    plain->setTitle(QStringLiteral("Barcode"));
    grid->addWidget(captioned(QStringLiteral("Tab"), plain, size), 0, 0);
    auto* selected = new TRVRoundedBox;
    selected->setTitle(QStringLiteral("Selected"));
    selected->setSelected(true);
    grid->addWidget(captioned(QStringLiteral("Selected"), selected, size), 0, 1);
    auto* bar = new TRVRoundedBox;
    bar->setTitle(QStringLiteral("Full title bar"));
    bar->setDrawsFullTitleBar(true);
    bar->setBorderWidth(0);
    grid->addWidget(captioned(QStringLiteral("Bar, border width 0"), bar, size), 0, 2);
    // No full title bar is requested for this box; as its caption says, a title that does not fit
    // the 110 pixels brings the bar form by itself.
    auto* narrow = new TRVRoundedBox;
    narrow->setTitle(QStringLiteral("A title too long for the box"));
    grid->addWidget(captioned(QStringLiteral("Narrow: bar form, cut title"), narrow, QSize(110, 80)), 0, 3);
    return box;
}

// Both panes are limited to 60 to 400 pixels, but only the second may collapse. Their starting
// sizes and the divider, 200 + 1 + 200, make the 401 given in barsPage().
QWidget* grips()
{
    auto* splitView = new SplitView;
    splitView->setHandleWidth(1);
    for (int index = 0; index < 2; ++index) {
        auto* pane = new SplitPane;
        pane->setMinimumPaneSize(60);
        pane->setMaximumPaneSize(400);
        pane->setCanCollapse(index == 1);
        auto* label =
            new QLabel(index == 0 ? QStringLiteral("min 60, max 400") : QStringLiteral("collapses below 60"), pane);
        label->move(6, 6);
        splitView->addWidget(pane);
        auto* grip = new TRVSplitSubviewResizeButton(pane);
        grip->setFixedSize(16, 16);
        // Places the grips 2 pixels from the divider on either side: the first covers 182 to 198
        // of a pane 200 wide, the second starts at 2. The first position depends on the 200 passed
        // to setSizes() below, so change both together.
        grip->move(index == 0 ? 200 - 18 : 2, 30);
        grip->awakeFromNib();
    }
    splitView->setSizes({200, 200});
    return splitView;
}

} // namespace

// The grid has four columns, and the wide samples span two of them. The page is returned without a
// parent, so the caller has to take ownership.
QWidget* barsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(captioned(QStringLiteral("Anchored button bars in a split view"), splitBars(), QSize(601, 120)), 0,
                    0, 1, 2);
    // The holder goes into the layout in place of the bar, so the bar keeps the 200 by 24 for
    // which its buttons were placed.
    auto* barHolder = new QWidget;
    barHolder->setFixedSize(200, 24);
    QWidget* bar = borderedBar();
    bar->setParent(barHolder);
    grid->addWidget(captioned(QStringLiteral("Bordered bar, buttons at 0, 31, 62, 169"), barHolder, QSize(200, 24)), 0,
                    2);
    grid->addWidget(captioned(QStringLiteral("Unanchored buttons"), unanchoredButtons(), QSize(140, 30)), 0, 3);
    grid->addWidget(captioned(QStringLiteral("Themed segmented cells: rounded, small square"), segmentedControls(),
                              QSize(560, 230)),
                    1, 0, 1, 2);
    grid->addWidget(captioned(QStringLiteral("Themed bordered views"), borderedViews(), QSize(540, 230)), 1, 2, 1, 2);
    grid->addWidget(captioned(QStringLiteral("Rounded boxes"), roundedBoxes(), QSize(720, 130)), 2, 0, 1, 2);
    auto* link = new TRVURLClickField;
    link->setText(QStringLiteral("Visit the Stavelo page"));
    link->setURLString(QStringLiteral("https://example.org/stavelo"));
    grid->addWidget(captioned(QStringLiteral("URL click field"), link, QSize(200, 20)), 2, 2);
    grid->addWidget(captioned(QStringLiteral("Pane resize grips"), grips(), QSize(401, 70)), 2, 3);
    // Row 3 is empty and takes the spare height, which keeps the three rows above from spreading
    // apart.
    grid->setRowStretch(3, 1);
    return page;
}
