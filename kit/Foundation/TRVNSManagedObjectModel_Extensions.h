#pragma once

#include "ManagedObjectModel/ManagedObjectModel.h"

#include <QString>

// Localized names, labels and placeholders of an object model's entities and properties, read from
// its localization dictionary: the key for the property in the entity first, then the key for the
// property alone. Every lookup answers a text, "missing localization" when the dictionary has none.
namespace TRVNSManagedObjectModelExtensions {

QString localizedEntityNameOfEntity(const ManagedObjectModel& model, const EntityDescription& entity);
QString localizedPropertyNameForPropertyNameOfEntity(const ManagedObjectModel& model, const QString& propertyName,
                                                     const EntityDescription& entity);
// With a colon after it, also after the fallback (the localized property name).
QString localizedLabelForPropertyNameOfEntity(const ManagedObjectModel& model, const QString& propertyName,
                                              const EntityDescription& entity);
// Falls back to the localized property name; no colon.
QString localizedPlaceholderForPropertyNameOfEntity(const ManagedObjectModel& model, const QString& propertyName,
                                                    const EntityDescription& entity);

} // namespace TRVNSManagedObjectModelExtensions
