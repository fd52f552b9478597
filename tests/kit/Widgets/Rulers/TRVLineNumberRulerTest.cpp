/*
 * Checks the ruler that numbers the lines of a text editor or the rows of a table, along with its
 * markers and archiving. The ruler reads the line layout from its client, and visibleLines gives
 * the numbers and positions that the tests use to aim clicks and inspect pixels. Line numbers
 * count from 1 while the returned list counts from 0. A changed thickness is applied only when
 * events are processed, so the order of calculateLines and processEvents matters.
 */
#include "Rulers/TRVLineNumberRuler.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/PlatformFont.h"
#include "Rulers/TRVLineNumberRulerMarker.h"
#include "Rulers/TRVLineNumberRulerWithMarker.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QList<quint64> numbers(const QList<TRVLineNumberRuler::DrawnLine>& lines)
{
    QList<quint64> result;
    for (const auto& line : lines)
        result.append(line.lineNumber);
    return result;
}

// A ruler beside its client, both in one shown window.
template <class Ruler, class Client>
struct Beside {
    // The ruler needs its client at construction, so the client comes first. The layout makes both
    // children of the window, which then deletes them. Zero margins and spacing put both at the
    // same top edge, so their vertical positions can be compared directly.
    Beside()
    {
        client = new Client;
        ruler = new Ruler(client);
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(ruler);
        layout->addWidget(client);
        window.resize(300, 300);
        window.show();
    }
    QWidget window;
    Client* client;
    Ruler* ruler;
};

// A text of the lines "one" … up to the count, joined by LF.
QString linesOfText(int count)
{
    QStringList lines;
    // No break follows the last line; one there would add another numbered line and spoil the
    // digit counts in the thickness test.
    for (int line = 1; line <= count; ++line)
        lines.append(QStringLiteral("line %1").arg(line));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(TRVLineNumberRuler, SplitsTextAtEveryLineTerminator)
{
    // Starts are offsets into the string. In the CR LF row, a and the two break characters fill 0
    // to 2, so b starts at 3; the lone CR is at 4 and c starts at 5. A break at the end opens an
    // empty line that starts at the text's length.
    const struct {
        const char* name;
        QString text;
        QList<quint32> starts;
    } rows[] = {
        {"empty", QString(), {0}},
        {"three lines", QStringLiteral("a\nb\nc"), {0, 2, 4}},
        {"final break", QStringLiteral("a\nb\nc\n"), {0, 2, 4, 6}},
        {"CR LF is one break", QStringLiteral("a\r\nb\rc"), {0, 3, 5}},
        {"Unicode breaks", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029) + QStringLiteral("c")
                               + QChar(0x0085), {0, 2, 4, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TRVLineNumberRuler::lineStartsOfString(row.text), row.starts);
    }
}

TEST(TRVLineNumberRuler, NumbersTheLinesOfATextClient)
{
    const struct {
        QString text;
        QList<quint64> shown;
    } rows[] = {{QStringLiteral("a\nb\nc"), {1, 2, 3}}, {QStringLiteral("a\nb\nc\n"), {1, 2, 3, 4}}, {QString(), {1}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        Beside<TRVLineNumberRuler, QPlainTextEdit> view;
        view.client->setPlainText(row.text);
        EXPECT_EQ(numbers(view.ruler->visibleLines()), row.shown);
    }
}

TEST(TRVLineNumberRuler, TheThicknessFitsTheWidestNumberAndChangesOnTheNextPass)
{
    Beside<TRVLineNumberRuler, QPlainTextEdit> view;
    QFont wide = view.ruler->font();
    wide.setPixelSize(20);
    view.ruler->setFont(wide);
    const double digitWidth = QFontMetricsF(wide).horizontalAdvance(QStringLiteral("8"));
    // There are 12 points of padding plus the digits, at least 24 in all, rounded up. With digits
    // 13 wide, one needs 25 and two need 38.
    const auto expected = [digitWidth](int digits) { return std::ceil(std::max(12 + digits * digitWidth, 24.0)); };

    view.client->setPlainText(linesOfText(9));
    view.ruler->calculateLines();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.ruler->ruleThickness(), expected(1));
    view.client->setPlainText(linesOfText(10));
    // Going from 9 to 10 lines needs a second digit. This pass only notices the need; resizing
    // waits for the event loop.
    view.ruler->calculateLines();
    EXPECT_DOUBLE_EQ(view.ruler->ruleThickness(), expected(1));   // not during the pass that noticed it
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.ruler->ruleThickness(), expected(2));
    EXPECT_EQ(view.ruler->width(), int(expected(2)));

    // A difference of a point or less keeps the thickness.
    view.ruler->setRuleThickness(expected(2) + 1);
    view.ruler->calculateLines();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.ruler->ruleThickness(), expected(2) + 1);
}

TEST(TRVLineNumberRuler, TheThicknessIsNeverBelowTwentyFourPoints)
{
    Beside<TRVLineNumberRuler, QPlainTextEdit> view;
    QFont tiny = view.ruler->font();
    tiny.setPixelSize(2);
    view.ruler->setFont(tiny);
    // A single digit at 2 pixels plus the 12 points of padding stays well below 24, so the minimum
    // decides.
    view.client->setPlainText(QStringLiteral("a"));
    view.ruler->calculateLines();
    EXPECT_DOUBLE_EQ(view.ruler->requiredThickness(), 24);
}

TEST(TRVLineNumberRuler, AMarkedLineShowsItsNumberInTheAlternateColour)
{
    Beside<TRVLineNumberRuler, QPlainTextEdit> view;
    QFont large = view.ruler->font();
    large.setPixelSize(16);
    view.ruler->setFont(large);
    view.client->setFont(large);
    view.client->setPlainText(QStringLiteral("a\nb\nc"));
    view.ruler->setBackgroundColor(QColor(Qt::darkBlue));
    view.ruler->addMarker(std::make_shared<TRVLineNumberRulerMarker>(view.ruler, 2, QImage(), QPointF()));
    // The alternate colour was never set here, so this is its default.
    EXPECT_EQ(view.ruler->alternateTextColor(), QColor(Qt::white));
    const QImage image = view.ruler->grab().toImage();
    const auto lines = view.ruler->visibleLines();
    ASSERT_EQ(lines.size(), 3);
    const auto hasWhite = [&image](const TRVLineNumberRuler::DrawnLine& line) {
        // Within the painted area: below the first row, left of the last column.
        for (int y = std::max(1, int(line.y)); y < int(line.y + line.height); ++y)
            for (int x = 0; x < image.width() - 1; ++x)
                if (image.pixelColor(x, y).lightness() > 200)
                    return true;
        return false;
    };
    EXPECT_FALSE(hasWhite(lines[0]));
    EXPECT_TRUE(hasWhite(lines[1]));
    EXPECT_FALSE(hasWhite(lines[2]));
    // Neither the first row nor the last column is painted.
    EXPECT_NE(image.pixelColor(image.width() / 2, 0), QColor(Qt::darkBlue));
    EXPECT_NE(image.pixelColor(image.width() - 1, image.height() / 2), QColor(Qt::darkBlue));
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::darkBlue));
}

TEST(TRVLineNumberRuler, NumbersTableRowsBelowTheHeader)
{
    Beside<TRVLineNumberRulerWithMarker, QTableView> view;
    QStandardItemModel model(5, 2);
    view.client->setModel(&model);
    const auto lines = view.ruler->visibleLines();
    EXPECT_EQ(numbers(lines), (QList<quint64>{1, 2, 3, 4, 5}));
    // Row positions are relative to the table's viewport, which begins below the header. Mapping
    // the header's lower edge to the window gives the offset that the ruler has to add.
    const int headerBottom = view.client->horizontalHeader()->mapTo(&view.window, QPoint(0, view.client->horizontalHeader()->height())).y();
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(int(lines[row].y), headerBottom + view.client->rowViewportPosition(row)) << row;

    // A click below the last row finds no line and changes nothing.
    const int below = int(lines.back().y + lines.back().height) + 5;
    EXPECT_FALSE(view.ruler->lineNumberForLocation(below));
    QTest::mouseClick(view.ruler, Qt::LeftButton, {}, QPoint(5, below));
    EXPECT_TRUE(view.ruler->markers().empty());
    QTest::mouseClick(view.ruler, Qt::LeftButton, {}, QPoint(5, int(lines[2].y + lines[2].height / 2)));
    EXPECT_TRUE(view.ruler->markerAtLine(3));
}

TEST(TRVLineNumberRuler, AClickTogglesTheMarkerOfTheLineWhileEditable)
{
    Beside<TRVLineNumberRulerWithMarker, QPlainTextEdit> view;
    view.client->setPlainText(linesOfText(5));
    // The position is measured once, because adding a marker does not move the line and the same
    // point serves all three clicks.
    const auto line3 = view.ruler->visibleLines().at(2);
    const QPoint atLine3(5, int(line3.y + line3.height / 2));
    QTest::mouseClick(view.ruler, Qt::LeftButton, {}, atLine3);
    ASSERT_TRUE(view.ruler->markerAtLine(3));
    EXPECT_EQ(view.ruler->markerAtLine(3)->lineNumber(), 3u);
    EXPECT_EQ(view.ruler->markers().size(), 1u);
    QTest::mouseClick(view.ruler, Qt::LeftButton, {}, atLine3);
    EXPECT_FALSE(view.ruler->markerAtLine(3));

    // The marker is already gone, so an ignored click leaves the list empty, while an accepted one
    // would add a marker again.
    view.ruler->setEditable(false);
    QTest::mouseClick(view.ruler, Qt::LeftButton, {}, atLine3);
    EXPECT_TRUE(view.ruler->markers().empty());
}

TEST(TRVLineNumberRuler, MarkersByLineNumberStaySingle)
{
    Beside<TRVLineNumberRulerWithMarker, QPlainTextEdit> view;
    view.client->setPlainText(linesOfText(5));
    view.ruler->addMarkerWithLineNumber(2);
    TRVLineNumberRulerMarker* first = view.ruler->markerAtLine(2);
    view.ruler->addMarkerWithLineNumber(2);
    // The same pointer shows that the second call kept the existing marker instead of replacing it
    // with an equal one.
    EXPECT_EQ(view.ruler->markerAtLine(2), first);
    EXPECT_EQ(view.ruler->markers().size(), 1u);
    view.ruler->addMarkerWithLineNumber(4);
    view.ruler->addSingleMarkerWithLineNumber(5);
    ASSERT_EQ(view.ruler->markers().size(), 1u);
    EXPECT_TRUE(view.ruler->markerAtLine(5));
}

TEST(TRVLineNumberRuler, MarkersWidenWithTheRuler)
{
    Beside<TRVLineNumberRulerWithMarker, QPlainTextEdit> view;
    view.client->setPlainText(linesOfText(5));
    view.ruler->addMarkerWithLineNumber(1);
    view.ruler->addMarkerWithLineNumber(3);
    view.ruler->setRuleThickness(40);
    // Marker images are as wide as the ruler, so existing ones must follow a new thickness. The
    // height stays 13, and the origin is at half of it, 6.5.
    for (const auto& marker : view.ruler->markers()) {
        EXPECT_EQ(marker->image().width(), 40);
        EXPECT_EQ(marker->image().height(), 13);
        EXPECT_EQ(marker->imageOrigin(), QPointF(0, 6.5));
    }
}

TEST(TRVLineNumberRuler, AnArchiveKeepsTheFontAndColoursAndDropsTheMarkers)
{
    // Class names are passed to the unarchiver as strings, so the classes have to be registered
    // before an archive is read.
    TRVLineNumberRuler::registerClasses();
    Beside<TRVLineNumberRulerWithMarker, QPlainTextEdit> view;
    view.client->setPlainText(linesOfText(3));
    view.ruler->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    view.ruler->setTextColor(QColor(Qt::red));
    view.ruler->setAlternateTextColor(QColor(Qt::yellow));
    view.ruler->setBackgroundColor(QColor(Qt::blue));
    view.ruler->addMarkerWithLineNumber(2);
    // The archiver takes a shared pointer, but the window deletes the ruler. The empty deleter
    // prevents a second deletion.
    auto original = std::shared_ptr<TRVLineNumberRuler>(view.ruler, [](TRVLineNumberRuler*) {});   // the window owns it
    QString error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(original, &error);
    ASSERT_FALSE(archive.isEmpty()) << error.toStdString();
    const auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVLineNumberRuler>(archive, {QStringLiteral("TRVLineNumberRuler")}, &error);
    ASSERT_TRUE(copy) << error.toStdString();
    // Both fonts go through PlatformFont, so only what that form holds is compared, not every
    // detail of a QFont.
    EXPECT_EQ(PlatformFont::fromFont(copy->font()), PlatformFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 11)));
    EXPECT_EQ(copy->textColor(), QColor(Qt::red));
    EXPECT_EQ(copy->alternateTextColor(), QColor(Qt::yellow));
    EXPECT_EQ(copy->backgroundColor(), QColor(Qt::blue));
    EXPECT_TRUE(copy->markers().empty());
}

TEST(TRVLineNumberRuler, AnArchivedMarkerKeepsItsLine)
{
    TRVLineNumberRuler::registerClasses();
    // The line is given as a fraction and cut off, not rounded: 7.9 gives 7. A marker can also
    // exist without a ruler.
    const auto marker = std::make_shared<TRVLineNumberRulerMarker>(nullptr, 7.9, QImage(), QPointF());
    EXPECT_EQ(marker->lineNumber(), 7u);
    QString error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(marker, &error);
    const auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVLineNumberRulerMarker>(
        archive, {QStringLiteral("TRVLineNumberRulerMarker")}, &error);
    ASSERT_TRUE(copy) << error.toStdString();
    EXPECT_EQ(copy->lineNumber(), 7u);
    // Copying a marker must keep the line as well.
    EXPECT_EQ(TRVLineNumberRulerMarker(*marker).lineNumber(), 7u);
}
