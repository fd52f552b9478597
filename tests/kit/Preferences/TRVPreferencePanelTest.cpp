/*
 * Checks how a pane is created from an interface file, how its icon behaves, and how toolbar
 * pictures are found by name. A builder registered under a name makes the views and hands the main
 * one to the pane through key-value coding, after which the pane's viewDidLoad runs. The recording
 * pane and the builder write to one log, so the order of these steps can be compared as a list of
 * strings. Builders are registered through static calls, so a test that loads an interface file
 * registers its builder before it creates the pane.
 */
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVNamedImage.h"
#include "Preferences/TRVPrefPaneIcon.h"
#include "Preferences/TRVPreferencePanel.h"

#include "KeyValueCoding/PlatformException.h"

#include "TestSupport.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Hook = TRVPrefPaneProtocol::Hook;

// Writes down when its hooks run and what the outlet held at viewDidLoad.
class RecordingPane : public TRVPreferencePanel
{
public:
    // The flag becomes the answer of init(), so one class serves both the creation that succeeds
    // and the one that gives up.
    explicit RecordingPane(bool initSucceeds = true)
        : m_initSucceeds(initSucceeds)
    {
    }

    bool init() override
    {
        log << QStringLiteral("init");
        return m_initSucceeds;
    }
    // Since the entry says whether mainView() was set, the log proves that the outlet was
    // connected before this hook ran, not just that the hook ran.
    void viewDidLoad() override
    {
        log << (mainView() ? QStringLiteral("viewDidLoad with view") : QStringLiteral("viewDidLoad without view"));
    }

    QStringList log;

private:
    bool m_initSucceeds;
};

// An interface file with one view, connected to the owner's outlet by key.
QObjectList buildOneView(KeyValueCoding& owner)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("paneView"));
    // The owner arrives as a plain KeyValueCoding, so the cast finds the pane's log if there is
    // one and lets other owners pass. The entry is written just before the outlet is set.
    if (auto* pane = dynamic_cast<RecordingPane*>(&owner))
        pane->log << QStringLiteral("outlet");
    owner.setValueForKey(QVariant::fromValue<QWidget*>(view), QStringLiteral("paneMainView"));
    // The view has no parent widget, so whoever receives this list must delete it.
    // TopLevelObjectsLiveAsLongAsThePane checks that the pane does.
    return {view};
}

QImage solidImage(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

TEST(TRVPreferencePanel, PaneThatOverridesNothingAnswersEmptyTextsAndNoIcon)
{
    TRVPreferencePanel pane;
    EXPECT_EQ(pane.label(), QString());
    EXPECT_TRUE(pane.icon().isNull());
    EXPECT_EQ(pane.category(), QString());
    EXPECT_EQ(pane.categoryDisplayName(), pane.category());
    EXPECT_FALSE(pane.shouldResize());

    // The base implements every optional hook except these four.
    for (Hook hook : {Hook::loadMainView, Hook::minSize, Hook::maxSize, Hook::standardSize})
        EXPECT_FALSE(pane.respondsTo(hook)) << int(hook);
    for (Hook hook : {Hook::willSelect, Hook::didSelect, Hook::willUnselect, Hook::didUnselect, Hook::shouldResize,
                      Hook::panelDidBecomeMain, Hook::categoryDisplayName})
        EXPECT_TRUE(pane.respondsTo(hook)) << int(hook);
}

TEST(TRVPreferencePanel, CreationRunsInitThenConnectsOutletsThenViewDidLoadOnce)
{
    TRVInterfaceFiles::registerBuilder(QStringLiteral("RecordingPanel"), buildOneView);
    // The interface file name and the pane identifier differ here on purpose of the check below:
    // identifier() must give the second one, "Recording".
    const auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<RecordingPane>(QStringLiteral("RecordingPanel"),
                                                                                       QStringLiteral("Recording"));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->log, (QStringList{QStringLiteral("init"), QStringLiteral("outlet"), QStringLiteral("viewDidLoad with view")}));
    EXPECT_EQ(pane->identifier(), QStringLiteral("Recording"));
    EXPECT_EQ(pane->sortOrder(), 0u);
    ASSERT_TRUE(pane->mainView());
    EXPECT_EQ(pane->mainView()->objectName(), QStringLiteral("paneView"));
    EXPECT_EQ(pane->aboutTopLevelObjects(), QObjectList{pane->mainView()});
}

TEST(TRVPreferencePanel, TopLevelObjectsLiveAsLongAsThePane)
{
    TRVInterfaceFiles::registerBuilder(QStringLiteral("RecordingPanel"), buildOneView);
    auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<RecordingPane>(QStringLiteral("RecordingPanel"),
                                                                                 QStringLiteral("Recording"));
    ASSERT_TRUE(pane);
    // A QPointer turns null when its object is destroyed, so the deletion can be observed without
    // touching a dangling pointer.
    QPointer<QWidget> view = pane->mainView();
    pane.reset();
    EXPECT_TRUE(view.isNull());
}

TEST(TRVPreferencePanel, MissingInterfaceFileRaisesAndSkipsViewDidLoad)
{
    RecordingPane pane;
    try {
        pane.initWithNibNameAndIndentifier(QStringLiteral("NoSuchPanel"), QStringLiteral("Nothing"));
        // Reached only if nothing was thrown; FAIL() then also leaves the test.
        FAIL() << "no exception";
    } catch (const PlatformException& exception) {
        EXPECT_EQ(exception.name(), QStringLiteral("View initialization failed"));
        EXPECT_EQ(exception.reason(), QStringLiteral("NoSuchPanel: Could not load views resources!"));
    }
    // The exception leaves after init() and before viewDidLoad(), so "init" stays the only entry.
    EXPECT_EQ(pane.log, QStringList{QStringLiteral("init")});
}

TEST(TRVPreferencePanel, InitThatGivesUpEndsCreationWithoutLoading)
{
    bool built = false;
    // The builder holds a reference to the local variable built, so it must not stay registered
    // after this test returns.
    TRVInterfaceFiles::registerBuilder(QStringLiteral("CountingPanel"), [&built](KeyValueCoding& owner) {
        built = true;
        return buildOneView(owner);
    });
    // The trailing false goes to the constructor of RecordingPane and makes init() fail. The
    // result is then an empty pointer and the builder is not run.
    const auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<RecordingPane>(QStringLiteral("CountingPanel"),
                                                                                       QStringLiteral("Counting"), false);
    EXPECT_FALSE(pane);
    EXPECT_FALSE(built);
    // Registering an empty function removes the builder, and with it the reference to built.
    TRVInterfaceFiles::registerBuilder(QStringLiteral("CountingPanel"), {});
    EXPECT_FALSE(TRVInterfaceFiles::hasBuilder(QStringLiteral("CountingPanel")));
}

TEST(TRVPrefPaneIcon, PictureIsAlways32By32Points)
{
    const TRVPrefPaneIcon large(QStringLiteral("Large"), solidImage(QSize(128, 128), Qt::red), QStringLiteral("Large"));
    // The size is compared in points, not pixels: a picture of 64 x 64 pixels with a device pixel
    // ratio of 2 also measures 32 x 32.
    EXPECT_EQ(large.image().deviceIndependentSize(), QSizeF(32, 32));
    // Scaled, not cropped: the far corner carries the picture too.
    const QImage picture = large.image();
    EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(Qt::red));

    const TRVPrefPaneIcon none;
    EXPECT_EQ(none.image().deviceIndependentSize(), QSizeF(32, 32));
    const QImage empty = none.image();
    // A default icon still takes up the full 32 x 32 points, so the pixels have to be read to show
    // that it is transparent throughout.
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(empty.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
    EXPECT_EQ(none.itemIdentifier(), QString());
    EXPECT_EQ(none.category(), QString());
}

TEST(TRVPrefPaneIcon, TitlesThatDifferOnlyInCaseAreTheSameIgnoringCase)
{
    const TRVPrefPaneIcon upper(QStringLiteral("a"), QImage(), QStringLiteral("General"));
    const TRVPrefPaneIcon lower(QStringLiteral("b"), QImage(), QStringLiteral("general"));
    EXPECT_EQ(upper.caseInsensitiveCompare(lower), TRVPrefPaneIcon::OrderedSame);
    // "G" (U+0047) sorts before "g" (U+0067).
    EXPECT_EQ(upper.compare(lower), TRVPrefPaneIcon::OrderedAscending);
    EXPECT_EQ(lower.compare(upper), TRVPrefPaneIcon::OrderedDescending);
}

TEST(TRVPrefPaneIcon, ActionGoesToALiveTargetOnly)
{
    TRVPrefPaneIcon icon(QStringLiteral("General"), QImage(), QStringLiteral("General"));
    int fired = 0;
    // The comparison adds 1 only when the sender is the icon itself, so the count checks the
    // argument as well as the number of calls.
    icon.setSelector([&fired](const TRVPrefPaneIcon& sender) { fired += sender.itemIdentifier() == QStringLiteral("General"); });
    EXPECT_FALSE(icon.sendAction());
    {
        // The target dies at the end of this block while the icon still refers to it. The next
        // sendAction() must notice that and answer false, which leaves fired at 1.
        QObject target;
        icon.setTarget(&target);
        EXPECT_TRUE(icon.sendAction());
    }
    EXPECT_FALSE(icon.sendAction());
    EXPECT_EQ(fired, 1);
}

TEST(TRVNamedImage, ToolbarArtworkIsFoundUnderTheInterfaceNames)
{
    // The list mixes names with and without an extension. nameOfImage() gives the part before the
    // first dot, so "ToolbarGeneral.pdf" comes back as "ToolbarGeneral" and "NSPreferencesGeneral"
    // unchanged.
    for (const char* name : {"ToolbarGeneral.pdf", "ToolbarDefaultDocument.pdf", "ToolbarLabels.pdf",
                             "ToolbarMeasurement.pdf", "ToolbarUpdate.pdf", "NSPreferencesGeneral"}) {
        SCOPED_TRACE(name);
        const QImage image = TRVNamedImage::imageNamed(QString::fromLatin1(name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(32, 32));
        // Drawn, not blank: the centre of every picture is covered.
        EXPECT_GT(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 0);
        // Drawn once per process: the next window's picture shares these pixels.
        EXPECT_EQ(TRVNamedImage::imageNamed(QString::fromLatin1(name)).cacheKey(), image.cacheKey());
        EXPECT_EQ(TRVNamedImage::nameOfImage(image), QString::fromLatin1(name).section(u'.', 0, 0));
    }
    EXPECT_TRUE(TRVNamedImage::imageNamed(QStringLiteral("NoSuchImage.pdf")).isNull());
    // A name that climbs to another directory with ".." must give a null image, just as an unknown
    // name does.
    EXPECT_TRUE(TRVNamedImage::imageNamed(QStringLiteral("../strings/Localizable")).isNull());
}
