#pragma once
// The shapes UI images draw, in the unit square of what they show ((0, 0) the lower-left corner,
// (1, 1) the upper-right one). The same numbers are the fractions of the sprite's rectangle to
// sample there, so filled images cut their sprite rather than squeeze it.
#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/image.h"

namespace eng {

// A piece to draw: corners lower left, upper left, upper right, lower right for a rectangle; a
// triangle repeats its last corner.
using FillPiece = std::array<Vec2, 4>;

// The part of the unit square an image of that fill shows; empty for an amount of 0. Radial fills
// turn about the corner (Radial90), the middle of an edge (Radial180) or the centre (Radial360)
// given by `origin`, starting there at the edge or corner named for the origin and sweeping
// clockwise or not, in the square's own units (so half the amount is half the square's area).
void FillPieces(FillMethod method, int origin, bool clockwise, float amount, std::vector<FillPiece>& out);

// The part of an element's rectangle (of `size`) that a picture of `aspect` (width over height)
// covers when it keeps its shape: the largest rectangle of that shape, placed by the element's
// pivot (a pivot at the left keeps the picture at the left). In fractions of the rectangle.
Rect FitAspect(Vec2 size, Vec2 pivot, float aspect);

}  // namespace eng
