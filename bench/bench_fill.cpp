// What one full-screen textured quad costs the GL driver at 1920 x 1080, under each way of drawing
// it: the target (the window's own framebuffer, or a framebuffer of our own with or without a depth
// buffer), how the picture was uploaded (RGBA or BGRA bytes), the fragment shader (the picture
// times the vertex colour as the renderer draws, the picture alone, times a uniform), blending on
// or off, nearest or linear filtering, and the quad's scale and placement (1:1 on whole pixels,
// minified from a 2520 x 1440 room picture, half a pixel off).
//
// A software driver has fast paths for some of these (whole rectangles, plain texture copies);
// whether a row takes one shows by running this twice, once with the fast path switched off (for
// Mesa's llvmpipe: LP_PERF=no_rast_linear; its no_linear samples every texture unfiltered
// instead, which changes the picture) and comparing each row's msPerQuad.
//
// Each iteration clears the frame, draws one quad over all of it and waits for them (glFinish); the
// "clear" row times the clear alone.
// WR_FILL_WINDOW_DEPTH=0 asks for a window without a depth buffer.
#include <SDL.h>
#include <sys/resource.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_api.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_window.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// A driver may leave out what an opaque quad over a whole tile hides when there is no depth buffer
// (the window without one, "fbo"), so there opaque rows time less than 8 quads' work.
constexpr int kQuads = 8;

enum class Target { Window, FboDepth, Fbo, FboTextureBgra };
enum class Upload { Rgba, Bgra };
enum class Shade { TexTimesColor, Tex, TexTimesUniform };
enum class Geometry { OneToOne, Minified, HalfPixelOff, None };

struct Config {
    const char* name;
    Target target = Target::Window;
    Upload upload = Upload::Rgba;
    Shade shade = Shade::TexTimesColor;
    bool blend = false;
    bool linear = true;
    Geometry geometry = Geometry::OneToOne;
    bool seeThrough = false;  // the picture has see-through pixels (what blending is for)
    bool depthTest = false;   // on a target with a depth buffer: test (always passing) without writing
};

const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

const char* FragmentSource(Shade shade) {
    switch (shade) {
        case Shade::Tex:
            return "in vec2 vUv;\nin vec4 vColor;\nuniform sampler2D uTexture;\nout vec4 fragColor;\n"
                   "void main() { fragColor = texture(uTexture, vUv); }\n";
        case Shade::TexTimesUniform:
            return "in vec2 vUv;\nin vec4 vColor;\nuniform sampler2D uTexture;\nuniform vec4 uColor;\nout vec4 fragColor;\n"
                   "void main() { fragColor = texture(uTexture, vUv) * uColor; }\n";
        case Shade::TexTimesColor:
        default:
            return "in vec2 vUv;\nin vec4 vColor;\nuniform sampler2D uTexture;\nout vec4 fragColor;\n"
                   "void main() { fragColor = texture(uTexture, vUv) * vColor; }\n";
    }
}

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

eng::GlWindow* Window() {
    static std::unique_ptr<eng::GlWindow> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const char* depth = std::getenv("WR_FILL_WINDOW_DEPTH");
        eng::WindowOptions options{kWidth, kHeight, true};
        if (depth) options.depthBits = std::atoi(depth);
        std::string error;
        auto w = eng::GlWindow::Create(options, error);
        if (!w) std::fprintf(stderr, "bench_fill: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

std::vector<uint8_t> PicturePixels(int w, int h, bool seeThrough, bool bgra) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const uint8_t r = uint8_t(150 + x / 24), g = uint8_t(200 - y / 10), b = uint8_t(220 - (x + y) / 40);
            p[0] = bgra ? b : r;
            p[1] = g;
            p[2] = bgra ? r : b;
            p[3] = seeThrough && ((x / 64 + y / 64) % 3 == 0) ? 0 : 255;
        }
    return px;
}

// Runs `step` once in each of the benchmark's iterations; the wall seconds they took in all, and
// how many there were.
struct Timing {
    double seconds = 0;
    int count = 0;
};
Timing TimeEach(benchmark::State& state, const std::function<void()>& step) {
    Timing t;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++t.count;
    }
    return t;
}

void BM_FullScreenQuad(benchmark::State& state, Config c) {
    eng::GlWindow* window = Window();
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    namespace gl = eng::gl;
    std::string error;
    eng::GlProgram program;
    if (!program.Build(eng::ShaderDialect::Desktop330, kVertex, FragmentSource(c.shade), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int tw = c.geometry == Geometry::Minified ? 2520 : kWidth;
    const int th = c.geometry == Geometry::Minified ? 1440 : kHeight;
    const bool bgra = c.upload == Upload::Bgra;
    const std::vector<uint8_t> pixels = PicturePixels(tw, th, c.seeThrough, bgra);
    GLuint texture = 0;
    gl::GenTextures(1, &texture);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    const GLint filter = c.linear ? GL_LINEAR : GL_NEAREST;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, bgra ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    GLuint fbo = 0, color = 0, depth = 0, colorTexture = 0;
    if (c.target != Target::Window) {
        gl::GenFramebuffers(1, &fbo);
        gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (c.target == Target::FboTextureBgra) {
            gl::GenTextures(1, &colorTexture);
            gl::BindTexture(GL_TEXTURE_2D, colorTexture);
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
            gl::BindTexture(GL_TEXTURE_2D, texture);
        } else {
            gl::GenRenderbuffers(1, &color);
            gl::BindRenderbuffer(GL_RENDERBUFFER, color);
            gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        }
        if (c.target == Target::FboDepth) {
            gl::GenRenderbuffers(1, &depth);
            gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
            gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
            gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            state.SkipWithError("framebuffer not complete");
            return;
        }
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The quad's corners in clip space and its texture coordinates.
    float x0 = -1, y0 = -1, x1 = 1, y1 = 1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (c.geometry == Geometry::HalfPixelOff) {
        x0 += 1.0f / kWidth;
        x1 += 1.0f / kWidth;
        y0 += 1.0f / kHeight;
        y1 += 1.0f / kHeight;
    }
    const Vertex one[4] = {{x0, y0, u0, v0, 255, 255, 255, 255},
                           {x0, y1, u0, v1, 255, 255, 255, 255},
                           {x1, y1, u1, v1, 255, 255, 255, 255},
                           {x1, y0, u1, v0, 255, 255, 255, 255}};
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < kQuads; ++q) {
        vertices.insert(vertices.end(), one, one + 4);
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + i);
    }
    GLuint vao = 0, vbo = 0, ibo = 0;
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::GenBuffers(1, &ibo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));

    gl::UseProgram(program.id());
    gl::Uniform1i(program.Uniform("uTexture"), 0);
    if (c.shade == Shade::TexTimesUniform) gl::Uniform4f(program.Uniform("uColor"), 1, 1, 1, 1);
    gl::Viewport(0, 0, kWidth, kHeight);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    if (c.depthTest) {
        gl::Enable(GL_DEPTH_TEST);
        gl::DepthFunc(GL_ALWAYS);
    } else {
        gl::Disable(GL_DEPTH_TEST);
    }
    if (c.blend) {
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        gl::Disable(GL_BLEND);
    }
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    auto frame = [&] {
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        if (c.geometry != Geometry::None) gl::DrawElements(GL_TRIANGLES, kQuads * 6, GL_UNSIGNED_INT, nullptr);
        gl::Finish();
    };
    frame();  // the driver compiles this state's shader variant here
    // The driver's threads' processor time as well as the wall time: on a busy machine the wall
    // time of a threaded software driver says more about the other processes than about the row.
    auto processorSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double processorStart = processorSeconds();
    const auto [seconds, frames] = TimeEach(state, frame);
    state.counters["msPerQuad"] = frames ? seconds * 1000 / frames / kQuads : 0;
    state.counters["cpuMsPerQuad"] = frames ? (processorSeconds() - processorStart) * 1000 / frames / kQuads : 0;
    gl::CheckErrors("bench_fill");

    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::DeleteVertexArrays(1, &vao);
    gl::DeleteBuffers(1, &vbo);
    gl::DeleteBuffers(1, &ibo);
    gl::DeleteTextures(1, &texture);
    if (colorTexture) gl::DeleteTextures(1, &colorTexture);
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (color) gl::DeleteRenderbuffers(1, &color);
    if (depth) gl::DeleteRenderbuffers(1, &depth);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
}

// A whole frame copied 1:1 from a framebuffer of our own (a colour renderbuffer) to the window by a
// blit, as the renderer copies the scene kept under a fading cover; the "copy" rows above are the
// same copy drawn as a texel-for-pixel quad from a texture. Each iteration is one blit, finished.
void BM_FullScreenBlit(benchmark::State& state) {
    eng::GlWindow* window = Window();
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    namespace gl = eng::gl;
    GLuint fbo = 0, color = 0;
    gl::GenFramebuffers(1, &fbo);
    gl::GenRenderbuffers(1, &color);
    gl::BindRenderbuffer(GL_RENDERBUFFER, color);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    gl::Disable(GL_SCISSOR_TEST);
    gl::ClearColor(0.4f, 0.6f, 0.2f, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT);
    auto copy = [&] {
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::Finish();
    };
    copy();
    const auto [seconds, frames] = TimeEach(state, copy);
    state.counters["msPerCopy"] = frames ? seconds * 1000 / frames : 0;
    gl::CheckErrors("bench_fill");
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::DeleteFramebuffers(1, &fbo);
    gl::DeleteRenderbuffers(1, &color);
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each row changes one thing from the renderer's way of drawing a full-screen picture (the first
// row) or from the plainest copy (the "copy" rows).
const Config kConfigs[] = {
    {"clear", Target::Window, Upload::Rgba, Shade::TexTimesColor, false, true, Geometry::None},
    {"clear/fbo", Target::Fbo, Upload::Rgba, Shade::TexTimesColor, false, true, Geometry::None},
    {"clear/fboDepth", Target::FboDepth, Upload::Rgba, Shade::TexTimesColor, false, true, Geometry::None},
    {"renderer/window"},
    {"renderer/window_blend", Target::Window, Upload::Rgba, Shade::TexTimesColor, true},
    {"renderer/window_blend_seeThrough", Target::Window, Upload::Rgba, Shade::TexTimesColor, true, true, Geometry::OneToOne, true},
    {"renderer/window_minified", Target::Window, Upload::Rgba, Shade::TexTimesColor, false, true, Geometry::Minified},
    {"renderer/window_nearest", Target::Window, Upload::Rgba, Shade::TexTimesColor, false, false},
    {"renderer/window_blend_nearest", Target::Window, Upload::Rgba, Shade::TexTimesColor, true, false},
    {"renderer/window_bgra", Target::Window, Upload::Bgra},
    {"renderer/window_bgra_blend_seeThrough", Target::Window, Upload::Bgra, Shade::TexTimesColor, true, true, Geometry::OneToOne, true},
    {"renderer/window_bgra_minified", Target::Window, Upload::Bgra, Shade::TexTimesColor, false, true, Geometry::Minified},
    {"renderer/window_bgra_blend_minified", Target::Window, Upload::Bgra, Shade::TexTimesColor, true, true, Geometry::Minified},
    {"renderer/window_depthTest", Target::Window, Upload::Rgba, Shade::TexTimesColor, false, true, Geometry::OneToOne, false, true},
    {"renderer/fboDepth", Target::FboDepth},
    {"renderer/fbo", Target::Fbo},
    {"renderer/fboTextureBgra", Target::FboTextureBgra},
    {"renderer/fboTextureBgra_bgra", Target::FboTextureBgra, Upload::Bgra},
    {"renderer/fbo_bgra", Target::Fbo, Upload::Bgra},
    {"copy/window_bgra_tex_nearest", Target::Window, Upload::Bgra, Shade::Tex, false, false},
    {"copy/window_bgra_tex", Target::Window, Upload::Bgra, Shade::Tex},
    {"copy/window_rgba_tex_nearest", Target::Window, Upload::Rgba, Shade::Tex, false, false},
    {"copy/window_bgra_uniform", Target::Window, Upload::Bgra, Shade::TexTimesUniform},
    {"copy/window_bgra_color_nearest", Target::Window, Upload::Bgra, Shade::TexTimesColor, false, false},
    {"copy/window_bgra_tex_halfPixel", Target::Window, Upload::Bgra, Shade::Tex, false, true, Geometry::HalfPixelOff},
    {"copy/fbo_bgra_tex_nearest", Target::Fbo, Upload::Bgra, Shade::Tex, false, false},
    {"copy/fboTextureBgra_bgra_tex_nearest", Target::FboTextureBgra, Upload::Bgra, Shade::Tex, false, false},
    {"copy/fboTextureBgra_bgra_blend", Target::FboTextureBgra, Upload::Bgra, Shade::TexTimesColor, true},
};

[[maybe_unused]] const bool kRegistered = [] {
    for (const Config& c : kConfigs)
        benchmark::RegisterBenchmark((std::string("BM_FullScreenQuad/") + c.name).c_str(), BM_FullScreenQuad, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

}  // namespace
