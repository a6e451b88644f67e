#pragma once
// What of a frame has to be drawn again: the frame's passes, clears, quads and meshes are compared
// with those of the frame drawn last, and the screen boxes of the draws that differ (in either
// frame) make the damaged area, a few rectangles that never overlap. Every pixel outside them is
// covered by the same draws in the same order in both frames, so drawing the frame's commands
// scissored to the rectangles gives the pixels of a full redraw, provided the target kept the last
// frame's. Depth needs nothing more: a pixel's depth, like its colour, follows from the clears and
// draws over it, and the renderer clears depth (scissored) wherever a full frame would.
// No GL here: the renderer hands in its frame as plain records.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/picture.h"

namespace eng {

class DamageTracker {
public:
    static constexpr int kMaxRects = 4;
    // Above this share of the target damaged, the frame is drawn whole (a few rectangles and
    // their scissored draws would save little).
    static constexpr double kFullShare = 0.6;

    struct PassState {
        int x = 0, y = 0, width = 0, height = 0;
        float viewProjection[16] = {};
    };
    struct QuadState {
        uint32_t texture = 0;
        int32_t pass = 0;
        uint32_t flags = 0;  // how the batch draws it: blended, unfiltered, depth-tested
        float x[4] = {}, y[4] = {}, z[4] = {}, u[4] = {}, v[4] = {};
        uint8_t rgba[16] = {};
    };
    // A mesh as it is drawn. `vertices` names what its vertex buffer holds: it changes with every
    // upload (a changed mesh, a skinned mesh's new weights), never back to an earlier value.
    struct MeshState {
        uint64_t vertices = 0;
        int32_t pass = 0;
        uint32_t texture = 0;
        uint32_t flags = 0;  // blended, transparent (no depth write), front faces clockwise
        float model[16] = {};  // column-major
        float normalMatrix[9] = {};
        float rgba[4] = {};
        float min[3] = {}, max[3] = {};  // the vertices' box in the mesh's own space
    };
    // Texels of a texture that changed since the last frame (or all of a texture made anew).
    struct TextureChange {
        uint32_t texture = 0;
        int width = 0, height = 0;  // the texture's
        PixelRect texels;
    };
    struct Result {
        bool full = true;
        int count = 0;  // rectangles to draw; 0 with !full: nothing changed
        PixelRect rects[kMaxRects];
        int64_t pixels = 0;  // in the rectangles
    };

    DamageTracker();

    // Starts recording a frame drawn into a target of that size. `persists`: the target keeps its
    // pixels from one frame to the next, so a part of a frame may be drawn over the last one;
    // `partial`: that is wanted (else the frame is drawn whole, and still recorded).
    void BeginFrame(int width, int height, bool persists, bool partial);
    void AddPass(const PassState& pass);
    // A clear of a pass (its colour with `color`, else depth only).
    void AddClear(int pass, bool color, float r, float g, float b);
    // Quads and meshes in the order they are drawn.
    void AddQuad(const QuadState& quad);
    void AddMesh(const MeshState& mesh);
    // The target was made again or drawn by someone else: its pixels are unknown.
    void Invalidate() { m_lastValid = false; }
    // The last frame was recorded and its target still holds its pixels.
    bool HoldsLastFrame() const { return m_lastValid; }

    // The damage of the recorded frame against the last one, given the texture changes since
    // then (`overflowed`: more changed than were kept). The recorded frame becomes the last one.
    const Result& Finish(std::span<const TextureChange> changes, bool overflowed);

    // Whether any of the recorded frame's quads first..first+count-1 lies in `rect` (by its box).
    bool AnyQuadIn(uint32_t first, uint32_t count, const PixelRect& rect) const;
    // Whether the recorded frame's `index`th mesh (in the order added) lies in `rect`.
    bool MeshIn(uint32_t index, const PixelRect& rect) const;
    const Result& result() const { return m_result; }

private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open pixels of the target
    };
    struct ClearState {
        int32_t pass = 0;
        bool color = false;
        float r = 0, g = 0, b = 0;
    };
    struct Frame {
        int width = 0, height = 0;
        std::vector<PassState> passes;
        std::vector<ClearState> clears;
        std::vector<QuadState> quads;
        std::vector<Box> boxes;  // one per quad
        std::vector<MeshState> meshes;
        std::vector<Box> meshBoxes;  // one per mesh
        // Draws in order: an index into quads, or into meshes with kMeshDraw set.
        std::vector<uint32_t> draws;
        void Reset() {
            passes.clear();
            clears.clear();
            quads.clear();
            boxes.clear();
            meshes.clear();
            meshBoxes.clear();
            draws.clear();
        }
    };

    static constexpr uint32_t kMeshDraw = 0x80000000u;

    // The screen box of points of the pass (through `model` first, when given).
    Box BoxOf(int32_t pass, const float* model, const float* x, const float* y, const float* z, int count) const;
    Box BoxOf(const QuadState& q) const;
    Box BoxOf(const MeshState& m) const;
    bool SameDraw(const Frame& a, uint32_t da, const Frame& b, uint32_t db, std::span<const TextureChange> changes) const;
    static const Box& BoxOfDraw(const Frame& f, uint32_t d) {
        return d & kMeshDraw ? f.meshBoxes[d & ~kMeshDraw] : f.boxes[d];
    }
    bool SamplesChanged(const QuadState& q, std::span<const TextureChange> changes) const;
    bool Same(const QuadState& a, const QuadState& b, std::span<const TextureChange> changes) const;
    void Damage(const Box& b);
    bool SameFrameSetUp() const;

    Frame m_frames[2];
    int m_current = 0;  // the frame being recorded; the other is the last one drawn
    bool m_persists = false;
    bool m_partial = false;
    bool m_lastValid = false;  // the last frame was drawn and the target still holds it
    Box m_rects[kMaxRects];
    int m_rectCount = 0;
    Result m_result;
};

}  // namespace eng
