/*
 * Announces the start, the changes and the end of a piece of progress as notifications on a centre
 * the caller passes in. The begin functions that take texts build a descriptor, post it and return
 * it; the caller keeps that pointer and hands it to the later update and end calls, since
 * observers recognise a descriptor by identity. The update functions write nothing into the
 * descriptor: they collect new values in a map keyed by property name and send that map as the
 * user info. Begin, update and end all go through one local helper, which adds the descriptor
 * itself to the user info.
 */
#include "ProgressSheet/PVProgressWindowController.h"

#include "NotificationCenter/NotificationCenter.h"
#include "ProgressSheet/TRVProgressDescriptor.h"

const QString PVWillBeginProcessingWithProgressDescriptor = QStringLiteral("PVWillBeginProcessingWithProgressDescriptor");
const QString PVUpdateProcessingWithProgressDescriptor = QStringLiteral("PVUpdateProcessingWithProgressDescriptor");
const QString PVDidEndProcessingWithProgressDescriptor = QStringLiteral("PVDidEndProcessingWithProgressDescriptor");

namespace PVProgressWindowController {

const QString progressDescriptorObjectKey = QStringLiteral("TRVProgressDescriptorObject");

namespace {

// The user info is taken by value, so adding the descriptor leaves the caller's change map as it
// was. Begin and end pass no map and travel with the descriptor entry alone.
void post(NotificationCenter& center, const QString& name, const std::shared_ptr<TRVProgressDescriptor>& descriptor,
          QVariantMap userInfo = {})
{
    // A null descriptor is still posted, with a null object and without the descriptor entry, so
    // an observer cannot count on the key being there.
    if (descriptor)
        userInfo.insert(progressDescriptorObjectKey, kvcVariant(descriptor));
    // The raw pointer serves as the notification's object, while the shared pointer in the user
    // info is what holds ownership.
    center.postNotification(name, descriptor.get(), userInfo);
}

} // namespace

std::shared_ptr<TRVProgressDescriptor> postWillBeginProcessingWithTitleInfoTextMinValueMaxValueStartValueAllowCancel(NotificationCenter& center,
                                                                        const QString& title,
                                                                        const QString& infoText, double minValue,
                                                                        double maxValue, double startValue,
                                                                        bool allowCancel)
{
    auto descriptor = std::make_shared<TRVProgressDescriptor>(title, infoText, minValue, maxValue, allowCancel);
    // The constructor puts the position at the minimum, so the start value has to be set before
    // posting for observers of the begin notification to see it. With range 0 to 10 and start 3,
    // they read 3, not 0. The value is not clamped to the range.
    descriptor->setCurrentValue(startValue);
    postWillBeginProcessingWithProgressDescriptor(center, descriptor);
    return descriptor;
}

std::shared_ptr<TRVProgressDescriptor> postWillBeginProcessingWithTitleInfoTextAllowCancel(NotificationCenter& center,
                                                                        const QString& title,
                                                                        const QString& infoText, bool allowCancel)
{
    // This constructor makes an indeterminate descriptor, so later updates that carry a position
    // leave it out.
    auto descriptor = std::make_shared<TRVProgressDescriptor>(title, infoText, allowCancel);
    postWillBeginProcessingWithProgressDescriptor(center, descriptor);
    return descriptor;
}

void postWillBeginProcessingWithProgressDescriptor(NotificationCenter& center,
                                                   const std::shared_ptr<TRVProgressDescriptor>& descriptor)
{
    post(center, PVWillBeginProcessingWithProgressDescriptor, descriptor);
}

void postUpdateProgressDescriptorChange(NotificationCenter& center, const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                  const QVariantMap& change)
{
    post(center, PVUpdateProcessingWithProgressDescriptor, descriptor, change);
}

void postUpdateProgressDescriptorWithInfoText(NotificationCenter& center,
                                              const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                              const QString& infoText)
{
    // The test is for null, not for empty: an empty but non-null text is sent as a new value,
    // while a null one means no change. If the text is null, the notification still goes out, with
    // an empty change.
    QVariantMap change;
    if (!infoText.isNull())
        change.insert(QStringLiteral("infoText"), infoText);
    postUpdateProgressDescriptorChange(center, descriptor, change);
}

void postUpdateProgressDescriptorWithTitleInfoTextCurrentValueProgressDescription(NotificationCenter& center,
                                           const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                           const QString& title, const QString& infoText, double currentValue,
                                           const QString& progressDescription)
{
    QVariantMap change;
    if (!title.isNull())
        change.insert(QStringLiteral("title"), title);
    if (!infoText.isNull())
        change.insert(QStringLiteral("infoText"), infoText);
    if (!progressDescription.isNull())
        change.insert(QStringLiteral("progressDescription"), progressDescription);
    // An indeterminate descriptor has no meaningful position, so the argument is ignored for it,
    // as it is for a null descriptor. The value goes out as a float here, which rounds large
    // counts: 16777217 arrives as 16777216.
    if (descriptor && !descriptor->isIndeterminate())
        change.insert(QStringLiteral("currentValue"), float(currentValue));
    postUpdateProgressDescriptorChange(center, descriptor, change);
}

void postUpdateProgressDescriptorWithCurrentValueProgressDescription(NotificationCenter& center,
                                                  const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                                  double currentValue, const QString& progressDescription)
{
    QVariantMap change;
    if (!progressDescription.isNull())
        change.insert(QStringLiteral("progressDescription"), progressDescription);
    // Unlike the variant that also takes a title and info text, this one sends the position as a
    // double, so an observer should convert the variant rather than test for one exact type.
    if (descriptor && !descriptor->isIndeterminate())
        change.insert(QStringLiteral("currentValue"), currentValue);
    postUpdateProgressDescriptorChange(center, descriptor, change);
}

void postUpdateProgressDescriptorWithProgressDescription(NotificationCenter& center,
                                                         const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                                         const QString& progressDescription)
{
    QVariantMap change;
    if (!progressDescription.isNull())
        change.insert(QStringLiteral("progressDescription"), progressDescription);
    postUpdateProgressDescriptorChange(center, descriptor, change);
}

void postDidEndProcessingWithProgressDescriptor(NotificationCenter& center,
                                                const std::shared_ptr<TRVProgressDescriptor>& descriptor)
{
    post(center, PVDidEndProcessingWithProgressDescriptor, descriptor);
}

} // namespace PVProgressWindowController
