#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <limits>

// The five length units a user can choose, conversion between them by way of points (1/72 inch),
// and their ruler names, full names and abbreviations. The codes are stored in the user defaults
// and must never change.
using TRVUnitType = qint64;

constexpr TRVUnitType TRVPointUnit = 0;
constexpr TRVUnitType TRVMeterUnit = 1;
constexpr TRVUnitType TRVCentimeterUnit = 2;
constexpr TRVUnitType TRVMillimeterUnit = 3;
constexpr TRVUnitType TRVInchUnit = 4;

// The unit codes in search order, closed by the largest signed machine word.
extern const TRVUnitType unittypes[6];

// Converts a length; the result carries single precision (72 pt → 25.399999618530273 mm), since
// archives and defaults hold lengths as 32-bit floats and every converted length must agree with
// them. A source code outside 0 to 4 is read as points; a target code outside 0 to 4 gives 0.
double TRVConvertFloatUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, double value);
QPointF TRVConvertNSPointUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, QPointF point);
QSizeF TRVConvertNSSizeUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, QSizeF size);
QRectF TRVConvertNSRectUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, const QRectF& rectangle);

// Unit texts; a null string for a code outside 0 to 4.
QString TRVUnitTypeAsString(TRVUnitType unit);   // the name the unit is registered under with the ruler
QString TRVUnitName(TRVUnitType unit);           // localized full name, for pop-up menus
QString TRVUnitShortcutName(TRVUnitType unit);   // localized abbreviation, shown behind numbers

// True, with the code stored through `unit`, when `text` stripped of digits, white space and
// punctuation is exactly one unit's abbreviation (case-sensitive); otherwise `unit` is left alone.
bool searchForShortcutName(const QString& text, TRVUnitType* unit);
