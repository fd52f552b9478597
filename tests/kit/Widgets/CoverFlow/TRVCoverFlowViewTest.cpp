/*
 * Checks a cover flow view from its layout numbers up to its painted pixels. Content and selection
 * go in, the view keeps one layer per content object, and the tests read back layer frames,
 * projected rectangles, hit indexes and grabbed images. Tile images are read by key path on a
 * loading thread, so a test that looks at them waits for the loads first. Keys, clicks, the wheel
 * and bindings all end in the selection index, which in turn moves the scroller and the
 * accessory's represented object. View coordinates have y pointing up, widget coordinates have it
 * pointing down.
 */
#include "CoverFlow/TRVCoverFlowView.h"
#include "CoverFlow/TRVCoverFlowScroller.h"
#include "Windows/TRVViewController.h"

#include "Layers/Transaction.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Atomic because loading threads count while the test thread reads and resets it. Each reset comes
// when no load is pending, or a late read would be counted in the next phase.
std::atomic<int> imageReads = 0;

// A content object whose "image" may be read from the loading thread.
class Tile : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Tile)
    explicit Tile(QVariant image = {})
        : m_image(std::move(image))
    {
    }
    QVariant image() const
    {
        // Loads read off the main thread; observing may read on it as well.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++imageReads;
        // The test thread may replace the image while a loading thread reads it; the copy to
        // return is made under the lock.
        std::lock_guard lock(m_mutex);
        return m_image;
    }
    void setImage(const QVariant& image)
    {
        std::lock_guard lock(m_mutex);
        m_image = image;
    }

private:
    // Mutable so that the const getter can lock it.
    mutable std::mutex m_mutex;
    QVariant m_image;
};

// A model a view's "content" and "selectionIndex" bind to.
class Chooser : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Chooser)
    QVariantList items() const { return m_items; }
    // A plain setter. Changes the view has to follow are made through KeyValue::setValueForKey
    // instead of by calling this directly.
    void setItems(const QVariantList& items) { m_items = items; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }

private:
    QVariantList m_items;
    qint64 m_index = 0;
};

// Counts the key presses that reach it.
class KeyRecorder : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        // Returning true ends the key's way along the responder chain, so a press is counted once.
        ++keyPresses;
        return true;
    }
    int keyPresses = 0;
};

// Strings compare by value, so a test can name a tile with a freshly made equal string.
QVariantList names(int count)
{
    QVariantList list;
    for (int index = 0; index < count; ++index)
        list.append(QStringLiteral("tile %1").arg(index));
    return list;
}

// Every entry is a separate object even when the images are equal, so the view can tell the tiles
// apart by identity.
QVariantList tiles(int count, const QVariant& image = {})
{
    QVariantList list;
    for (int index = 0; index < count; ++index)
        list.append(kvcVariant(std::make_shared<Tile>(image)));
    return list;
}

QByteArray pngOf(QColor color)
{
    // PNG keeps colours without loss, so tests can compare decoded pixels exactly.
    QImage image(20, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// A view of 600 × 300 with fixed tiles of 100 × 80 and the scroll layer 580 wide.
std::unique_ptr<TRVCoverFlowView> fixedView(int count, qint64 selection)
{
    auto view = std::make_unique<TRVCoverFlowView>(QRectF(0, 0, 600, 300));
    view->setAutoresizesItems(false);
    view->setItemSize(QSizeF(100, 80));
    // Content goes in before the selection, because the view limits an index to the last tile it
    // has.
    view->setContent(names(count));
    view->setSelectionIndex(selection);
    return view;
}

QPoint widgetPoint(const TRVCoverFlowView& view, QPointF point)
{
    // Flips y: in a view 300 high, the point y 60 becomes widget row 240.
    return QPoint(int(std::floor(point.x())), int(std::floor(view.height() - point.y())));
}

} // namespace

// Built once, on first use, on top of the base class's table. The key string here is the one the
// tests pass as the view's image key path.
const KeyValueTable& Tile::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Tile>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("image"), &Tile::image, &Tile::setImage)
                                           .build();
    return table;
}

const KeyValueTable& Chooser::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Chooser>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("items"), &Chooser::items, &Chooser::setItems)
                                           .key(QStringLiteral("index"), &Chooser::index, &Chooser::setIndex)
                                           .build();
    return table;
}

TEST(TRVCoverFlowView, DerivesTileSizesFromTheHeightAndStoresOnlyPositiveOnes)
{
    TRVCoverFlowView view(QRectF(0, 0, 480, 300));
    EXPECT_EQ(view.itemSize(), QSizeF(252, 180)); // 300 − 20 − 100 high, 1.4 times as wide
    view.setShowsScrollbar(true);
    // 180 − 32 = 148 high, and 148 · 1.4 = 207.2 comes out as the whole number 207.
    EXPECT_EQ(view.itemSize(), QSizeF(207, 148)); // 32 more reserved below
    view.resize(480, 20);
    // At a height of 20 nothing is left after the reserved space; the size stops at 1 × 1 instead
    // of turning negative.
    EXPECT_EQ(view.itemSize(), QSizeF(1, 1));

    view.setAutoresizesItems(false);
    view.setItemSize(QSizeF(0, 50));
    // Each side that is not positive takes its own default, 140 wide or 100 high. The later −3
    // shows that it is the default and not the last good value: the height becomes 100, not 50.
    EXPECT_EQ(view.itemSize(), QSizeF(140, 50));
    view.setItemSize(QSizeF(-3, -3));
    EXPECT_EQ(view.itemSize(), QSizeF(140, 100));
}

TEST(TRVCoverFlowView, PlacesScrollerAndAccessoryBelowTheRow)
{
    TRVCoverFlowView view(QRectF(0, 0, 600, 300));
    TRVViewController accessory;
    accessory.view()->resize(200, 30);
    view.setAccessoryController(&accessory);
    // Centred: (600 − 200) / 2 = 200. With the scrollbar shown it moves up by 36, to 16 above the
    // scroller's top edge at 36.
    EXPECT_EQ(view.subviewFrame(accessory.view()), QRectF(200, 16, 200, 30));
    view.setShowsScrollbar(true);
    EXPECT_EQ(view.subviewFrame(view.scroller()), QRectF(80, 20, 440, 16));
    EXPECT_EQ(view.subviewFrame(accessory.view()), QRectF(200, 52, 200, 30));
    // Below the tile row: the body reaches three quarters of a tile below the accessory's top.
    view.refreshLayers();
    // 82 is the accessory's top edge, 52 + 30.
    EXPECT_DOUBLE_EQ(view.containerLayer()->frame().y(), 82 - 0.75 * view.itemSize().height());
    // The accessory is declared after the view and so destroyed before it; it is detached while
    // both still exist.
    view.setAccessoryController(nullptr);
}

TEST(TRVCoverFlowView, LaysTheRowOutAroundTheSelection)
{
    const auto view = fixedView(7, 3);
    // Flat row margin: floor(12 + (580 − 700 − 60) / 2) = −78; side tiles close up by 0.75 w (d − 0.85).
    struct Expected
    {
        double x;
        double imageDepth;
        double itemDepth;
        double turn;
    };
    // Tiles are 110 apart when flat, so tile 3 starts at −78 + 330 = 252. Tile 2 would start at
    // 142 and closes up by 75 · (1 − 0.85) = 11.25 to 153.25; tile 1 closes up by 75 · 1.15 =
    // 86.25, from 32 to 118.25. Side tiles thus end up 35 apart, and the right side mirrors the
    // left.
    const Expected expected[] = {
        {83.25, 0, -0.3, -0.79}, {118.25, 0, -0.2, -0.79}, {153.25, 0, -0.1, -0.79}, {252, 100, 0, 0},
        {350.75, 0, -0.1, 0.79}, {385.75, 0, -0.2, 0.79},  {420.75, 0, -0.3, 0.79},
    };
    const QVariantList content = view->content();
    for (int index = 0; index < 7; ++index) {
        SCOPED_TRACE(index);
        const auto item = view->layerForObject(content[index]);
        // The item layer carries the place in the row and a small depth that orders the side
        // tiles; its first sublayer, the image, carries the turn and the step forward.
        const auto image = item->sublayers().front();
        EXPECT_NEAR(item->frame().x(), expected[index].x, 1e-3);
        EXPECT_NEAR(item->frame().y(), 80, 1e-9);
        EXPECT_NEAR(item->zPosition(), expected[index].itemDepth, 1e-9);
        EXPECT_EQ(image->zPosition(), expected[index].imageDepth);
        QMatrix4x4 turn;
        turn.rotate(qRadiansToDegrees(float(expected[index].turn)), 0, -1, 0);
        EXPECT_TRUE(qFuzzyCompare(image->transform(), turn));
        // Turning and moving forward happen about the middle of the 100 × 80 tile, so the centre
        // stays put.
        EXPECT_NEAR(image->frame().center().x(), 50, 1e-4);
        EXPECT_NEAR(image->frame().center().y(), 40, 1e-4);
    }
    // The scroll position centres the selected tile: M + s (w + w/10) − W/2 + w/2.
    view->setSelectionIndex(5);
    EXPECT_FLOAT_EQ(view->positionOfSelectedItem(), -78 + 550 - 290 + 50);
    EXPECT_EQ(view->scrollLayer()->bounds().x(), 232);

    TRVCoverFlowView single(QRectF(0, 0, 501, 300));
    single.setAutoresizesItems(false);
    single.setItemSize(QSizeF(100, 80));
    single.setContent(names(1));
    // The scroll layer is 481 wide, so the margin is floor(12 + 190.5) = 202. The position, 11.5,
    // keeps its half, and that makes up for the rounded margin: the tile is centred at 250.5
    // exactly.
    EXPECT_FLOAT_EQ(single.positionOfSelectedItem(), 202 + 50 - 240.5f);
    EXPECT_NEAR(single.rectForItemAtIndex(0).center().x(), 501 / 2.0, 1e-3);
}

TEST(TRVCoverFlowView, ProjectsTilesThroughThePerspectiveAndHitsTheNearestFirst)
{
    const auto view = fixedView(7, 3);
    // The selected tile stands 100 forward of a viewer 420 away: 420 / 320 = 1.3125 times its size,
    // centred where the flat tile's centre is (x 10 + 252 − 12 + 50, y −60 + 80 + 40).
    const QRectF selected = view->rectForItemAtIndex(3);
    EXPECT_NEAR(selected.width(), 131.25, 1e-3);
    EXPECT_NEAR(selected.height(), 105, 1e-3);
    EXPECT_NEAR(selected.center().x(), 300, 1e-3);
    EXPECT_NEAR(selected.center().y(), 60, 1e-3);

    // Tile 2 is turned by 0.79 about the y axis, its right edge away from the viewer.
    const double angle = 0.79;
    // Frame x 153.25, shifted by the scroll layer's inset of 10 and the scroll position of 12,
    // plus half a tile: 201.25.
    const double centreX = 10 + 153.25 - 12 + 50;
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const double x : {-50.0, 50.0}) {
        for (const double y : {-40.0, 40.0}) {
            // Each corner is turned and then scaled about the tile's own centre. The left edge
            // comes forward by 35.5 and grows by 420 / 384.5, about 1.09; the right edge goes back
            // as far and shrinks to about 0.92. The tile therefore spans roughly 162.8 to 233.7.
            const double depth = -x * std::sin(angle);
            const double scale = 1 / (1 - depth / 420);
            left = std::min(left, centreX + x * std::cos(angle) * scale);
            right = std::max(right, centreX + x * std::cos(angle) * scale);
            bottom = std::min(bottom, 60 + y * scale);
            top = std::max(top, 60 + y * scale);
        }
    }
    const QRectF turned = view->rectForItemAtIndex(2);
    EXPECT_NEAR(turned.left(), left, 0.5);
    EXPECT_NEAR(turned.right(), right, 0.5);
    // QRectF calls the smaller y its top, which is the lower edge where y points up; hence the
    // crossed names.
    EXPECT_NEAR(turned.top(), bottom, 0.5);
    EXPECT_NEAR(turned.bottom(), top, 0.5);

    EXPECT_EQ(view->rectForItemAtIndex(-1), QRectF());
    EXPECT_EQ(view->rectForItemAtIndex(7), QRectF());
    EXPECT_EQ(view->indexOfItemAtPoint(selected.center()), 3);
    // Where two side tiles overlap, the one nearer the selection is on top.
    const QRectF further = view->rectForItemAtIndex(1);
    // Without a real overlap the midpoint below would fall into a gap and prove nothing about the
    // order.
    ASSERT_LT(turned.left(), further.right());
    EXPECT_EQ(view->indexOfItemAtPoint(QPointF((turned.left() + further.right()) / 2, 60)), 2);
    EXPECT_EQ(view->indexOfItemAtPoint(QPointF(5, 250)), TRVCoverFlowView::notFound);
}

TEST(TRVCoverFlowView, MovesByKeysClicksAndTheWheel)
{
    const auto view = fixedView(7, 3);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->selectionIndex(), 4);
    EXPECT_EQ(Transaction::valueForKey(Transaction::animationDurationKey), QVariant(0.7f));
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view->selectionIndex(), 3);
    // Shift makes the move three times as long: 3 · 0.7 = 2.1.
    EXPECT_EQ(Transaction::valueForKey(Transaction::animationDurationKey), QVariant(2.1f));
    EXPECT_EQ(view->scroller()->integerValue(), 3);

    // Tile 5's right edge: its left part lies under tile 4.
    const QRectF fifth = view->rectForItemAtIndex(5);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      widgetPoint(*view, QPointF(fifth.right() - 3, fifth.center().y())));
    EXPECT_EQ(view->selectionIndex(), 5);

    view->scrollWheel(QPointF(0, 0.4));
    // A delta of 0.4 is not yet enough for a step, 0.41 is. Positive deltas move to the left,
    // negative ones to the right.
    EXPECT_EQ(view->selectionIndex(), 5);
    view->scrollWheel(QPointF(0, 0.41));
    EXPECT_EQ(view->selectionIndex(), 4);
    view->scrollWheel(QPointF(0, -0.41));
    EXPECT_EQ(view->selectionIndex(), 5);
    // Qt reports 120 units of angle for one wheel notch, so these deltas stand for −5 and 1
    // notches.
    QWheelEvent wheel(QPointF(300, 100), view->mapToGlobal(QPointF(300, 100)), QPoint(), QPoint(-600, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel); // (−5, 1): the vertical delta wins, one to the left
    EXPECT_EQ(view->selectionIndex(), 4);

    view->setSelectionIndex(6);
    QTest::keyClick(view.get(), Qt::Key_Right);
    // On the last tile the arrow stays where it is, and an index past the end is brought back to
    // the last tile.
    EXPECT_EQ(view->selectionIndex(), 6);
    view->setSelectionIndex(7);
    EXPECT_EQ(view->selectionIndex(), 6);
}

TEST(TRVCoverFlowView, CapsLockMakesMovesSlowAsTheLastKeyEventTold)
{
    const auto view = fixedView(7, 3);
    const auto pressRight = [&](quint32 nativeModifiers) {
        // Qt's own modifiers have no flag for Caps Lock, so the state travels in the native
        // modifiers, which only this longer constructor can set.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, nativeModifiers);
        QCoreApplication::sendEvent(view.get(), &press);
    };
    const auto duration = [] { return Transaction::valueForKey(Transaction::animationDurationKey); };
    const quint32 lockBit = 0x2;   // X11's LockMask

    pressRight(lockBit);
    EXPECT_EQ(view->selectionIndex(), 4);
    EXPECT_EQ(duration(), QVariant(2.1f));
    // The wheel and the mouse carry no lock state: they keep the last one a key told.
    view->scrollWheel(QPointF(0, 1));
    EXPECT_EQ(view->selectionIndex(), 3);
    EXPECT_EQ(duration(), QVariant(2.1f));

    pressRight(0);
    EXPECT_EQ(duration(), QVariant(0.7f));
    view->scrollWheel(QPointF(0, 1));
    EXPECT_EQ(duration(), QVariant(0.7f));

    // Pressing Caps Lock reports the state before the press, which the press turns round.
    QKeyEvent capsLock(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 0, 0, 0);
    QCoreApplication::sendEvent(view.get(), &capsLock);
    view->scrollWheel(QPointF(0, -1));
    EXPECT_EQ(duration(), QVariant(2.1f));
}

TEST(TRVCoverFlowView, SendsItsActionOnReturnAndDoubleClickAndPassesOtherKeysOn)
{
    const auto view = fixedView(7, 3);
    KeyRecorder next;
    view->setNextResponder(&next);
    QObject target;
    int sends = 0;
    view->setTarget(&target);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(next.keyPresses, 1); // no action: passed on
    view->setAction([&](QObject* receiver, TRVCoverFlowView* sender) {
        EXPECT_EQ(receiver, &target);
        EXPECT_EQ(sender, view.get());
        ++sends;
    });
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(next.keyPresses, 1);
    QTest::keyClick(view.get(), Qt::Key_A);
    EXPECT_EQ(next.keyPresses, 2);

    // No tile lies at this corner: a double click sends the action wherever it lands and leaves
    // the selection alone.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(view->selectionIndex(), 3);

    // The action alone is not enough; without a target nothing is sent.
    view->setTarget(nullptr);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(sends, 2);
}

TEST(TRVCoverFlowView, LoadsOnlyTheTilesAContentChangeAdds)
{
    TRVCoverFlowView view(QRectF(0, 0, 600, 300));
    view.setImageKeyPath(QStringLiteral("image"));
    const QVariantList first = tiles(4, pngOf(Qt::red));
    imageReads = 0;
    view.setContent(first);
    view.waitForImageLoads();
    // One read per tile. The wait has to come first, because the reads happen on the loading
    // thread.
    EXPECT_EQ(imageReads, 4);

    imageReads = 0;
    // An equal list in a new container must not load anything, and neither must a new order.
    view.setContent(QVariantList(first));
    QVariantList reordered{first[3], first[1], first[2], first[0]};
    view.setContent(reordered);
    view.waitForImageLoads();
    EXPECT_EQ(imageReads, 0);
    // The layers are kept and only renumbered: the first and the last tile swap their indexes.
    EXPECT_EQ(view.layerForObject(first[3])->valueForKey(QStringLiteral("index")), QVariant(qint64(0)));
    EXPECT_EQ(view.layerForObject(first[0])->valueForKey(QStringLiteral("index")), QVariant(qint64(3)));

    QVariantList changed = reordered.mid(1);
    changed.append(tiles(2, pngOf(Qt::blue)));
    view.setContent(changed);
    view.waitForImageLoads();
    EXPECT_EQ(imageReads, 2);
    // Three tiles stay, one goes and two come: 3 + 2 = 5 layers, and only the two new ones are
    // read.
    EXPECT_EQ(view.scrollLayer()->sublayers().size(), 5u);
    EXPECT_EQ(view.layerForObject(first[3]), nullptr);

    // A changed image reloads its tile alone.
    imageReads = 0;
    KeyValue::setValueForKey(changed[0], pngOf(Qt::green), QStringLiteral("image"));
    view.waitForImageLoads();
    EXPECT_EQ(imageReads, 1);
    EXPECT_EQ(view.layerForObject(changed[0])->sublayers().front()->contents().pixelColor(5, 5), QColor(Qt::green));
}

TEST(TRVCoverFlowView, ShowsDecodedImagesAndThePlaceholderForTheRest)
{
    TRVCoverFlowView view(QRectF(0, 0, 600, 300));
    view.awakeFromNib();
    view.setImageKeyPath(QStringLiteral("image"));
    const QVariantList content{kvcVariant(std::make_shared<Tile>(pngOf(Qt::red))),
                               kvcVariant(std::make_shared<Tile>(QByteArray("not an image"))),
                               kvcVariant(std::make_shared<Tile>(pngOf(Qt::blue)))};
    view.setContent(content);
    view.waitForImageLoads();
    const auto decoded = view.layerForObject(content[0]);
    EXPECT_TRUE(decoded->valueForKey(QStringLiteral("hasImage")).toBool());
    const QImage shown = decoded->sublayers().front()->contents();
    EXPECT_EQ(shown.size(), QSize(20, 16));
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::red));
    // The image layer's first sublayer is the reflection, which must show the same image.
    EXPECT_EQ(decoded->sublayers().front()->sublayers().front()->contents(), shown); // and its reflection

    const auto undecodable = view.layerForObject(content[1]);
    EXPECT_FALSE(undecodable->valueForKey(QStringLiteral("hasImage")).toBool());
    EXPECT_FALSE(view.placeholderImage().isNull());
    EXPECT_EQ(undecodable->sublayers().front()->contents(), view.placeholderImage());

    // A value that is no image leaves the tile as it was, marked as without image.
    KeyValue::setValueForKey(content[2], QStringLiteral("a string"), QStringLiteral("image"));
    view.waitForImageLoads();
    const auto stringTile = view.layerForObject(content[2]);
    EXPECT_FALSE(stringTile->valueForKey(QStringLiteral("hasImage")).toBool());
    // The old blue image stays visible although hasImage is now false; the flag and the contents
    // are separate.
    EXPECT_EQ(stringTile->sublayers().front()->contents().pixelColor(3, 3), QColor(Qt::blue));

    // A new placeholder reaches only the tiles without image.
    view.setAutoresizesItems(false);
    view.setItemSize(QSizeF(100, 100));
    EXPECT_EQ(view.placeholderImage().size(), QSize(600, 600));
    EXPECT_EQ(undecodable->sublayers().front()->contents(), view.placeholderImage());
    EXPECT_EQ(decoded->sublayers().front()->contents().pixelColor(3, 3), QColor(Qt::red));
}

TEST(TRVCoverFlowView, DrawsTheRowOnBlackWithReflectionsAndFadedEdges)
{
    TRVCoverFlowView view(QRectF(0, 0, 600, 300));
    view.setAutoresizesItems(false);
    view.setItemSize(QSizeF(100, 80));
    view.setImageKeyPath(QStringLiteral("image"));
    // Given as a QImage, so this test also covers image values that are not encoded bytes.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    view.setContent(tiles(11, red));
    view.waitForImageLoads();
    Transaction::begin();
    // With actions disabled the selection changes without animation, so the grab shows the final
    // layout and not a frame on the way.
    Transaction::setDisableActions(true);
    view.setSelectionIndex(5);
    Transaction::commit();
    const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);

    EXPECT_EQ(drawn.pixelColor(2, 2), QColor(Qt::black));
    const QRectF selected = view.rectForItemAtIndex(5);
    EXPECT_EQ(drawn.pixelColor(widgetPoint(view, selected.center())), QColor(255, 0, 0));
    // Just below the tile its reflection shows at about 40 % of its brightness.
    const QColor reflection = drawn.pixelColor(widgetPoint(view, QPointF(selected.center().x(), selected.top() - 2)));
    EXPECT_NEAR(reflection.red(), 0.4 * 255, 15);
    EXPECT_EQ(reflection.green(), 0);
    // The row fades out towards the left and right edges.
    const int rowY = widgetPoint(view, selected.center()).y();
    const QRectF leftmost = view.rectForItemAtIndex(0);
    const QRectF rightmost = view.rectForItemAtIndex(10);
    // Tile 0 is centred at 61.25 and its left edge lies near 22.8. The check makes sure that the
    // samples below fall into the fading zone.
    ASSERT_LT(leftmost.left(), 40);
    EXPECT_LT(drawn.pixelColor(int(leftmost.left()) + 3, rowY).red(), 60);
    EXPECT_LT(drawn.pixelColor(int(rightmost.right()) - 3, rowY).red(), 60);
    // Eight to the left of the selected tile its neighbour shows, far enough from the edges to be
    // hardly dimmed.
    EXPECT_GT(drawn.pixelColor(int(selected.left()) - 8, rowY).red(), 150);

    // Selected at either end, the row runs past the view; it is clipped to the scrolling area, so
    // nothing shows in the margins outside the fades.
    for (const qint64 end : {0, 10}) {
        SCOPED_TRACE(end);
        Transaction::begin();
        Transaction::setDisableActions(true);
        view.setSelectionIndex(end);
        Transaction::commit();
        const QImage row = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(view.rectForItemAtIndex(0).left() < 0 || view.rectForItemAtIndex(10).right() > view.width());
        // The scrolling area runs from 10 to 590, so columns 3 and 596 lie in the margins on
        // either side of it.
        EXPECT_EQ(row.pixelColor(3, rowY), QColor(Qt::black));
        EXPECT_EQ(row.pixelColor(view.width() - 1 - 3, rowY), QColor(Qt::black));
    }
}

TEST(TRVCoverFlowView, FollowsItsBindingsAndWritesTheUsersSelectionBack)
{
    auto chooser = std::make_shared<Chooser>();
    chooser->setItems(names(5));
    chooser->setIndex(2);
    TRVCoverFlowView view(QRectF(0, 0, 600, 300));
    // Content is bound before the index, so that index 2 already has a tile to select.
    view.bind(QStringLiteral("content"), kvcVariant(chooser), QStringLiteral("items"));
    view.bind(QStringLiteral("selectionIndex"), kvcVariant(chooser), QStringLiteral("index"));
    EXPECT_EQ(view.content().size(), 5);
    EXPECT_EQ(view.selectionIndex(), 2);

    TRVViewController accessory;
    KeyRecorder outer;
    view.setNextResponder(&outer);
    view.setAccessoryController(&accessory);
    // Setting the same accessory again must not put it into the chain twice: it would become its
    // own next responder, and unhandled keys would never reach the outer one.
    view.setAccessoryController(&accessory);
    EXPECT_EQ(view.nextResponder(), &accessory);
    EXPECT_EQ(accessory.nextResponder(), &outer);
    EXPECT_EQ(accessory.representedObject(), QVariant(QStringLiteral("tile 2")));

    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(chooser->index(), 3);
    EXPECT_EQ(view.selectionIndex(), 3);
    EXPECT_EQ(accessory.representedObject(), QVariant(QStringLiteral("tile 3")));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(outer.keyPresses, 1); // through the accessory controller

    view.setSelectedObject(QStringLiteral("tile 0"));
    EXPECT_EQ(chooser->index(), 0);
    view.setSelectedObject(QStringLiteral("no such tile"));
    // An object that is not in the content leaves the selection as it is.
    EXPECT_EQ(chooser->index(), 0);

    // Empty content: the right arrow computes −1 and writes it.
    KeyValue::setValueForKey(kvcVariant(chooser), QVariantList(), QStringLiteral("items"));
    EXPECT_EQ(view.selectedObject(), QVariant());
    // The count is unsigned, so an empty row has to give 0 and not a wrapped −1.
    EXPECT_EQ(view.scroller()->numberOfIncrements(), 0u);
    QTest::keyClick(&view, Qt::Key_Right);
    // The new index is limited to the last tile's, which is 0 − 1 = −1 for an empty row.
    EXPECT_EQ(chooser->index(), -1);

    view.setAccessoryController(nullptr);
    // Detaching closes the gap in the chain and takes away the binding that fed the accessory its
    // represented object.
    EXPECT_EQ(view.nextResponder(), &outer);
    EXPECT_FALSE(accessory.bindings().isBound(QStringLiteral("representedObject")));
}

TEST(TRVCoverFlowView, LoadsManyTilesWhileTheContentChanges)
{
    TRVCoverFlowView view(QRectF(0, 0, 600, 300));
    view.awakeFromNib();
    view.setImageKeyPath(QStringLiteral("image"));
    const QVariantList all = tiles(200, pngOf(Qt::darkCyan));
    view.setContent(all);
    for (int round = 0; round < 10; ++round) {
        // A window of 120 tiles moves on by 8 each round, so 8 tiles leave, perhaps while still
        // loading, and 8 new ones arrive. The last window starts at 72 and ends within the 200.
        view.setContent(all.mid(round * 8, 120));
        view.setItemSize(QSizeF(100 + round, 80));
        // Lets queued events run between the changes, while loads may still be under way.
        QCoreApplication::processEvents();
        // Changes a tile inside the current window, so a reload can meet a first load of the same
        // tile.
        KeyValue::setValueForKey(all[round * 8 + 5], pngOf(Qt::yellow), QStringLiteral("image"));
    }
    view.waitForImageLoads();
    for (const auto& item : view.scrollLayer()->sublayers()) {
        const bool hasImage = item->valueForKey(QStringLiteral("hasImage")).toBool();
        EXPECT_TRUE(hasImage);
        // Either colour may show by now, but no tile may be left with the placeholder because its
        // load was dropped or overtaken.
        EXPECT_NE(item->sublayers().front()->contents(), view.placeholderImage());
    }
    EXPECT_EQ(view.scrollLayer()->sublayers().size(), 120u);
}
