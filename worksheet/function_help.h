// What a host's function list shows of the three worksheet functions: the
// name in formulas, what the function does, each argument's name and what it
// takes. Every front-end that describes the functions to its host (the XLL's
// registration, the Calc extension's XAddIn) takes the texts from here, so
// that users read the same help in every host. UTF-16, as the hosts hold
// text.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace quorvel::worksheet {

struct ArgumentHelp {
  std::u16string_view name;
  std::u16string_view help;
};

struct FunctionHelp {
  std::u16string_view name;
  std::u16string_view help;
  std::span<const ArgumentHelp> arguments;
};

namespace help_texts {

inline constexpr std::u16string_view polygon_argument =
    u"Required: the closed polygon, x and y rows whose last row repeats the first, as Quorvel returns it.";

inline constexpr std::array<ArgumentHelp, 4> quorvel_arguments{{
    {u"xyRangeArray",
     u"Required: the points, x in the first column and y in the second, one point per row. A one-column "
     u"range takes y from the column to its right."},
    {u"condRangeVector",
     u"Optional: one selection flag per point row in its first column; TRUE or a non-zero number selects "
     u"the row. Omitted: every row is selected."},
    {u"order",
     u"Optional: the number of points the blended curve inserts into each hull edge. Omitted or 0: no "
     u"smoothing."},
    {u"ratio",
     u"Optional: the scaling ratio about the mean of the vertices (1 keeps the size, 0.5 halves it). "
     u"Omitted: no scaling."},
}};

inline constexpr std::array<ArgumentHelp, 2> blended_arguments{{
    {u"PolyxyRangeArray", polygon_argument},
    {u"order", u"Required: the number of points inserted into each edge (0 gives the polygon's own vertices)."},
}};

inline constexpr std::array<ArgumentHelp, 2> distance_arguments{{
    {u"PolyxyRangeArray", polygon_argument},
    {u"ratio", u"Required: the scaling ratio (1 keeps the polygon, 0.5 halves it, 0 puts every row on the mean)."},
}};

}  // namespace help_texts

// Quorvel, Blended, distance, in that order.
inline constexpr std::array<FunctionHelp, 3> function_help{{
    {u"Quorvel",
     u"The convex hull of the selected points as a closed polygon (x, y rows, the last repeating the first), "
     u"smoothed and scaled on request.",
     help_texts::quorvel_arguments},
    {u"Blended",
     u"A closed curve through every vertex of a closed polygon: each edge gets order further points on the "
     u"cubic Lagrange interpolant of four consecutive vertices.",
     help_texts::blended_arguments},
    {u"distance",
     u"A closed polygon scaled by ratio about the arithmetic mean of its vertices (the closing row not "
     u"counted).",
     help_texts::distance_arguments},
}};

}  // namespace quorvel::worksheet
