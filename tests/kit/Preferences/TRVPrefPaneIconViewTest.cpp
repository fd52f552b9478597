#include "Preferences/TRVPrefPaneIconView.h"

#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Titles measured as 6 points per character and 14 points high, so the layout can be worked out by hand.
class FixedMetricsIconView : public TRVPrefPaneIconView
{
public:
    using TRVPrefPaneIconView::TRVPrefPaneIconView;

protected:
    QSizeF sizeOfTitle(const QString& title) const override { return QSizeF(6.0 * title.size(), 14); }
};

TRVPrefPaneIconView::Icon makeIcon(const QString& title, const QString& category = {}, QColor colour = Qt::red)
{
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    auto icon = std::make_shared<TRVPrefPaneIcon>(title, picture, title);
    icon->setCategory(category);
    return icon;
}

QStringList titles(const TRVPrefPaneIconView::IconList& icons)
{
    QStringList result;
    for (const auto& icon : icons)
        result << icon->title();
    return result;
}

// Eight panes of the category "Stavelo" and one of "Tools", in an order the grid must not keep.
TRVPrefPaneIconView::IconList workedExampleIcons()
{
    TRVPrefPaneIconView::IconList icons;
    for (const char* title : {"Update", "General", "Network", "Labels", "Barcode", "Sound", "Measurement", "Fonts", "Colours"}) {
        const QString name = QString::fromLatin1(title);
        icons << makeIcon(name, name == QStringLiteral("Network") ? QStringLiteral("Tools") : QStringLiteral("Stavelo"));
    }
    return icons;
}

} // namespace

TEST(TRVPrefPaneIconView, WithoutGroupingIconsLieInTitleOrderIgnoringCase)
{
    FixedMetricsIconView view(nullptr, {makeIcon("b"), makeIcon("A"), makeIcon("c")}, 7);
    view.frame();
    ASSERT_EQ(view.iconListList().size(), 1);
    EXPECT_EQ(titles(view.iconListList().first()), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(view.captionHeight(), 0.0f);
}

TEST(TRVPrefPaneIconView, GroupsFollowDisplayNamesOrTheExplicitOrder)
{
    FixedMetricsIconView view(nullptr, {makeIcon("x", "beta"), makeIcon("y", "Gamma"), makeIcon("z", "alpha")}, 7);
    view.setSortByCategory(true);
    view.frame();
    const auto firstTitles = [&view] {
        QStringList result;
        for (const auto& group : view.iconListList())
            result << group.first()->title();
        return result;
    };
    EXPECT_EQ(firstTitles(), (QStringList{"z", "x", "y"}));

    // Listed categories first in their order; the rest keep the order in which they were grouped,
    // that of their first icons.
    view.setCategorySortOrder(QStringList{"Gamma", "nothing"});
    view.frame();
    EXPECT_EQ(firstTitles(), (QStringList{"y", "x", "z"}));
}

// Worked out from the layout rules with 6-point characters, 14-point titles, 7 columns and the
// 13-point caption font (caption height ceil(1.2 x 13) = 16):
//   group "Stavelo", sorted: Barcode 42, Colours 42, Fonts 30, General 42, Labels 36, Measurement 66,
//   Sound 30 | Update 36 (8th icon: second row); group "Tools": Network 42.
//   row height 32 + 14 + 14 = 60; spacing max(32, (42+42)/2, (66+36)/2 = 51) + 4 = 55;
//   left term max(12, (42-32)/2 + 12 = 17) = 17; width ceil(7 x 55 + 17) = 402;
//   height 3 rows x 60 + 11 + 2 groups x (6 + 16) = 235.
TEST(TRVPrefPaneIconView, WorkedExampleGivesItsFrames)
{
    FixedMetricsIconView view(nullptr, workedExampleIcons(), 7);
    view.setSortByCategory(true);
    EXPECT_EQ(view.frame(), QRectF(0, 0, 402, 235));
    EXPECT_EQ(view.iconHeight(), 60.0f);
    EXPECT_EQ(view.iconSpacing(), 55.0f);
    EXPECT_EQ(view.horizontalPadding(), 17.0f);
    EXPECT_EQ(view.captionHeight(), 16.0f);
    ASSERT_EQ(view.iconListList().size(), 2);
    EXPECT_EQ(titles(view.iconListList().at(0)),
              (QStringList{"Barcode", "Colours", "Fonts", "General", "Labels", "Measurement", "Sound", "Update"}));

    // Group 0: 2 rows: 2 x 60 + 6 + 16 + 3, + 2 for the first group. Group 1 (last): y 2 x 60 + 25 + 2,
    // height 60 + 25 + 6.
    EXPECT_EQ(view.frameForCategoryWithIndex(0), QRectF(0, 0, 402, 147));
    EXPECT_EQ(view.frameForCategoryWithIndex(1), QRectF(0, 147, 402, 91));

    struct IconFrames {
        int group, index;
        QPointF position;
        QRectF picture, label;
    };
    const IconFrames expected[] = {
        {0, 0, {36, 32}, {20, 32, 32, 32}, {15, 65, 42, 14}},     // Barcode
        {0, 5, {311, 32}, {295, 32, 32, 32}, {278, 65, 66, 14}},  // Measurement
        {0, 7, {36, 92}, {20, 92, 32, 32}, {18, 125, 36, 14}},    // Update, second row
        {1, 0, {36, 179}, {20, 179, 32, 32}, {15, 212, 42, 14}},  // Network
    };
    for (const IconFrames& icon : expected) {
        SCOPED_TRACE(testing::Message() << icon.group << "/" << icon.index);
        EXPECT_EQ(view.positionForIconInCategoryWithIndexAtIndex(icon.group, icon.index), icon.position);
        EXPECT_EQ(view.imageFrameForIconInCategoryWithIndexAtIndex(icon.group, icon.index), icon.picture);
        EXPECT_EQ(view.labelFrameForIconInCategoryWithIndexAtIndex(icon.group, icon.index), icon.label);
    }
}

TEST(TRVPrefPaneIconView, HitFramesMatchThePicturesInTheFirstGroupAndLieTwoPointsLowerLater)
{
    FixedMetricsIconView view(nullptr, workedExampleIcons(), 7);
    view.setSortByCategory(true);
    view.setPalette(QPalette(Qt::white));
    const QRectF frame = view.frame();
    QImage rendered(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::white);
    view.render(&rendered);
    const auto isRed = [&rendered](QPointF point) {
        // The pixel that covers the point.
        const QColor colour = rendered.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    };
    for (const auto& [group, index] : {std::pair{0, 0}, std::pair{0, 7}}) {
        SCOPED_TRACE(testing::Message() << group << "/" << index);
        const QRectF picture = view.imageFrameForIconInCategoryWithIndexAtIndex(group, index);
        EXPECT_TRUE(isRed(picture.topLeft() + QPointF(0.5, 0.5)));
        EXPECT_TRUE(isRed(picture.bottomRight() - QPointF(0.5, 0.5)));
        EXPECT_FALSE(isRed(picture.topLeft() + QPointF(0.5, -0.5)));
        EXPECT_FALSE(isRed(picture.bottomRight() + QPointF(-0.5, 0.5)));
    }
    const QRectF later = view.imageFrameForIconInCategoryWithIndexAtIndex(1, 0);
    EXPECT_TRUE(isRed(later.topLeft() + QPointF(0.5, -1.5)));
    EXPECT_FALSE(isRed(later.topLeft() + QPointF(0.5, -2.5)));
    EXPECT_FALSE(isRed(later.bottomRight() - QPointF(0.5, 1.5)));
}

TEST(TRVPrefPaneIconView, ClickFiresOnlyWhenReleasedOnThePressedIcon)
{
    FixedMetricsIconView view(nullptr, workedExampleIcons(), 7);
    QObject target;
    QStringList fired;
    for (const auto& icon : view.icons()) {
        icon->setTarget(&target);
        icon->setSelector([&fired](const TRVPrefPaneIcon& sender) { fired << sender.itemIdentifier(); });
    }
    view.setSortByCategory(true);
    view.frame();
    const QPoint barcode = view.imageFrameForIconInCategoryWithIndexAtIndex(0, 0).center().toPoint();
    const QPoint colours = view.labelFrameForIconInCategoryWithIndexAtIndex(0, 1).center().toPoint();
    const QPoint between(barcode.x(), barcode.y() - 20);   // above the pictures of the first row

    QTest::mousePress(&view, Qt::LeftButton, {}, barcode);
    EXPECT_EQ(view.selectedIcon(), view.iconListList().at(0).at(0));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, colours);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_FALSE(view.selectedIcon());

    QTest::mousePress(&view, Qt::LeftButton, {}, barcode);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, between);
    EXPECT_TRUE(fired.isEmpty());

    QTest::mousePress(&view, Qt::LeftButton, {}, colours);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, colours);
    EXPECT_EQ(fired, QStringList{"Colours"});
}
