#pragma once
// The OpenGL drawing back end, for windows and headless runs alike: frames of the screen's size
// are drawn by the same code into a framebuffer that captures read from and EndFrame shows.
//
// One frame: cameras in increasing depth, each clearing its viewport (its background colour, or
// only depth when it keeps what earlier cameras drew), then drawing with its view and projection:
//   1. meshes, lit by one fixed directional light and ambient light: opaque ones first, then
//      transparent ones from back to front
//   2. world sprites, by sorting order, then from back to front
//   3. particles (the effect's sprite, or a round soft dot) of effects that are not in a canvas
//   4. lines
//   5. the canvases that camera shows (screen-space-camera and world-space), in draw order
// and after every camera, the overlay canvases. Sprites, particles, lines and world-space canvases
// are hidden by meshes in front of them; camera canvases draw over the camera's scene. Sliced and
// tiled images draw stretched, as simple ones do.
//
// A particle effect whose object is in a canvas (a burst in front of a stage's full-screen picture)
// is part of that canvas: it draws at its place in the canvas's hierarchy, after the graphics before
// it and under the graphics after it, and not with the world's particles. Its particles keep their
// sizes in world units (in an overlay canvas those are pixels). They are quads like the graphics
// around them, so they join those batches when they share an atlas page.
//
// A canvas marked as covering the scene (Canvas::coversScene, the loading screen's fading cover)
// splits the frame: the scene drawn before it is kept in a layer of its own (a copy of it), and
// each frame gets the scene back from the layer, draws it again only where it changed (into the
// target, as any frame, and from there into the layer) and draws the cover over it. The layer
// lives only while a cover is over something; its first frame starts from the target's pixels
// and its last hands them back, so neither costs a whole redraw.
//
// Everything 2D is quads on atlas pages, gathered for the whole frame into one vertex buffer and
// drawn in as few batches as the order allows. What no camera sees is left out before any vertex
// is made.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/render/gl/damage.h"
#include "engine/render/gl/draw_gather.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_textures.h"
#include "engine/render/gl/image_geometry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace eng {

class Camera;
class Canvas;
class Component;
class Graphic;
class GlWindow;
class Image;
class LineMesh;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class RawImage;
class SkinnedMeshRenderer;
class SpriteRenderer;
class Text;

// What the last frame took, for tests and benchmarks.
struct DrawStats {
    int cameras = 0;
    int drawCalls = 0;
    int quads = 0;
    int meshes = 0;
    // Renderers and graphics left out because no camera saw them or an opaque sprite hid them, and
    // quads left out under an opaque quad over the whole view.
    int culled = 0;
    int uploads = 0;  // pictures uploaded (whole or in part) while the frame was drawn; glyphs aside
    bool depthCleared = false;  // the frame's drawing tests or writes depth, so its clears cleared it
    // The area of the frame's quads within their views, in frames: of those drawn with blending
    // and of those drawn without.
    float blendedFrames = 0, opaqueFrames = 0;
    // Batches whose quads all show their pictures texel for pixel, which are sampled without
    // filtering (the same colours, for less work).
    int texelForPixel = 0;
    // What was drawn again: the whole frame, or only the damaged rectangles (none when nothing
    // changed since the last frame); their pixels and the rectangle around them all.
    bool fullRedraw = true;
    int damageRects = 0;
    int64_t damagedPixels = 0;
    PixelRect damageBounds;
    // The frame was drawn as the scene's own layer (drawn again in part as above: the damage
    // figures are that layer's) copied to the target, with a cover canvas drawn over the copy.
    bool underLayer = false;
};

class GlRenderer : public RenderBackend {
public:
    // Needs the window's context to be current. Shaders are compiled as GLSL ES 3.00 on an OpenGL ES
    // context and as GLSL 3.30 otherwise, unless `dialect` says which. Nullptr with the reason in
    // `error` when the shaders cannot be built.
    static std::unique_ptr<GlRenderer> Create(GlWindow& window, std::string& error,
                                              std::optional<ShaderDialect> dialect = std::nullopt);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void BeginFrame(int width, int height) override;
    void DrawFrame() override;
    // Shows the frame in the window.
    void EndFrame() override;
    bool ReadPixels(PixelRect rect, Picture& out) override;
    void Prepare(const std::shared_ptr<Picture>& picture, bool ownTexture) override;
    void PrepareGlyphPages() override;
    PixelRect FrameRect() const override { return m_drawn ? PixelRect{0, 0, m_width, m_height} : PixelRect{}; }

    const DrawStats& lastFrameStats() const { return m_stats; }
    // Meshes whose data went to the GPU for the first time (or again after being dropped).
    int newMeshCount() const { return m_newMeshes; }
    // What the frames draw from, in tree order.
    const DrawGather& gather() const { return m_gather; }
    // Frames shown whose drawing may not have finished yet; never more than kFramesInFlight.
    int framesInFlight() const { return static_cast<int>(m_fenceCount); }
    static constexpr int kFramesInFlight = 2;
    const TextureCache& textures() const { return *m_textures; }
    // On (the default), a frame draws again only what differs from the last one where the target
    // keeps its pixels between frames; off, every frame is drawn whole.
    void SetPartialRedraw(bool on) { m_partialRedraw = on; }
    // Bytes of the scene's own layer, 0 when no cover is over a scene.
    int64_t underLayerBytes() const {
        return int64_t{m_underWidth} * m_underHeight * 4;
    }

private:
    struct Vertex2D {
        float x, y, z;
        float u, v;
        uint8_t r, g, b, a;
    };
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        bool valid = false;
        Mesh::Stamp stamp;  // of the mesh as it was uploaded
        int checkedFrame = -1;
        int usedFrame = 0;
        Bounds bounds;  // the mesh's own, as it was uploaded (a deformed copy's holds its vertices too)
        uint64_t version = 0;  // of what the vertex buffer holds: a new one with every upload
        std::weak_ptr<Mesh> mesh;
        std::vector<float> weights;  // the blend shape weights a deformed copy was made with
    };
    // A camera's viewport and view, or the screen for overlays.
    struct Pass {
        int x = 0, y = 0, width = 0, height = 0;
        Mat4 viewProjection;
        Vec3 eye, forward, right, up;
        bool orthographic = true;
        float orthographicSize = 5;
        float fieldOfView = 60;
    };
    struct Command {
        enum class Kind : uint8_t { Clear, Quads, Mesh } kind = Kind::Quads;
        int pass = 0;
        bool depthTest = false;
        bool blend = false;  // some quad of the batch is see-through
        bool texelForPixel = false;  // every quad of the batch shows its texels on whole pixels, unscaled
        float blendedArea = 0, opaqueArea = 0;  // of its quads within the view, in frames
        bool clearColor = false;
        Color background;
        GLuint texture = 0;
        uint32_t firstQuad = 0, quadCount = 0;
        int mesh = -1;  // index into m_meshDraws
    };
    struct MeshDraw {
        const GpuMesh* gpu = nullptr;
        Mat4 model;
        float normalMatrix[9];
        Color color;
        GLuint texture = 0;
        bool clockwise = true;  // front faces wind clockwise on the screen
        bool transparent = false;  // drawn after the opaque ones, without writing depth
        bool blend = false;        // see-through colour or picture
        float depth = 0;
    };
    using CanvasDraw = DrawGather::CanvasDraw;

    explicit GlRenderer(GlWindow& window) : m_window(window) {}
    bool Init(ShaderDialect dialect, std::string& error);
    bool EnsureFramebuffer(int width, int height);

    // The lists of what to draw brought up to date (DrawGather), and this frame's cameras by depth.
    void Gather();
    // One list of canvas draws per camera (by index in m_cameras, into m_canvasesPerCamera)
    // and one of overlays (m_overlayCanvases), each in draw order; canvases seen by no running
    // camera are left out.
    void SortCanvases();
    void BuildCamera(Camera& camera, const std::vector<const CanvasDraw*>& canvases);
    void BuildOverlay(const std::vector<const CanvasDraw*>& canvases);
    void AddCanvas(int pass, const CanvasDraw& canvas);
    void AddMeshes(int pass);
    void AddSprites(int pass);
    void AddParticles(int pass);
    void AddParticleSystem(int pass, ParticleSystem& ps, bool depthTest);
    void AddLines(int pass);
    void AddImage(int pass, Image& image, bool depthTest);
    void AddRawImage(int pass, RawImage& image, bool depthTest);
    void AddText(int pass, Text& text, bool depthTest);
    // Appends a quad (corners lower left, upper left, upper right, lower right) to the batch of
    // that texture, starting a new batch when the texture or depth state changes.
    // Quads that are opaque where they are drawn (an opaque region, no tint alpha) let their batch
    // skip blending; a batch blends as soon as one of its quads needs it.
    void Quad(int pass, bool depthTest, const TextureRegion& region, const Vec3 p[4], const Vec2 uv[4], Color color);
    // The quad's corners in the target's pixels through the pass; false when one is behind the eye.
    bool ToPixels(int pass, const Vec3 quad[4], Vec2 pixels[4]) const;
    // The area within the pass's view, in pixels, of a quad given by its corners in pixels.
    float AreaInView(int pass, const Vec2 pixels[4]) const;
    bool Outside(int pass, const Vec3* points, int count) const;
    bool Outside(int pass, const Bounds& b) const;
    // Whether the quad lies over the whole of the pass's view.
    bool CoversView(int pass, const Vec3 quad[4]) const;
    // Whether the quad (with texture coordinates `uv` in the region's texture) puts each texel's
    // centre on a pixel's centre, unscaled, unturned and unmirrored: filtering then gives back
    // the texel itself.
    // The corners are in pixels (ToPixels).
    static bool TexelForPixel(const TextureRegion& region, const Vec2 pixels[4], const Vec2 uv[4]);
    // Whether meshes were added to the pass, so depth decides what shows over them.
    bool PassDrawsMeshes(int pass) const;
    // Leaves out the quads the pass has drawn so far (the last commands), which a quad over all
    // of its view hides.
    void DropHiddenQuads(int pass);
    TextureRegion WhiteRegion();
    GpuMesh* SharedMesh(const std::shared_ptr<Mesh>& mesh);
    GpuMesh* DeformedMesh(const SkinnedMeshRenderer& renderer, const std::shared_ptr<Mesh>& mesh);
    // Positions from `positions` when given (a deformed copy), else the mesh's own.
    void UploadMesh(GpuMesh& gpu, const Mesh& mesh, const std::vector<Vec3>* positions, bool indices);
    static void FreeMesh(GpuMesh& gpu);
    void Execute();
    // Draws commands [first, last) once for each rectangle of `damage`, scissored to it; batches
    // and meshes outside a rectangle are left out (not when the damage is full). `clearFrame`:
    // the whole-frame clear comes first, where the commands need it.
    void DrawCommands(size_t first, size_t last, const DamageTracker::Result& damage, bool usesDepth, bool clearFrame,
                      GLuint quadVao);
    // Records the frame's passes and its commands before `end` and finds what differs from the
    // last frame recorded. `record` false: the frame is drawn whole and the tracker does not see
    // it (nor are the texture changes since its last frame dropped).
    const DamageTracker::Result& FindDamage(size_t end, bool record = true);
    // The whole target as one damaged rectangle (m_wholeFrame), for what is drawn whole without
    // the tracker.
    const DamageTracker::Result& WholeFrame();
    // The scene's own layer at that size: colour only, since the scene is drawn into the target
    // (with its depth buffer) and only copied into the layer.
    void EnsureUnderLayer(int width, int height);
    void FreeUnderLayer();
    // Makes the driver ready for the copies into the scene's layer (see Init).
    void WarmUpLayerCopies();
    // A 1:1 copy of one framebuffer's colour to another of the same size, all of it or a part.
    void CopyFrame(GLuint from, GLuint to, std::optional<PixelRect> part = std::nullopt) const;
    // The scene's layer drawn over the whole target texel for pixel (unfiltered, unblended: the
    // same bytes), from the frame's vertex buffer's quad `quad`.
    void DrawUnderLayer(GLuint quadVao, uint32_t quad);

    GlWindow& m_window;
    std::unique_ptr<TextureCache> m_textures;
    GlProgram m_quadProgram;
    GlProgram m_meshProgram;
    GLint m_quadViewProjection = -1;
    GLint m_meshModel = -1, m_meshViewProjection = -1, m_meshNormalMatrix = -1, m_meshColor = -1;
    // Frames take turns with the vertex buffers and write into their stores in place: no frame
    // writes where the frame before is still being drawn from, and no store is made anew each frame
    // (which costs a software driver fresh pages). The index buffer is shared.
    static constexpr int kQuadBuffers = 3;
    struct QuadBuffer {
        GLuint vao = 0, vbo = 0;
        size_t bytes = 0;
    };
    QuadBuffer m_quadBuffers[kQuadBuffers];
    int m_quadBuffer = 0;  // the one this frame draws from
    GLuint m_quadIbo = 0;
    GLuint m_nearestSampler = 0;  // for batches drawn texel for pixel
    uint32_t m_indexQuads = 0;  // quads the index buffer covers
    GLuint m_fbo = 0, m_colorBuffer = 0, m_depthBuffer = 0;
    GLuint m_cycleFbo = 0, m_cycleBuffer = 0;  // 1 x 1, cleared by CycleDriverFrames
    int m_fboWidth = 0, m_fboHeight = 0;
    GLuint m_target = 0;  // the framebuffer this frame is drawn into: 0 (the window's own) or m_fbo
    int m_width = 0, m_height = 0;
    bool m_drawn = false;
    bool m_frameCleared = false;  // the whole frame has been cleared since BeginFrame
    int m_frame = 0;
    // The texture cache's frame in which the active scene was first left out as hidden.
    std::optional<uint64_t> m_hiddenSince;
    std::shared_ptr<Picture> m_dot;  // particles without a sprite

    // One fence per shown frame, oldest first. A software driver queues frames to its own
    // threads and keeps every queued one in memory, so a frame that would put a third in flight
    // waits for the oldest, as a swap with vertical sync would.
    GLsync m_fences[kFramesInFlight] = {};
    size_t m_fenceCount = 0;
    void WaitForFramesInFlight();
    void CycleDriverFrames();

    DrawGather m_gather;
    // Lists a frame fills and the next one clears, kept so that a steady frame allocates nothing.
    std::vector<Camera*> m_cameras;  // enabled ones, by depth (as Camera::allCameras)
    // The lists a frame sorts keep their gathered order among equals by `index` (a stable sort
    // would take a buffer from the heap on every call).
    struct CanvasOrder {
        const CanvasDraw* draw;
        Camera* camera;
        float depth;
        size_t index;
    };
    struct SpriteOrder {
        SpriteRenderer* renderer;
        int order;
        float depth;
        size_t index;
    };
    std::vector<CanvasOrder> m_canvasOrder;
    std::vector<std::vector<const CanvasDraw*>> m_canvasesPerCamera;  // the first cameras.size() are this frame's
    std::vector<const CanvasDraw*> m_overlayCanvases;
    std::vector<SpriteOrder> m_spriteOrder;
    std::vector<int> m_transparentMeshes;
    std::vector<Pass> m_passes;
    std::vector<Command> m_commands;
    std::vector<Vertex2D> m_vertices;
    std::vector<MeshDraw> m_meshDraws;
    std::vector<FillPiece> m_pieces;
    std::unordered_map<const Mesh*, GpuMesh> m_meshes;
    int m_newMeshes = 0;
    uint64_t m_meshUploads = 0;  // numbers the uploads, for GpuMesh::version
    std::unordered_map<const SkinnedMeshRenderer*, GpuMesh> m_deformed;
    // Lists that mesh uploads and lines fill and the next one reuses.
    std::vector<Vec3> m_deformedVertices;
    std::vector<Vec3> m_computedNormals;
    std::vector<float> m_meshUpload;
    std::vector<Vec3> m_linePoints;
    std::vector<LineSegment> m_lineSegments;
    std::unordered_set<const Mesh*> m_reportedMeshes;
    DrawStats m_stats;
    DamageTracker m_damage;
    DamageTracker::Result m_wholeFrame;  // see WholeFrame
    bool m_partialRedraw = true;
    // The first command of the canvas that covers the scene (none: npos), and the first command
    // a quad may join (a batch never spans the cover's start).
    static constexpr size_t kNoCover = static_cast<size_t>(-1);
    size_t m_coverCommand = kNoCover, m_batchFloor = 0;
    // The scene's own layer while a cover is over it. While m_underActive, the damage tracker's
    // last frame is the one the layer holds.
    GLuint m_underFbo = 0, m_underColor = 0;
    int m_underWidth = 0, m_underHeight = 0;
    bool m_underActive = false;
    bool m_underFreed = false;  // the layer went in this frame
    bool m_coverHides = false;  // an opaque quad of the cover lies over the whole view
    bool m_underPlain = false;  // this cover's frames are drawn without the layer
    GLuint m_lastTarget = 0;
};

}  // namespace eng
