#pragma once

#include <QString>
#include <QVariant>

// The values of the current batch of layer changes: how long their implicit animations run
// ("animationDuration", in seconds) and whether they animate at all. begin/commit nest; outside
// them the changes of one pass of the event loop share an implicit transaction whose values are
// reset when control returns to the loop. Main thread only.
namespace Transaction {

inline const QString animationDurationKey = QStringLiteral("animationDuration");
inline const QString disableActionsKey = QStringLiteral("disableActions");
constexpr double defaultAnimationDuration = 0.25;

void begin();
void commit();

QVariant valueForKey(const QString& key);
void setValueForKey(const QVariant& value, const QString& key);

double animationDuration();
void setAnimationDuration(double seconds);
bool disableActions();
void setDisableActions(bool disable);

} // namespace Transaction
