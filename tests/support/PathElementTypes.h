#pragma once

#include "BezierPath/BezierPath.h"

// One-letter names of the element types, for paths written out element by element in tests.
namespace PathElementTypes {

using Type = BezierPath::ElementType;
inline constexpr Type M = BezierPath::MoveToBezierPathElement;
inline constexpr Type L = BezierPath::LineToBezierPathElement;
inline constexpr Type C = BezierPath::CurveToBezierPathElement;
inline constexpr Type Z = BezierPath::ClosePathBezierPathElement;

} // namespace PathElementTypes
