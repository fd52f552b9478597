/*
 * Checks widget helpers for scaling, stacking order, descendant lookup, picture taking and
 * overlays against small widget trees. Scales are asked for relative to the window, so a widget's
 * own factor depends on its scaled ancestors. Stacking is read from the parent's child list, and
 * the overlay tests use the same list to see where an overlay was put. A recording overlay shows
 * in which order the hooks run and whether the widget has its parent by then. The last test needs
 * a window on screen, since it waits for fades to end.
 */
#include "Widgets/Views/TRVNSView_Extension.h"

#include "TRVNSScreen_Extension.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

using namespace TRVNSViewExtension;

TEST(TRVNSViewExtension, SetScaleReplacesThePresentScale)
{
    QWidget view;
    setScale(&view, QSizeF(3, 3));
    setScale(&view, QSizeF(2, 2));
    EXPECT_EQ(scale(&view), QSizeF(2, 2));
    setScale(&view, QSizeF(2, 2));   // the same scale twice is not its square
    EXPECT_EQ(scale(&view), QSizeF(2, 2));
    EXPECT_EQ(boundsScale(&view), QSizeF(2, 2));
}

// Zooms on a 100-dpi screen: each scale is read back bit for bit, however many came before it.
TEST(TRVNSViewExtension, SetScaleAnswersExactlyTheScaleAskedFor)
{
    QWidget view;
    // 100 / 72 has no exact binary form, so a scale reached by dividing out the old one and
    // multiplying by the new could be off in the last bit. EXPECT_EQ on doubles would catch that,
    // as it allows no tolerance.
    const double screenFactor = 100.0 / 72.0;
    for (const double percent : {100.0, 150.0, 400.0, 150.0, 100.0}) {
        SCOPED_TRACE(percent);
        const double asked = percent / 100.0 * screenFactor;
        setScale(&view, QSizeF(asked, asked));
        EXPECT_EQ(scale(&view).width(), asked);
        EXPECT_EQ(scale(&view).height(), asked);
    }
}

TEST(TRVNSViewExtension, ScaleIsRelativeToTheWindowThroughScaledAncestors)
{
    QWidget window;
    QWidget* clip = new QWidget(&window);
    QWidget* document = new QWidget(clip);
    scaleUnitSquareToSize(clip, QSizeF(2, 4));
    EXPECT_EQ(scale(document), QSizeF(2, 4));

    setScale(document, QSizeF(3, 3));
    EXPECT_EQ(scale(document), QSizeF(3, 3));
    // The widget's own factor is the window scale divided by the ancestor's: 3 / 2 = 1.5 across
    // and 3 / 4 = 0.75 down.
    EXPECT_EQ(boundsScale(document), QSizeF(1.5, 0.75));

    // Resetting aims at 1 against the window, so the clip's (2, 4) has to be cancelled as well.
    resetScaling(document);
    EXPECT_EQ(scale(document), QSizeF(1, 1));
}

TEST(TRVNSViewExtension, ScaleStopsAtTheWindow)
{
    QWidget outer;
    scaleUnitSquareToSize(&outer, QSizeF(5, 5));
    // Qt::Window makes the dialog a window of its own despite its parent, so the outer factor of 5
    // does not reach it.
    QWidget* dialog = new QWidget(&outer, Qt::Window);
    EXPECT_EQ(scale(dialog), QSizeF(1, 1));
}

TEST(TRVNSViewExtension, AViewInNoWindowReportsThePrimaryScreen)
{
    QWidget view;   // never shown: no native window
    EXPECT_EQ(effectiveScreenResolution(&view),
              TRVNSScreenExtension::effectiveScreenResolution(QGuiApplication::primaryScreen()));
}

namespace {

// The widget children of a parent in stacking order, bottom first.
QList<QWidget*> stackingOrder(const QWidget* parent)
{
    QList<QWidget*> result;
    // Raising or lowering a widget moves it within its parent's children(), so the list order is
    // the stacking order. The cast skips children that are not widgets.
    for (QObject* child : parent->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            result.append(widget);
    }
    return result;
}

} // namespace

TEST(TRVNSViewExtension, BringToFrontDrawsTheViewOverItsSiblings)
{
    QWidget parent;
    parent.resize(50, 50);
    QWidget* a = new QWidget(&parent);
    QWidget* b = new QWidget(&parent);
    QWidget* c = new QWidget(&parent);
    for (QWidget* sibling : {a, b, c})
        sibling->setGeometry(0, 0, 50, 50);

    bwBringToFront(b);
    EXPECT_EQ(stackingOrder(&parent), (QList<QWidget*>{a, c, b}));
    EXPECT_EQ(parent.childAt(10, 10), b);   // the topmost sibling gets the mouse

    QWidget lone;
    bwBringToFront(&lone);   // no parent: nothing to sort
}

TEST(TRVNSViewExtension, CompareViewsSortsTheFrontViewLastAsBringToFrontStacksIt)
{
    for (int front = 0; front < 3; ++front) {
        SCOPED_TRACE(front);
        QWidget parent;
        const QList<QWidget*> siblings{new QWidget(&parent), new QWidget(&parent), new QWidget(&parent)};
        QWidget* frontView = siblings[front];

        QList<QWidget*> sorted = siblings;
        // The comparison answers 0 for two views when neither is the front view, so a stable sort
        // is needed to keep their order.
        std::stable_sort(sorted.begin(), sorted.end(), [frontView](const QWidget* a, const QWidget* b) {
            return compareViews(a, b, frontView) < 0;
        });
        QList<QWidget*> expected = siblings;
        expected.move(front, 2);
        EXPECT_EQ(sorted, expected);

        bwBringToFront(frontView);
        EXPECT_EQ(stackingOrder(&parent), sorted);
    }

    QWidget a, b, c;
    EXPECT_EQ(compareViews(&a, &b, &a), 1);
    EXPECT_EQ(compareViews(&a, &b, &b), -1);
    EXPECT_EQ(compareViews(&a, &b, &c), 0);
}

TEST(TRVNSViewExtension, DescendantsComeDepthFirstParentBeforeChildren)
{
    QWidget root;
    QFrame* middle = new QFrame(&root);
    QLabel* label = new QLabel(middle);
    QWidget* plain = new QWidget(middle);
    QLabel* second = new QLabel(&root);
    new QWidget(&root, Qt::Window);   // a parented window is drawn apart, not a descendant

    // The tree is root with middle and second, and middle with label and plain. Depth first puts
    // label and plain ahead of second. A null kind lets every descendant widget through, and
    // QFrame also finds the labels because QLabel derives from it.
    struct Case {
        const char* name;
        const QMetaObject* kind;
        QList<QWidget*> expected;
    };
    const Case cases[] = {
        {"every descendant, the middle generation first", nullptr, {middle, label, plain, second}},
        {"a class and its subclasses", &QFrame::staticMetaObject, {middle, label, second}},
        {"a leaf class", &QLabel::staticMetaObject, {label, second}},
        {"a base of every widget", &QObject::staticMetaObject, {middle, label, plain, second}},
        {"no match", &QAbstractButton::staticMetaObject, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(descendantsKindOfClass(&root, row.kind), row.expected);
    }
    EXPECT_EQ(descendantsKindOfClass<QLabel>(&root), (QList<QLabel*>{label, second}));
    EXPECT_EQ(descendantsKindOfClass(middle), (QList<QWidget*>{label, plain}));   // not the view itself
}

TEST(TRVNSViewExtension, ImageWithSubviewsDrawsTheChildrenAtTheirPlaces)
{
    QWidget view;
    view.resize(40, 30);
    QWidget* child = new QWidget(&view);
    // The child covers 10 to 19 both ways, so (15, 15) lies inside while (9, 9) and (20, 20) are
    // the first points outside its corners.
    child->setGeometry(10, 10, 10, 10);
    // Without this a plain child widget does not paint its palette colour, and the image would
    // stay transparent there.
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::blue);
    child->setPalette(palette);

    const QImage image = imageWithSubviews(&view);
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(9, 9).alpha(), 0);   // the view paints nothing of its own
    EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
}

namespace {

// An overlay that notes each hook together with the parent it has at that moment.
class RecordingOverlay : public QWidget, public OverlayHooks
{
public:
    struct Call {
        const char* hook;
        QWidget* parent;
        bool operator==(const Call& other) const
        {
            // Goes through string_view to compare the characters; == on two const char* would
            // compare addresses.
            return std::string_view(hook) == other.hook && parent == other.parent;
        }
    };
    std::vector<Call> calls;

    void viewWillBecomeOverlay() override { calls.push_back({"willBecome", parentWidget()}); }
    void viewDidBecomeOverlay() override { calls.push_back({"didBecome", parentWidget()}); }
    void viewWillResignOverlay() override { calls.push_back({"willResign", parentWidget()}); }
    void viewDidResignOverlay() override { calls.push_back({"didResign", parentWidget()}); }
};

} // namespace

TEST(TRVNSViewExtension, AdjustedFrameForOverlayIsTheViewsFrameUnlessItSaysOtherwise)
{
    // A view that keeps its overlays inside a margin of its own frame.
    class InsetView : public QWidget, public OverlayHooks
    {
    public:
        using QWidget::QWidget;
        // Moves each edge inwards by 4, so (0, 0, 100, 50) becomes (4, 4, 92, 42): both sizes
        // shrink by 8.
        QRect adjustedFrameForOverlay(const QWidget*) const override { return geometry().adjusted(4, 4, -4, -4); }
    };
    QWidget parent;
    QWidget* plain = new QWidget(&parent);
    RecordingOverlay* withHooks = new RecordingOverlay;
    withHooks->setParent(&parent);
    InsetView* inset = new InsetView(&parent);
    QWidget overlay;
    struct Case {
        const char* name;
        QWidget* view;
        QRect frame;
        QRect adjusted;
    };
    const Case cases[] = {
        {"a plain widget", plain, QRect(10, 20, 30, 40), QRect(10, 20, 30, 40)},
        {"the hooks' default", withHooks, QRect(5, 6, 70, 80), QRect(5, 6, 70, 80)},
        {"an override", inset, QRect(0, 0, 100, 50), QRect(4, 4, 92, 42)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.view->setGeometry(row.frame);
        EXPECT_EQ(adjustedFrameForOverlay(row.view, &overlay), row.adjusted);
        EXPECT_EQ(adjustedFrameForOverlay(row.view, nullptr), row.adjusted);   // the overlay does not matter
    }
}

TEST(TRVNSViewExtension, OverlaysGoDirectlyAboveOrBelowTheView)
{
    struct Case {
        const char* name;
        qintptr ordered;
        int receiverIndex;   // among three siblings, bottom first
        int overlayIndex;    // where the overlay then stands among the four
    };
    // With the receiver at index 1, above puts the overlay at 2, while below puts it at 1 and
    // pushes the receiver to 2.
    const Case cases[] = {
        {"above", overlayOrderedAbove, 1, 2},
        {"below", overlayOrderedBelow, 1, 1},
        {"any other mode is below", 0, 1, 1},
        {"above the topmost", overlayOrderedAbove, 2, 3},
        {"below the bottommost", overlayOrderedBelow, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh parent per row starts from three siblings again, and once the overlay is added
        // the parent deletes it too.
        QWidget parent;
        QList<QWidget*> expected{new QWidget(&parent), new QWidget(&parent), new QWidget(&parent)};
        QWidget* overlay = new QWidget;

        addOverlayView(expected[row.receiverIndex], overlay, row.ordered);

        expected.insert(row.overlayIndex, overlay);
        EXPECT_EQ(stackingOrder(&parent), expected);
        // The parent is never shown, so isVisible() would be false; isVisibleTo() asks whether the
        // overlay would appear along with it.
        EXPECT_TRUE(overlay->isVisibleTo(&parent));
    }
}

TEST(TRVNSViewExtension, OverlayHooksRunAroundAddingAndRemoving)
{
    using Call = RecordingOverlay::Call;
    QWidget parent;
    QWidget* view = new QWidget(&parent);
    RecordingOverlay* overlay = new RecordingOverlay;

    addOverlayView(view, overlay, overlayOrderedAbove);
    // The first hook runs while the overlay still has no parent, the second when it is already a
    // sibling of the view.
    EXPECT_EQ(overlay->calls, (std::vector<Call>{{"willBecome", nullptr}, {"didBecome", &parent}}));

    overlay->calls.clear();
    removeOverlayView(view, overlay);
    std::unique_ptr<RecordingOverlay> owned(overlay);   // no parent owns it any more
    EXPECT_EQ(overlay->calls, (std::vector<Call>{{"willResign", &parent}, {"didResign", nullptr}}));
    EXPECT_EQ(stackingOrder(&parent), QList<QWidget*>{view});
}

TEST(TRVNSViewExtension, NothingBecomesAnOverlayOfAViewWithoutParentOrOfItself)
{
    QWidget lone;
    RecordingOverlay overlay;
    // An overlay is placed as a sibling, and without a parent there is no place for one, so the
    // call changes nothing and runs no hook.
    addOverlayView(&lone, &overlay, overlayOrderedAbove);
    EXPECT_EQ(overlay.parentWidget(), nullptr);
    EXPECT_TRUE(overlay.calls.empty());

    QWidget parent;
    QWidget* view = new QWidget(&parent);
    addOverlayView(view, &parent, overlayOrderedAbove);   // its own parent cannot become its sibling
    addOverlayView(view, view, overlayOrderedAbove);
    EXPECT_EQ(view->parentWidget(), &parent);
    EXPECT_EQ(stackingOrder(&parent), QList<QWidget*>{view});

    removeOverlayView(view, &overlay);   // not an overlay: no hooks
    EXPECT_TRUE(overlay.calls.empty());
}

TEST(TRVNSViewExtension, OverlaysOnScreenFadeAndLeaveNothingBehind)
{
    QWidget window;
    window.resize(60, 60);
    QWidget* view = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QWidget* overlay = new QWidget;
    addOverlayView(view, overlay, overlayOrderedAbove);
    EXPECT_TRUE(overlay->isVisible());
    // The fade works through a graphics effect; its absence marks the end and shows that the
    // effect is not left on the widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->graphicsEffect() == nullptr; }, 5000));

    removeOverlayView(view, overlay);
    std::unique_ptr<QWidget> owned(overlay);
    EXPECT_EQ(overlay->parentWidget(), nullptr);
    // The overlay is out at once, but the window may hold a further child until the fade-out ends,
    // hence the wait for the view to stand alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackingOrder(&window) == QList<QWidget*>{view}; }, 5000));

    // release() gives up ownership because the window becomes the overlay's parent again and will
    // delete it.
    addOverlayView(view, owned.release(), overlayOrderedBelow);   // an overlay can come back
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(stackingOrder(&window), (QList<QWidget*>{overlay, view}));

    // A new widget is not visible either; the explicit hide() is what tells this case from the
    // overlay above.
    QWidget* hidden = new QWidget;
    hidden->hide();   // hidden by its owner: stays hidden as an overlay
    addOverlayView(view, hidden, overlayOrderedAbove);
    EXPECT_EQ(hidden->parentWidget(), &window);
    EXPECT_FALSE(hidden->isVisible());
}
