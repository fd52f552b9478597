/*
 * Checks how compound inspector fields insert, find and remove their sub fields, and how the email
 * and URL fields turn the text of a sub field into an opened address. Tests that run an action do
 * so inside a DesktopScope, which takes over URL opening and the beep, so the outcome can be read
 * back as a recorded URL or a beep count. The remaining tests ask the fields directly about links,
 * visibility and button state, with no inspector around them.
 */
#include "Inspector/Fields/TRVTextViewInspectorAddressField.h"
#include "Inspector/Fields/TRVTextViewInspectorSmallButtonField.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "InspectorFieldTestSupport.h"

#include "Controls/Beep.h"
#include "KeyValueCoding/PlatformException.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop: records the URLs it is asked to open.
class CompoundUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this method by the name "open" given to setUrlHandler, so it must
    // stay a slot that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// Records opened mail and web URLs and counts beeps while it lives.
class DesktopScope
{
public:
    DesktopScope()
    {
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
        Beep::setBeepHook([this] { ++beeps; });
    }
    // The body runs before the members are destroyed, so the URL handlers and the beep hook, which
    // point into this object, are released while the recorder and counter still exist.
    ~DesktopScope()
    {
        for (const QString& scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
        Beep::setBeepHook({});
    }
    CompoundUrlRecorder recorder;
    int beeps = 0;

private:
    const QStringList schemes = {QStringLiteral("mailto"), QStringLiteral("http"), QStringLiteral("https"),
                                 QStringLiteral("ftp")};
};

std::shared_ptr<TRVTextViewInspectorTextField> subTextField(const std::string& name = "t")
{
    return TRVTextViewInspectorTextField::fieldWithIdentifierAndLabel(QString::fromStdString(name), nullptr);
}

// Gives the name of the PlatformException that the call throws, or an empty string if it returns
// normally. An exception of another type passes through to the test.
QString exceptionName(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PlatformException& exception) {
        return exception.name();
    }
    return {};
}

} // namespace

TEST(TRVTextViewInspectorCompoundField, IndexesOutOfRangeRaiseTheRangeException)
{
    auto compound = TRVTextViewInspectorCompoundField::fieldWithIdentifierAndLabel(QStringLiteral("c"), nullptr);
    compound->addField(subTextField());
    const QString range = PlatformException::rangeName;
    EXPECT_EQ(exceptionName([&] { compound->fieldAtIndex(1); }), range);
    EXPECT_EQ(exceptionName([&] { compound->fieldAtIndex(-1); }), range);
    // With one sub field, reading and removing accept only index 0, but insertion also accepts 1,
    // the place behind the last field.
    EXPECT_EQ(exceptionName([&] { compound->insertFieldAtIndex(subTextField(), 2); }), range);
    EXPECT_EQ(exceptionName([&] { compound->removeFieldAtIndex(1); }), range);
    EXPECT_EQ(exceptionName([&] { compound->insertFieldAtIndex(subTextField(), 1); }), QString());
    EXPECT_EQ(compound->allFields().size(), 2);
}

TEST(TRVTextViewInspectorCompoundField, RemovingASubFieldClearsItsLink)
{
    auto compound = TRVTextViewInspectorCompoundField::fieldWithIdentifierAndLabel(QStringLiteral("c"), nullptr);
    auto sub = subTextField("sub");
    compound->addField(sub);
    compound->setHidden(true);
    EXPECT_EQ(sub->compoundField(), compound);
    // The sub field's own hidden flag is not set; its link to the hidden compound makes it
    // invisible. Removal therefore shows it again although the compound stays hidden.
    EXPECT_FALSE(sub->shouldBeVisibleWithEditableState(true));
    compound->removeFieldAtIndex(0);
    EXPECT_EQ(sub->compoundField(), nullptr);
    EXPECT_TRUE(sub->shouldBeVisibleWithEditableState(true));
}

TEST(TRVTextViewInspectorCompoundField, FindsSubFieldsByIdentityNotEquality)
{
    auto compound = TRVTextViewInspectorCompoundField::fieldWithIdentifierAndLabel(QStringLiteral("c"), nullptr);
    auto sub = subTextField("sub");
    compound->addField(subTextField("other"));
    compound->addField(sub);
    EXPECT_EQ(compound->indexOfField(sub.get()), 1);
    // The search compares addresses, so a copy of a field in the list gives NotFound, while the
    // original gives 1, behind "other".
    EXPECT_EQ(compound->indexOfField(sub->copy().get()), TRVTextViewInspectorCompoundField::NotFound);
    EXPECT_EQ(compound->fieldWithIdentifier(QStringLiteral("sub")), sub);
    compound->setValueOfFieldWithIdentifier(QStringLiteral("x"), QStringLiteral("sub"));
    EXPECT_EQ(sub->value(), QVariant(QStringLiteral("x")));
}

TEST(TRVTextViewInspectorEmailField, OpensAMailToTheOneAddress)
{
    // Only a value that comes down to one address opens a mail. A list of one counts as that
    // address; two addresses, blanks, a missing value and the number 12 each give one beep and no
    // URL.
    struct Case
    {
        const char* name;
        QVariant value;
        QString opened; // empty: a beep
    } cases[] = {
        {"an address", QStringLiteral("ada@example.org"), QStringLiteral("mailto:ada@example.org")},
        {"a list of one address", QVariantList{QStringLiteral("ada@example.org")},
         QStringLiteral("mailto:ada@example.org")},
        {"header fields after the address", QStringLiteral("a@b.c?body=hi&attach=/etc/passwd"),
         QStringLiteral("mailto:a@b.c%3Fbody=hi&attach=/etc/passwd")},
        {"two addresses", QVariantList{QStringLiteral("a@b.c"), QStringLiteral("d@e.f")}, QString()},
        {"spaces", QStringLiteral("   "), QString()},
        {"no value", QVariant(), QString()},
        {"a number", 12, QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        DesktopScope desktop;
        auto email = TRVTextViewInspectorEmailField::fieldWithPropertyNameOfEntity(QStringLiteral("email"), nullptr);
        email->textField()->setValue(row.value);
        email->writeEmailAction();
        if (row.opened.isEmpty()) {
            EXPECT_EQ(desktop.beeps, 1);
            EXPECT_TRUE(desktop.recorder.opened.isEmpty());
        } else {
            EXPECT_EQ(desktop.beeps, 0);
            ASSERT_EQ(desktop.recorder.opened.size(), 1);
            EXPECT_EQ(QString::fromUtf8(desktop.recorder.opened.first().toEncoded()), row.opened);
            // No header field follows the address.
            EXPECT_FALSE(desktop.recorder.opened.first().hasQuery());
        }
    }
}

TEST(TRVTextViewInspectorURLField, OpensTheAddressWithAScheme)
{
    // One scope covers both calls, so the recorded list checks their order too.
    DesktopScope desktop;
    auto url = TRVTextViewInspectorURLField::fieldWithPropertyNameOfEntity(QStringLiteral("homepage"), nullptr);
    url->textField()->setValue(QStringLiteral("example.org"));
    url->openURLAction();
    url->textField()->setValue(QStringLiteral("ftp://example.org/file"));
    url->openURLAction();
    EXPECT_EQ(
        desktop.recorder.opened,
        (QList<QUrl>{QUrl(QStringLiteral("http://example.org")), QUrl(QStringLiteral("ftp://example.org/file"))}));
    EXPECT_EQ(desktop.beeps, 0);
}

TEST(TRVTextViewInspectorEmailField, TheButtonIsEnabledWhileTheAddressValidates)
{
    auto model = std::make_shared<InspectorTestModel>();
    auto email = TRVTextViewInspectorEmailField::fieldWithPropertyNameOfEntity(QStringLiteral("email"), nullptr);
    ASSERT_EQ(email->allFields().size(), 2);
    EXPECT_EQ(email->buttonField()->identifier(), QStringLiteral("button"));
    email->bindEmailFieldToObjectWithKeyPath(kvcVariant(model), QStringLiteral("value"));
    // The view is fetched once, before the model changes, so the later checks show that an
    // existing button follows the bound value.
    QWidget* button = email->buttonField()->view();
    EXPECT_FALSE(button->isEnabled());
    model->setValueForKey(QStringLiteral("ada.example.org"), QStringLiteral("value"));
    EXPECT_FALSE(button->isEnabled());
    model->setValueForKey(QStringLiteral("ada@example.org"), QStringLiteral("value"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(email->buttonField()->isEnabled());
}

TEST(TRVTextViewInspectorEmailField, WithoutSubFieldsBeepsAndFollowsTheBaseRule)
{
    DesktopScope desktop;
    // This factory adds no sub fields, unlike fieldWithPropertyNameOfEntity, which adds two. The
    // action has to cope without a text field, and the missing address does not hide the field in
    // read-only state.
    auto email = TRVTextViewInspectorEmailField::fieldWithIdentifierAndLabel(QStringLiteral("email"), nullptr);
    EXPECT_TRUE(email->allFields().isEmpty());
    email->writeEmailAction();
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_TRUE(email->shouldBeVisibleWithEditableState(false));
    email->setHidden(true);
    EXPECT_FALSE(email->shouldBeVisibleWithEditableState(true));
}

TEST(TRVTextViewInspectorEmailField, AReadOnlyInspectorHidesItWithoutAnAddress)
{
    auto email = TRVTextViewInspectorEmailField::fieldWithPropertyNameOfEntity(QStringLiteral("email"), nullptr);
    EXPECT_TRUE(email->shouldBeVisibleWithEditableState(true));
    // Having no value hides the field in read-only state only; an editable inspector still offers
    // a place to type the address.
    EXPECT_FALSE(email->shouldBeVisibleWithEditableState(false));
    email->textField()->setValue(QStringLiteral("ada@example.org"));
    EXPECT_TRUE(email->shouldBeVisibleWithEditableState(false));
}

#include "TRVTextViewInspectorCompoundFieldTest.moc"
