#pragma once

#include <QList>
#include <QString>

#include <optional>

// The length units the rulers offer, as the platform's ruler keeps them: a name, the abbreviation
// shown on the ruler, points per unit, and the step cycles of the tick marks (each step up
// multiplies the mark distance by the next factor, each step down by the next fraction).
struct RulerUnit
{
    QString name;
    QString abbreviation;
    double unitToPointsConversionFactor = 1;
    QList<float> stepUpCycle;
    QList<float> stepDownCycle;
};

namespace RulerUnits {

// Adds a unit, or replaces the unit of the same name.
void registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
    const QString& name, const QString& abbreviation, double unitToPointsConversionFactor,
    const QList<float>& stepUpCycle, const QList<float>& stepDownCycle);
// The registered units, in the order they were first registered.
QList<RulerUnit> registeredUnits();
// The unit of that name; none when no unit of the name is registered.
std::optional<RulerUnit> unitNamed(const QString& name);

} // namespace RulerUnits
