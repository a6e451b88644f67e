#pragma once
// Components that have one colour a tween or a dump can read and set (UI images and texts,
// sprite renderers, a mesh's material colour) implement this, so colour tweens and the trace's
// dumps serve them all alike.
#include "engine/core/math.h"

namespace eng {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
    // Which kind of colour this is, for choosing among several on one object:
    // 0 UI graphic, 1 sprite, 2 material.
    virtual int ColorKind() const = 0;
};

}  // namespace eng

namespace eng {

// Components with a fill amount 0 to 1 (filled UI images), for fill tweens and dumps.
class FillTarget {
public:
    virtual ~FillTarget() = default;
    virtual float GetFill() const = 0;
    virtual void SetFill(float f) = 0;
};

}  // namespace eng
