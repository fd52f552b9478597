/*
 * Builds small layer trees and checks what comes out of them: rectangles converted between layers,
 * frames after layout, rendered pixels, and the presentation values that animation drives.
 * Geometry tests read results straight from the layers, while drawing tests go through an image
 * whose rows run down although layer y runs up. The last two tests depend on the state of
 * Transaction, which is reached through static calls, so the order of begin, set, commit and event
 * processing decides their results.
 */
#include "Layers/Layer.h"
#include "Layers/LayerHostWidget.h"
#include "Layers/Transaction.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage solidImage(QColor color, QSize size = {8, 8})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size holds uninitialised pixels, so the fill must come before any use.
    image.fill(color);
    return image;
}

QImage render(const Layer& root, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Opaque white gives the painter defined pixels to blend onto; places no layer covers stay
    // white.
    image.fill(Qt::white);
    QPainter painter(&image);
    LayerHostWidget::renderLayerTree(painter, root, size.height());
    return image;
}

} // namespace

TEST(Layer, ALayerLiftedTowardsAPerspectiveIsShownLarger)
{
    // With the viewer 420 away, a layer 100 nearer is seen 420 / 320 = 1.3125 times as large,
    // about the centre of the layer that holds the perspective.
    auto root = Layer::layer();
    root->setBounds(QRectF(0, 0, 400, 300));
    auto holder = Layer::layer();
    holder->setFrame(QRectF(50, 40, 100, 80));
    QMatrix4x4 perspective;
    // Row 3, column 2 makes w = 1 - z / 420. At z = 100 that is 320 / 420, and dividing by it
    // enlarges x and y 1.3125 times.
    perspective(3, 2) = -1.0f / 420;
    holder->setSublayerTransform(perspective);
    auto lifted = Layer::layer();
    lifted->setFrame(QRectF(0, 0, 100, 80));
    lifted->setZPosition(100);
    root->addSublayer(holder);
    holder->addSublayer(lifted);

    const QRectF shown = lifted->convertRectToLayer(lifted->bounds(), root.get());
    EXPECT_NEAR(shown.width(), 131.25, 1e-3);
    EXPECT_NEAR(shown.height(), 105, 1e-3);
    // The holder's centre is (50 + 50, 40 + 40), the fixed point of the scaling. The tolerance
    // absorbs the rounding of QMatrix4x4's float elements.
    EXPECT_NEAR(shown.center().x(), 100, 1e-3);
    EXPECT_NEAR(shown.center().y(), 80, 1e-3);

    // Without the lift the perspective changes nothing for a flat layer.
    lifted->setZPosition(0);
    const QRectF flat = lifted->convertRectToLayer(lifted->bounds(), root.get());
    EXPECT_NEAR(flat.x(), 50, 1e-3);
    EXPECT_NEAR(flat.width(), 100, 1e-3);
}

TEST(Layer, ConstraintsAndAutoresizingFollowTheSuperlayer)
{
    auto root = Layer::layer();
    root->setUsesConstraintLayout(true);
    root->setBounds(QRectF(0, 0, 300, 200));
    auto body = Layer::layer();
    // Each entry gives the attribute to set, the superlayer's attribute, a scale and an offset.
    // Width is 300 - 20 = 280, so centring on 150 puts x at 10; the height follows from both y
    // edges, 110 - (-30) = 140.
    body->setConstraints({
        {LayerConstraint::MidX, LayerConstraint::MidX, 1, 0},
        {LayerConstraint::Width, LayerConstraint::Width, 1, -20},
        {LayerConstraint::MinY, LayerConstraint::MinY, 1, -30},
        {LayerConstraint::MaxY, LayerConstraint::MaxY, 0.5, 10},
    });
    auto filler = Layer::layer();
    filler->setAutoresizingMask(Layer::WidthSizable | Layer::HeightSizable);
    // The filler gets no frame of its own and joins before layout sizes the body, so its size
    // comes entirely from the body's growth.
    body->addSublayer(filler);
    root->addSublayer(body);
    root->layoutIfNeeded();

    EXPECT_EQ(body->frame(), QRectF(10, -30, 280, 140)); // max y = 200 × 0.5 + 10
    EXPECT_EQ(filler->frame(), QRectF(0, 0, 280, 140));

    // Only the width changes: 400 - 20 = 380, and x stays at 200 - 190 = 10.
    root->setBounds(QRectF(0, 0, 400, 200));
    root->layoutIfNeeded();
    EXPECT_EQ(body->frame(), QRectF(10, -30, 380, 140));
    EXPECT_EQ(filler->frame(), QRectF(0, 0, 380, 140));
}

TEST(Layer, AScrollLayerMovesItsContentAlongItsDirectionsOnly)
{
    auto scroll = ScrollLayer::layer();
    scroll->setScrollMode(ScrollLayer::ScrollHorizontally);
    scroll->setFrame(QRectF(0, 0, 100, 50));
    auto item = Layer::layer();
    item->setFrame(QRectF(120, 10, 20, 20));
    scroll->addSublayer(item);
    // The y of 40 is dropped because the mode is horizontal; only the bounds origin moves, not the
    // item's frame.
    scroll->scrollToPoint(QPointF(100, 40));
    EXPECT_EQ(scroll->bounds(), QRectF(100, 0, 100, 50));
    EXPECT_EQ(item->convertRectToLayer(item->bounds(), scroll.get()), QRectF(120, 10, 20, 20));
    auto root = Layer::layer();
    root->setBounds(QRectF(0, 0, 100, 50));
    root->addSublayer(scroll);
    // Seen from outside, the bounds origin is subtracted: 120 - 100 = 20.
    EXPECT_EQ(item->convertRectToLayer(item->bounds(), root.get()), QRectF(20, 10, 20, 20));
}

TEST(Layer, TheHostDrawsYUpWithSiblingsByDepthThenOrder)
{
    auto root = Layer::layer();
    root->setBounds(QRectF(0, 0, 40, 40));
    root->setBackgroundColor(Qt::black);
    // An image whose top half is red: the top of the image shows at the top of the layer.
    QImage halves(8, 8, QImage::Format_ARGB32_Premultiplied);
    halves.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the image is handed to a layer.
    QPainter(&halves).fillRect(0, 0, 8, 4, Qt::red);
    auto low = Layer::layer();
    low->setFrame(QRectF(0, 0, 20, 20)); // the bottom-left quarter
    low->setContents(halves);
    root->addSublayer(low);

    auto first = Layer::layer();
    first->setFrame(QRectF(20, 20, 20, 20));
    first->setContents(solidImage(Qt::green));
    first->setZPosition(1);
    auto second = Layer::layer();
    second->setFrame(QRectF(20, 20, 20, 20));
    second->setContents(solidImage(Qt::yellow));
    root->addSublayer(first);
    root->addSublayer(second);

    const QImage image = render(*root, QSize(40, 40));
    // The layer covers image rows 20 to 39, so its red half fills rows 20 to 29 and its blue half
    // rows 30 to 39. Row 5 lies above it and shows the root.
    EXPECT_EQ(image.pixelColor(10, 25), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 35), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::green)); // higher depth wins over later order

    second->setZPosition(1);
    EXPECT_EQ(render(*root, QSize(40, 40)).pixelColor(30, 10), QColor(Qt::yellow)); // equal depth: the later one
}

TEST(Layer, ChangesAnimateOnlyOnScreenWithActionsOn)
{
    LayerHostWidget host;
    host.resize(100, 100);
    auto root = Layer::layer();
    auto moving = Layer::layer();
    moving->setFrame(QRectF(0, 0, 10, 10));
    root->addSublayer(moving);
    host.setLayer(root);

    // The host has not been shown yet, so the presentation takes the new position at once.
    moving->setPosition(QPointF(50, 50));
    EXPECT_FALSE(moving->isAnimating());
    EXPECT_EQ(moving->presentation().position, QPointF(50, 50));

    host.show();
    Transaction::begin();
    // A long duration keeps the animation unfinished while the checks below run.
    Transaction::setAnimationDuration(5);
    moving->setPosition(QPointF(80, 80));
    Transaction::commit();
    EXPECT_TRUE(moving->isAnimating());
    // The model value jumps to the target immediately; only the presentation lags behind.
    EXPECT_EQ(moving->position(), QPointF(80, 80));
    EXPECT_NE(moving->presentation().position, QPointF(80, 80));

    Transaction::begin();
    Transaction::setDisableActions(true);
    // With actions disabled, the change also ends the animation still running towards (80, 80).
    moving->setPosition(QPointF(20, 20));
    Transaction::commit();
    EXPECT_FALSE(moving->isAnimating());
    EXPECT_EQ(moving->presentation().position, QPointF(20, 20));
}

TEST(Transaction, NestsAndTheImplicitOneEndsWithTheEventLoopPass)
{
    // No begin() precedes this, so the value lands in the implicit transaction. The nested one
    // starts with 0.7, and its own 2 is gone after its commit.
    Transaction::setAnimationDuration(0.7);
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), 0.7);
    Transaction::begin();
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), 0.7);
    Transaction::setAnimationDuration(2);
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), 2);
    Transaction::commit();
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), 0.7);
    // Processing events closes the implicit transaction, which brings the default duration back.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Transaction::animationDuration(), Transaction::defaultAnimationDuration);
}
