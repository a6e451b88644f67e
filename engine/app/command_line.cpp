/*
 * Reads the program's arguments in one pass from left to right into an AppOptions, and builds the
 * help text. ParseCommandLine stops at the first argument it cannot use and leaves the reason in
 * ParseResult::error. Options read before that point stay set, so a caller has to look at error
 * before using options. The small parsers at the top take a value only when the whole string was
 * consumed. When an option with a value is repeated the later one wins, except --content-dir,
 * which collects its folders in order.
 */
#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "engine/core/file_io.h"

namespace eng {

namespace {

// The end pointer must reach e, so "1.5s" is refused although 1.5 was read from it. from_chars
// also reads "inf" and "nan", which is why the result must be finite. `out` may already be changed
// when this returns false.
bool ParseFloat(const std::string& s, double& out) {
    // std::from_chars for floating point is available in g++ 12.
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// An unsigned from_chars takes no sign, so "-1" fails instead of wrapping round, and a number
// above 64 bits fails with an error code.
bool ParseU64(const std::string& s, uint64_t& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    auto r = std::from_chars(b, e, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == e;
}

// "1920x1080" splits at the first x into 1920 and 1080; "1920x1080x2" fails because "1080x2" is
// not a number. w and h are written only once both halves have passed, so a bad size leaves them
// as they were.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!ParseU64(s.substr(0, x), a) || !ParseU64(s.substr(x + 1), b)) return false;
    // The range is checked while the numbers are still 64 bits wide, so the casts to int below
    // cannot overflow.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Arguments are quoted in messages up to this many bytes, control bytes and invalid UTF-8 escaped.
std::string Quoted(const std::string& s) { return "'" + PrintableText(s, 200) + "'"; }

// Frames shorter than this would make a run's seconds last millions of frames (and 1e-300 reads as
// 0 once it is a float), so --exit-after could never come.
constexpr double kMinFixedDt = 0.0001;

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    AppOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, and moves i past it so that the loop
        // does not read it as an option: "--scene --headless" asks for a scene called
        // "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--no-draw") {
            o.headless = true;
            o.noDraw = true;
        } else if (a == "--demo") {
            if (!value(o.demo)) break;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--windowed") {
            // Stores false rather than clearing the option, so "asked for a window" stays distinct
            // from "nothing was said".
            o.fullscreen = false;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--size") {
            if (!value(v)) break;
            if (!ParseSize(v, o.width, o.height)) {
                r.error = "--size expects WIDTHxHEIGHT, such as 1920x1080, not " + Quoted(v);
                break;
            }
            o.sizeGiven = true;
        } else if (a == "--fixed-dt") {
            if (!value(v)) break;
            double d = 0;
            if (!ParseFloat(v, d) || d < kMinFixedDt || d > 1) {
                r.error = "--fixed-dt expects seconds per frame from 0.0001 to 1, not " + Quoted(v);
                break;
            }
            o.fixedDt = static_cast<float>(d);
        } else if (a == "--seed") {
            if (!value(v)) break;
            if (!ParseU64(v, o.seed)) {
                r.error = "--seed expects a whole number, not " + Quoted(v);
                break;
            }
            o.seedGiven = true;
        } else if (a == "--exit-after") {
            if (!value(v)) break;
            double d = 0;
            if (!ParseFloat(v, d) || d < 0) {
                r.error = "--exit-after expects seconds, not " + Quoted(v);
                break;
            }
            o.exitAfter = d;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) break;
            // An empty name would fall back to the player's own folders, which a run with
            // --data-dir means to keep away from.
            if (o.dataDir.empty()) {
                r.error = "--data-dir needs a folder, not an empty name";
                break;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) break;
        } else if (a == "--script") {
            if (!value(o.script)) break;
        } else if (a == "--trace") {
            if (!value(o.trace)) break;
        } else if (a == "--screenshot-dir") {
            if (!value(o.screenshotDir)) break;
        } else if (a == "--content-dir") {
            if (!value(v)) break;
            std::error_code ec;
            // The error_code overload reports a failed lookup instead of throwing. When the path
            // is an ordinary file, ec stays clear and the message ends at "is not a folder".
            if (v.empty() || !std::filesystem::is_directory(v, ec)) {
                r.error = "--content-dir " + Quoted(v) + " is not a folder" + (ec ? ": " + ec.message() : std::string());
                break;
            }
            o.contentDirs.push_back(v);
        } else {
            r.error = "unknown option " + Quoted(a);
            break;
        }
        if (!r.error.empty()) break;
    }
    // Done after the loop so that the order of the options does not matter. The test asks whether
    // fullscreen holds a value, not whether it is true, so --windowed is dropped too.
    if (r.error.empty() && o.fullscreen && o.headless) o.fullscreen.reset();
    return r;
}

// The option list and the defaults in it are written out by hand, so a change to the parser above
// or to AppOptions has to be repeated here.
std::string UsageText(const std::string& program) {
    std::ostringstream s;
    s << "Usage: " << program << " [options]\n"
      << "  --headless            run without a window (draws offscreen)\n"
      << "  --no-draw             run without a window and without drawing (no pictures)\n"
      << "  --fullscreen          start in full screen (F11 toggles)\n"
      << "  --windowed            start in a window\n"
      << "  --size WxH            screen size in pixels (default 1920x1080)\n"
      << "  --fixed-dt S          seconds per frame (default 1/60 when headless)\n"
      << "  --seed N              seed of the run's random numbers (default 1; a played window draws one)\n"
      << "  --data-dir DIR        keep preferences, private storage and gallery under DIR\n"
      << "  --scene NAME          start in scene NAME\n"
      << "  --script FILE         play a script of steps (see docs/automation.md)\n"
      << "  --trace FILE          write a trace of the run as JSON lines\n"
      << "  --screenshot-dir DIR  where screenshot steps write their pictures\n"
      << "  --content-dir DIR     look up content in DIR (may be given more than once)\n"
      << "  --exit-after S        end the run after S game seconds\n"
      << "  --demo FILE           play every part listed in FILE by itself (see docs/automation.md)\n"
      << "  --help                this text\n";
    return s.str();
}

}  // namespace eng
