/*
 * Pairs a number with a text, orders such pairs by the number and passes them through the keyed
 * archiver. Both comparisons first reduce each side to an optional double with numberValue(), so a
 * plain number and a container are treated alike and a missing number is a case of its own. The
 * default constructor triggers the class registration, which takes effect once and names
 * initWithCoder() as the decoder.
 */
#include "Measurement/TRVNumberContainer.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Measurement/NumberFormatter.h"

#include <mutex>

namespace {

// Has to equal what archiveClassName() returns, so that the name written to an archive is the one
// registered for decoding.
const QString containerClassName = QStringLiteral("TRVNumberContainer");
const QString earlierContainerClassName = QStringLiteral("NumberContainer");

// Looks one level deep: a container whose own number object is not a number gives no value, just
// like an object that is neither number nor container.
std::optional<double> numberValue(const QVariant& value)
{
    if (NumberFormatter::isNumber(value))
        return value.toDouble();
    if (const std::shared_ptr<TRVNumberContainer> container = keyedObjectCast<TRVNumberContainer>(value)) {
        if (NumberFormatter::isNumber(container->numberObject()))
            return container->numberObject().toDouble();
    }
    return std::nullopt;
}

} // namespace

TRVNumberContainer::TRVNumberContainer()
    : m_numberObject(0.0f)
{
    registerArchiveClass();
}

std::shared_ptr<TRVNumberContainer> TRVNumberContainer::numberContainerWithNumberAndInfoString(const QVariant& number,
                                                                                             const QString& infoString)
{
    auto container = std::make_shared<TRVNumberContainer>();
    container->setNumberObject(number);
    container->setInfoString(infoString);
    return container;
}

// Takes any variant unchecked. One that holds no number makes the container compare as having
// none.
void TRVNumberContainer::setNumberObject(const QVariant& numberObject)
{
    m_numberObject = numberObject;
}

void TRVNumberContainer::setInfoString(const QString& infoString)
{
    m_infoString = infoString;
}

TRVNumberContainer::ComparisonResult TRVNumberContainer::compare(const QVariant& other) const
{
    // A missing number orders first, as the platform's comparison puts nil before any number.
    const std::optional<double> own = numberValue(m_numberObject);
    const std::optional<double> theirs = numberValue(other);
    // Two empty optionals are equal, so two missing numbers order the same. Beyond this line at
    // most one side is missing, and after the next two tests both can be dereferenced.
    if (own == theirs)
        return OrderedSame;
    if (!own)
        return OrderedAscending;
    if (!theirs)
        return OrderedDescending;
    return *own < *theirs ? OrderedAscending : OrderedDescending;
}

// Stricter than compare() about missing numbers: two containers without a number are OrderedSame
// there but not equal here.
bool TRVNumberContainer::isEqual(const QVariant& other) const
{
    const std::optional<double> own = numberValue(m_numberObject);
    const std::optional<double> theirs = numberValue(other);
    return own && theirs && *own == *theirs;
}

void TRVNumberContainer::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeObjectForKey(m_numberObject, QStringLiteral("numberObject"));
    // A null text is written as an invalid variant, which initWithCoder() turns back into a null
    // string.
    coder.encodeObjectForKey(m_infoString.isNull() ? QVariant() : QVariant(m_infoString), QStringLiteral("infoString"));
}

KeyedObject TRVNumberContainer::initWithCoder(KeyedUnarchiver& coder)
{
    auto container = std::make_shared<TRVNumberContainer>();
    const QVariant number = coder.decodeObjectForKey(QStringLiteral("numberObject"));
    // An absent number and a Bool are let through; any other value that is not a number fails the
    // decoding. The coder carries the failure, and the container returned with it still has the
    // constructor's 0.
    if (number.isValid() && !NumberFormatter::isNumber(number) && number.typeId() != QMetaType::Bool) {
        coder.failWithError(QStringLiteral("numberObject of a TRVNumberContainer is not a number"));
        return container;
    }
    // Assigned even when invalid, so a missing number stays missing and does not become the
    // constructor's 0.
    container->m_numberObject = number;
    const QVariant info = coder.decodeObjectForKey(QStringLiteral("infoString"));
    if (info.isValid() && info.typeId() != QMetaType::QString) {
        coder.failWithError(QStringLiteral("infoString of a TRVNumberContainer is not a string"));
        return container;
    }
    container->m_infoString = info.isValid() ? info.toString() : QString();
    return container;
}

std::shared_ptr<TRVNumberContainer> TRVNumberContainer::copy() const
{
    return numberContainerWithNumberAndInfoString(m_numberObject, m_infoString);
}

void TRVNumberContainer::registerArchiveClass()
{
    static std::once_flag registered;
    // No container may be constructed inside this lambda: the constructor would enter the same
    // call_once again and deadlock. The factory is only handed over here for later use.
    std::call_once(registered, [] {
        ClassRegistry::shared().registerClass({containerClassName, {}, {containerClassName, QStringLiteral("NSObject")},
                                               [] { return KeyedObject(std::make_shared<TRVNumberContainer>()); },
                                               &TRVNumberContainer::initWithCoder});
        ClassRegistry::shared().setDecodeAlias(earlierContainerClassName, containerClassName);
    });
}
