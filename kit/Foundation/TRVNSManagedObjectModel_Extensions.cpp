/*
 * Builds dictionary keys from entity and property names and answers the first text found. Names,
 * labels and placeholders share one lookup and differ in the key's prefix and in what follows a
 * miss. Labels and placeholders fall back to the property's name, and that falls back to a fixed
 * text, so callers get no error for an untranslated key.
 */
#include "TRVNSManagedObjectModel_Extensions.h"

#include <optional>

namespace TRVNSManagedObjectModelExtensions {

namespace {

const QString missingLocalization = QStringLiteral("missing localization");

// The first of the keys the dictionary has a text for.
std::optional<QString> lookUp(const ManagedObjectModel& model, std::initializer_list<QString> keys)
{
    const QHash<QString, QString>& dictionary = model.localizationDictionary();
    // The order of the keys is their priority. A key that is present with an empty text still
    // counts as found and ends the search.
    for (const QString& key : keys) {
        const auto found = dictionary.constFind(key);
        if (found != dictionary.constEnd())
            return *found;
    }
    return std::nullopt;
}

// Looks up "<prefix>Property/<property>/Entity/<entity>", then "<prefix>Property/<property>".
std::optional<QString> lookUpProperty(const ManagedObjectModel& model, const QString& prefix,
                                      const QString& propertyName, const EntityDescription& entity)
{
    // For the prefix "Label/", property "title" and entity "Book" the keys are
    // "Label/Property/title/Entity/Book" and then "Label/Property/title". All names go into one
    // arg call, so a "%1" inside a name is not substituted again.
    return lookUp(model,
                  {QStringLiteral("%1Property/%2/Entity/%3").arg(prefix, propertyName, entity.name()),
                   QStringLiteral("%1Property/%2").arg(prefix, propertyName)});
}

} // namespace

QString localizedEntityNameOfEntity(const ManagedObjectModel& model, const EntityDescription& entity)
{
    return lookUp(model, {QStringLiteral("Entity/%1").arg(entity.name())}).value_or(missingLocalization);
}

QString localizedPropertyNameForPropertyNameOfEntity(const ManagedObjectModel& model, const QString& propertyName,
                                                     const EntityDescription& entity)
{
    return lookUpProperty(model, {}, propertyName, entity).value_or(missingLocalization);
}

QString localizedLabelForPropertyNameOfEntity(const ManagedObjectModel& model, const QString& propertyName,
                                              const EntityDescription& entity)
{
    const std::optional<QString> label = lookUpProperty(model, QStringLiteral("Label/"), propertyName, entity);
    // value_or evaluates its argument first, so the name is looked up even when a label exists.
    // The colon is added last and so also follows the fixed text: "missing localization:".
    return label.value_or(localizedPropertyNameForPropertyNameOfEntity(model, propertyName, entity)) + u':';
}

QString localizedPlaceholderForPropertyNameOfEntity(const ManagedObjectModel& model, const QString& propertyName,
                                                    const EntityDescription& entity)
{
    const std::optional<QString> placeholder =
        lookUpProperty(model, QStringLiteral("Placeholder/"), propertyName, entity);
    // Same fallback as for labels, again evaluated whether or not it is needed.
    return placeholder.value_or(localizedPropertyNameForPropertyNameOfEntity(model, propertyName, entity));
}

} // namespace TRVNSManagedObjectModelExtensions
