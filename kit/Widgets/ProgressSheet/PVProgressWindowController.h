#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class NotificationCenter;
class TRVProgressDescriptor;

// The notifications through which code that does not hold the progress window controller pushes,
// updates and pops progress descriptors. Notification objects are compared by identity only, so
// the descriptor itself travels along in the user info under progressDescriptorObjectKey: a
// hand-over to the main thread keeps it alive.
extern const QString PVWillBeginProcessingWithProgressDescriptor;
extern const QString PVUpdateProcessingWithProgressDescriptor;
extern const QString PVDidEndProcessingWithProgressDescriptor;

// Posting on a notification centre, synchronously on the calling thread.
namespace PVProgressWindowController {

extern const QString progressDescriptorObjectKey;

std::shared_ptr<TRVProgressDescriptor> postWillBeginProcessingWithTitleInfoTextMinValueMaxValueStartValueAllowCancel(NotificationCenter& center,
                                                                        const QString& title,
                                                                        const QString& infoText, double minValue,
                                                                        double maxValue, double startValue,
                                                                        bool allowCancel);
std::shared_ptr<TRVProgressDescriptor> postWillBeginProcessingWithTitleInfoTextAllowCancel(NotificationCenter& center,
                                                                        const QString& title,
                                                                        const QString& infoText, bool allowCancel);
void postWillBeginProcessingWithProgressDescriptor(NotificationCenter& center,
                                                   const std::shared_ptr<TRVProgressDescriptor>& descriptor);

// The change maps property names (TRVProgressDescriptorProperties) to new values. A null text
// leaves its key out.
void postUpdateProgressDescriptorChange(NotificationCenter& center, const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                  const QVariantMap& change);
void postUpdateProgressDescriptorWithInfoText(NotificationCenter& center,
                                              const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                              const QString& infoText);
void postUpdateProgressDescriptorWithTitleInfoTextCurrentValueProgressDescription(NotificationCenter& center,
                                           const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                           const QString& title, const QString& infoText, double currentValue,
                                           const QString& progressDescription);
void postUpdateProgressDescriptorWithCurrentValueProgressDescription(NotificationCenter& center,
                                                  const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                                  double currentValue, const QString& progressDescription);
void postUpdateProgressDescriptorWithProgressDescription(NotificationCenter& center,
                                                         const std::shared_ptr<TRVProgressDescriptor>& descriptor,
                                                         const QString& progressDescription);

void postDidEndProcessingWithProgressDescriptor(NotificationCenter& center,
                                                const std::shared_ptr<TRVProgressDescriptor>& descriptor);

} // namespace PVProgressWindowController
