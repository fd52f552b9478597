#include "Views/TRVNSView_Extension.h"

#include "TRVNSScreen_Extension.h"

#include <QGuiApplication>
#include <QWidget>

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

TEST(TRVNSViewExtension, ScaleIsRelativeToTheWindowThroughScaledAncestors)
{
    QWidget window;
    QWidget* clip = new QWidget(&window);
    QWidget* document = new QWidget(clip);
    scaleUnitSquareToSize(clip, QSizeF(2, 4));
    EXPECT_EQ(scale(document), QSizeF(2, 4));

    setScale(document, QSizeF(3, 3));
    EXPECT_EQ(scale(document), QSizeF(3, 3));
    EXPECT_EQ(boundsScale(document), QSizeF(1.5, 0.75));

    resetScaling(document);
    EXPECT_EQ(scale(document), QSizeF(1, 1));
}

TEST(TRVNSViewExtension, ScaleStopsAtTheWindow)
{
    QWidget outer;
    scaleUnitSquareToSize(&outer, QSizeF(5, 5));
    QWidget* dialog = new QWidget(&outer, Qt::Window);
    EXPECT_EQ(scale(dialog), QSizeF(1, 1));
}

TEST(TRVNSViewExtension, AViewInNoWindowReportsThePrimaryScreen)
{
    QWidget view;   // never shown: no native window
    EXPECT_EQ(effectiveScreenResolution(&view),
              TRVExtension::effectiveScreenResolution(QGuiApplication::primaryScreen()));
}
