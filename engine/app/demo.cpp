/*
 * Plays the parts of a demo file one after another, each through its own RunApp call in this
 * process, and reports how they went. RunDemo checks the whole file with LoadDemoPlan before
 * PlayDemo hands each part to PlayPart, which writes the joined steps to a temporary script and
 * builds a command line for the run. A PartWatcher lives around that call: its trace sink notes
 * scenes, problems and the pictures that are wanted, and its frame hooks take those pictures
 * between frames. Watcher and PlayPart fill the same DemoPartResult, from which the table and the
 * exit status are made.
 */
#include "engine/app/demo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/render/screen_capture.h"
#include "engine/time/clock.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr int kProblemsShown = 5;
constexpr double kPassedThrough = 0.1;  // game seconds

// `error` is written only on failure, so a caller that tests it must pass it in empty. A null
// result alone proves nothing, since a file holding just `null` parses to the same value.
Json ReadJsonFile(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return Json();
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The last argument turns exceptions off; malformed text then comes back as a discarded value.
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        error = file.string() + ": not valid JSON";
        return Json();
    }
    return j;
}

// True when the record has every one of the given fields with an equal value; its other fields are
// ignored. {"type":"scene","event":"loaded"} thus matches the loading of any scene. Empty fields
// would match every record, which is why LoadDemoPlan refuses them.
bool Matches(const Json& record, const Json& fields) {
    for (auto& [k, v] : fields.items()) {
        auto it = record.find(k);
        if (it == record.end() || *it != v) return false;
    }
    return true;
}

// Lower-case letters, digits and dashes, for picture file names.
std::string Slug(const std::string& s) {
    // Each run of other characters becomes one dash, with none at either end: "Main Hall (2)"
    // gives "main-hall-2".
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A name without a single letter or digit would otherwise leave an empty piece in the file
    // name.
    return out.empty() ? "part" : out;
}

// Padding keeps the pictures in playing order when sorted by name, up to 99; 100 simply gets three
// digits.
std::string TwoDigits(size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void Print(std::FILE* out, const char* format, auto... args) {
    if (out) std::fprintf(out, format, args...);
}

// What one part's run shows as it goes: its scenes, its tasks, its failure; it takes the pictures.
class PartWatcher {
public:
    // Plan, settings and result are held by reference and must outlive the watcher. The sink
    // captures `this`, so the watcher must stay where it was built, and the destructor has to
    // remove the sink before the object is gone.
    PartWatcher(const DemoPlan& plan, const DemoSettings& settings, size_t index, DemoPartResult& result)
        : m_plan(plan), m_settings(settings), m_index(index), m_result(result) {
        m_start = std::chrono::steady_clock::now();
        m_sink = Trace::AddSink([this](const Json& r) { See(r); });
    }
    ~PartWatcher() { Trace::RemoveSink(m_sink); }

    // After every frame: the pictures that frame earned, then the game's clock.
    void AfterFrame() {
        // The clock is read first because the due test below needs this frame's time. A scene
        // loaded at 10 s with a delay of 1.2 is pictured in the first frame that reaches 11.2 s,
        // and the epsilon lets a time that falls a hair short count.
        m_gameTime = Time::time();
        if (m_shootNow) Picture(Slug(*m_shootNow));
        m_shootNow.reset();
        if (m_taskShot) Picture("task");
        m_taskShot = false;
        if (m_due && m_gameTime + kTimeEpsilon >= m_due->at) {
            Picture(Slug(m_due->scene));
            m_due.reset();
        }
    }

    // The run's last frame is done: the last scene is left, and its picture taken if it was not yet.
    void AtEnd() {
        // Clears both the due picture and the current scene, so a second call adds nothing.
        if (m_due && Shown(m_gameTime)) Picture(Slug(m_due->scene));
        m_due.reset();
        LeaveScene(m_gameTime);
    }

    // The run is over.
    void Finish() {
        // Repeats the closing work for a run that returned without calling its atEnd hook.
        AtEnd();
        m_result.gameSeconds = m_gameTime;
        m_result.wallSeconds = WallNow();
    }

private:
    struct DueShot {
        std::string scene;
        double at = 0;
    };

    double WallNow() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    // Called for trace records while a frame is still being made, so it only sets marks and leaves
    // the pictures to AfterFrame. Scene times come from the record's own "t", as m_gameTime still
    // holds the time of the frame before.
    void See(const Json& r) {
        const std::string type = r.value("type", "");
        if (type == "scene") {
            const std::string event = r.value("event", "");
            const double t = r.value("t", 0.0);
            if (event == "load_start") {
                // A scene left before its picture was due still shows in the frame being finished;
                // the sink cannot read pixels in the middle of a frame, so it is taken after it.
                if (m_due && Shown(t)) m_shootNow = m_due->scene;
                m_due.reset();
                LeaveScene(t);
            } else if (event == "loaded") {
                m_scene = r.value("name", "");
                m_sceneGame = t;
                m_sceneWall = WallNow();
                m_inScene = true;
                m_due = DueShot{m_scene, t + m_plan.sceneShotDelay};
            }
        } else if (type == "script") {
            // Every record of type "script" is taken as a failure. PlayPart keeps this text and
            // falls back to the bare exit status only when it is empty.
            m_result.error = "step " + r["step"].dump() + ": " + r.value("error", "");
        } else if (type == "log" && r.value("level", "info") != "info") {
            // Problems one to five are printed, the sixth prints the closing note, and later ones
            // are only counted, so the table still shows the full number.
            if (++m_result.problems <= kProblemsShown)
                Print(m_settings.out, "      %s: %s\n", r.value("level", "").c_str(), r.value("text", "").c_str());
            else if (m_result.problems == kProblemsShown + 1)
                Print(m_settings.out, "      (more warnings and errors are not shown)\n");
        }
        // Outside the chain above because a record of whatever type can mark a finished task.
        // Several matches within a frame set the same flag and give one picture.
        for (const Json& task : m_plan.taskRecords)
            if (Matches(r, task)) m_taskShot = true;
    }

    // A scene left as soon as it came (the first scene of a run that starts elsewhere, a scene
    // loaded at the run's end) was passed through rather than played: no line, no picture.
    bool Shown(double leftAt) const { return leftAt - m_sceneGame >= kPassedThrough; }

    // The flag is cleared before the Shown test, so a scene merely passed through is closed as
    // well: one loaded at 3.00 s and left at 3.05 s gets no line and no entry in the result.
    void LeaveScene(double t) {
        if (!m_inScene) return;
        m_inScene = false;
        if (!Shown(t)) return;
        DemoSceneResult s{m_scene, t - m_sceneGame, WallNow() - m_sceneWall};
        Print(m_settings.out, "    %-28s game %7.1f s   wall %6.2f s\n", s.name.c_str(), s.gameSeconds, s.wallSeconds);
        m_result.scenes.push_back(std::move(s));
    }

    // The third part's second picture, for a task in "Main Hall", is named
    // "03-main-hall-02-task.png". The name comes from m_result, which must therefore be set before
    // the run starts. The counter goes up before saving, so a picture that fails leaves a gap in
    // the numbers.
    void Picture(const std::string& what) {
        if (!m_settings.draw) return;
        const std::string name = TwoDigits(m_index + 1) + "-" + Slug(m_result.name) + "-" + TwoDigits(++m_pictures) +
                                 "-" + what + ".png";
        const fs::path path = m_settings.pictureDir / name;
        std::string error;
        // A picture that cannot be saved gives a warning and does not end the part.
        if (SaveLastFrame(path.string(), error)) m_result.pictures.push_back(path);
        else LogWarning("Demo: no picture " + name + ": " + error);
    }

    const DemoPlan& m_plan;
    const DemoSettings& m_settings;
    size_t m_index;
    DemoPartResult& m_result;
    int m_sink = 0;
    std::chrono::steady_clock::time_point m_start;
    double m_gameTime = 0;
    std::string m_scene;
    bool m_inScene = false;
    double m_sceneGame = 0, m_sceneWall = 0;
    // The current scene's picture still to come; emptied when it is taken, when the scene is left,
    // or at the run's end.
    std::optional<DueShot> m_due;
    // A scene already left whose picture waits for the frame to finish. It is kept apart from
    // m_due, which the next scene may fill within the same frame.
    std::optional<std::string> m_shootNow;
    bool m_taskShot = false;
    int m_pictures = 0;
};

// Appends a leg's steps: its way in, then its script from step `skip` on.
bool AppendLeg(const fs::path& script, const Json& before, size_t skip, Json& steps, std::string& error) {
    // `skip` counts only the script's own steps, never these. With two steps here, a script of
    // five and a skip of 2, seven minus two, so five steps are added.
    for (const Json& step : before) steps.push_back(step);
    if (script.empty()) return true;
    Json own = ReadJsonFile(script, error);
    // A read failure has already put its reason in `error`, which must not be overwritten by the
    // more general one.
    if (!own.is_array()) {
        if (error.empty()) error = script.string() + ": a script is a JSON array of steps";
        return false;
    }
    // Skipping exactly as many steps as there are is allowed and adds none.
    if (skip > own.size()) {
        error = script.string() + ": the part leaves out more steps than the script has";
        return false;
    }
    for (size_t i = skip; i < own.size(); ++i) steps.push_back(std::move(own[i]));
    return true;
}

}  // namespace

// The part's script as it is played: its own screenshot steps give way to the demo's pictures
// (each keeps its frame, so the timing is the script's), and the end record is waited for last.
Json DemoPartScript(const DemoPart& part, std::string& error) {
    // Starts as an array so that a part without steps is still told apart from a failure, which
    // returns null.
    Json steps = Json::array();
    if (!AppendLeg(part.script, part.before, part.skip, steps, error)) return Json();
    for (const DemoLeg& leg : part.then)
        if (!AppendLeg(leg.script, leg.before, leg.skip, steps, error)) return Json();
    // Runs after all legs are joined, so it reaches the `before` steps and the later legs too. The
    // whole step is replaced, along with its other fields.
    for (Json& step : steps)
        if (step.is_object() && step.contains("screenshot")) step = Json{{"frames", 1}};
    if (!part.end.is_null()) steps.push_back({{"until", part.end}, {"timeout", part.endTimeout}});
    return steps;
}

namespace {

// Early returns leave `ended` false and the status at -1, so a part that could not start counts as
// failed. `folder` is declared before the watcher and thus lasts until the run and its pictures
// are done.
DemoPartResult PlayPart(const DemoPlan& plan, const DemoSettings& settings, size_t index, const GameDescription& game) {
    const DemoPart& part = plan.parts[index];
    DemoPartResult result;
    result.name = part.name;
    Print(settings.out, "[%zu/%zu] %s\n", index + 1, plan.parts.size(), part.name.c_str());
    // Each part keeps its preferences, storage and pictures in a folder of its own that goes with it.
    TemporaryFolder folder("washroom-demo");
    if (folder.path().empty()) {
        result.error = "cannot make a temporary folder";
        return result;
    }
    Json steps = DemoPartScript(part, result.error);
    if (steps.is_null()) return result;
    const fs::path script = folder.path() / "script.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before RunApp reads it.
    std::ofstream(script) << steps.dump(1);

    std::vector<std::string> args = {settings.draw ? "--headless" : "--no-draw",
                                     "--size", std::to_string(settings.width) + "x" + std::to_string(settings.height),
                                     "--seed", std::to_string(settings.seed),
                                     "--data-dir", (folder.path() / "data").string(),
                                     "--script", script.string()};
    // The demo's own folders go ahead of the part's, and the parser keeps that order.
    for (const std::string& dir : settings.contentDirs) args.insert(args.end(), {"--content-dir", dir});
    for (const fs::path& dir : part.contentDirs) args.insert(args.end(), {"--content-dir", dir.string()});
    if (!part.scene.empty()) args.insert(args.end(), {"--scene", part.scene});

    // Built just before RunApp so that its sink hears the run's first records and its wall clock
    // includes the start-up.
    PartWatcher watcher(plan, settings, index, result);
    GameDescription run = game;
    // The copied description keeps the game's other settings. The watcher goes first in each hook,
    // so it takes its pictures before the game's own hook runs.
    run.afterFrame = [&watcher, &game] {
        watcher.AfterFrame();
        if (game.afterFrame) game.afterFrame();
    };
    run.atEnd = [&watcher, &game] {
        watcher.AtEnd();
        if (game.atEnd) game.atEnd();
    };
    result.status = RunApp(args, run);
    watcher.Finish();
    // Only the exit status decides; logged problems are counted but do not fail a part.
    result.ended = result.status == 0;
    if (!result.ended && result.error.empty())
        result.error = "the run ended with status " + std::to_string(result.status);
    if (!result.ended) Print(settings.out, "    FAILED: %s\n", result.error.c_str());
    return result;
}

void PrintTable(std::FILE* out, const DemoReport& report) {
    if (!out) return;
    Print(out, "\n%-28s %-8s %7s %9s %8s %9s\n", "part", "result", "scenes", "game s", "wall s", "problems");
    double game = 0, wall = 0;
    for (const DemoPartResult& p : report.parts) {
        Print(out, "%-28s %-8s %7zu %9.1f %8.2f %9d\n", p.name.c_str(), p.ended ? "played" : "FAILED", p.scenes.size(),
              p.gameSeconds, p.wallSeconds, p.problems);
        game += p.gameSeconds;
        wall += p.wallSeconds;
    }
    Print(out, "%-28s %-8s %7s %9.1f %8.2f\n", "all", report.AllEnded() ? "played" : "FAILED", "", game, wall);
    for (const DemoPartResult& p : report.parts)
        if (!p.ended) Print(out, "%s: %s\n", p.name.c_str(), p.error.c_str());
}

}  // namespace

// all_of is true for an empty list, so the first test keeps a report without parts from passing as
// a success.
bool DemoReport::AllEnded() const {
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const DemoPartResult& p) { return p.ended; });
}

namespace {

// A part's or a leg's "script", "before" and "skip"; false with the reason (after `at`) when one
// is malformed. No "script" leaves `script` empty.
bool ReadLeg(const Json& j, const fs::path& base, fs::path& script, Json& before, size_t& skip, const std::string& at,
             std::string& error) {
    auto fail = [&](const std::string& why) {
        error = at + why;
        return false;
    };
    if (j.contains("script")) {
        if (!j["script"].is_string()) return fail("\"script\" takes a file name");
        // An absolute path in the file replaces `base` altogether; a relative one is joined to it.
        script = base / j["script"].get<std::string>();
        if (!fs::is_regular_file(script)) return fail("there is no script " + script.string());
    }
    if (j.contains("before")) {
        if (!j["before"].is_array()) return fail("\"before\" is an array of script steps");
        before = j["before"];
    }
    if (j.contains("skip")) {
        // The parser stores whole numbers without a minus sign as unsigned, so -1 and 2.5 are both
        // refused here.
        if (!j["skip"].is_number_unsigned()) return fail("\"skip\" is a number of steps");
        skip = j["skip"].get<size_t>();
    }
    return true;
}

}  // namespace

bool LoadDemoPlan(const fs::path& file, DemoPlan& plan, std::string& error) {
    // Whatever the plan held before is dropped. After a failure it may hold the parts read so far,
    // so it should be used only when this returns true.
    plan = DemoPlan{};
    Json j = ReadJsonFile(file, error);
    if (!error.empty()) return false;
    const fs::path base = file.parent_path();
    auto bad = [&](const std::string& why) {
        error = file.string() + ": " + why;
        return false;
    };
    if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array() || j["parts"].empty())
        return bad("a demo file is an object with a non-empty \"parts\" array");
    if (j.contains("taskRecords")) {
        if (!j["taskRecords"].is_array()) return bad("\"taskRecords\" is an array of trace fields");
        for (const Json& t : j["taskRecords"]) {
            if (!t.is_object() || t.empty()) return bad("each of \"taskRecords\" is an object of trace fields");
            plan.taskRecords.push_back(t);
        }
    }
    if (j.contains("sceneShotDelay")) {
        if (!j["sceneShotDelay"].is_number() || j["sceneShotDelay"].get<double>() < 0)
            return bad("\"sceneShotDelay\" takes game seconds");
        plan.sceneShotDelay = j["sceneShotDelay"].get<double>();
    }
    for (size_t i = 0; i < j["parts"].size(); ++i) {
        const Json& p = j["parts"][i];
        const std::string at = "part " + std::to_string(i) + ": ";
        if (!p.is_object()) return bad(at + "a part is an object");
        DemoPart part;
        if (!p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
            return bad(at + "\"name\" is missing");
        part.name = p["name"];
        if (!p.contains("script")) return bad(at + "\"script\" is missing");
        // ReadLeg has already put the part's number into `error`, and `bad` adds the file name in
        // front. The new text is built in full before it is assigned, so passing `error` to its
        // own writer works.
        if (!ReadLeg(p, base, part.script, part.before, part.skip, at, error)) return bad(error);
        if (p.contains("then")) {
            if (!p["then"].is_array()) return bad(at + "\"then\" is an array of scripts to play on");
            for (size_t k = 0; k < p["then"].size(); ++k) {
                const Json& l = p["then"][k];
                const std::string lat = at + "then " + std::to_string(k) + ": ";
                // A later leg may consist of `before` steps alone, whereas a part itself must name
                // a script.
                if (!l.is_object() || (!l.contains("script") && !l.contains("before")))
                    return bad(lat + "each of \"then\" is an object with a \"script\" or \"before\" steps");
                DemoLeg leg;
                if (!ReadLeg(l, base, leg.script, leg.before, leg.skip, lat, error)) return bad(error);
                part.then.push_back(std::move(leg));
            }
        }
        if (p.contains("scene")) {
            if (!p["scene"].is_string()) return bad(at + "\"scene\" takes a scene name");
            part.scene = p["scene"];
        }
        if (p.contains("contentDirs")) {
            if (!p["contentDirs"].is_array()) return bad(at + "\"contentDirs\" is an array of folders");
            for (const Json& d : p["contentDirs"]) {
                if (!d.is_string()) return bad(at + "\"contentDirs\" is an array of folders");
                part.contentDirs.push_back(base / d.get<std::string>());
                // Folders and scripts are looked up while loading, so a wrong name in the last
                // part shows before the first one is played.
                if (!fs::is_directory(part.contentDirs.back()))
                    return bad(at + "there is no folder " + part.contentDirs.back().string());
            }
        }
        if (p.contains("end")) {
            if (!p["end"].is_object() || p["end"].empty()) return bad(at + "\"end\" is an object of trace fields");
            part.end = p["end"];
            // Read only together with "end"; without an end record there is nothing to wait for
            // and the field is ignored.
            if (p.contains("endTimeout")) {
                if (!p["endTimeout"].is_number() || p["endTimeout"].get<double>() < 0)
                    return bad(at + "\"endTimeout\" takes game seconds");
                part.endTimeout = p["endTimeout"].get<double>();
            }
        }
        plan.parts.push_back(std::move(part));
    }
    return true;
}

DemoReport PlayDemo(const DemoPlan& plan, const DemoSettings& settings, const GameDescription& game) {
    DemoReport report;
    if (settings.draw) {
        std::error_code ec;
        fs::create_directories(settings.pictureDir, ec);
    }
    Print(settings.out, "Playing %zu part%s%s%s\n", plan.parts.size(), plan.parts.size() == 1 ? "" : "s", settings.draw ? ", pictures in " : " without drawing",
          settings.draw ? settings.pictureDir.string().c_str() : "");
    // The runs' own diagnostic lines stay in their traces; the demo shows their warnings and errors.
    SetLogEcho(false);
    // A failed part does not stop the ones after it. Flushing after each part lets its lines
    // appear at once when the output goes to a file or pipe.
    for (size_t i = 0; i < plan.parts.size(); ++i) {
        report.parts.push_back(PlayPart(plan, settings, i, game));
        if (settings.out) std::fflush(settings.out);
    }
    SetLogEcho(true);
    PrintTable(settings.out, report);
    return report;
}

int RunDemo(const AppOptions& options, const GameDescription& game) {
    DemoPlan plan;
    std::string error;
    if (!LoadDemoPlan(options.demo, plan, error)) {
        std::fprintf(stderr, "%s: %s\n", game.programName.c_str(), error.c_str());
        return 2;
    }
    DemoSettings settings;
    settings.draw = !options.noDraw;
    if (!options.screenshotDir.empty()) settings.pictureDir = options.screenshotDir;
    // Tested before playing, so an unusable folder ends the demo at once instead of costing every
    // picture.
    if (settings.draw) {
        std::error_code ec;
        fs::create_directories(settings.pictureDir, ec);
        if (ec || !fs::is_directory(settings.pictureDir)) {
            std::fprintf(stderr, "%s: cannot make the picture folder %s\n", game.programName.c_str(),
                         settings.pictureDir.string().c_str());
            return 2;
        }
    }
    // Of the remaining options only these reach the parts; each part gets its own data folder from
    // PlayPart.
    settings.width = options.width;
    settings.height = options.height;
    settings.seed = options.seed;
    settings.contentDirs = options.contentDirs;
    return PlayDemo(plan, settings, game).AllEnded() ? 0 : 3;
}

}  // namespace eng
