/*
 * Gives the content tests their common ground: reflected component types, throw-away content
 * folders, a log recorder and a fresh engine run. The types are registered once, while the
 * program's statics are set up, so that JSON read later can name them. Files written under a
 * TempContent root are found by loads once that root is passed to a Sandbox. The log sink and the
 * content roots are global, and each helper clears what it set when it is destroyed.
 */
#include "tests/engine/assets/assets_test_support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/assets/assets_module.h"
#include "engine/assets/content.h"
#include "engine/assets/prefab.h"
#include "engine/core/frame_loop.h"
#include "engine/core/registry.h"
#include "engine/render/png_codec.h"

namespace assets_test {

namespace fs = std::filesystem;

namespace {
// The quoted names are the keys a scene or prefab file uses, so a field left out here would be
// reported as an unknown field when a file sets it.
const bool registered = [] {
    using namespace eng;
    Registry::DeclareEnum<Mood>({{"Calm", 0}, {"Happy", 1}, {"Cross", 2}});
    Registry::Declare<BaseKinds>("BaseKinds").Field("baseValue", &BaseKinds::baseValue);
    Registry::Declare<FieldKinds>("FieldKinds")
        .Base<BaseKinds>()
        .Field("speed", &FieldKinds::speed)
        .Field("count", &FieldKinds::count)
        .Field("flag", &FieldKinds::flag)
        .Field("label", &FieldKinds::label)
        .Field("offset", &FieldKinds::offset)
        .Field("axis", &FieldKinds::axis)
        .Field("tint", &FieldKinds::tint)
        .Field("shade", &FieldKinds::shade)
        .Field("mood", &FieldKinds::mood)
        .Field("moodByNumber", &FieldKinds::moodByNumber)
        .Field("target", &FieldKinds::target)
        .Field("peer", &FieldKinds::peer)
        .Field("items", &FieldKinds::items)
        .Field("sprite", &FieldKinds::sprite)
        .Field("frames", &FieldKinds::frames)
        .Field("clip", &FieldKinds::clip)
        .Field("prefab", &FieldKinds::prefab);
    return true;
}();
}  // namespace

fs::path FixtureRoot() { return fs::path(WR_SOURCE_DIR) / "tests/fixtures/assets"; }

TempContent::TempContent() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for several folders within one process.
    m_root = fs::temp_directory_path() /
             ("wr_assets_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
    // A process id can come round again, so leftovers of an earlier run under the same name are
    // cleared first.
    fs::remove_all(m_root);
    fs::create_directories(m_root);
}

TempContent::~TempContent() {
    std::error_code ec;
    // The error_code overload is used because an exception leaving a destructor would end the
    // program.
    fs::remove_all(m_root, ec);
}

void TempContent::Write(const std::string& relative, std::string_view bytes) const {
    fs::path p = m_root / relative;
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // when Write returns. An existing file is replaced.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempContent::WritePng(const std::string& relative, int width, int height, eng::Color32 colour) const {
    fs::path p = m_root / relative;
    fs::create_directories(p.parent_path());
    eng::Picture pic(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pic.SetPixel32(x, y, colour);
    eng::SavePng(pic, p);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so captures must not overlap: the destructor removes
    // the sink and does not bring back an earlier one.
    eng::SetLogSink([this](eng::LogLevel, std::string_view text) { m_lines.emplace_back(text); });
}

LogCapture::~LogCapture() { eng::SetLogSink({}); }

int LogCapture::Count(std::initializer_list<std::string_view> pieces) const {
    int n = 0;
    for (auto& l : m_lines) {
        bool all = true;
        // The pieces may stand in any order, and a line counts once however often a piece occurs
        // in it.
        for (auto p : pieces) all = all && l.find(p) != std::string::npos;
        if (all) ++n;
    }
    return n;
}

std::string LogCapture::Joined() const {
    std::string s;
    for (auto& l : m_lines) s += l + "\n";
    return s;
}

Sandbox::Sandbox(std::vector<fs::path> roots) {
    eng::FrameLoop::StartRun(1);
    eng::AssetsModule::Install();
    eng::Content::SetRoots(std::move(roots));
}

Sandbox::~Sandbox() {
    eng::FrameLoop::EndRun();
    eng::Content::SetRoots({});
}

}  // namespace assets_test
