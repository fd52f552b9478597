/*
 * Checks that a model takes its localization dictionary from JSON text, and that unusable input
 * gives a null model together with a filled error string.
 */
#include "ManagedObjectModel/ManagedObjectModel.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ManagedObjectModel, ReadsALocalizationDictionaryFromJson)
{
    QString error;
    const auto model =
        ManagedObjectModel::modelWithJson(R"({"Entity/Person": "Person", "Property/name": "Name"})", &error);
    ASSERT_NE(model, nullptr) << error.toStdString();
    EXPECT_EQ(model->localizationDictionary().value(QStringLiteral("Property/name")), QStringLiteral("Name"));
    EXPECT_EQ(model->localizationDictionary().size(), 2);
}

TEST(ManagedObjectModel, RefusesJsonThatIsNotADictionaryOfStrings)
{
    // In turn: an array at the top level, a number where a string belongs, an object that breaks
    // off, and no text at all.
    const char* const damaged[] = {R"(["Person"])", R"({"Entity/Person": 3})", R"({"Entity/Person": )", ""};
    for (const char* json : damaged) {
        SCOPED_TRACE(json);
        QString error;
        EXPECT_EQ(ManagedObjectModel::modelWithJson(json, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
    // A file that cannot be opened is reported in the same way as bad JSON.
    QString error;
    EXPECT_EQ(ManagedObjectModel::modelWithContentsOfFile(QStringLiteral("/nonexistent/model.json"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
