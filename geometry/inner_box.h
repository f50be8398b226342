// A box well inside the hull of a few points spread over a table, so that
// the points of the table strictly inside it can be left out before the
// hull is built (hull_vertices_beside() in hull.h decides whether that was
// sound; nothing here needs to be exact).
#pragma once

#include <optional>
#include <span>

#include "geometry/hull.h"
#include "geometry/point.h"

namespace quorvel {

// The largest box, centred on the points' mean and shaped like their
// bounding box, that fits inside their hull, shrunk a little; nothing when
// their hull has no inside (fewer than three points off one line) or a
// coordinate is not finite.
std::optional<Box> box_inside(std::span<const Point> sample);

}  // namespace quorvel
