/*
 * Draws the puzzle's grid as line segments and zooms the main camera from the keyboard. On start
 * the manager looks through its object's direct children and has the first one that carries a
 * GridMesh build its lines. After that each update only reads the two arrow keys and changes the
 * orthographic size, within limits shared with TestPan.
 */
#include "game/colouring/grid_manager.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/time/clock.h"
#include "game/colouring/test_pan.h"

namespace game {

namespace {

const bool registered = [] {
    eng::Registry::Declare<GridMesh>("GridMesh").Field("_GridSize", &GridMesh::_GridSize).Field("CellSize", &GridMesh::CellSize);
    eng::Registry::Declare<GridManager>("GridManager").Field("zoomSPeed", &GridManager::zoomSPeed);
    return true;
}();

}  // namespace

void GridMesh::BuildMesh() {
    auto* lines = gameObject().GetComponent<eng::LineMesh>();
    if (!lines) lines = gameObject().AddComponent<eng::LineMesh>();
    lines->Clear();
    lines->color = eng::Color::Black();
    // The old segments are already cleared here, so a zero or negative setting leaves an empty
    // mesh and never reaches the division.
    if (CellSize <= 0 || _GridSize <= 0) return;
    // Whole-number division, and the far edge gets no line: size 50 with cells of 10 gives lines
    // at 0, 10, 20, 30 and 40.
    const int n = _GridSize / CellSize;
    const float size = static_cast<float>(_GridSize);
    for (int i = 0; i < n; ++i) {
        const float at = static_cast<float>(i * CellSize);
        lines->AddSegment({at, 0, 0}, {at, 0, size});
        lines->AddSegment({0, 0, at}, {size, 0, at});
    }
}

void GridManager::OnStart() {
    for (auto& child : gameObject().children())
        if (auto* mesh = child->GetComponent<GridMesh>()) {
            mesh->BuildMesh();
            return;
        }
}

void GridManager::OnUpdate() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    // Up shrinks the orthographic size, which zooms in; both keys held cancel out.
    float axis = 0;
    if (eng::Input::GetKey(eng::Key::Up)) axis += 1;
    if (eng::Input::GetKey(eng::Key::Down)) axis -= 1;
    if (axis == 0) return;
    // Kept within the zoom bounds of the pan and zoom component, like every other zoom.
    cam->orthographicSize = std::clamp(cam->orthographicSize - axis * eng::Time::deltaTime() * zoomSPeed,
                                       TestPan::ZoomBounds->at(0), TestPan::ZoomBounds->at(1));
}

}  // namespace game
