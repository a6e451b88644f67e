#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_window.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text/text_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

namespace eng {

namespace {

const char* kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec3 vColor;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// The light comes from above, a little from the left and from the side cameras usually look from
// (-z), so the fronts and tops of things are lit and their undersides shaded.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec3 vColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
const vec3 kToLight = vec3(-0.3464, 0.7698, -0.5364);
const float kAmbient = 0.45;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, kToLight), 0.0);
    vec4 base = texture(uTexture, vUv) * uColor * vec4(vColor, 1.0);
    fragColor = vec4(base.rgb * (kAmbient + (1.0 - kAmbient) * diffuse), base.a);
}
)";

constexpr int kDotSize = 64;

std::shared_ptr<Picture> MakeDot() {
    // White with a solid middle and an edge that fades over its outer third.
    auto dot = std::make_shared<Picture>(kDotSize, kDotSize, PixelFormat::RGBA8);
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x) {
            const float dx = (x + 0.5f) / kDotSize * 2 - 1, dy = (y + 0.5f) / kDotSize * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = Clamp01((1 - d) / 0.35f);
            dot->SetPixel32(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * a * (3 - 2 * a) * 255))});
        }
    dot->Apply();
    return dot;
}

float Determinant3(const Mat4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

// Cuts a quad (corners lower left, upper left, upper right, lower right, with the picture's own
// coordinates `uv` there) down to the part where the region's picture may show, as a quad of the
// same shape over the same pixels of the picture. Only a quad whose picture coordinates run along
// its sides (across along the first side, up along the second, as images and sprites have them,
// mirrored or not) is cut; others are kept whole. False when none of it can show.
bool TrimToVisible(const TextureRegion& region, Vec3 p[4], Vec2 uv[4]) {
    if (region.opaque || uv[3].y != uv[0].y || uv[1].x != uv[0].x || uv[2].x != uv[3].x || uv[2].y != uv[1].y)
        return true;
    // The part of 0 to 1 along a side where the coordinate, going from a to b, lies in lo to hi.
    auto span = [](float a, float b, float lo, float hi, float& from, float& to) {
        if (a == b) {
            from = 0;
            to = a >= lo && a <= hi ? 1.0f : 0.0f;
            return;
        }
        const float f = (lo - a) / (b - a), g = (hi - a) / (b - a);
        from = std::max(0.0f, std::min(f, g));
        to = std::min(1.0f, std::max(f, g));
    };
    float s0, s1, t0, t1;
    span(uv[0].x, uv[3].x, region.visibleX0, region.visibleX1, s0, s1);
    span(uv[0].y, uv[1].y, region.visibleY0, region.visibleY1, t0, t1);
    if (!(s0 < s1) || !(t0 < t1)) return false;
    if (s0 == 0 && s1 == 1 && t0 == 0 && t1 == 1) return true;
    const Vec3 o = p[0], across = p[3] - p[0], up = p[1] - p[0];
    const Vec2 uo = uv[0], uAcross = uv[3] - uv[0], uUp = uv[1] - uv[0];
    const float s[4] = {s0, s0, s1, s1}, t[4] = {t0, t1, t1, t0};
    for (int i = 0; i < 4; ++i) {
        p[i] = o + across * s[i] + up * t[i];
        uv[i] = uo + uAcross * s[i] + uUp * t[i];
    }
    return true;
}

// Keeps GL state changes to what actually changes between commands.
struct StateCache {
    int blend = -1, depthTest = -1, depthWrite = -1, cull = -1, frontFace = -1;
    void Set(GLenum cap, int& cached, bool on) {
        if (cached == static_cast<int>(on)) return;
        cached = on;
        on ? gl::Enable(cap) : gl::Disable(cap);
    }
    void DepthWrite(bool on) {
        if (depthWrite == static_cast<int>(on)) return;
        depthWrite = on;
        gl::DepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void FrontFace(bool clockwise) {
        if (frontFace == static_cast<int>(clockwise)) return;
        frontFace = clockwise;
        gl::FrontFace(clockwise ? GL_CW : GL_CCW);
    }
};

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create(GlWindow& window, std::string& error,
                                               std::optional<ShaderDialect> dialect) {
    if (!dialect) {
        const GLubyte* version = gl::GetString(GL_VERSION);
        const bool es = version && std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES");
        dialect = es ? ShaderDialect::Es300 : ShaderDialect::Desktop330;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer(window));
    if (!r->Init(*dialect, error)) return nullptr;
    return r;
}

bool GlRenderer::Init(ShaderDialect dialect, std::string& error) {
    if (!m_quadProgram.Build(dialect, kQuadVertex, kQuadFragment, error)) return false;
    if (!m_meshProgram.Build(dialect, kMeshVertex, kMeshFragment, error)) return false;
    m_quadViewProjection = m_quadProgram.Uniform("uViewProjection");
    m_meshModel = m_meshProgram.Uniform("uModel");
    m_meshViewProjection = m_meshProgram.Uniform("uViewProjection");
    m_meshNormalMatrix = m_meshProgram.Uniform("uNormalMatrix");
    m_meshColor = m_meshProgram.Uniform("uColor");
    for (GlProgram* p : {&m_quadProgram, &m_meshProgram}) {
        gl::UseProgram(p->id());
        gl::Uniform1i(p->Uniform("uTexture"), 0);
    }
    gl::UseProgram(0);

    m_textures = std::make_unique<TextureCache>();
    m_dot = MakeDot();
    m_textures->Get(m_dot);  // on the GPU before the first particle needs it

    gl::GenBuffers(1, &m_quadIbo);
    gl::GenSamplers(1, &m_nearestSampler);
    gl::SamplerParameteri(m_nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::SamplerParameteri(m_nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::SamplerParameteri(m_nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::SamplerParameteri(m_nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    for (QuadBuffer& b : m_quadBuffers) {
        gl::GenVertexArrays(1, &b.vao);
        gl::GenBuffers(1, &b.vbo);
        gl::BindVertexArray(b.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, b.vbo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quadIbo);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, x)));
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, u)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                                reinterpret_cast<void*>(offsetof(Vertex2D, r)));
    }
    gl::BindVertexArray(0);

    gl::GenFramebuffers(1, &m_fbo);
    gl::GenRenderbuffers(1, &m_colorBuffer);
    gl::GenRenderbuffers(1, &m_depthBuffer);
    WarmUpLayerCopies();
    gl::CheckErrors("setting up the renderer");
    return true;
}

namespace {

// Makes a framebuffer of one RGBA8 pixel in a renderbuffer of its own, and leaves it bound.
void MakePixelFramebuffer(GLuint& buffer, GLuint& framebuffer) {
    gl::GenRenderbuffers(1, &buffer);
    gl::BindRenderbuffer(GL_RENDERBUFFER, buffer);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    gl::GenFramebuffers(1, &framebuffer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer);
}

}  // namespace

// A software driver compiles the code of a copy between two kinds of framebuffer the first time it
// makes one, which would fall on the first frame a cover fades over a scene: the copies into the
// scene's layer (from the window's own framebuffer and from one of ours) are made once here on a
// pixel, while the program starts.
void GlRenderer::WarmUpLayerCopies() {
    GLuint texture = 0, layer = 0, color = 0, ours = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::GenFramebuffers(1, &layer);
    gl::BindFramebuffer(GL_FRAMEBUFFER, layer);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    MakePixelFramebuffer(color, ours);
    gl::Disable(GL_SCISSOR_TEST);
    for (GLuint from : {GLuint{0}, ours}) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, from);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, layer);
        gl::BlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl::Finish();
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::DeleteFramebuffers(1, &ours);
    gl::DeleteFramebuffers(1, &layer);
    gl::DeleteRenderbuffers(1, &color);
    gl::DeleteTextures(1, &texture);
}

void GlRenderer::FreeMesh(GpuMesh& g) {
    gl::DeleteVertexArrays(1, &g.vao);
    gl::DeleteBuffers(1, &g.vbo);
    gl::DeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
}

GlRenderer::~GlRenderer() {
    for (size_t i = 0; i < m_fenceCount; ++i) gl::DeleteSync(m_fences[i]);
    for (auto& [key, g] : m_meshes) FreeMesh(g);
    for (auto& [key, g] : m_deformed) FreeMesh(g);
    for (QuadBuffer& b : m_quadBuffers) {
        gl::DeleteVertexArrays(1, &b.vao);
        gl::DeleteBuffers(1, &b.vbo);
    }
    gl::DeleteBuffers(1, &m_quadIbo);
    gl::DeleteSamplers(1, &m_nearestSampler);
    gl::DeleteFramebuffers(1, &m_fbo);
    gl::DeleteRenderbuffers(1, &m_colorBuffer);
    if (m_cycleFbo) gl::DeleteFramebuffers(1, &m_cycleFbo);
    if (m_cycleBuffer) gl::DeleteRenderbuffers(1, &m_cycleBuffer);
    gl::DeleteRenderbuffers(1, &m_depthBuffer);
    FreeUnderLayer();
}

bool GlRenderer::EnsureFramebuffer(int width, int height) {
    if (width == m_fboWidth && height == m_fboHeight) return true;
    m_damage.Invalidate();
    m_fboWidth = width;
    m_fboHeight = height;
    gl::BindRenderbuffer(GL_RENDERBUFFER, m_colorBuffer);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl::BindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorBuffer);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) LogError("The " + std::to_string(width) + " x " + std::to_string(height) + " frame buffer is not complete");
    return complete;
}

void GlRenderer::BeginFrame(int width, int height) {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // A headless window's default framebuffer is an offscreen surface that showing leaves as it
    // is, so frames of its size are drawn straight into it. A window's frame is drawn into a
    // framebuffer of our own, which stays readable after it has been shown (and is scaled to the
    // window while a resize is on its way to the screen size).
    const PixelSize drawable = m_window.drawableSize();
    if (m_window.headless() && drawable == PixelSize{m_width, m_height}) {
        m_target = 0;
    } else {
        EnsureFramebuffer(m_width, m_height);
        m_target = m_fbo;
    }
    if (m_target != m_lastTarget) m_damage.Invalidate();
    m_lastTarget = m_target;
    ++m_frame;
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Viewport(0, 0, m_width, m_height);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_frameCleared = false;
}

namespace {
// A depth to sort by: a position gone wrong (not a number) sorts as depth 0, so the sorts keep
// a strict order.
float SortDepth(float depth) { return std::isnan(depth) ? 0.0f : depth; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Gathering what to draw

void GlRenderer::Gather() {
    m_gather.Update();
    m_cameras = m_gather.lists().cameras;
    // By depth, in gathered order among equals: an insertion sort (there are a few cameras), as
    // std::stable_sort would take a buffer from the heap on every call.
    auto& cameras = m_cameras;
    for (auto it = cameras.begin(); it != cameras.end(); ++it)
        std::rotate(std::upper_bound(cameras.begin(), it, *it, [](const Camera* a, const Camera* b) { return a->depth < b->depth; }),
                    it, it + 1);
}

void GlRenderer::SortCanvases() {
    const std::vector<Camera*>& cameras = m_cameras;
    std::vector<std::vector<const CanvasDraw*>>& perCamera = m_canvasesPerCamera;
    if (perCamera.size() < cameras.size()) perCamera.resize(cameras.size());
    for (auto& list : perCamera) list.clear();
    std::vector<const CanvasDraw*>& overlay = m_overlayCanvases;
    overlay.clear();
    // The order of Canvas::RootCanvasesInDrawOrder: tree order, then by sorting
    // order and the depth of the camera that sees each canvas. The camera is looked up once per
    // canvas (a world-space canvas without one looks for the main camera).
    using Entry = CanvasOrder;
    std::vector<Entry>& order = m_canvasOrder;
    order.clear();
    for (const CanvasDraw& draw : m_gather.lists().canvases) {
        Camera* cam = draw.canvas->eventCamera();
        order.push_back({&draw, cam, cam ? SortDepth(cam->depth) : std::numeric_limits<float>::infinity(), order.size()});
    }
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.draw->canvas->sortingOrder != b.draw->canvas->sortingOrder)
            return a.draw->canvas->sortingOrder < b.draw->canvas->sortingOrder;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.index < b.index;
    });
    for (const Entry& e : order) {
        if (e.camera) {
            auto seen = std::find(cameras.begin(), cameras.end(), e.camera);
            if (seen != cameras.end()) perCamera[static_cast<size_t>(seen - cameras.begin())].push_back(e.draw);
        } else if (e.draw->canvas->renderMode != RenderMode::WorldSpace) {
            overlay.push_back(e.draw);
        }
    }
}

void GlRenderer::DrawFrame() {
    m_commands.clear();
    m_vertices.clear();
    m_meshDraws.clear();
    m_passes.clear();
    m_stats = {};
    m_coverCommand = kNoCover;
    m_coverHides = false;
    m_batchFloor = 0;
    const int uploadsBefore = m_textures->pictureUploadCount();
    // From the first frame that leaves the hidden scene out, what only it showed can go.
    const Scene* active = SceneManager::activeScene();
    if (active && active->hidden && !m_hiddenSince) {
        m_hiddenSince = m_textures->frame();
        m_textures->KeepEmptyPages(true);
    } else if ((!active || !active->hidden) && m_hiddenSince) {
        m_hiddenSince.reset();
        m_textures->KeepEmptyPages(false);
    }
    Gather();
    SortCanvases();
    for (size_t i = 0; i < m_cameras.size(); ++i) BuildCamera(*m_cameras[i], m_canvasesPerCamera[i]);
    BuildOverlay(m_overlayCanvases);
    Execute();
    m_stats.uploads = m_textures->pictureUploadCount() - uploadsBefore;
    m_drawn = true;
}

void GlRenderer::BuildCamera(Camera& camera, const std::vector<const CanvasDraw*>& canvases) {
    const Rect r = camera.pixelRect();
    Pass pass;
    pass.x = static_cast<int>(std::lround(r.x));
    pass.y = static_cast<int>(std::lround(r.y));
    pass.width = static_cast<int>(std::lround(r.x + r.width)) - pass.x;
    pass.height = static_cast<int>(std::lround(r.y + r.height)) - pass.y;
    if (pass.width <= 0 || pass.height <= 0) return;
    pass.viewProjection = camera.viewProjection();
    const Transform& t = camera.transform();
    pass.eye = t.position();
    pass.forward = t.forward();
    pass.right = t.right();
    pass.up = t.up();
    pass.orthographic = camera.orthographic;
    pass.orthographicSize = camera.orthographicSize;
    pass.fieldOfView = camera.fieldOfView;
    const int index = static_cast<int>(m_passes.size());
    m_passes.push_back(pass);
    ++m_stats.cameras;

    Command clear;
    clear.kind = Command::Kind::Clear;
    clear.pass = index;
    clear.clearColor = camera.clearColor;
    clear.background = camera.backgroundColor;
    m_commands.push_back(clear);

    AddMeshes(index);
    AddSprites(index);
    AddParticles(index);
    AddLines(index);
    for (const CanvasDraw* canvas : canvases) AddCanvas(index, *canvas);
}

void GlRenderer::BuildOverlay(const std::vector<const CanvasDraw*>& canvases) {
    if (canvases.empty()) return;
    Pass pass;
    pass.width = m_width;
    pass.height = m_height;
    // Overlay canvases have world space equal to screen space.
    pass.viewProjection = Mat4::Ortho(0, static_cast<float>(m_width), 0, static_cast<float>(m_height), -100000, 100000);
    pass.forward = {0, 0, 1};
    pass.right = {1, 0, 0};
    pass.up = {0, 1, 0};
    const int index = static_cast<int>(m_passes.size());
    m_passes.push_back(pass);
    for (const CanvasDraw* canvas : canvases) {
        // From the covering canvas on, everything is drawn over the scene's layer.
        if (canvas->canvas->coversScene && m_coverCommand == kNoCover) m_coverCommand = m_batchFloor = m_commands.size();
        AddCanvas(index, *canvas);
    }
}

void GlRenderer::AddCanvas(int pass, const CanvasDraw& canvas) {
    // World-space canvases are hidden by meshes in front of them.
    const bool depthTest = canvas.canvas->renderMode == RenderMode::WorldSpace;
    using Kind = DrawGather::Kind;
    for (const DrawGather::CanvasItem& item : canvas.items) {
        if (item.kind == Kind::Particles) {
            AddParticleSystem(pass, *static_cast<ParticleSystem*>(item.component), depthTest);
            continue;
        }
        const Graphic& g = *static_cast<Graphic*>(item.component);
        if (g.color.a <= 0 || !g.rectTransform()) continue;
        switch (item.kind) {
            case Kind::Image: AddImage(pass, *static_cast<Image*>(item.component), depthTest); break;
            case Kind::RawImage: AddRawImage(pass, *static_cast<RawImage*>(item.component), depthTest); break;
            case Kind::Text: AddText(pass, *static_cast<Text*>(item.component), depthTest); break;
            default: break;
        }
    }
}

bool GlRenderer::ToPixels(int pass, const Vec3 quad[4], Vec2 pixels[4]) const {
    const Pass& view = m_passes[static_cast<size_t>(pass)];
    for (int i = 0; i < 4; ++i) {
        const Vec4 c = view.viewProjection.Multiply({quad[i].x, quad[i].y, quad[i].z, 1});
        if (!(c.w > 0)) return false;
        pixels[i] = {static_cast<float>(view.x) + (c.x / c.w + 1) * 0.5f * static_cast<float>(view.width),
                     static_cast<float>(view.y) + (c.y / c.w + 1) * 0.5f * static_cast<float>(view.height)};
    }
    return true;
}

float GlRenderer::AreaInView(int pass, const Vec2 pixels[4]) const {
    const Pass& view = m_passes[static_cast<size_t>(pass)];
    // The quad cut to the view edge by edge.
    Vec2 in[8], out[8];
    int n = 4;
    std::copy(pixels, pixels + 4, in);
    const float limits[4] = {static_cast<float>(view.x), static_cast<float>(view.x + view.width),
                             static_cast<float>(view.y), static_cast<float>(view.y + view.height)};
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
        const bool isY = edge >= 2, isMax = edge % 2 == 1;
        const float limit = limits[edge];
        auto inside = [&](Vec2 v) { return isMax ? (isY ? v.y : v.x) <= limit : (isY ? v.y : v.x) >= limit; };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const Vec2 a = in[i], b = in[(i + 1) % n];
            if (inside(a)) out[m++] = a;
            if (inside(a) != inside(b)) {
                const float da = (isY ? a.y : a.x) - limit, db = (isY ? b.y : b.x) - limit;
                out[m++] = a + (b - a) * (da / (da - db));
            }
        }
        std::copy(out, out + m, in);
        n = m;
    }
    float area = 0;
    for (int i = 0; i < n; ++i) area += in[i].x * in[(i + 1) % n].y - in[(i + 1) % n].x * in[i].y;
    return std::fabs(area) * 0.5f;
}

bool GlRenderer::Outside(int pass, const Vec3* points, int count) const {
    const Mat4& vp = m_passes[static_cast<size_t>(pass)].viewProjection;
    unsigned all = 63;
    for (int i = 0; i < count && all; ++i) {
        const Vec4 c = vp.Multiply({points[i].x, points[i].y, points[i].z, 1});
        unsigned out = 0;
        if (c.x < -c.w) out |= 1;
        if (c.x > c.w) out |= 2;
        if (c.y < -c.w) out |= 4;
        if (c.y > c.w) out |= 8;
        if (c.z < -c.w) out |= 16;
        if (c.z > c.w) out |= 32;
        all &= out;
    }
    // Every point beyond the same side of the view: none of the shape can show.
    return all != 0;
}

bool GlRenderer::Outside(int pass, const Bounds& b) const {
    if (b.Empty()) return true;
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
    return Outside(pass, corners, 8);
}

bool GlRenderer::CoversView(int pass, const Vec3 quad[4]) const {
    // The quad in normalised device coordinates, wholly in front of the camera.
    const Mat4& vp = m_passes[static_cast<size_t>(pass)].viewProjection;
    Vec2 q[4];
    for (int i = 0; i < 4; ++i) {
        const Vec4 c = vp.Multiply({quad[i].x, quad[i].y, quad[i].z, 1});
        if (!(c.w > 0) || c.z < -c.w || c.z > c.w) return false;
        q[i] = {c.x / c.w, c.y / c.w};
    }
    // A quad of no area (a sprite scaled to nothing) has every point on its edges' lines and would
    // pass the test below; one over the whole view is at least as large as the view (4 in these
    // coordinates).
    float area = 0;
    for (int i = 0; i < 4; ++i) area += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
    if (!(std::fabs(area) * 0.5f >= 4)) return false;
    // Each corner of the view on the inner side of all four edges, whichever way the quad winds.
    for (const Vec2 v : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        bool left = true, right = true;
        for (int i = 0; i < 4; ++i) {
            const Vec2 a = q[i], b = q[(i + 1) % 4];
            const float cross = (b.x - a.x) * (v.y - a.y) - (b.y - a.y) * (v.x - a.x);
            left &= cross >= 0;
            right &= cross <= 0;
        }
        if (!left && !right) return false;
    }
    return true;
}

bool GlRenderer::TexelForPixel(const TextureRegion& region, const Vec2 pixels[4], const Vec2 uv[4]) {
    if (region.textureWidth <= 0 || region.textureHeight <= 0) return false;
    // Each corner's texel position less its pixel position: one offset for all four corners is a
    // move without scaling, turning or mirroring, and a whole offset puts texel centres on pixel
    // centres. A thousandth of a pixel off changes no filtered colour.
    constexpr float kSlack = 1e-3f;
    Vec2 first;
    for (int i = 0; i < 4; ++i) {
        const Vec2 texel{uv[i].x * static_cast<float>(region.textureWidth), uv[i].y * static_cast<float>(region.textureHeight)};
        const Vec2 offset = texel - pixels[i];
        if (i == 0) {
            first = offset;
            if (!(std::fabs(offset.x - std::round(offset.x)) < kSlack && std::fabs(offset.y - std::round(offset.y)) < kSlack))
                return false;
        } else if (!(std::fabs(offset.x - first.x) < kSlack && std::fabs(offset.y - first.y) < kSlack)) {
            return false;
        }
    }
    // A quad of no area has nothing to show either way.
    return std::fabs(uv[2].x - uv[0].x) > 0 && std::fabs(uv[2].y - uv[0].y) > 0;
}

bool GlRenderer::PassDrawsMeshes(int pass) const {
    for (auto it = m_commands.rbegin(); it != m_commands.rend() && it->pass == pass; ++it)
        if (it->kind == Command::Kind::Mesh) return true;
    return false;
}

TextureRegion GlRenderer::WhiteRegion() {
    const GLuint current = !m_commands.empty() && m_commands.back().kind == Command::Kind::Quads ? m_commands.back().texture : 0;
    return m_textures->White(current);
}

void GlRenderer::Quad(int pass, bool depthTest, const TextureRegion& region, const Vec3 p[4], const Vec2 uv[4],
                      Color color) {
    const GLuint texture = region.texture;
    const Color32 c = ToColor32(color);
    const bool blend = !region.opaque || c.a < 255;
    // An opaque quad over the whole view hides what the pass drew before it, unless a mesh came
    // before (whose depth may put it in front). Not under a cover: what it hides goes into the
    // scene's layer, ready for the frames in which the cover lifts.
    if (!blend && m_coverCommand == kNoCover && !PassDrawsMeshes(pass) && CoversView(pass, p)) DropHiddenQuads(pass);
    if (!blend && m_coverCommand != kNoCover && !m_coverHides && CoversView(pass, p)) m_coverHides = true;
    // The corners in pixels serve both questions; a quad reaching behind the eye is neither texel
    // for pixel nor counted in the frame's area.
    Vec2 pixels[4];
    const bool inFront = ToPixels(pass, p, pixels);
    const bool texelForPixel = inFront && TexelForPixel(region, pixels, uv);
    const float area = inFront ? AreaInView(pass, pixels) / (static_cast<float>(m_width) * static_cast<float>(m_height)) : 0;
    for (int i = 0; i < 4; ++i) m_vertices.push_back({p[i].x, p[i].y, p[i].z, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    Command* last = m_commands.empty() ? nullptr : &m_commands.back();
    if (last && m_commands.size() > m_batchFloor && last->kind == Command::Kind::Quads && last->pass == pass &&
        last->texture == texture && last->depthTest == depthTest) {
        ++last->quadCount;
        last->blend |= blend;
        last->texelForPixel &= texelForPixel;
        (blend ? last->blendedArea : last->opaqueArea) += area;
    } else {
        Command cmd;
        cmd.kind = Command::Kind::Quads;
        cmd.pass = pass;
        cmd.depthTest = depthTest;
        cmd.texture = texture;
        cmd.blend = blend;
        cmd.texelForPixel = texelForPixel;
        (blend ? cmd.blendedArea : cmd.opaqueArea) = area;
        cmd.firstQuad = static_cast<uint32_t>(m_vertices.size() / 4 - 1);
        cmd.quadCount = 1;
        m_commands.push_back(cmd);
    }
    ++m_stats.quads;
}

void GlRenderer::DropHiddenQuads(int pass) {
    size_t keep = m_commands.size();
    while (keep > 0 && m_commands[keep - 1].kind == Command::Kind::Quads && m_commands[keep - 1].pass == pass) --keep;
    if (keep == m_commands.size()) return;
    // The pass's quads are the last ones made.
    const uint32_t first = m_commands[keep].firstQuad;
    const int dropped = static_cast<int>(m_vertices.size() / 4 - first);
    m_commands.resize(keep);
    m_vertices.resize(static_cast<size_t>(first) * 4);
    m_stats.quads -= dropped;
    m_stats.culled += dropped;
}

// ---------------------------------------------------------------------------------------------
// Meshes

void GlRenderer::UploadMesh(GpuMesh& gpu, const Mesh& mesh, const std::vector<Vec3>* positions, bool indices) {
    if (!gpu.vao) {
        gl::GenVertexArrays(1, &gpu.vao);
        gl::GenBuffers(1, &gpu.vbo);
        gl::GenBuffers(1, &gpu.ibo);
        gl::BindVertexArray(gpu.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        const GLsizei stride = 11 * sizeof(float);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        gl::EnableVertexAttribArray(1);
        gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        gl::EnableVertexAttribArray(2);
        gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        gl::EnableVertexAttribArray(3);
        gl::VertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    } else {
        gl::BindVertexArray(gpu.vao);
        gl::BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    gpu.version = ++m_meshUploads;
    const std::vector<Vec3>& pos = positions ? *positions : mesh.vertices;
    // Meshes without normals get them from their faces.
    const std::vector<Vec3>* normals = &mesh.normals;
    if (mesh.normals.size() != mesh.vertices.size()) {
        Mesh::ComputeNormals(mesh.vertices, mesh.triangles, m_computedNormals);
        normals = &m_computedNormals;
    }
    const bool hasUv = mesh.uvs.size() == mesh.vertices.size();
    const bool hasColor = mesh.colors.size() == mesh.vertices.size();
    std::vector<float>& data = m_meshUpload;
    data.clear();
    data.reserve(pos.size() * 11);
    for (size_t i = 0; i < pos.size(); ++i) {
        const Vec3 n = i < normals->size() ? (*normals)[i] : Vec3{0, 0, -1};
        const Vec2 uv = hasUv ? mesh.uvs[i] : Vec2{};
        const Vec3 c = hasColor ? mesh.colors[i] : Vec3::One();
        data.insert(data.end(), {pos[i].x, pos[i].y, pos[i].z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z});
    }
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    if (indices) {
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)),
                       mesh.triangles.data(), GL_STATIC_DRAW);
        gpu.indexCount = static_cast<int>(mesh.triangles.size());
    }
    gl::BindVertexArray(0);
}

GlRenderer::GpuMesh* GlRenderer::SharedMesh(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& gpu = m_meshes[mesh.get()];
    gpu.usedFrame = m_frame;
    // Another mesh at the address of one that is gone is checked as new.
    const bool another = gpu.mesh.lock() != mesh;
    if (another) {
        gpu.mesh = mesh;
        ++m_newMeshes;
    }
    if (!another && gpu.checkedFrame == m_frame) return gpu.valid ? &gpu : nullptr;
    gpu.checkedFrame = m_frame;
    // The stamp tells in constant time whether the mesh changed since its upload; reading all of
    // its lists each frame (as a hash of them did) cost a 3D stage milliseconds a frame.
    const Mesh::Stamp stamp = mesh->stamp();
    if (!another && stamp == gpu.stamp && gpu.vao) return gpu.valid ? &gpu : nullptr;
    gpu.stamp = stamp;
    const std::string problem = mesh->Problem();
    gpu.valid = problem.empty() && !mesh->triangles.empty();
    if (!problem.empty()) {
        if (m_reportedMeshes.insert(mesh.get()).second)
            LogError("Mesh " + (mesh->name.empty() ? mesh->assetPath : mesh->name) + " is not drawn: " + problem);
        return nullptr;
    }
    if (!gpu.valid) return nullptr;
    gpu.bounds = mesh->bounds();
    UploadMesh(gpu, *mesh, nullptr, true);
    return &gpu;
}

GlRenderer::GpuMesh* GlRenderer::DeformedMesh(const SkinnedMeshRenderer& renderer, const std::shared_ptr<Mesh>& mesh) {
    GpuMesh* shared = SharedMesh(mesh);
    if (!shared) return nullptr;
    const size_t shapes = std::min(mesh->blendShapes.size(), renderer.blendShapeWeights.size());
    const auto first = renderer.blendShapeWeights.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(shapes);
    if (std::all_of(first, last, [](float w) { return w == 0; })) return shared;
    GpuMesh& gpu = m_deformed[&renderer];
    gpu.usedFrame = m_frame;
    const bool meshChanged = !gpu.vao || gpu.stamp != shared->stamp || gpu.mesh.lock() != mesh;
    if (!meshChanged && std::equal(first, last, gpu.weights.begin(), gpu.weights.end())) return &gpu;
    gpu.stamp = shared->stamp;
    gpu.bounds = shared->bounds;
    gpu.mesh = mesh;
    // Weights that change every frame (a blink, a grip) reuse these lists' storage.
    gpu.weights.assign(first, last);
    renderer.DeformVertices(m_deformedVertices);
    // What the deformed copy draws may reach past the rest shape (the damage of a frame needs all).
    for (const Vec3& v : m_deformedVertices) gpu.bounds.Encapsulate(v);
    UploadMesh(gpu, *mesh, &m_deformedVertices, meshChanged);
    gpu.valid = true;
    return &gpu;
}

void GlRenderer::AddMeshes(int pass) {
    const Pass& p = m_passes[static_cast<size_t>(pass)];
    std::vector<int>& transparent = m_transparentMeshes;
    transparent.clear();
    for (MeshRenderer* mr : m_gather.lists().meshes) {
        const std::shared_ptr<Mesh>& mesh = mr->sharedMesh();
        if (!mesh) continue;
        const GpuMesh* shared = SharedMesh(mesh);
        if (!shared) continue;
        const Mat4& model = mr->transform().localToWorld();
        // A skinned mesh is culled by its rest shape's box, as it always was.
        const Bounds bounds = shared->bounds.Transformed(model);
        if (Outside(pass, bounds)) {
            ++m_stats.culled;
            continue;
        }
        const Color color = mr->materialColor;
        if (color.a <= 0) continue;
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(mr);
        const GpuMesh* gpu = skinned ? DeformedMesh(*skinned, mesh) : shared;
        if (!gpu) continue;
        MeshDraw d;
        d.gpu = gpu;
        d.model = model;
        const Mat4 inv = model.Inverse();
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) d.normalMatrix[c * 3 + r] = inv.m[r][c];
        d.color = color;
        d.texture = m_textures->WhiteTexture();
        if (mr->texture && !mr->texture->Empty()) {
            const TextureRegion region = m_textures->Get(mr->texture, true);
            d.texture = region.texture;
            d.blend = !region.opaque;
        }
        // A mirrored object turns its faces' winding around.
        d.clockwise = Determinant3(model) >= 0;
        d.transparent = color.a < 0.999f;
        d.blend |= d.transparent;
        d.depth = SortDepth(Dot(bounds.center() - p.eye, p.forward));
        const int index = static_cast<int>(m_meshDraws.size());
        m_meshDraws.push_back(d);
        ++m_stats.meshes;
        if (d.transparent) {
            transparent.push_back(index);
        } else {
            Command cmd;
            cmd.kind = Command::Kind::Mesh;
            cmd.pass = pass;
            cmd.mesh = index;
            m_commands.push_back(cmd);
        }
    }
    // Far to near, in gathered order among equals.
    std::sort(transparent.begin(), transparent.end(), [&](int a, int b) {
        const float da = m_meshDraws[static_cast<size_t>(a)].depth, db = m_meshDraws[static_cast<size_t>(b)].depth;
        return da != db ? da > db : a < b;
    });
    for (int index : transparent) {
        Command cmd;
        cmd.kind = Command::Kind::Mesh;
        cmd.pass = pass;
        cmd.mesh = index;
        m_commands.push_back(cmd);
    }
}

// ---------------------------------------------------------------------------------------------
// Sprites, particles and lines

void GlRenderer::AddSprites(int pass) {
    const Pass& p = m_passes[static_cast<size_t>(pass)];
    using Item = SpriteOrder;
    std::vector<Item>& items = m_spriteOrder;
    items.clear();
    for (SpriteRenderer* sr : m_gather.lists().sprites) {
        if (!sr->sprite || sr->color.a <= 0) continue;
        items.push_back({sr, sr->sortingOrder, SortDepth(Dot(sr->transform().position() - p.eye, p.forward)), items.size()});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.index < b.index;
    });
    // Sprites neither write depth nor, in a pass without meshes, meet any, so they show in their
    // order: an opaque, untinted-alpha sprite over the whole view hides every sprite before it (the
    // colouring area zoomed in lays its puzzle over the whole screen, above its table).
    size_t first = 0;
    if (!PassDrawsMeshes(pass)) {
        for (size_t i = items.size(); i-- > 0;) {
            Vec3 corners[4];
            items[i].renderer->GetWorldCorners(corners);
            if (items[i].renderer->color.a < 1 || !CoversView(pass, corners)) continue;
            if (!m_textures->Get(items[i].renderer->sprite->texture()).opaque) continue;
            first = i;
            break;
        }
        m_stats.culled += static_cast<int>(first);
    }
    for (size_t i = first; i < items.size(); ++i) {
        const Item& it = items[i];
        Vec3 corners[4];
        it.renderer->GetWorldCorners(corners);
        if (Outside(pass, corners, 4)) {
            ++m_stats.culled;
            continue;
        }
        const TextureRegion region = m_textures->Get(it.renderer->sprite->texture());
        Vec2 uv[4];
        it.renderer->GetUvCorners(uv);
        if (!TrimToVisible(region, corners, uv)) continue;
        for (Vec2& u : uv) u = region.Map(u);
        Quad(pass, true, region, corners, uv, it.renderer->color);
    }
}

void GlRenderer::AddParticles(int pass) {
    for (ParticleSystem* ps : m_gather.lists().particles) AddParticleSystem(pass, *ps, true);
}

void GlRenderer::AddParticleSystem(int pass, ParticleSystem& ps, bool depthTest) {
    const Pass& p = m_passes[static_cast<size_t>(pass)];
    const auto& particles = ps.particles();
    if (particles.empty()) return;
    Bounds b;
    float largest = 0;
    for (const Particle& q : particles) {
        b.Encapsulate(ps.WorldPosition(q));
        largest = std::max(largest, q.size);
    }
    b = Bounds::FromMinMax(b.min - Vec3::One() * largest, b.max + Vec3::One() * largest);
    if (Outside(pass, b)) {
        ++m_stats.culled;
        return;
    }
    TextureRegion region;
    Rect uvRect{0, 0, 1, 1};
    if (ps.sprite) {
        region = m_textures->Get(ps.sprite->texture());
        uvRect = ps.sprite->uvRect();
    } else {
        region = m_textures->Get(m_dot);
    }
    Vec2 uv[4] = {{uvRect.x, uvRect.y},
                  {uvRect.x, uvRect.y + uvRect.height},
                  {uvRect.x + uvRect.width, uvRect.y + uvRect.height},
                  {uvRect.x + uvRect.width, uvRect.y}};
    for (Vec2& u : uv) u = region.Map(u);
    // Particles face the camera.
    for (const Particle& q : particles) {
        if (q.color.a <= 0) continue;
        const Vec3 c = ps.WorldPosition(q);
        const Vec3 r = p.right * (q.size * 0.5f), u = p.up * (q.size * 0.5f);
        const Vec3 corners[4] = {c - r - u, c - r + u, c + r + u, c + r - u};
        Quad(pass, depthTest, region, corners, uv, q.color);
    }
}

void GlRenderer::AddLines(int pass) {
    const Pass& p = m_passes[static_cast<size_t>(pass)];
    // World units of one pixel at a point, for lines drawn a pixel wide.
    const float viewHeight = static_cast<float>(p.height);
    const float tanHalf = std::tan(p.fieldOfView * kDegToRad * 0.5f);
    auto pixelWorld = [&](Vec3 at) {
        if (p.orthographic) return 2 * p.orthographicSize / viewHeight;
        return 2 * std::max(Dot(at - p.eye, p.forward), 0.0f) * tanHalf / viewHeight;
    };
    auto segment = [&](Vec3 a, Vec3 b, float width, Color color) {
        const Vec3 along = b - a;
        if (along.Length() <= 0) return;
        const Vec3 mid = (a + b) * 0.5f;
        const Vec3 view = p.orthographic ? p.forward : mid - p.eye;
        const float w = width > 0 ? width : pixelWorld(mid);
        const Vec3 side = Normalize(Cross(along, view)) * (w * 0.5f);
        if (side.Length() <= 0) return;
        const Vec3 corners[4] = {a - side, a + side, b + side, b - side};
        const TextureRegion white = WhiteRegion();
        const Vec2 uv[4] = {white.Map({}), white.Map({}), white.Map({}), white.Map({})};
        Quad(pass, true, white, corners, uv, color);
    };
    for (LineRenderer* lr : m_gather.lists().lines) {
        if (lr->positionCount() < 2 || lr->color.a <= 0) continue;
        std::vector<Vec3>& points = m_linePoints;
        lr->WorldPositions(points);
        Bounds b;
        for (const Vec3& q : points) b.Encapsulate(q);
        const float w = std::max(lr->width, 0.0f);
        if (Outside(pass, Bounds::FromMinMax(b.min - Vec3::One() * w, b.max + Vec3::One() * w))) {
            ++m_stats.culled;
            continue;
        }
        const int segments = lr->segmentCount();
        for (int i = 0; i < segments; ++i)
            segment(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % points.size())], lr->width, lr->color);
    }
    for (LineMesh* lm : m_gather.lists().lineMeshes) {
        if (lm->segments.empty() || lm->color.a <= 0) continue;
        std::vector<LineSegment>& segments = m_lineSegments;
        lm->WorldSegments(segments);
        Bounds b;
        for (const LineSegment& s : segments) {
            b.Encapsulate(s.from);
            b.Encapsulate(s.to);
        }
        const float w = std::max(lm->width, 0.0f);
        if (Outside(pass, Bounds::FromMinMax(b.min - Vec3::One() * w, b.max + Vec3::One() * w))) {
            ++m_stats.culled;
            continue;
        }
        for (const LineSegment& s : segments) segment(s.from, s.to, lm->width, lm->color);
    }
}

// ---------------------------------------------------------------------------------------------
// UI

void GlRenderer::AddImage(int pass, Image& image, bool depthTest) {
    RectTransform& rt = *image.rectTransform();
    const Rect local = rt.rect();
    const Mat4& m = rt.localToWorld();
    // Sliced and tiled images draw their sprite whole, stretched, as a simple one does.
    Rect fit{0, 0, 1, 1};
    if (image.preserveAspect && image.sprite) {
        const Rect sr = image.sprite->rect();
        fit = FitAspect({local.width, local.height}, rt.pivot(), sr.width / sr.height);
    }
    auto toWorld = [&](Vec2 q) {
        return m.MultiplyPoint3x4({local.x + (fit.x + q.x * fit.width) * local.width,
                                   local.y + (fit.y + q.y * fit.height) * local.height, 0});
    };
    const Vec3 corners[4] = {toWorld({0, 0}), toWorld({0, 1}), toWorld({1, 1}), toWorld({1, 0})};
    if (Outside(pass, corners, 4)) {
        ++m_stats.culled;
        return;
    }
    if (image.type == ImageType::Filled) {
        FillPieces(image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount, m_pieces);
    } else {
        m_pieces.assign(1, FillPiece{Vec2{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    }
    if (m_pieces.empty()) return;
    TextureRegion region;
    Rect uvRect{0, 0, 1, 1};
    if (image.sprite) {
        region = m_textures->Get(image.sprite->texture());
        uvRect = image.sprite->uvRect();
    } else {
        region = WhiteRegion();
    }
    for (const FillPiece& piece : m_pieces) {
        Vec3 p[4];
        Vec2 uv[4];
        for (int i = 0; i < 4; ++i) {
            p[i] = toWorld(piece[i]);
            uv[i] = {uvRect.x + piece[i].x * uvRect.width, uvRect.y + piece[i].y * uvRect.height};
        }
        // A filled image's pieces may be triangles, which keep their shape.
        if (image.type != ImageType::Filled && !TrimToVisible(region, p, uv)) continue;
        for (Vec2& u : uv) u = region.Map(u);
        Quad(pass, depthTest, region, p, uv, image.color);
    }
}

void GlRenderer::AddRawImage(int pass, RawImage& image, bool depthTest) {
    Vec3 corners[4];
    image.rectTransform()->GetWorldCorners(corners);
    if (Outside(pass, corners, 4)) {
        ++m_stats.culled;
        return;
    }
    const TextureRegion region = image.texture ? m_textures->Get(image.texture) : WhiteRegion();
    const Rect u = image.uvRect;
    // Texture coordinates outside 0 to 1 stop at the picture's edge.
    auto map = [&](float s, float t) {
        return region.Map({Clamp01(u.x + s * u.width), Clamp01(u.y + t * u.height)});
    };
    const Vec2 uv[4] = {map(0, 0), map(0, 1), map(1, 1), map(1, 0)};
    Quad(pass, depthTest, region, corners, uv, image.color);
}

void GlRenderer::AddText(int pass, Text& text, bool depthTest) {
    if (text.text.empty()) return;
    RectTransform& rt = *text.rectTransform();
    const Rect local = rt.rect();
    const Mat4& m = rt.localToWorld();
    // The rectangle's plane in the world: a glyph corner is its origin plus the two axes scaled.
    const Vec3 origin = m.MultiplyPoint3x4({local.x, local.y, 0});
    const Vec3 axisX = m.MultiplyVector({1, 0, 0}), axisY = m.MultiplyVector({0, 1, 0});
    auto toWorld = [&](float x, float y) { return origin + axisX * x + axisY * y; };
    // A text keeps to its rectangle but for a word wider than it or lines beyond its height, which
    // stick out by less than the whole text laid out in one line or one column: under two font
    // sizes a byte each way. A rectangle that far beyond the view shows none of its glyphs, so it
    // is passed over before its layout is looked up (a colouring page zoomed in has thousands of
    // number labels off the screen).
    const float reach = 2.0f * static_cast<float>(std::max(text.fontSize, 0)) * std::max(1.0f, text.lineSpacing) *
                        static_cast<float>(text.text.size() + 1);
    const Vec3 reachBox[4] = {toWorld(-reach, -reach), toWorld(-reach, local.height + reach),
                              toWorld(local.width + reach, local.height + reach), toWorld(local.width + reach, -reach)};
    if (Outside(pass, reachBox, 4)) {
        ++m_stats.culled;
        return;
    }
    TextSystem& system = TextSystem::Default();
    const TextLayout& layout =
        system.Layout(text.text, text.font, text.fontSize, text.alignment, text.lineSpacing, {local.width, local.height});
    if (layout.quads.empty()) return;
    const Rect b = layout.bounds;
    const Vec3 box[4] = {toWorld(b.x, b.y), toWorld(b.x, b.y + b.height), toWorld(b.x + b.width, b.y + b.height),
                         toWorld(b.x + b.width, b.y)};
    if (Outside(pass, box, 4)) {
        ++m_stats.culled;
        return;
    }
    int page = -1;
    TextureRegion region;
    for (const GlyphQuad& q : layout.quads) {
        if (q.page != page) {
            if (q.page < 0 || q.page >= system.AtlasPageCount()) continue;
            page = q.page;
            region = m_textures->GetLasting(system.AtlasPage(page));
        }
        const Rect r = q.rect;
        const Vec3 p[4] = {toWorld(r.x, r.y), toWorld(r.x, r.y + r.height), toWorld(r.x + r.width, r.y + r.height),
                           toWorld(r.x + r.width, r.y)};
        const Rect t = q.uv;
        const Vec2 uv[4] = {region.Map({t.x, t.y}), region.Map({t.x, t.y + t.height}),
                            region.Map({t.x + t.width, t.y + t.height}), region.Map({t.x + t.width, t.y})};
        Quad(pass, depthTest, region, p, uv, text.color);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void GlRenderer::Execute() {
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
    // A frame with a cover over something may copy the scene's layer to the target (or back, as
    // the cover goes): a quad over the whole target, texel for pixel, after the frame's own.
    const bool covered = m_coverCommand > 0 && m_coverCommand < m_commands.size();
    const uint32_t copyQuad = static_cast<uint32_t>(m_vertices.size() / 4);
    if (covered || m_underActive) {
        const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
        const Vertex2D corners[4] = {{0, 0, 0, 0, 0, 255, 255, 255, 255},
                                     {0, h, 0, 0, 1, 255, 255, 255, 255},
                                     {w, h, 0, 1, 1, 255, 255, 255, 255},
                                     {w, 0, 0, 1, 0, 255, 255, 255, 255}};
        m_vertices.insert(m_vertices.end(), corners, corners + 4);
    }
    const uint32_t quads = static_cast<uint32_t>(m_vertices.size() / 4);
    QuadBuffer& buffer = m_quadBuffers[m_quadBuffer];
    if (quads > 0) {
        if (quads > m_indexQuads) {
            uint32_t capacity = std::max<uint32_t>(m_indexQuads * 2, 4096);
            while (capacity < quads) capacity *= 2;
            std::vector<uint32_t> indices(static_cast<size_t>(capacity) * 6);
            for (uint32_t q = 0; q < capacity; ++q) {
                const uint32_t v = q * 4;
                uint32_t* i = &indices[static_cast<size_t>(q) * 6];
                i[0] = v;
                i[1] = v + 1;
                i[2] = v + 2;
                i[3] = v;
                i[4] = v + 2;
                i[5] = v + 3;
            }
            gl::BindVertexArray(buffer.vao);
            gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                           indices.data(), GL_STATIC_DRAW);
            m_indexQuads = capacity;
        }
        const size_t bytes = m_vertices.size() * sizeof(Vertex2D);
        gl::BindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        if (bytes > buffer.bytes) {
            buffer.bytes = std::max(bytes, buffer.bytes * 2);
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.bytes), nullptr, GL_STREAM_DRAW);
        }
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_vertices.data());
    }

    // The frame splits at the canvas that covers the scene when something is drawn under it (and
    // the frame may be drawn in part at all): the part before goes into the scene's own layer.
    const size_t count = m_commands.size();
    const bool under = m_partialRedraw && covered;
    const size_t split = under ? m_coverCommand : count;
    // Depth counts only in a part that tests or writes it (meshes, world sprites, world-space
    // canvases); screen canvases alone leave the depth buffer as it is.
    auto depthIn = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            const Command& cmd = m_commands[i];
            if (cmd.kind == Command::Kind::Mesh || (cmd.kind == Command::Kind::Quads && cmd.depthTest)) return true;
        }
        return false;
    };
    const bool usesDepth = depthIn(0, split);
    const bool coverUsesDepth = depthIn(split, count);
    m_stats.depthCleared = usesDepth || coverUsesDepth;
    for (const Command& cmd : m_commands) {
        if (cmd.kind != Command::Kind::Quads) continue;
        m_stats.texelForPixel += cmd.texelForPixel;
        m_stats.blendedFrames += cmd.blendedArea;
        m_stats.opaqueFrames += cmd.opaqueArea;
    }

    // The layer pays while the scene under a see-through cover keeps still: each frame is then a
    // copy and the cover. Once the scene changes under it (something moves, the frame changes
    // size), a frame would cost more than drawing the scene and the cover straight into the
    // target, as without a layer: that frame and the rest of that cover's frames are drawn so,
    // until nothing is under the cover (the scene hidden for a load). A layer made while the
    // cover fades in is kept up to date under the cover once it hides everything, whatever
    // changes. None is made under a cover that already hides everything (the new scene drawn
    // behind the loading screen): its screen of pixels would stand beside the new scene's
    // textures, the largest memory of a run once the load's pictures are uploaded, so the cover
    // lifts off the new scene drawn whole each frame, as without a layer.
    bool layer = under && !m_underPlain;
    if (layer) {
        const bool entering = !m_underActive;
        if (!entering && (m_underWidth != m_width || m_underHeight != m_height)) m_damage.Invalidate();
        // Entering, the tracker's last frame is the one the target holds.
        const DamageTracker::Result& damage = FindDamage(split);
        const bool still = !damage.full && damage.count == 0;
        if (entering ? !still || m_coverHides : !still && !m_coverHides) {
            m_damage.Invalidate();  // its record is not what the target will hold
            m_underPlain = true;
            FreeUnderLayer();
            layer = false;
        } else {
            EnsureUnderLayer(m_width, m_height);
            m_underActive = true;
            m_stats.underLayer = true;
            // The scene is drawn where a frame without the cover would draw it, into the target
            // (the same pixels as there, by the same way of drawing), which first gets back the
            // scene the layer keeps; what was drawn again goes back into the layer.
            gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
            if (!entering && !damage.full) DrawUnderLayer(buffer.vao, copyQuad);
            DrawCommands(0, split, damage, usesDepth, true, buffer.vao);
            if (entering || damage.full) {
                CopyFrame(m_target, m_underFbo);
            } else {
                for (int r = 0; r < damage.count; ++r) CopyFrame(m_target, m_underFbo, damage.rects[r]);
            }
            // The whole target is now the scene; the cover goes over it.
            gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
            DrawCommands(split, count, WholeFrame(), coverUsesDepth, false, buffer.vao);
        }
    }
    if (!layer) {
        if (!covered) m_underPlain = false;
        // Leaving the layer: the target takes its pixels back and the tracker's record with them
        // (a frame drawn whole anyway needs neither). A frame drawn whole with partial redraw off
        // leaves the layer and its record alone, should the next frame cover the scene again.
        const bool keepLayer = m_underActive && !m_partialRedraw && covered;
        if (m_underActive && !keepLayer) {
            if (m_partialRedraw && !covered && m_underWidth == m_width && m_underHeight == m_height &&
                m_damage.HoldsLastFrame())
                DrawUnderLayer(buffer.vao, copyQuad);
            else
                m_damage.Invalidate();
            FreeUnderLayer();
        }
        const DamageTracker::Result& damage = FindDamage(count, !keepLayer);
        gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
        DrawCommands(0, count, damage, usesDepth || coverUsesDepth, true, buffer.vao);
    }
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::BindSampler(0, 0);
    gl::Disable(GL_SCISSOR_TEST);
    gl::DepthMask(GL_TRUE);
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
    if (quads > 0) m_quadBuffer = (m_quadBuffer + 1) % kQuadBuffers;
    gl::CheckErrors("drawing a frame");
}

void GlRenderer::DrawCommands(size_t first, size_t last, const DamageTracker::Result& damage, bool usesDepth,
                              bool clearFrame, GLuint quadVao) {
    if (first >= last) return;
    const GLbitfield depthBit = usesDepth ? GL_DEPTH_BUFFER_BIT : 0;
    // The frame is opaque: alpha starts at 1 and blending keeps it there, so captures are too. The
    // whole-frame clear is left out when the first camera clears all of it anyway.
    const Command& front = m_commands[first];
    const bool firstCoversAll = front.kind == Command::Kind::Clear && front.clearColor && m_passes[0].x <= 0 &&
                                m_passes[0].y <= 0 && m_passes[0].x + m_passes[0].width >= m_width &&
                                m_passes[0].y + m_passes[0].height >= m_height;
    gl::Enable(GL_SCISSOR_TEST);
    if (clearFrame && !m_frameCleared && !firstCoversAll) {
        gl::DepthMask(GL_TRUE);
        gl::ClearColor(0, 0, 0, 1);
        for (int r = 0; r < damage.count; ++r) {
            const PixelRect& area = damage.rects[r];
            gl::Scissor(area.x, area.y, area.width, area.height);
            gl::Clear(GL_COLOR_BUFFER_BIT | depthBit);
        }
    }
    if (clearFrame) m_frameCleared = true;

    StateCache state;
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthFunc(GL_LEQUAL);
    gl::CullFace(GL_BACK);
    gl::ActiveTexture(GL_TEXTURE0);

    GLuint program = 0, texture = 0, sampler = 0;
    gl::BindSampler(0, 0);
    bool quadMatrixSet = false, meshMatrixSet = false;
    // The commands once for each damaged rectangle, scissored to it (the rectangles never
    // overlap); batches with no quad over it are left out.
    int currentPass = -1;
    uint32_t meshOrdinal = 0;  // of the mesh commands, as FindDamage recorded them
    const size_t commandCount = last - first;
    for (size_t k = 0; k < commandCount * static_cast<size_t>(damage.count); ++k) {
        const PixelRect& area = damage.rects[k / commandCount];
        const Command& cmd = m_commands[first + k % commandCount];
        if (k % commandCount == 0) currentPass = -1, meshOrdinal = 0;
        const Pass& pass = m_passes[static_cast<size_t>(cmd.pass)];
        if (!damage.full && cmd.kind == Command::Kind::Quads && !m_damage.AnyQuadIn(cmd.firstQuad, cmd.quadCount, area))
            continue;
        if (cmd.kind == Command::Kind::Mesh && !damage.full && !m_damage.MeshIn(meshOrdinal++, area)) continue;
        if (cmd.pass != currentPass) {
            currentPass = cmd.pass;
            gl::Viewport(pass.x, pass.y, pass.width, pass.height);
            const int x0 = std::max(pass.x, area.x), y0 = std::max(pass.y, area.y);
            const int x1 = std::min(pass.x + pass.width, area.x + area.width);
            const int y1 = std::min(pass.y + pass.height, area.y + area.height);
            gl::Scissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
            quadMatrixSet = meshMatrixSet = false;
        }
        switch (cmd.kind) {
            case Command::Kind::Clear: {
                state.DepthWrite(true);
                if (cmd.clearColor) {
                    const Color c = cmd.background;
                    gl::ClearColor(c.r, c.g, c.b, 1);
                    gl::Clear(GL_COLOR_BUFFER_BIT | depthBit);
                } else if (usesDepth) {
                    gl::Clear(GL_DEPTH_BUFFER_BIT);
                }
                break;
            }
            case Command::Kind::Quads: {
                if (program != m_quadProgram.id()) {
                    program = m_quadProgram.id();
                    gl::UseProgram(program);
                    gl::BindVertexArray(quadVao);
                    quadMatrixSet = false;
                }
                if (!quadMatrixSet) {
                    gl::UniformMatrix4fv(m_quadViewProjection, 1, GL_FALSE, &pass.viewProjection.m[0][0]);
                    quadMatrixSet = true;
                }
                state.Set(GL_CULL_FACE, state.cull, false);
                state.Set(GL_BLEND, state.blend, cmd.blend);
                state.Set(GL_DEPTH_TEST, state.depthTest, cmd.depthTest);
                state.DepthWrite(false);
                if (texture != cmd.texture) {
                    texture = cmd.texture;
                    gl::BindTexture(GL_TEXTURE_2D, texture);
                }
                if (const GLuint want = cmd.texelForPixel ? m_nearestSampler : 0; sampler != want) {
                    sampler = want;
                    gl::BindSampler(0, sampler);
                }
                gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.quadCount * 6), GL_UNSIGNED_INT,
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstQuad) * 6 * sizeof(uint32_t)));
                ++m_stats.drawCalls;
                break;
            }
            case Command::Kind::Mesh: {
                const MeshDraw& d = m_meshDraws[static_cast<size_t>(cmd.mesh)];
                if (program != m_meshProgram.id()) {
                    program = m_meshProgram.id();
                    gl::UseProgram(program);
                    meshMatrixSet = false;
                }
                if (!meshMatrixSet) {
                    gl::UniformMatrix4fv(m_meshViewProjection, 1, GL_FALSE, &pass.viewProjection.m[0][0]);
                    meshMatrixSet = true;
                }
                gl::UniformMatrix4fv(m_meshModel, 1, GL_FALSE, &d.model.m[0][0]);
                gl::UniformMatrix3fv(m_meshNormalMatrix, 1, GL_FALSE, d.normalMatrix);
                gl::Uniform4f(m_meshColor, d.color.r, d.color.g, d.color.b, d.color.a);
                state.Set(GL_CULL_FACE, state.cull, true);
                state.Set(GL_BLEND, state.blend, d.blend);
                state.FrontFace(d.clockwise);
                state.Set(GL_DEPTH_TEST, state.depthTest, true);
                state.DepthWrite(!d.transparent);
                if (texture != d.texture) {
                    texture = d.texture;
                    gl::BindTexture(GL_TEXTURE_2D, texture);
                }
                if (sampler != 0) {
                    sampler = 0;
                    gl::BindSampler(0, 0);
                }
                gl::BindVertexArray(d.gpu->vao);
                gl::DrawElements(GL_TRIANGLES, d.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
                // The next quad batch binds its own vertex array again.
                program = 0;
                ++m_stats.drawCalls;
                break;
            }
        }
    }
}

const DamageTracker::Result& GlRenderer::WholeFrame() {
    m_wholeFrame = {};
    m_wholeFrame.count = 1;
    m_wholeFrame.rects[0] = {0, 0, m_width, m_height};
    m_wholeFrame.pixels = int64_t{m_width} * m_height;
    return m_wholeFrame;
}

const DamageTracker::Result& GlRenderer::FindDamage(size_t end, bool record) {
    if (!record) {
        WholeFrame();
        m_stats.fullRedraw = true;
        m_stats.damageRects = 1;
        m_stats.damagedPixels = m_wholeFrame.pixels;
        m_stats.damageBounds = m_wholeFrame.rects[0];
        return m_wholeFrame;
    }
    // A headless window's own framebuffer is an offscreen surface that showing leaves as it is;
    // a window's frames go to our framebuffer, which keeps them, and so does the scene's layer.
    // Other targets are drawn whole.
    const bool persists = m_underActive || m_target != 0 || m_window.headless();
    m_damage.BeginFrame(m_width, m_height, persists, m_partialRedraw);
    for (const Pass& p : m_passes) {
        DamageTracker::PassState s;
        s.x = p.x;
        s.y = p.y;
        s.width = p.width;
        s.height = p.height;
        std::memcpy(s.viewProjection, &p.viewProjection.m[0][0], sizeof s.viewProjection);
        m_damage.AddPass(s);
    }
    for (size_t c = 0; c < end; ++c) {
        const Command& cmd = m_commands[c];
        if (cmd.kind == Command::Kind::Clear) {
            m_damage.AddClear(cmd.pass, cmd.clearColor, cmd.background.r, cmd.background.g, cmd.background.b);
        } else if (cmd.kind == Command::Kind::Mesh) {
            // Everything the mesh program and state take from the draw.
            const MeshDraw& d = m_meshDraws[static_cast<size_t>(cmd.mesh)];
            DamageTracker::MeshState m;
            m.vertices = d.gpu->version;
            m.pass = cmd.pass;
            m.texture = d.texture;
            m.flags = (d.blend ? 1u : 0u) | (d.transparent ? 2u : 0u) | (d.clockwise ? 4u : 0u);
            std::memcpy(m.model, &d.model.m[0][0], sizeof m.model);
            std::memcpy(m.normalMatrix, d.normalMatrix, sizeof m.normalMatrix);
            m.rgba[0] = d.color.r;
            m.rgba[1] = d.color.g;
            m.rgba[2] = d.color.b;
            m.rgba[3] = d.color.a;
            // No box to go by: the mesh may reach anywhere in its view.
            const Bounds& b = d.gpu->bounds;
            const float inf = std::numeric_limits<float>::infinity();
            for (int i = 0; i < 3; ++i) {
                m.min[i] = b.Empty() ? -inf : b.min[i];
                m.max[i] = b.Empty() ? inf : b.max[i];
            }
            m_damage.AddMesh(m);
        } else {
            DamageTracker::QuadState q;
            q.texture = cmd.texture;
            q.pass = cmd.pass;
            q.flags = (cmd.blend ? 1u : 0u) | (cmd.texelForPixel ? 2u : 0u) | (cmd.depthTest ? 4u : 0u);
            for (uint32_t i = cmd.firstQuad; i < cmd.firstQuad + cmd.quadCount; ++i) {
                const Vertex2D* v = &m_vertices[static_cast<size_t>(i) * 4];
                for (int k = 0; k < 4; ++k) {
                    q.x[k] = v[k].x;
                    q.y[k] = v[k].y;
                    q.z[k] = v[k].z;
                    q.u[k] = v[k].u;
                    q.v[k] = v[k].v;
                    q.rgba[k * 4 + 0] = v[k].r;
                    q.rgba[k * 4 + 1] = v[k].g;
                    q.rgba[k * 4 + 2] = v[k].b;
                    q.rgba[k * 4 + 3] = v[k].a;
                }
                m_damage.AddQuad(q);
            }
        }
    }
    const DamageTracker::Result& damage = m_damage.Finish(m_textures->changes(), m_textures->changesOverflowed());
    m_textures->ClearChanges();
    m_stats.fullRedraw = damage.full;
    m_stats.damageRects = damage.count;
    m_stats.damagedPixels = damage.pixels;
    m_stats.damageBounds = {};
    for (int r = 0; r < damage.count; ++r) m_stats.damageBounds = m_stats.damageBounds.Union(damage.rects[r]);
    return damage;
}

void GlRenderer::EnsureUnderLayer(int width, int height) {
    const bool made = !m_underFbo;
    if (made) {
        gl::GenFramebuffers(1, &m_underFbo);
        gl::GenTextures(1, &m_underColor);
    }
    const bool resized = width != m_underWidth || height != m_underHeight;
    const bool fresh = made || resized;
    if (fresh) {
        // A texture, so that the copy to the target is a quad drawn texel for pixel as the
        // frame's own pictures are (the driver has that way of drawing ready).
        m_underWidth = width;
        m_underHeight = height;
        gl::BindTexture(GL_TEXTURE_2D, m_underColor);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl::BindTexture(GL_TEXTURE_2D, 0);
    }
    if (made) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, m_underFbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_underColor, 0);
    }
    if (fresh) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, m_underFbo);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            LogError("The scene's " + std::to_string(width) + " x " + std::to_string(height) + " layer is not complete");
    }
}

void GlRenderer::FreeUnderLayer() {
    if (m_underFbo) gl::DeleteFramebuffers(1, &m_underFbo);
    if (m_underColor) gl::DeleteTextures(1, &m_underColor);
    m_underFreed |= m_underFbo != 0;
    m_underFbo = m_underColor = 0;
    m_underWidth = m_underHeight = 0;
    m_underActive = false;
}

void GlRenderer::DrawUnderLayer(GLuint quadVao, uint32_t quad) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Viewport(0, 0, m_width, m_height);
    gl::UseProgram(m_quadProgram.id());
    const Mat4 pixels = Mat4::Ortho(0, static_cast<float>(m_width), 0, static_cast<float>(m_height), -1, 1);
    gl::UniformMatrix4fv(m_quadViewProjection, 1, GL_FALSE, &pixels.m[0][0]);
    gl::BindVertexArray(quadVao);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, m_underColor);
    gl::BindSampler(0, m_nearestSampler);
    gl::DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(quad) * 6 * sizeof(uint32_t)));
    gl::BindSampler(0, 0);
    ++m_stats.drawCalls;
}

void GlRenderer::CopyFrame(GLuint from, GLuint to, std::optional<PixelRect> part) const {
    const PixelRect r = part ? *part : PixelRect{0, 0, m_width, m_height};
    // The blit is scissored like any draw.
    gl::Disable(GL_SCISSOR_TEST);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    gl::BlitFramebuffer(r.x, r.y, r.x + r.width, r.y + r.height, r.x, r.y, r.x + r.width, r.y + r.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl::BindFramebuffer(GL_FRAMEBUFFER, to);
}

void GlRenderer::EndFrame() {
    const PixelSize out = m_window.drawableSize();
    if (m_target != 0 && out.width > 0 && out.height > 0) {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool same = out.width == m_width && out.height == m_height;
        gl::BlitFramebuffer(0, 0, m_width, m_height, 0, 0, out.width, out.height, GL_COLOR_BUFFER_BIT,
                            same ? GL_NEAREST : GL_LINEAR);
    }
    m_window.Swap();
    WaitForFramesInFlight();
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
    gl::CheckErrors("showing a frame");

    // The textures of a scene hidden for a load leave before the new scene's go up (those both
    // scenes show are uploaded again with the new one's).
    if (m_hiddenSince) {
        const int64_t before = m_textures->textureBytes();
        m_textures->ReleaseUnusedSince(*m_hiddenSince);
        if (m_textures->textureBytes() < before || m_underFreed) CycleDriverFrames();
#if defined(__GLIBC__)
        // The scene's layer (a screen of pixels) went back to the heap, where it would stay resident beside the load's pictures until reused: it is
        // handed back to the system before they come.
        if (m_underFreed) malloc_trim(0);
#endif
    }
    m_underFreed = false;
    m_textures->EndFrame();
    // Meshes not drawn for a while are dropped with their buffers.
    auto sweep = [this](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            GpuMesh& g = it->second;
            if (m_frame - g.usedFrame > 120 || g.mesh.expired()) {
                FreeMesh(g);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(m_meshes);
    sweep(m_deformed);
}

// A software driver (llvmpipe) holds on to the textures the frames it rasterized drew from until it
// takes those frames' bins again for new ones, a few frames later; frames that draw little (the
// loading screen's) take them slowly, so the hidden scene's textures, deleted, would stand beside
// the next scene's until after the switch. A few tiny clears into a framebuffer of its own, each
// finished, move the driver through them now. Loading frames only, as it waits for the driver.
void GlRenderer::CycleDriverFrames() {
    if (!m_cycleFbo) {
        MakePixelFramebuffer(m_cycleBuffer, m_cycleFbo);
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, m_cycleFbo);
    }
    // More than the frames llvmpipe keeps binned at once.
    constexpr int kDriverFrames = 4;
    for (int i = 0; i < kDriverFrames; ++i) {
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::Finish();
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
}

void GlRenderer::Prepare(const std::shared_ptr<Picture>& picture, bool ownTexture) {
    m_textures->Get(picture, ownTexture);
}

void GlRenderer::PrepareGlyphPages() {
    TextSystem& system = TextSystem::Default();
    for (int page = 0; page < system.AtlasPageCount(); ++page) m_textures->GetLasting(system.AtlasPage(page));
}

void GlRenderer::WaitForFramesInFlight() {
    if (m_fenceCount == kFramesInFlight) {
        // Flushed when it was made, so the wait needs no flush of its own.
        constexpr GLuint64 kSecond = 1000000000ull;
        while (gl::ClientWaitSync(m_fences[0], 0, kSecond) == GL_TIMEOUT_EXPIRED) {
        }
        gl::DeleteSync(m_fences[0]);
        std::move(m_fences + 1, m_fences + m_fenceCount, m_fences);
        --m_fenceCount;
    }
    m_fences[m_fenceCount++] = gl::FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl::ClientWaitSync(m_fences[m_fenceCount - 1], GL_SYNC_FLUSH_COMMANDS_BIT, 0);
}

bool GlRenderer::ReadPixels(PixelRect rect, Picture& out) {
    if (!m_drawn || rect.Empty() || rect.x < 0 || rect.y < 0 || rect.x + rect.width > m_width ||
        rect.y + rect.height > m_height || out.width() != rect.width || out.height() != rect.height)
        return false;
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, m_target);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    auto data = out.MutableData();
    if (out.format() == PixelFormat::RGBA8) {
        gl::ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    } else {
        // RGBA is the one read format every GL and GLES context has; the alpha is dropped here.
        std::vector<uint8_t> rgba(static_cast<size_t>(rect.width) * rect.height * 4);
        gl::ReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (size_t i = 0, n = static_cast<size_t>(rect.width) * rect.height; i < n; ++i)
            std::memcpy(&data[i * 3], &rgba[i * 4], 3);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, m_target);
    gl::CheckErrors("reading the frame");
    return true;
}

}  // namespace eng
