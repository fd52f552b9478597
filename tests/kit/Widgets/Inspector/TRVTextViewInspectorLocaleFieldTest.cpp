/*
 * Checks the country and language lists and the pop-up fields that offer them, with names shown in
 * German so that the expected titles are fixed. The entries supply identifiers and display names,
 * and the sorted lists fill the pop-ups. A value selects an entry by identifier, and choosing an
 * entry writes its identifier back to the value and any bound model. The display locale is shared
 * by all lists, so the fixture sets it before a test builds a field and resets it afterwards.
 */
#include "Inspector/Fields/TRVTextViewInspectorCountryField.h"
#include "Inspector/Fields/TRVTextViewInspectorLanguageField.h"
#include "InspectorFieldTestSupport.h"

#include "Locale/TRVLocaleNames.h"

#include "Controls/PopUpButton.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Names the lists in German for the test's duration.
class GermanDisplayLocale : public ::testing::Test
{
protected:
    void SetUp() override { TRVLocaleNames::setDisplayLocale(QStringLiteral("de")); }
    // The display locale is set through a static function and outlives the fixture, so German
    // names would otherwise reach later tests.
    void TearDown() override { TRVLocaleNames::setDisplayLocale(QString()); }
};

// The label is null because these tests look only at the pop-up and the value.
template <class Field>
std::shared_ptr<Field> makeLocaleField()
{
    return Field::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
}

// Reads the selected title from the cell, so it also covers texts such as "No Selection" that
// belong to no entry.
QString shownTitle(const TRVTextViewInspectorLocalePopUpField& field)
{
    return field.popUpButton()->popUpButtonCell()->titleOfSelectedItem();
}

// Compares identifiers exactly, with case. Returns -1 when there is no match, so a caller should
// check the index before using it.
template <class Locale>
qsizetype indexOfIdentifier(const QList<std::shared_ptr<Locale>>& entries, const QString& identifier)
{
    for (qsizetype index = 0; index < entries.size(); ++index)
        if (entries.at(index)->localeIdentifier() == identifier)
            return index;
    return -1;
}

} // namespace

using TRVLocaleLists = GermanDisplayLocale;

TEST_F(TRVLocaleLists, SortsByTheGermanNamesIgnoringCase)
{
    const auto countries = TRVCountryLocale::supportedCountryLocalesSortedByDisplayName();
    const qsizetype oman = indexOfIdentifier(countries, QStringLiteral("OM"));
    const qsizetype austria = indexOfIdentifier(countries, QStringLiteral("AT"));
    const qsizetype pakistan = indexOfIdentifier(countries, QStringLiteral("PK"));
    // An index of -1 would also pass the "less than" check below, so the entry must be known to
    // exist first.
    ASSERT_GE(oman, 0);
    EXPECT_EQ(countries.at(austria)->displayName(), QStringLiteral("Österreich"));
    // German sorts "Ö" with "O", not after "Z" as the code points would.
    EXPECT_LT(oman, austria);
    EXPECT_LT(austria, pakistan);
    // By code point "Birne" would come first, since B is 66 and a is 97; the comparison goes by
    // letter and ignores case.
    EXPECT_LT(TRVLocaleNames::compareDisplayNames(QStringLiteral("apfel"), QStringLiteral("Birne")), 0);
    // Names that differ only in case compare as equal, giving 0.
    EXPECT_EQ(TRVLocaleNames::compareDisplayNames(QStringLiteral("deutsch"), QStringLiteral("Deutsch")), 0);

    const auto languages = TRVLanguageLocale::supportedLanguageLocalesSortedByDisplayName();
    const qsizetype german = indexOfIdentifier(languages, QStringLiteral("de"));
    ASSERT_GE(german, 0);
    EXPECT_EQ(languages.at(german)->displayName(), QStringLiteral("Deutsch"));
    EXPECT_LT(german, indexOfIdentifier(languages, QStringLiteral("en"))); // Deutsch < Englisch
}

TEST_F(TRVLocaleLists, EntriesEqualEntriesOfTheirClassAndStringsOfTheSameText)
{
    const auto swiss = std::make_shared<TRVCountryLocale>(QStringLiteral("CH"));
    // Two separate objects are equal when class and identifier agree; sharing the same object is
    // not needed.
    EXPECT_TRUE(swiss->isEqual(kvcVariant(std::make_shared<TRVCountryLocale>(QStringLiteral("CH")))));
    EXPECT_TRUE(swiss->isEqual(QStringLiteral("CH")));
    // Equality respects case, although a field given "ch" still selects this entry.
    EXPECT_FALSE(swiss->isEqual(QStringLiteral("ch")));
    EXPECT_FALSE(swiss->isEqual(kvcVariant(std::make_shared<TRVCountryLocale>(QStringLiteral("DE")))));
    // The identifier is the same, but a language is not a country, so the class decides.
    EXPECT_FALSE(swiss->isEqual(kvcVariant(std::make_shared<TRVLanguageLocale>(QStringLiteral("CH")))));
    EXPECT_EQ(swiss->description(), QStringLiteral("Schweiz"));
}

using TRVTextViewInspectorLocaleField = GermanDisplayLocale;

TEST_F(TRVTextViewInspectorLocaleField, SelectsTheEntryForAValue)
{
    auto country = makeLocaleField<TRVTextViewInspectorCountryField>();
    // The lower-case identifier finds the entry "CH", and the value stays as it was given and is
    // not rewritten to the entry's spelling.
    country->setValue(QStringLiteral("ch"));
    EXPECT_EQ(shownTitle(*country), QStringLiteral("Schweiz"));
    EXPECT_EQ(country->value(), QVariant(QStringLiteral("ch")));

    auto language = makeLocaleField<TRVTextViewInspectorLanguageField>();
    language->setValue(QStringLiteral("fr"));
    EXPECT_EQ(shownTitle(*language), QStringLiteral("Französisch"));
    // No entry: the current language's, then the first.
    language->setValue(QStringLiteral("xx_unknown"));
    // Without a match the pop-up falls back to the entry for the display language, German here.
    // Only the title falls back; the value keeps the unknown identifier.
    EXPECT_EQ(shownTitle(*language), QStringLiteral("Deutsch"));
    EXPECT_EQ(language->value(), QVariant(QStringLiteral("xx_unknown")));
    // Leaves German out of the entries, so the second fallback, the first entry, comes into play.
    language->setLanguageLocales({std::make_shared<TRVLanguageLocale>(QStringLiteral("it")),
                                  std::make_shared<TRVLanguageLocale>(QStringLiteral("fr"))});
    language->setValue(QStringLiteral("xx_unknown"));
    EXPECT_EQ(shownTitle(*language), QStringLiteral("Italienisch"));
    // An empty list of entries selects nothing and keeps the value.
    language->setLanguageLocales({});
    language->setValue(QStringLiteral("fr"));
    // An index of -1 means nothing is selected, as there is no entry left to fall back on.
    EXPECT_EQ(language->popUpButton()->popUpButtonCell()->indexOfSelectedItem(), -1);
    EXPECT_EQ(language->value(), QVariant(QStringLiteral("fr")));
}

TEST_F(TRVTextViewInspectorLocaleField, ShowsListsOfValues)
{
    struct Case
    {
        const char* name;
        QVariantList value;
        QString title;
        bool isEnabled;
    } cases[] = {
        {"one identifier", {QStringLiteral("DE")}, QStringLiteral("Deutschland"), true},
        {"two identifiers", {QStringLiteral("DE"), QStringLiteral("AT")}, QStringLiteral("Multiple Values"), true},
        {"the same identifier twice",
         {QStringLiteral("DE"), QStringLiteral("DE")},
         QStringLiteral("Multiple Values"),
         true},
        {"an empty list", {}, QStringLiteral("No Selection"), false},
        {"one identifier again", {QStringLiteral("AT")}, QStringLiteral("Österreich"), true},
    };
    // One field serves all rows in turn, so each case also checks that the title and enabled state
    // of the one before are gone.
    auto country = makeLocaleField<TRVTextViewInspectorCountryField>();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        country->setValue(row.value);
        EXPECT_EQ(shownTitle(*country), row.title);
        EXPECT_EQ(country->popUpButton()->isEnabled(), row.isEnabled);
    }
    // The title item for multiple values is gone once one entry is shown.
    EXPECT_EQ(country->popUpButton()->popUpButtonCell()->numberOfItems(), country->countryLocales().size());
}

TEST_F(TRVTextViewInspectorLocaleField, ChoosingAnEntryWritesItsIdentifier)
{
    auto model = std::make_shared<InspectorTestModel>();
    model->setValue(QStringLiteral("de"));
    auto language = makeLocaleField<TRVTextViewInspectorLanguageField>();
    language->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    PopUpButton* popUp = language->popUpButton();
    popUp->show();
    // A real click opens the menu, so the test covers the path from the button to its entries.
    QTest::mouseClick(popUp, Qt::LeftButton, {}, popUp->rect().center());
    // The menu is used directly below, so the test must stop if the click did not open one.
    ASSERT_NE(popUp->openMenu(), nullptr);
    // The menu lists its actions in the order of the entries, so the index in one serves for the
    // other.
    const int italian = int(indexOfIdentifier(language->languageLocales(), QStringLiteral("it")));
    popUp->openMenu()->actions().at(italian)->trigger();
    // The choice reaches the bound model as well as the field, as the plain identifier and not as
    // an entry object.
    EXPECT_EQ(model->value(), QVariant(QStringLiteral("it")));
    EXPECT_EQ(language->value(), QVariant(QStringLiteral("it")));
    // Triggering an action from code does not close the menu, so it is closed by hand before the
    // field goes away.
    popUp->openMenu()->close();
}

TEST_F(TRVTextViewInspectorLocaleField, AReadOnlyInspectorShowsThePopUpsTitle)
{
    auto country = makeLocaleField<TRVTextViewInspectorCountryField>();
    country->setValue(QStringLiteral("FR"));
    // With no text set, the replacement is the title the pop-up shows, so the country remains
    // readable when it cannot be edited.
    EXPECT_EQ(country->notEditableReplacementString(), QStringLiteral("Frankreich"));
    // Having a replacement text is what keeps the field visible in a read-only inspector.
    EXPECT_TRUE(country->shouldBeVisibleWithEditableState(false));
    // A text set explicitly wins over the pop-up's title.
    country->setNotEditableReplacementString(QStringLiteral("given"));
    EXPECT_EQ(country->notEditableReplacementString(), QStringLiteral("given"));
}
