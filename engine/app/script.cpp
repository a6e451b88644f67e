/*
 * Plays a JSON script of input steps against the frame loop. Load turns the array into checked
 * Step objects, so the code that plays them relies on their fields without testing them again.
 * Each frame, BeforeFrame feeds the current step's input and AfterFrame counts the frame and
 * decides whether the step is over, so the two must be called in that order around every frame. A
 * trace sink gathers records into m_unread, which steps with an "until" search and consume. The
 * first failure stops the script for good, until another Load.
 */
#include "engine/app/script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/app/dump.h"
#include "engine/app/selector.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/input/key.h"
#include "engine/time/clock.h"

namespace eng {

// A kind without a case in BeforeFrame feeds no input, and one without a case in AfterFrame ends
// after a single frame. A new kind also needs its key in kActions and a branch in Load.
enum class StepKind { Wait, Frames, Until, Press, Release, Tap, Move, Steer, Pinch, Wheel, KeyHold, Dump, Screenshot };

// Load fills the upper fields once. The progress fields are set when BeforeFrame first meets the
// step, so they mean nothing while `started` is false.
struct ScriptRunner::Step {
    StepKind kind;
    Json target;       // press, tap, move, pinch, steer's "to"
    std::string selector;  // steer, dump
    std::vector<std::string> selectors;  // a dump of several selectors in one frame
    double seconds = 0;
    // Tells AfterFrame how a steer ends: true means by elapsed time, false means by a matching
    // record or the timeout.
    bool hasSeconds = false;
    int frames = 1;
    Json fields;       // until (also steer's)
    double timeout = -1;
    float fromPx = 0, toPx = 0, wheel = 0;
    Key key = Key::Escape;
    std::string name;  // screenshot file
    // Progress.
    bool started = false;
    double t0 = 0;
    // Frames completed since the step began: 0 during its first BeforeFrame, 1 in the AfterFrame
    // that follows.
    int frameNo = 0;
    Vec2 start{};
    int moveFrames = 1;
};

namespace {

// Point converts a target without checking it, so every target must pass here first: a string, or
// exactly two numbers.
bool IsTarget(const Json& t) {
    return t.is_string() || (t.is_array() && t.size() == 2 && t[0].is_number() && t[1].is_number());
}

// The name is later appended to the screenshot directory, so separators are refused to keep it a
// single path component. The length test also refuses a bare ".png", while "a.png" passes.
bool SafeFileName(const std::string& n) {
    if (n.empty() || n.size() > 200 || n == "." || n == "..") return false;
    for (char c : n)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return n.size() > 4 && n.substr(n.size() - 4) == ".png";
}

// The most frames one step may last, given as "frames" or made from "seconds".
constexpr double kMaxStepFrames = 1e7;
// The most game seconds a move or pinch may last (their frames are made from them): over a day,
// far more than any play.
constexpr double kMaxStepSeconds = 100000;
// Scripts are flat arrays of small objects; nothing a step means nests deeper than a few levels.
// Deeper documents are refused before anything copies, compares or prints them (all recursive).
constexpr size_t kMaxScriptDepth = 64;
// Steps, selectors and paths are quoted in messages up to this many bytes.
constexpr size_t kQuotedBytes = 200;

int FramesFor(double seconds) {
    double dt = Time::deltaTime() > 0 ? Time::deltaTime() : 1.0 / 60.0;
    // Rounds up, so a move never takes less time than asked. The small subtraction absorbs
    // division error: at 60 frames a second, half a second that computes as 30.0000000001 gives 30
    // frames, not 31. Zero seconds gives 1 frame, which keeps later divisions by this count valid,
    // and the upper bound keeps the cast within int.
    return static_cast<int>(std::clamp(std::ceil(seconds / dt - 1e-6), 1.0, kMaxStepFrames));
}

// Whether the document nests deeper than `limit` arrays and objects, found without recursion.
bool NestsDeeperThan(const Json& root, size_t limit) {
    // The root counts as level 1 and plain values do not count, so with a limit of 64 the 64th
    // nested array passes and the 65th is refused.
    std::vector<std::pair<const Json*, size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        // Copies the pair, since pop_back destroys the element it came from.
        auto [j, depth] = pending.back();
        pending.pop_back();
        if (!j->is_structured()) continue;
        if (depth > limit) return true;
        for (const Json& child : *j) pending.push_back({&child, depth + 1});
    }
    return false;
}

// The step as a message may quote it: valid UTF-8, and cut to a readable length.
std::string Quoted(const Json& j) {
    // The replace handler matters: the default one throws on a string that is not valid UTF-8, and
    // this runs while an error is being reported.
    return PrintableText(j.dump(-1, ' ', false, Json::error_handler_t::replace), kQuotedBytes);
}

// The keys that each name a kind of step; a step has exactly one, but for the pairs that mean one
// action ("key" held for "frames", "steer" ended by "until").
constexpr const char* kActions[] = {"wait", "frames", "until", "press", "release", "tap", "move",
                                    "steer", "pinch", "wheel", "key", "dump", "screenshot"};

// Returns an empty string when there is no conflict. That includes a step with no known action,
// which Load reports as unknown. A third key voids the allowed pairs: "key", "frames" and "tap"
// together are refused, naming "frames" and "tap", the first two in kActions order.
std::string SecondAction(const Json& j) {
    std::vector<std::string> found;
    for (const char* a : kActions)
        if (j.contains(a)) found.push_back(a);
    auto has = [&](const char* a) { return j.contains(a); };
    if (found.size() == 2 && ((has("key") && has("frames")) || (has("steer") && has("until")))) return {};
    if (found.size() < 2) return {};
    return "a step takes one action, not both \"" + found[0] + "\" and \"" + found[1] + "\"";
}

// Fields the record has beyond the wanted ones are ignored, but each wanted value must be equal in
// full, nested objects included. An empty `fields` would match any record, which is why Load
// refuses one.
bool Matches(const Json& record, const Json& fields) {
    for (auto& [k, v] : fields.items()) {
        auto it = record.find(k);
        if (it == record.end() || *it != v) return false;
    }
    return true;
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptedInput& input) : m_input(input) {
    // The runner's own failure records are not part of what the game did.
    m_sink = Trace::AddSink([this](const Json& rec) {
        if (rec.value("type", "") != "script") m_unread.push_back(rec);
    });
}

bool ScriptRunner::ReadUntil(const Json& fields) {
    for (auto it = m_unread.begin(); it != m_unread.end(); ++it) {
        if (!Matches(*it, fields)) continue;
        // Drops the match and everything before it: with A, B and C unread, matching B leaves only
        // C. The erase invalidates the iterator, so the loop must end here. Without a match
        // nothing is dropped, and the next frame searches the same records again.
        m_unread.erase(m_unread.begin(), it + 1);
        return true;
    }
    return false;
}

// The sink's lambda holds `this`, so it must be gone before the runner is.
ScriptRunner::~ScriptRunner() { Trace::RemoveSink(m_sink); }

bool ScriptRunner::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + PrintableText(path, kQuotedBytes);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value.
    Json j = Json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        error = PrintableText(path, kQuotedBytes) + ": not valid JSON";
        return false;
    }
    if (!Load(j, error)) {
        error = PrintableText(path, kQuotedBytes) + ": " + error;
        return false;
    }
    return true;
}

bool ScriptRunner::Load(const Json& steps, std::string& error) {
    // Progress starts over, but m_unread is kept, so records written before this call can still
    // satisfy an "until" in the new script.
    m_steps.clear();
    m_index = 0;
    m_failed = false;
    if (!steps.is_array()) {
        error = "a script is a JSON array of steps";
        return false;
    }
    if (NestsDeeperThan(steps, kMaxScriptDepth)) {
        error = "the script nests deeper than the depth limit of " + std::to_string(kMaxScriptDepth) + " levels";
        return false;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const Json& j = steps[i];
        auto bad = [&](const std::string& why) {
            error = "step " + std::to_string(i) + " (" + Quoted(j) + "): " + why;
            return false;
        };
        if (!j.is_object()) return bad("a step is a JSON object");
        if (std::string two = SecondAction(j); !two.empty()) return bad(two);
        auto s = std::make_unique<Step>();
        // Returns false both for a missing key and for a value that is not a finite number,
        // leaving `out` as it was. Callers therefore report one message for both cases.
        auto num = [&](const char* key, double& out) {
            if (!j.contains(key)) return false;
            if (!j[key].is_number() || !std::isfinite(j[key].get<double>())) return false;
            out = j[key].get<double>();
            return true;
        };
        double d = 0;
        // "frames" and "until" can also belong to a "key" or "steer" step, so their own branches
        // below step aside when that key is present.
        if (j.contains("wait")) {
            s->kind = StepKind::Wait;
            if (!num("wait", s->seconds) || s->seconds < 0) return bad("\"wait\" takes game seconds");
        } else if (j.contains("frames") && !j.contains("key")) {
            s->kind = StepKind::Frames;
            // The upper bound is tested before the cast, so the value fits an int. A fraction such
            // as 2.5 is refused rather than cut to 2.
            if (!num("frames", d) || d < 1 || d != std::floor(d) || d > kMaxStepFrames) return bad("\"frames\" takes a whole number");
            s->frames = static_cast<int>(d);
        } else if (j.contains("until") && !j.contains("steer")) {
            s->kind = StepKind::Until;
            if (!j["until"].is_object() || j["until"].empty()) return bad("\"until\" takes an object of trace fields");
            s->fields = j["until"];
            // The timeout is mandatory, so a record that never comes ends the script instead of
            // holding it forever.
            if (!num("timeout", s->timeout) || s->timeout < 0) return bad("\"until\" needs a \"timeout\" in seconds");
        } else if (j.contains("press")) {
            s->kind = StepKind::Press;
            s->target = j["press"];
            if (!IsTarget(s->target)) return bad("\"press\" takes a selector or [x, y]");
        } else if (j.contains("release")) {
            s->kind = StepKind::Release;
            if (j["release"] != true) return bad("\"release\" takes true");
        } else if (j.contains("tap")) {
            s->kind = StepKind::Tap;
            s->target = j["tap"];
            if (!IsTarget(s->target)) return bad("\"tap\" takes a selector or [x, y]");
        } else if (j.contains("move")) {
            s->kind = StepKind::Move;
            s->target = j["move"];
            if (!IsTarget(s->target)) return bad("\"move\" takes a selector or [x, y]");
            if (!num("seconds", s->seconds) || s->seconds < 0 || s->seconds > kMaxStepSeconds)
                return bad("\"move\" needs \"seconds\", at most " + std::to_string(int(kMaxStepSeconds)));
        } else if (j.contains("steer")) {
            s->kind = StepKind::Steer;
            if (!j["steer"].is_string()) return bad("\"steer\" takes a selector");
            s->selector = j["steer"];
            // A missing "to" becomes null, which IsTarget refuses, so one message covers both
            // cases.
            s->target = j.value("to", Json());
            if (!IsTarget(s->target)) return bad("\"steer\" needs \"to\": a selector or [x, y]");
            // "until" takes precedence: when it is present, "seconds" is not read at all.
            if (j.contains("until")) {
                if (!j["until"].is_object() || j["until"].empty()) return bad("\"until\" takes an object of trace fields");
                s->fields = j["until"];
                if (!num("timeout", s->timeout) || s->timeout < 0) return bad("\"steer\" with \"until\" needs a \"timeout\"");
            } else {
                if (!num("seconds", s->seconds) || s->seconds < 0) return bad("\"steer\" needs \"seconds\" or \"until\"");
                s->hasSeconds = true;
            }
        } else if (j.contains("pinch")) {
            s->kind = StepKind::Pinch;
            s->target = j["pinch"];
            double f = 0, t = 0;
            if (!IsTarget(s->target)) return bad("\"pinch\" takes a selector or [x, y]");
            if (!num("from", f) || !num("to", t) || f < 0 || t < 0) return bad("\"pinch\" needs \"from\" and \"to\" in pixels");
            if (!num("seconds", s->seconds) || s->seconds < 0 || s->seconds > kMaxStepSeconds)
                return bad("\"pinch\" needs \"seconds\", at most " + std::to_string(int(kMaxStepSeconds)));
            s->fromPx = static_cast<float>(f);
            s->toPx = static_cast<float>(t);
        } else if (j.contains("wheel")) {
            s->kind = StepKind::Wheel;
            if (!num("wheel", d)) return bad("\"wheel\" takes a number");
            s->wheel = static_cast<float>(d);
        } else if (j.contains("key")) {
            s->kind = StepKind::KeyHold;
            if (!j["key"].is_string()) return bad("\"key\" takes a key name such as \"Escape\"");
            auto k = KeyFromName(j["key"].get<std::string>());
            if (!k) return bad("unknown key");
            s->key = *k;
            s->frames = 1;
            if (j.contains("frames")) {
                if (!num("frames", d) || d < 1 || d != std::floor(d) || d > kMaxStepFrames) return bad("\"frames\" takes a whole number");
                s->frames = static_cast<int>(d);
            }
        } else if (j.contains("dump")) {
            s->kind = StepKind::Dump;
            const Json& d = j["dump"];
            if (d.is_string()) {
                s->selectors = {d.get<std::string>()};
            } else if (d.is_array() && !d.empty() && d.size() <= 10000 &&
                       std::all_of(d.begin(), d.end(), [](const Json& e) { return e.is_string(); })) {
                for (const Json& e : d) s->selectors.push_back(e.get<std::string>());
            } else {
                return bad("\"dump\" takes a selector or a list of selectors");
            }
        } else if (j.contains("screenshot")) {
            s->kind = StepKind::Screenshot;
            if (!j["screenshot"].is_string() || !SafeFileName(j["screenshot"].get<std::string>()))
                return bad("\"screenshot\" takes a plain file name ending in .png");
            s->name = j["screenshot"];
        } else {
            return bad("unknown step");
        }
        m_steps.push_back(std::move(s));
    }
    return true;
}

void ScriptRunner::Fail(const std::string& error) {
    // Only the first error is reported. m_index still names the step that failed when it is
    // written.
    if (m_failed) return;
    m_failed = true;
    Trace::Write("script", {{"step", m_index}, {"error", error}});
    LogError("Script step " + std::to_string(m_index) + ": " + error);
}

// The next step starts in the following BeforeFrame, so even a step that is done at once takes a
// whole frame.
void ScriptRunner::Next() { ++m_index; }

// A selector is resolved anew on each call, so callers that ask every frame follow a moving
// object. When nothing is found, `required` decides between failing the script and quietly
// returning nothing for this frame.
std::optional<Vec2> ScriptRunner::Point(const Json& target, bool required) {
    if (target.is_array()) return Vec2{target[0].get<float>(), target[1].get<float>()};
    std::string sel = target.get<std::string>();
    SelectorResult r = ResolveSelector(sel);
    if (!r.object) {
        if (required) Fail("\"" + PrintableText(sel, kQuotedBytes) + "\" resolves to nothing: " + r.error);
        return std::nullopt;
    }
    auto p = ScreenPointOf(r.object);
    if (!p && required) Fail("\"" + PrintableText(sel, kQuotedBytes) + "\" is not seen by any camera");
    return p;
}

void ScriptRunner::BeforeFrame() {
    if (finished()) return;
    Step& s = *m_steps[m_index];
    bool first = !s.started;
    if (first) {
        s.started = true;
        s.t0 = Time::time();
        s.frameNo = 0;
        // Kept for the whole step because a move interpolates from this fixed point, not from
        // wherever the pointer has got to.
        s.start = m_input.pointerPosition();
        s.moveFrames = FramesFor(s.seconds);
    }
    switch (s.kind) {
        case StepKind::Press:
            if (auto p = Point(s.target, true)) m_input.Press(*p);
            break;
        case StepKind::Release:
            m_input.Release();
            break;
        case StepKind::Tap:
            // Press in the first frame and release in the second, so the game sees the pointer
            // down for one full frame.
            if (s.frameNo == 0) {
                if (auto p = Point(s.target, true)) m_input.Press(*p);
            } else if (s.frameNo == 1) {
                m_input.Release();
            }
            break;
        case StepKind::Move: {
            auto p = Point(s.target, false);
            if (p) {
                // The added 1 makes the first frame move already and the last one arrive: over 4
                // frames the fractions are 0.25, 0.5, 0.75 and 1.
                float f = std::min(1.0f, static_cast<float>(s.frameNo + 1) / static_cast<float>(s.moveFrames));
                m_input.MoveTo(Lerp(s.start, *p, f));
            }
            break;
        }
        case StepKind::Steer: {
            SelectorResult r = ResolveSelector(s.selector);
            auto a = r.object ? ScreenPointOf(r.object) : std::nullopt;
            auto b = Point(s.target, false);
            // Shifts the pointer by the gap between object and target, so the pointer need not be
            // on the object. With the object at (100, 50), the target at (130, 40) and the pointer
            // at (300, 300), it goes to (330, 290). If either point is not found, the pointer
            // rests this frame.
            if (a && b) m_input.MoveTo(m_input.pointerPosition() + (*b - *a));
            break;
        }
        case StepKind::Pinch: {
            auto c = Point(s.target, s.frameNo == 0);
            if (!c) break;
            // The fingers lie on a horizontal line, each half the distance from the centre: 100
            // pixels around x = 400 puts them at 350 and 450.
            auto at = [&](float dist, int finger) { return *c + Vec2{finger == 0 ? -dist / 2 : dist / 2, 0}; };
            if (s.frameNo == 0) {
                m_input.TouchDown(1, at(s.fromPx, 0));
                m_input.TouchDown(2, at(s.fromPx, 1));
            } else if (s.frameNo <= s.moveFrames) {
                // Frame 0 placed the fingers at the starting distance, so moves run from frame 1
                // to moveFrames. From 100 to 200 over 4 frames gives 125, 150, 175 and 200, and
                // the fingers lift one frame later.
                float d = Lerp(s.fromPx, s.toPx, static_cast<float>(s.frameNo) / static_cast<float>(s.moveFrames));
                m_input.TouchMove(1, at(d, 0));
                m_input.TouchMove(2, at(d, 1));
            } else {
                m_input.TouchUp(1);
                m_input.TouchUp(2);
            }
            break;
        }
        case StepKind::Wheel:
            m_input.Wheel({0, s.wheel});
            break;
        case StepKind::KeyHold:
            if (s.frameNo == 0) m_input.KeyDown(s.key);
            else if (s.frameNo == s.frames) m_input.KeyUp(s.key);
            break;
        case StepKind::Dump:
            // Written before the frame runs, all in one call, so the records describe the same
            // moment: the state the previous frame left.
            for (const std::string& selector : s.selectors) Trace::Write("dump", DumpSelector(selector));
            break;
        default:
            break;
    }
}

void ScriptRunner::AfterFrame() {
    if (finished()) return;
    Step& s = *m_steps[m_index];
    // Guards against an AfterFrame with no BeforeFrame ahead of it, which would count a frame the
    // step never had.
    if (!s.started) return;
    ++s.frameNo;
    double elapsed = Time::time() - s.t0;
    switch (s.kind) {
        case StepKind::Wait:
            // The tolerance keeps rounding in the summed frame times from costing an extra frame.
            if (elapsed + kTimeEpsilon >= s.seconds) Next();
            break;
        case StepKind::Frames:
            if (s.frameNo >= s.frames) Next();
            break;
        case StepKind::Until:
            // Records are searched before the clock is checked, so a match arriving in the very
            // frame the timeout expires still counts, and a timeout of 0 gets one search.
            if (ReadUntil(s.fields)) Next();
            else if (elapsed + kTimeEpsilon >= s.timeout) Fail("timeout after " + std::to_string(s.timeout) + " s waiting for " + Quoted(s.fields));
            break;
        case StepKind::Tap:
            if (s.frameNo >= 2) Next();
            break;
        case StepKind::Move:
            if (s.frameNo >= s.moveFrames) Next();
            break;
        case StepKind::Steer:
            if (s.hasSeconds) {
                if (elapsed + kTimeEpsilon >= s.seconds) Next();
            } else if (ReadUntil(s.fields)) {
                Next();
            } else if (elapsed + kTimeEpsilon >= s.timeout) {
                Fail("timeout after " + std::to_string(s.timeout) + " s steering until " + Quoted(s.fields));
            }
            break;
        case StepKind::Pinch:
            // One frame to touch down, moveFrames to move and one to lift: 6 in all for a 4-frame
            // pinch.
            if (s.frameNo >= s.moveFrames + 2) Next();
            break;
        case StepKind::KeyHold:
            // Strictly greater, because the key goes up in the frame after the held ones. With
            // `frames` at 1 it goes down in frame 0, up in frame 1, and the step ends when the
            // count reaches 2.
            if (s.frameNo > s.frames) Next();
            break;
        case StepKind::Screenshot: {
            std::string dir = m_screenshotDir.empty() ? std::string(".") : m_screenshotDir;
            std::string path = dir + "/" + s.name;
            std::string err;
            // A run without a screenshot function only warns and goes on, so the same script can
            // play where nothing is drawn.
            if (!m_screenshot) LogWarning("Screenshot " + s.name + " skipped: this run draws nothing");
            else if (!m_screenshot(path, err)) Fail("screenshot " + s.name + " failed: " + err);
            Next();
            break;
        }
        default:
            // Press, release, wheel and dump did their work in BeforeFrame and last one frame.
            Next();
            break;
    }
}

}  // namespace eng
