#pragma once

#include "RulerView/RulerMarker.h"

#include <memory>

// The edge markers of the preview's rulers: 8 × 8 right triangles in a dark grey, each with its
// image origin on the corner that points at the edge. New markers stand at location 0.
class TRVRulerMarker : public RulerMarker
{
public:
    using RulerMarker::RulerMarker;

    static std::shared_ptr<TRVRulerMarker> leftEdgeRulerMarkerForRulerView(RulerView* ruler);
    static std::shared_ptr<TRVRulerMarker> rightEdgeRulerMarkerForRulerView(RulerView* ruler);
    static std::shared_ptr<TRVRulerMarker> topEdgeRulerMarkerForRulerView(RulerView* ruler);
    static std::shared_ptr<TRVRulerMarker> bottomEdgeRulerMarkerForRulerView(RulerView* ruler);
};
