/*
 * Turns JSON text into a model that holds a localization dictionary. Reading from a file is a
 * bounded read followed by the same in-memory parse, so both routes accept the same content. The
 * model is made only after each entry has been checked, so a caller gets a complete dictionary or
 * null.
 */
#include "ManagedObjectModel/ManagedObjectModel.h"

#include "FileAccess/FileAccess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// A localization dictionary is small text; anything larger is not one.
constexpr qint64 maximumDictionaryBytes = qint64(16) * 1024 * 1024;

} // namespace

ManagedObjectModel::ManagedObjectModel(QHash<QString, QString> localizationDictionary)
    : m_localizationDictionary(std::move(localizationDictionary))
{
}

void ManagedObjectModel::setLocalizationDictionary(QHash<QString, QString> dictionary)
{
    // Replaces rather than merges: keys missing from the new dictionary are gone, and references
    // from localizationDictionary() see the new contents.
    m_localizationDictionary = std::move(dictionary);
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::modelWithJson(const QByteArray& json, QString* errorMessage)
{
    const auto fail = [errorMessage](const QString& message) -> std::shared_ptr<ManagedObjectModel> {
        if (errorMessage)
            *errorMessage = message;
        return nullptr;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("The localization dictionary is not valid JSON: %1").arg(parseError.errorString()));
    // An array such as ["a"] parses without error, so it is stopped here; {} passes and gives an
    // empty dictionary.
    if (!document.isObject())
        return fail(QStringLiteral("The localization dictionary is not a JSON object."));
    QHash<QString, QString> dictionary;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One bad value rejects everything: {"a": "x", "b": 1} yields null, although "a" was
        // already collected.
        if (!it.value().isString())
            return fail(QStringLiteral("The localization of \"%1\" is not a string.").arg(it.key()));
        dictionary.insert(it.key(), it.value().toString());
    }
    return std::make_shared<ManagedObjectModel>(std::move(dictionary));
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::modelWithContentsOfFile(const QString& path,
                                                                                QString* errorMessage)
{
    const std::optional<QByteArray> bytes = FileAccess::readFile(path, maximumDictionaryBytes, errorMessage);
    if (!bytes)
        return nullptr;
    return modelWithJson(*bytes, errorMessage);
}
