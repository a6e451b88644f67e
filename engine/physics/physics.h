#pragma once
// Physics queries over the colliders of the running scenes, and the frame's Physics phase:
// overlap notifications first, then pointer events on 3D objects.
//
// Overlaps: every pair of live colliders on different objects that overlaps in this frame and did
// not in the previous one sends "OnTriggerEnter" to both objects, each with the other object as
// the argument; a pair that stopped overlapping sends "OnTriggerExit" the same way. Exits go out
// before enters, pairs in the order their colliders were made. A pair whose collider was destroyed
// or disabled, or whose object was deactivated, ends without a message.
//
// Pointer: on the frame the primary pointer goes down, a ray from the main camera through the
// pointer picks the nearest collider; its object is the pressed object and gets "OnMouseDown".
// On every later frame while the pointer is held it gets "OnMouseDrag", and on the frame the
// pointer goes up "OnMouseUp", then "OnMouseUpAsButton" when the ray still hits it. A pressed
// object that is destroyed gets nothing more; while it is inactive it gets nothing.
//
// Messages go to objects that are live and active when they are sent; one that no component
// declares is not an error here.
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"

namespace eng {

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class Physics {
public:
    // The nearest hit within maxDistance among live colliders; `hit` may be nullptr. A ray that
    // starts inside a collider hits it at distance 0, at the ray's origin, with the normal facing
    // back along the ray. The direction need not be of unit length; a zero or non-finite ray, or a
    // negative maxDistance, hits nothing.
    static bool Raycast(const Ray& ray, float maxDistance, RaycastHit* hit);
    // Every collider the ray hits within maxDistance, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance);
    // Every live collider that overlaps the sphere (touching counts), in the order they were made.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius);

    // Makes the frame loop run RunPhase() as its Physics phase.
    static void Install();
    // Overlap notifications, then pointer events, for this frame.
    static void RunPhase();
    // The object the pointer pressed and still holds, or nullptr.
    static GameObject* pressedObject();
};

}  // namespace eng
