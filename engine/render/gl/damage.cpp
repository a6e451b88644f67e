/*
 * Finds the parts of a frame that must be drawn again by comparing it with the previous one. From
 * BeginFrame on, passes, clears and draws are recorded into one of two Frame records, each draw
 * with its screen box. Finish compares the two, gathers the boxes of differing draws into a few
 * separate rectangles or settles for the whole target, and swaps the records. AnyQuadIn and MeshIn
 * read the record just finished, so they belong after Finish. A pass must be added before its
 * draws, because their boxes are computed from it at once.
 */
#include "engine/render/gl/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Rectangles closer than this (the pixels a union adds) are drawn as one: a draw pass over every
// command costs more than filling a small gap.
constexpr int64_t kCheapMerge = 64 * 64;

// memcmp would also compare padding, whose bytes are unspecified, so each size must equal the sum
// of its fields: 12 + 80 + 16 = 108 here. A new field has to be added to the sum. Comparing bytes
// also makes 0 and -0 differ, which merely redraws more.
static_assert(sizeof(DamageTracker::QuadState) == 4 * 3 + 4 * 20 + 16, "quads are compared byte for byte");
static_assert(sizeof(DamageTracker::PassState) == 4 * 4 + 4 * 16, "passes are compared byte for byte");
static_assert(sizeof(DamageTracker::MeshState) == 8 + 4 * 3 + 4 * (16 + 9 + 4 + 6), "meshes are compared byte for byte");

// An empty or inverted box counts as 0 pixels. The width is widened before the multiplication, so
// the product is computed in 64 bits.
int64_t Area(int x0, int y0, int x1, int y1) {
    return x1 > x0 && y1 > y0 ? int64_t{x1 - x0} * (y1 - y0) : 0;
}

// Converting a double outside the range of int is undefined, and corners close to the eye plane
// project very far out. The limit leaves room for the extra pixel added afterwards.
int ClampToInt(double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); }

}  // namespace

DamageTracker::DamageTracker() {
    // Room for the frames of every scene so far, so that steady frames allocate nothing.
    for (Frame& f : m_frames) {
        f.passes.reserve(8);
        f.clears.reserve(8);
        f.quads.reserve(1024);
        f.boxes.reserve(1024);
        f.meshes.reserve(64);
        f.meshBoxes.reserve(64);
        // Holds quads and meshes together, hence 1024 + 64.
        f.draws.reserve(1088);
    }
}

void DamageTracker::BeginFrame(int width, int height, bool persists, bool partial) {
    Frame& f = m_frames[m_current];
    // This record held the frame before last. Clearing the vectors keeps their capacity, so the
    // reserved room is reused.
    f.Reset();
    f.width = width;
    f.height = height;
    m_persists = persists;
    m_partial = partial;
}

void DamageTracker::AddPass(const PassState& pass) { m_frames[m_current].passes.push_back(pass); }

void DamageTracker::AddClear(int pass, bool color, float r, float g, float b) {
    m_frames[m_current].clears.push_back({pass, color, r, g, b});
}

void DamageTracker::AddQuad(const QuadState& quad) {
    Frame& f = m_frames[m_current];
    // The index is taken before the push, so it is that of the quad about to be added. Quads and
    // boxes must grow together, as one index serves both.
    f.draws.push_back(static_cast<uint32_t>(f.quads.size()));
    f.quads.push_back(quad);
    f.boxes.push_back(BoxOf(quad));
}

void DamageTracker::AddMesh(const MeshState& mesh) {
    Frame& f = m_frames[m_current];
    // The top bit tells meshes from quads, so a single list keeps the drawing order across both
    // kinds.
    f.draws.push_back(static_cast<uint32_t>(f.meshes.size()) | kMeshDraw);
    f.meshes.push_back(mesh);
    f.meshBoxes.push_back(BoxOf(mesh));
}

DamageTracker::Box DamageTracker::BoxOf(int32_t pass, const float* model, const float* x, const float* y, const float* z,
                                        int count) const {
    const Frame& f = m_frames[m_current];
    const Box target{0, 0, f.width, f.height};
    // With an unknown pass nothing can be projected, so the draw is assumed to reach the whole
    // target.
    if (pass < 0 || static_cast<size_t>(pass) >= f.passes.size()) return target;
    const PassState& p = f.passes[static_cast<size_t>(pass)];
    const Box view{std::max(p.x, 0), std::max(p.y, 0), std::min(p.x + p.width, f.width), std::min(p.y + p.height, f.height)};
    const float* m = p.viewProjection;  // column-major
    // Starts inside out, so that the first corner sets all four edges.
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int i = 0; i < count; ++i) {
        double px = x[i], py = y[i], pz = z[i];
        if (model) {
            const float* t = model;
            const double wx = t[0] * px + t[4] * py + t[8] * pz + t[12];
            const double wy = t[1] * px + t[5] * py + t[9] * pz + t[13];
            const double wz = t[2] * px + t[6] * py + t[10] * pz + t[14];
            px = wx;
            py = wy;
            pz = wz;
        }
        // Tested below as !(w > 1e-6) and not as w <= 1e-6, because a NaN must fail as well.
        const double w = double{m[3]} * px + double{m[7]} * py + double{m[11]} * pz + m[15];
        const double cx = double{m[0]} * px + double{m[4]} * py + double{m[8]} * pz + m[12];
        const double cy = double{m[1]} * px + double{m[5]} * py + double{m[9]} * pz + m[13];
        // A corner behind the eye or not a number: the draw may reach anywhere in its view.
        if (!(w > 1e-6) || !std::isfinite(cx) || !std::isfinite(cy)) return view;
        // Maps -1..1 onto the pass's pixels: with p.x = 100 and a width of 800, cx / w = 0 lands
        // on 500.
        const double sx = p.x + (cx / w + 1) * 0.5 * p.width;
        const double sy = p.y + (cy / w + 1) * 0.5 * p.height;
        x0 = std::min(x0, sx);
        y0 = std::min(y0, sy);
        x1 = std::max(x1, sx);
        y1 = std::max(y1, sy);
    }
    // Rounded out to whole pixels, and a pixel more for what filtering and rasterising reach.
    Box b{ClampToInt(std::floor(x0)) - 1, ClampToInt(std::floor(y0)) - 1, ClampToInt(std::ceil(x1)) + 1,
          ClampToInt(std::ceil(y1)) + 1};
    // A draw wholly outside the view ends up with x1 <= x0 or y1 <= y0, which Damage skips.
    b.x0 = std::max(b.x0, view.x0);
    b.y0 = std::max(b.y0, view.y0);
    b.x1 = std::min(b.x1, view.x1);
    b.y1 = std::min(b.y1, view.y1);
    return b;
}

DamageTracker::Box DamageTracker::BoxOf(const QuadState& q) const { return BoxOf(q.pass, nullptr, q.x, q.y, q.z, 4); }

DamageTracker::Box DamageTracker::BoxOf(const MeshState& mesh) const {
    // The eight corners of the mesh's box: what it draws lies within their projection (a
    // projection keeps a point in the hull of the points it is between, in front of the eye).
    float x[8], y[8], z[8];
    // The three bits of i choose min or max per axis: i = 5 takes max x, min y and max z.
    for (int i = 0; i < 8; ++i) {
        x[i] = i & 1 ? mesh.max[0] : mesh.min[0];
        y[i] = i & 2 ? mesh.max[1] : mesh.min[1];
        z[i] = i & 4 ? mesh.max[2] : mesh.min[2];
    }
    return BoxOf(mesh.pass, mesh.model, x, y, z, 8);
}

bool DamageTracker::SamplesChanged(const QuadState& q, std::span<const TextureChange> changes) const {
    for (const TextureChange& c : changes) {
        if (c.texture != q.texture) continue;
        float u0 = q.u[0], u1 = q.u[0], v0 = q.v[0], v1 = q.v[0];
        for (int i = 1; i < 4; ++i) {
            u0 = std::min(u0, q.u[i]);
            u1 = std::max(u1, q.u[i]);
            v0 = std::min(v0, q.v[i]);
            v1 = std::max(v1, q.v[i]);
        }
        // Coordinates outside the texture repeat or clamp: any texel may be sampled.
        if (!(u0 >= 0 && v0 >= 0 && u1 <= 1 && v1 <= 1)) return true;
        // The texels the quad's coordinates span, and their neighbours that filtering reads.
        const int tx0 = static_cast<int>(std::floor(u0 * c.width)) - 1, tx1 = static_cast<int>(std::ceil(u1 * c.width)) + 1;
        const int ty0 = static_cast<int>(std::floor(v0 * c.height)) - 1, ty1 = static_cast<int>(std::ceil(v1 * c.height)) + 1;
        // Both ranges are half-open. With u from 0.25 to 0.5 in a texture 64 wide, the span 16..32
        // widens to 15..33: a change in column 15 counts, one in column 33 does not.
        if (tx0 < c.texels.x + c.texels.width && c.texels.x < tx1 && ty0 < c.texels.y + c.texels.height && c.texels.y < ty1)
            return true;
    }
    return false;
}

bool DamageTracker::Same(const QuadState& a, const QuadState& b, std::span<const TextureChange> changes) const {
    // Equal records are not enough: the same quad looks different once the texels it samples have
    // changed.
    return std::memcmp(&a, &b, sizeof a) == 0 && !SamplesChanged(b, changes);
}

bool DamageTracker::SameDraw(const Frame& a, uint32_t da, const Frame& b, uint32_t db,
                             std::span<const TextureChange> changes) const {
    // Has to precede the lookups, since the two kinds index different vectors.
    if ((da & kMeshDraw) != (db & kMeshDraw)) return false;
    if (!(da & kMeshDraw)) return Same(a.quads[da], b.quads[db], changes);
    const MeshState& ma = a.meshes[da & ~kMeshDraw];
    const MeshState& mb = b.meshes[db & ~kMeshDraw];
    if (std::memcmp(&ma, &mb, sizeof ma) != 0) return false;
    // A mesh's uvs are not recorded: any change to its texture may show.
    return std::none_of(changes.begin(), changes.end(), [&](const TextureChange& c) { return c.texture == mb.texture; });
}

bool DamageTracker::SameFrameSetUp() const {
    const Frame& f = m_frames[m_current];
    const Frame& last = m_frames[1 - m_current];
    if (f.width != last.width || f.height != last.height) return false;
    if (f.passes.size() != last.passes.size() || f.clears.size() != last.clears.size()) return false;
    for (size_t i = 0; i < f.passes.size(); ++i)
        if (std::memcmp(&f.passes[i], &last.passes[i], sizeof(PassState)) != 0) return false;
    for (size_t i = 0; i < f.clears.size(); ++i) {
        const ClearState& a = f.clears[i];
        const ClearState& b = last.clears[i];
        // The colour matters only when it is cleared. Fields are compared one by one because
        // ClearState has padding after its bool.
        if (a.pass != b.pass || a.color != b.color || (a.color && (a.r != b.r || a.g != b.g || a.b != b.b))) return false;
    }
    return true;
}

void DamageTracker::Damage(const Box& box) {
    Box r = box;
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    // The rectangles never overlap (a blended quad drawn twice where two overlapped would show
    // twice): one that meets another, or lies close to it, joins it, until none does.
    for (;;) {
        int join = -1;
        for (int i = 0; i < m_rectCount && join < 0; ++i) {
            const Box& o = m_rects[i];
            const int ux0 = std::min(r.x0, o.x0), uy0 = std::min(r.y0, o.y0);
            const int ux1 = std::max(r.x1, o.x1), uy1 = std::max(r.y1, o.y1);
            const bool overlap = r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1;
            // For separate boxes this is the area of the union that neither covers. Two 100x100
            // boxes 10 pixels apart side by side add 21000 - 20000 = 1000 and are joined; 50
            // pixels apart they add 5000, above the 4096 limit, and stay separate.
            const int64_t added = Area(ux0, uy0, ux1, uy1) - Area(r.x0, r.y0, r.x1, r.y1) - Area(o.x0, o.y0, o.x1, o.y1);
            if (overlap || added <= kCheapMerge) join = i;
        }
        if (join < 0 && m_rectCount == kMaxRects) {
            // No room: join the one whose union adds the fewest pixels.
            int64_t best = 0;
            for (int i = 0; i < m_rectCount; ++i) {
                const Box& o = m_rects[i];
                // The area of r is not subtracted here: it is the same for every candidate and
                // cannot change which is smallest.
                const int64_t added = Area(std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)) -
                                      Area(o.x0, o.y0, o.x1, o.y1);
                if (join < 0 || added < best) {
                    join = i;
                    best = added;
                }
            }
        }
        if (join < 0) break;
        const Box& o = m_rects[join];
        // The union must be taken before the slot is overwritten, as o refers to it. The joined
        // rectangle leaves the list and the search restarts, because the larger r may now meet
        // others. Each join shortens the list, so the loop ends.
        r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)};
        m_rects[join] = m_rects[--m_rectCount];
    }
    // There is room: with kMaxRects in the list the loop always finds one to join, so it breaks
    // only below that number.
    m_rects[m_rectCount++] = r;
}

const DamageTracker::Result& DamageTracker::Finish(std::span<const TextureChange> changes, bool overflowed) {
    Frame& f = m_frames[m_current];
    const Frame& last = m_frames[1 - m_current];
    m_rectCount = 0;
    m_result = {};
    // Other passes or clears can change pixels that no draw's box covers, so a differing set-up
    // rules out a partial frame.
    bool full = !m_partial || !m_persists || !m_lastValid || overflowed || !SameFrameSetUp();
    if (!full) {
        const size_t na = last.draws.size(), nb = f.draws.size();
        const auto same = [&](size_t ia, size_t ib) { return SameDraw(last, last.draws[ia], f, f.draws[ib], changes); };
        // The common start and the common end; between them draws are paired one to one when
        // both frames have as many there, else all of them differ.
        size_t prefix = 0;
        while (prefix < na && prefix < nb && same(prefix, prefix)) ++prefix;
        // Limited to what the prefix left over, so no draw is counted twice. If A B C becomes A X
        // B C, the prefix is 1 and the suffix 2, leaving ma = 0 and mb = 1: only the box of X is
        // damaged.
        size_t suffix = 0;
        while (suffix < na - prefix && suffix < nb - prefix && same(na - 1 - suffix, nb - 1 - suffix)) ++suffix;
        const size_t ma = na - prefix - suffix, mb = nb - prefix - suffix;
        if (ma == mb) {
            for (size_t i = prefix; i < prefix + ma; ++i)
                if (!same(i, i)) {
                    // Both boxes are needed: the old one to uncover what lay beneath, the new one
                    // to show the draw where it is now.
                    Damage(BoxOfDraw(last, last.draws[i]));
                    Damage(BoxOfDraw(f, f.draws[i]));
                }
        } else {
            for (size_t i = prefix; i < prefix + ma; ++i) Damage(BoxOfDraw(last, last.draws[i]));
            for (size_t i = prefix; i < prefix + mb; ++i) Damage(BoxOfDraw(f, f.draws[i]));
        }
        int64_t pixels = 0;
        for (int i = 0; i < m_rectCount; ++i) pixels += Area(m_rects[i].x0, m_rects[i].y0, m_rects[i].x1, m_rects[i].y1);
        // The rectangles are disjoint, so the sum counts no pixel twice. On a 1000x500 target more
        // than 300,000 damaged pixels mean a full redraw.
        full = static_cast<double>(pixels) > kFullShare * static_cast<double>(f.width) * f.height;
        if (!full) {
            m_result.full = false;
            m_result.count = m_rectCount;
            m_result.pixels = pixels;
            for (int i = 0; i < m_rectCount; ++i) {
                const Box& b = m_rects[i];
                m_result.rects[i] = {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
            }
        }
    }
    if (full) {
        m_result.full = true;
        m_result.count = 1;
        m_result.rects[0] = {0, 0, f.width, f.height};
        m_result.pixels = int64_t{f.width} * f.height;
    }
    // A frame drawn whole still serves as the base for the next comparison, as long as the target
    // keeps its pixels.
    m_lastValid = m_persists;
    m_current = 1 - m_current;
    return m_result;
}

bool DamageTracker::AnyQuadIn(uint32_t first, uint32_t count, const PixelRect& rect) const {
    // Finish has swapped the records, so the frame just recorded is the one at 1 - m_current.
    const Frame& f = m_frames[1 - m_current];
    const uint32_t end = std::min<uint32_t>(first + count, static_cast<uint32_t>(f.boxes.size()));
    for (uint32_t i = first; i < end; ++i) {
        const Box& b = f.boxes[i];
        if (b.x0 < rect.x + rect.width && rect.x < b.x1 && b.y0 < rect.y + rect.height && rect.y < b.y1) return true;
    }
    return false;
}

bool DamageTracker::MeshIn(uint32_t index, const PixelRect& rect) const {
    const Frame& f = m_frames[1 - m_current];
    // An index that was not recorded answers true, so the mesh is drawn rather than left out.
    if (index >= f.meshBoxes.size()) return true;
    const Box& b = f.meshBoxes[index];
    // Edges that merely touch do not count: a box ending at x1 = 10 misses a rectangle starting at
    // x = 10.
    return b.x0 < rect.x + rect.width && rect.x < b.x1 && b.y0 < rect.y + rect.height && rect.y < b.y1;
}

}  // namespace eng
