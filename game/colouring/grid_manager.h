#pragma once
// The grid lines over the puzzle. GridMesh builds its lines in its object's local x-z plane (the
// scene turns the object so that plane faces the camera); GridManager, on the grid object, builds
// the mesh of its first GridMesh child when it starts and zooms the main camera with the up and
// down keys while the grid shows.
#include <cstdint>

#include "engine/core/component.h"

namespace game {

class GridMesh : public eng::Component {
public:
    int32_t _GridSize = 0;
    int32_t CellSize = 1;

    // Lines i * CellSize across and along, for i from 0 to _GridSize div CellSize - 1, into the
    // LineMesh of this object (added when missing), in black.
    void BuildMesh();
};

class GridManager : public eng::Component {
public:
    float zoomSPeed = 1;

    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace game
