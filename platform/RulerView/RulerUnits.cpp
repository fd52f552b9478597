/*
 * Keeps a process-wide list of ruler units behind one mutex. Registering and looking up both scan
 * the list by name, and callers receive copies, so nothing they hold changes with a later
 * registration.
 */
#include "RulerView/RulerUnits.h"

#include <QMutex>

namespace {

QMutex unitsLock;

// Call with unitsLock held. The list is created on first use.
QList<RulerUnit>& units()
{
    static QList<RulerUnit> registered;
    return registered;
}

} // namespace

namespace RulerUnits {

void registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
    const QString& name, const QString& abbreviation, double unitToPointsConversionFactor,
    const QList<float>& stepUpCycle, const QList<float>& stepDownCycle)
{
    QMutexLocker locker(&unitsLock);
    const RulerUnit unit{name, abbreviation, unitToPointsConversionFactor, stepUpCycle, stepDownCycle};
    for (RulerUnit& existing : units()) {
        if (existing.name == name) {
            // Overwriting in place keeps the unit's position in the list.
            existing = unit;
            return;
        }
    }
    units().append(unit);
}

QList<RulerUnit> registeredUnits()
{
    QMutexLocker locker(&unitsLock);
    return units();
}

std::optional<RulerUnit> unitNamed(const QString& name)
{
    QMutexLocker locker(&unitsLock);
    for (const RulerUnit& unit : units())
        if (unit.name == name)
            return unit;
    return std::nullopt;
}

} // namespace RulerUnits
