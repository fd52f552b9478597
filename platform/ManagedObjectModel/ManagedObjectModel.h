#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

// What the kit reads of an object model: its localization dictionary, which maps keys such as
// "Property/name/Entity/Person" or "Label/Property/name" to texts in the user's language. The
// dictionary is made in code or read from a JSON object of strings.
class ManagedObjectModel
{
public:
    ManagedObjectModel() = default;
    explicit ManagedObjectModel(QHash<QString, QString> localizationDictionary);

    const QHash<QString, QString>& localizationDictionary() const { return m_localizationDictionary; }
    void setLocalizationDictionary(QHash<QString, QString> dictionary);

    // A model whose dictionary is the JSON object in the bytes or the file; null with
    // *errorMessage set when the text is not a JSON object whose values are all strings.
    static std::shared_ptr<ManagedObjectModel> modelWithJson(const QByteArray& json, QString* errorMessage);
    static std::shared_ptr<ManagedObjectModel> modelWithContentsOfFile(const QString& path, QString* errorMessage);

private:
    QHash<QString, QString> m_localizationDictionary;
};

// An entity of a model: its name and the model that holds it. Immutable, so it is shared freely.
class EntityDescription
{
public:
    EntityDescription(QString name, std::shared_ptr<const ManagedObjectModel> model)
        : m_name(std::move(name))
        , m_managedObjectModel(std::move(model))
    {
    }

    QString name() const { return m_name; }
    std::shared_ptr<const ManagedObjectModel> managedObjectModel() const { return m_managedObjectModel; }

private:
    QString m_name;
    std::shared_ptr<const ManagedObjectModel> m_managedObjectModel;
};
