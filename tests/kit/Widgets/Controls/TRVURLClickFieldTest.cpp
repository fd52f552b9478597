/*
 * Checks that pressing a link field opens its URL and that the field survives archiving. Opened
 * URLs are caught in the process: a scope object routes the https scheme to a recorder, and the
 * tests count what arrives there. The shown text and the URL are separate values, so both are
 * checked after each is set and again on the unarchived copy.
 */
#include "Widgets/Controls/TRVURLClickField.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <QDesktopServices>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop: records the URLs it is asked to open.
class ClickUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class RecordingScope
{
public:
    // Qt calls the slot by its name, which is why the recorder needs Q_OBJECT and the moc include
    // at the end.
    RecordingScope() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open"); }
    // Qt does not own the handler, so it is unset here, before the recorder member is destroyed.
    ~RecordingScope() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    ClickUrlRecorder recorder;
};

} // namespace

TEST(TRVURLClickField, EveryPressOpensTheURLOnce)
{
    RecordingScope scope;
    TRVURLClickField field;
    field.setText(QStringLiteral("Shown text"));
    field.resize(120, 20);
    field.setURLString(QStringLiteral("https://example.org/page"));
    EXPECT_EQ(field.text(), QStringLiteral("Shown text"));
    EXPECT_EQ(field.cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(110, 15));
    EXPECT_EQ(scope.recorder.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/page"))});
    scope.recorder.opened.clear();
    // Qt delivers the second press of a double click as a double-click event.
    QTest::mouseDClick(&field, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 5));
    // One URL from the double click and one from the click after it.
    EXPECT_EQ(scope.recorder.opened.size(), 2);

    scope.recorder.opened.clear();
    field.setURLString(QStringLiteral("not a url"));
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_TRUE(scope.recorder.opened.isEmpty());
}

TEST(TRVURLClickField, TheURLSurvivesAnArchive)
{
    TRVURLClickField::registerArchiveClasses();
    auto field = std::make_shared<TRVURLClickField>();
    EXPECT_TRUE(field->URLString().isEmpty());
    // A field without a URL gives an empty string, not a null one.
    EXPECT_FALSE(field->URLString().isNull());
    field->setText(QStringLiteral("Visit"));
    field->setURLString(QStringLiteral("https://example.org/a?b=c"));
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(field);
    const auto copy =
        KeyedUnarchiver::unarchivedObjectOfClass<TRVURLClickField>(bytes, {TRVURLClickField::archiveName()});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->URLString(), QStringLiteral("https://example.org/a?b=c"));
    EXPECT_EQ(copy->text(), QStringLiteral("Visit"));
    // The hand cursor must come back with the URL, without a call to setURLString on the copy.
    EXPECT_EQ(copy->cursor().shape(), Qt::PointingHandCursor);
}

#include "TRVURLClickFieldTest.moc"
