// The kill test: the program, saving what a player makes, killed with SIGKILL at random moments.
//
// Each chain has a data folder of its own. Two whole runs set it up: the rating prompt answered
// (the preference "Rated"), then one round of the loop below. Then the loop is started again and
// again and killed each time: every other kill at a random moment within the time a whole run of it
// takes, the rest at a random instant just after one of the run's writes began. The loop,
// from the decoration scene of washroom 1: the picture saved to the gallery, into the colouring
// area, the brush control switched there twice in the settings panel (a preferences write each), two
// cells painted, and back, which keeps the colouring progress picture in private storage.
//
// After every kill: the preferences parse and hold what the player chose (nothing else), the
// progress picture decodes at its size with at least the cells painted before, every gallery picture
// kept before is still there unchanged and every new one decodes, no file was judged damaged, the
// killed run logged no error, and temporary files of earlier killed writers are gone from every
// folder the run went on to use (but for one whose writer's id a running process has taken since:
// the game keeps those, as it must while a writer may run). A last whole run must end normally and
// leave no such temporary file.
//
//   washroom_killtest [--kills N] [--jobs J] [--cycles C] [--seed S] [--program PATH] [--keep DIR]
//
// Exit status 0 when every check held, 1 when one failed, 2 for a bad command line.
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/file_io.h"
#include "engine/render/png_codec.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kAlbum = "GlintoraSS";
constexpr const char* kProgress = "0grey.png";
constexpr int kPuzzleSide = 16;
// Cells of the first palette colour of washroom 1's puzzle: the loop paints two of them a round,
// going round the list, so the puzzle is never finished and the painted count only grows.
constexpr int kCells[] = {21,  22,  23,  24,  25,  26,  35,  36,  43,  44,  50,  61,  65,  78,
                          81,  94,  97,  110, 114, 125, 131, 132, 141, 142, 143, 144, 149, 150,
                          151, 167, 183, 187, 190, 191, 192, 200, 205, 217, 220, 234, 235};
// A run that does not end by itself in this long has hung.
constexpr double kWholeRunLimitSeconds = 180;

struct Options {
    int kills = 1000;
    int jobs = 1;
    int cycles = 2;
    uint64_t seed = 1;
    fs::path program = WR_BINARY_DIR "/washroom";
    fs::path keep;
};

Json Until(Json fields, double timeout) { return {{"until", std::move(fields)}, {"timeout", timeout}}; }
Json Tap(const std::string& target) { return {{"tap", target}}; }
Json Wait(double seconds) { return {{"wait", seconds}}; }

Json SceneLoaded(const std::string& scene) { return {{"type", "scene"}, {"name", scene}, {"event", "loaded"}}; }

// The rating prompt shows on the second visit to washroom selection; yes, past the grown-up gate,
// sets "Rated".
Json RatingScript() {
    return Json::array({Until(SceneLoaded("MainMenu"), 5), Wait(1.3), Tap("!OnPlay"),
                        Until(SceneLoaded("WashroomSelection"), 5), Wait(1), Json{{"key", "Escape"}},
                        Until(SceneLoaded("MainMenu"), 5), Wait(1.3), Tap("!OnPlay"),
                        Until(SceneLoaded("WashroomSelection"), 5), Wait(2.5), Tap("!YesGoingToRate"),
                        Until({{"type", "log"}, {"text", "ParentalGate: opened for the store page"}}, 1),
                        Tap("ParentalGate.answer[0]"), Tap("ParentalGate.answer[1]"), Tap("ParentalGate.answer[2]"),
                        Until({{"type", "pref"}, {"key", "Rated"}, {"value", 1}}, 2), Wait(0.3)});
}

// The loop's script: `cycles` rounds, the n-th painting cells 2n and 2n + 1 of kCells. A toggle
// that is on already changes nothing when tapped, so the brush control is switched away from the
// stored choice and back: a run killed between the two leaves the other choice for the next.
Json LoopScript(int cycles, int firstRound, int brushControl) {
    Json steps = Json::array({Until(SceneLoaded("Washroom1DressUp"), 10), Wait(1.2)});
    auto add = [&](Json step) { steps.push_back(std::move(step)); };
    constexpr int kCellCount = static_cast<int>(std::size(kCells));
    for (int c = 0; c < cycles; ++c) {
        add(Tap("!OnSaving"));
        add(Until({{"type", "gallery"}}, 3));
        add(Wait(0.3));
        add(Tap("!OnColorByNumber"));
        add(Until(SceneLoaded("Pixelart"), 10));
        add(Wait(1.5));
        const std::pair<const char*, int> away = brushControl == 1 ? std::pair{"BrushButton", 0} : std::pair{"LongPress", 1};
        const std::pair<const char*, int> back = brushControl == 1 ? std::pair{"LongPress", 1} : std::pair{"BrushButton", 0};
        for (auto [toggle, value] : {away, back}) {
            add(Tap("@Canvas/Menu"));
            add(Wait(0.4));
            add(Tap("@Canvas/Menu/Panel/Settings"));
            add(Wait(0.4));
            add(Tap(std::string("@Canvas/SettingPanel/") + toggle));
            add(Until({{"type", "pref"}, {"key", "BrushControl"}, {"value", value}}, 2));
        }
        add(Tap("@Canvas/Palette/0"));
        const int round = firstRound + c;
        for (int k = 0; k < 2; ++k)
            add(Tap("@LabelCanvas/Labels/" + std::to_string(kCells[(2 * round + k) % kCellCount])));
        add(Tap("!backtohome"));
        add(Until({{"type", "file"}, {"action", "write"}, {"path", kProgress}}, 5));
        add(Until(SceneLoaded("Washroom1DressUp"), 10));
        add(Wait(1.2));
    }
    return steps;
}

struct Figures {
    int kills = 0;
    int aimed = 0, aimedHit = 0;  // kills aimed at a write, and those that came in one
    int started = 0;          // killed runs whose first scene had loaded
    int endedBeforeKill = 0;  // runs that played to their end before the kill came
    int prefWrites = 0, progressWrites = 0, galleryWrites = 0;  // finished in killed runs
    int caughtWriting = 0;     // kills that left a temporary file of the killed run
    int staleRemoved = 0;      // such files removed by a later run
    int keptForLiveId = 0;     // such files kept because a running process has the writer's id now
    int prefsChecked = 0, progressChecked = 0, galleryChecked = 0;
    int galleryAtEnd = 0;
    double runSeconds = 0;

    void Add(const Figures& o) {
        kills += o.kills;
        aimed += o.aimed;
        aimedHit += o.aimedHit;
        started += o.started;
        endedBeforeKill += o.endedBeforeKill;
        prefWrites += o.prefWrites;
        progressWrites += o.progressWrites;
        galleryWrites += o.galleryWrites;
        caughtWriting += o.caughtWriting;
        staleRemoved += o.staleRemoved;
        keptForLiveId += o.keptForLiveId;
        prefsChecked += o.prefsChecked;
        progressChecked += o.progressChecked;
        galleryChecked += o.galleryChecked;
        galleryAtEnd += o.galleryAtEnd;
        runSeconds = std::max(runSeconds, o.runSeconds);
    }
};

struct KeptPicture {
    uintmax_t size = 0;
    ino_t inode = 0;
};

// What one run's trace says it did (complete lines only: a killed run may leave half a line).
struct RunTrace {
    bool started = false;
    int prefWrites = 0, progressWrites = 0, galleryWrites = 0;
    std::vector<std::string> errors;

    static RunTrace Read(const fs::path& file) {
        RunTrace t;
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const Json r = Json::parse(text.begin() + static_cast<long>(start), text.begin() + static_cast<long>(end),
                                       nullptr, false);
            if (!r.is_object()) continue;
            const std::string type = r.value("type", "");
            if (type == "scene" && r.value("event", "") == "loaded") t.started = true;
            if (type == "pref") ++t.prefWrites;
            if (type == "file" && r.value("action", "") == "write") ++t.progressWrites;
            if (type == "gallery") ++t.galleryWrites;
            if (type == "log" && r.value("level", "") == "error") t.errors.push_back(r.value("text", ""));
        }
        return t;
    }
};

std::mutex& ProgressLock() {
    static std::mutex lock;
    return lock;
}

class Chain {
public:
    Chain(int index, const Options& options, int kills, const fs::path& root)
        : m_index(index), m_options(options), m_kills(kills), m_rng(options.seed * 7919 + index),
          m_dir(root / ("chain-" + std::to_string(index))), m_data(m_dir / "data") {}

    void Play() {
        fs::create_directories(m_dir);
        WriteScript(m_dir / "rating.json", RatingScript());
        if (!WholeRun({}, m_dir / "rating.json", "setting up (the rating prompt)")) return;
        if (!WholeRun({"--scene", "Washroom1DressUp"}, Loop(0), "setting up (one whole loop)")) return;
        m_figures.runSeconds = m_lastSeconds;
        if (!CheckFiles(0, RunTrace::Read(Trace()), "after setting up")) return;
        if (!WatchFolders()) return;
        std::uniform_real_distribution<double> moment(0.0, m_lastSeconds);
        // A run makes four writes a round: a gallery picture, the preferences twice, the progress.
        std::uniform_int_distribution<int> write(1, 4 * m_options.cycles);
        std::uniform_int_distribution<int> micros(0, 20000);
        for (int k = 1; k <= m_kills && m_failures.empty(); ++k) {
            const fs::path script = Loop(k * m_options.cycles);
            DrainWatch();
            const pid_t pid = Start({"--scene", "Washroom1DressUp"}, script);
            if (pid <= 0) return;
            // Every second kill is aimed at a write: a random one of the run's writes, a random
            // instant up to 20 ms after its temporary file appears (a write with its flushes to the disk
            // takes a few milliseconds). The others come at a random
            // moment of the run, where a write is rarely under way.
            std::string when = "after kill " + std::to_string(k);
            if (k % 2 == 0) {
                const int n = write(m_rng), delay = micros(m_rng);
                ++m_figures.aimed;
                if (KillAtWrite(pid, n, delay)) ++m_figures.aimedHit;
                when += " (aimed at write " + std::to_string(n) + ", " + std::to_string(delay) + " us after it began)";
            } else {
                const double at = moment(m_rng);
                std::this_thread::sleep_for(std::chrono::duration<double>(at));
                ::kill(pid, SIGKILL);
                when += " (" + std::to_string(at) + " s into the run)";
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            ++m_figures.kills;
            const RunTrace trace = RunTrace::Read(Trace());
            if (WIFEXITED(status)) {
                if (WEXITSTATUS(status) != 0) {
                    Fail(when + ": the run ended by itself with status " + std::to_string(WEXITSTATUS(status)) +
                         " (log: " + (m_dir / "log.txt").string() + ")" + WhatTheRunSaid(trace));
                    return;
                }
                ++m_figures.endedBeforeKill;
            }
            if (trace.started) ++m_figures.started;
            m_figures.prefWrites += trace.prefWrites;
            m_figures.progressWrites += trace.progressWrites;
            m_figures.galleryWrites += trace.galleryWrites;
            CheckFiles(pid, trace, when);
            if (k % 100 == 0) {
                std::lock_guard lock(ProgressLock());
                std::printf("  chain %d: %d kills of %d\n", m_index, k, m_kills);
                std::fflush(stdout);
            }
        }
        if (!m_failures.empty()) return;
        if (!WholeRun({"--scene", "Washroom1DressUp"}, Loop((m_kills + 1) * m_options.cycles), "the last whole run"))
            return;
        CheckFiles(0, RunTrace::Read(Trace()), "after the last whole run");
        for (const fs::path& folder : Folders())
            for (const std::string& name : Names(folder))
                if (const auto writer = eng::TemporaryFileWriter(name);
                    eng::IsTemporaryFileName(name) && !(writer && KeptForLiveId(*writer)))
                    Fail("after the last whole run: " + (folder / name).string() + " is left");
        m_figures.galleryAtEnd = static_cast<int>(m_gallery.size());
    }

    const Figures& figures() const { return m_figures; }
    const std::vector<std::string>& failures() const { return m_failures; }

private:
    fs::path Trace() const { return m_dir / "trace.jsonl"; }
    fs::path Album() const { return m_data / "gallery" / kAlbum; }
    std::vector<fs::path> Folders() const { return {m_data / "prefs", m_data / "storage", Album()}; }

    static void WriteScript(const fs::path& file, const Json& steps) { std::ofstream(file) << steps.dump(1); }

    // Watches the three folders for the temporary files that writes begin with.
    bool WatchFolders() {
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch < 0) {
            Fail(std::string("cannot watch folders: ") + std::strerror(errno));
            return false;
        }
        for (const fs::path& folder : Folders())
            if (::inotify_add_watch(m_watch, folder.c_str(), IN_CREATE) < 0) {
                Fail("cannot watch " + folder.string() + ": " + std::strerror(errno));
                return false;
            }
        return true;
    }

    void DrainWatch() {
        alignas(inotify_event) char buffer[16 * 1024];
        while (::read(m_watch, buffer, sizeof buffer) > 0) {
        }
    }

    // Kills the run `delay` microseconds after its n-th write began; true when it came to that
    // write, false when the run ended or stalled first (it is killed then all the same).
    bool KillAtWrite(pid_t pid, int n, int delay) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(2 * m_lastSeconds + 10);
        int seen = 0;
        alignas(inotify_event) char buffer[16 * 1024];
        while (Clock::now() < deadline) {
            pollfd fd{m_watch, POLLIN, 0};
            ::poll(&fd, 1, 10);
            for (ssize_t got; (got = ::read(m_watch, buffer, sizeof buffer)) > 0;) {
                for (char* at = buffer; at < buffer + got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(at);
                    at += sizeof(inotify_event) + event->len;
                    if (event->len == 0 || eng::TemporaryFileWriter(event->name) != pid || ++seen != n) continue;
                    std::this_thread::sleep_for(std::chrono::microseconds(delay));
                    ::kill(pid, SIGKILL);
                    return true;
                }
            }
            // Ended by itself? (Looked at without reaping it.)
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return false;
        }
        ::kill(pid, SIGKILL);
        return false;
    }

    fs::path Loop(int firstRound) {
        const fs::path file = m_dir / "loop.json";
        WriteScript(file, LoopScript(m_options.cycles, firstRound, m_brushControl));
        return file;
    }

    void Fail(const std::string& why) { m_failures.push_back("chain " + std::to_string(m_index) + ": " + why); }

    // A temporary file of a writer that ended is kept all the same while a process runs under the
    // writer's id (ids are reused), as the game cannot tell that process from the writer.
    bool KeptForLiveId(long writer) {
        if (!eng::TemporaryFileWriterRuns(writer)) return false;
        ++m_figures.keptForLiveId;
        return true;
    }

    // What the run said, quoted in a failure: the run's folder goes with the test's temporary
    // folder, so it must be in the message itself. The errors it traced (a failed script step says
    // which step and why), then the last lines of its log.
    std::string WhatTheRunSaid(const RunTrace& trace) const {
        std::string said;
        for (const std::string& error : trace.errors) said += "\n    error: " + error;
        return said + LogTail();
    }

    std::string LogTail() const {
        std::ifstream in(m_dir / "log.txt");
        std::deque<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
            if (lines.size() > 4) lines.pop_front();
        }
        std::string tail;
        for (const std::string& line : lines) tail += "\n    | " + line;
        return tail;
    }

    pid_t Start(const std::vector<std::string>& extra, const fs::path& script) {
        std::vector<std::string> args = {m_options.program.string(), "--headless", "--size", "480x270",
                                         "--data-dir", m_data.string(), "--script", script.string(),
                                         "--trace", Trace().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (m_dir / "log.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            Fail("cannot start " + m_options.program.string() + ": " + std::strerror(error));
            return 0;
        }
        return pid;
    }

    // A run that is not killed: it must end by itself with status 0.
    bool WholeRun(const std::vector<std::string>& extra, const fs::path& script, const std::string& what) {
        const auto start = Clock::now();
        const pid_t pid = Start(extra, script);
        if (pid <= 0) return false;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() - start > std::chrono::duration<double>(kWholeRunLimitSeconds)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                Fail(what + ": the run did not end in " + std::to_string(kWholeRunLimitSeconds) + " s");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_lastSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            Fail(what + ": the run ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                 " (log: " + (m_dir / "log.txt").string() + ", trace: " + Trace().string() + ")" +
                 WhatTheRunSaid(RunTrace::Read(Trace())));
            return false;
        }
        return true;
    }

    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool CheckFiles(pid_t killed, const RunTrace& trace, const std::string& when) {
        const size_t failuresBefore = m_failures.size();
        for (const std::string& error : trace.errors) Fail(when + ": the run logged an error: " + error);
        CheckPreferences(when);
        CheckProgress(when);
        CheckGallery(when);
        // The folders a run has used by the time of a record of its own: the preferences are read
        // before the first is written, private storage is swept at its first use and an album at
        // each save.
        const bool used[] = {trace.prefWrites > 0, trace.progressWrites > 0, trace.galleryWrites > 0};
        bool caught = false;
        std::set<std::string> left;
        for (size_t f = 0; f < 3; ++f) {
            const fs::path folder = Folders()[f];
            for (const std::string& name : Names(folder)) {
                if (name.find(".damaged-") != std::string::npos) Fail(when + ": " + (folder / name).string() + " was judged damaged");
                const std::optional<long> writer = eng::TemporaryFileWriter(name);
                if (!writer) continue;
                const std::string path = (folder / name).string();
                if (*writer == killed) {
                    caught = true;
                } else if (used[f] && !KeptForLiveId(*writer)) {
                    Fail(when + ": " + path + ", a temporary file of an ended writer, is still there");
                }
                left.insert(path);
            }
        }
        for (const std::string& path : m_temporaries)
            if (!left.count(path)) ++m_figures.staleRemoved;
        m_temporaries = std::move(left);
        if (caught) ++m_figures.caughtWriting;
        return m_failures.size() == failuresBefore;
    }

    void CheckPreferences(const std::string& when) {
        const fs::path file = m_data / "prefs/prefs.json";
        std::string error;
        const auto bytes = eng::ReadWholeFile(file, &error);
        ++m_figures.prefsChecked;
        if (!bytes) return Fail(when + ": the preferences cannot be read: " + error);
        const Json prefs = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
        auto is = [&](const char* key, std::initializer_list<int> values) {
            return prefs.contains(key) && prefs[key].is_number_integer() &&
                   std::find(values.begin(), values.end(), prefs[key].get<int>()) != values.end();
        };
        if (!prefs.is_object() || prefs.size() != 3 || !is("Rated", {1}) || !is("InitialControlDemo", {1}) ||
            !is("BrushControl", {0, 1}))
            return Fail(when + ": the preferences are neither the old nor the new ones: " +
                        eng::PrintableText(std::string(bytes->begin(), bytes->end()), 200));
        m_brushControl = prefs["BrushControl"].get<int>();
    }

    void CheckProgress(const std::string& when) {
        std::string error;
        const auto bytes = eng::ReadWholeFile(m_data / "storage" / kProgress, &error);
        ++m_figures.progressChecked;
        if (!bytes) return Fail(when + ": the colouring progress cannot be read: " + error);
        const auto picture = eng::DecodePng(*bytes, &error);
        if (!picture) return Fail(when + ": the colouring progress does not decode: " + error);
        if (picture->width() != kPuzzleSide || picture->height() != kPuzzleSide)
            return Fail(when + ": the colouring progress is " + std::to_string(picture->width()) + " x " +
                        std::to_string(picture->height()));
        int painted = 0;
        for (int y = 0; y < kPuzzleSide; ++y)
            for (int x = 0; x < kPuzzleSide; ++x) {
                const eng::Color32 c = picture->GetPixel32(x, y);
                if (c.r != 255 || c.g != 255 || c.b != 255) ++painted;
            }
        if (painted < m_painted)
            Fail(when + ": the colouring progress has " + std::to_string(painted) + " painted cells, " +
                 std::to_string(m_painted) + " before");
        m_painted = std::max(m_painted, painted);
    }

    void CheckGallery(const std::string& when) {
        std::map<std::string, KeptPicture> now;
        for (const std::string& name : Names(Album())) {
            if (eng::IsTemporaryFileName(name)) continue;
            struct stat st {};
            if (::stat((Album() / name).c_str(), &st) != 0) continue;
            now[name] = {static_cast<uintmax_t>(st.st_size), st.st_ino};
        }
        for (const auto& [name, kept] : m_gallery) {
            ++m_figures.galleryChecked;
            auto it = now.find(name);
            if (it == now.end()) Fail(when + ": the gallery picture " + name + " is gone");
            else if (it->second.size != kept.size || it->second.inode != kept.inode)
                Fail(when + ": the gallery picture " + name + " changed");
        }
        for (const auto& [name, kept] : now) {
            if (m_gallery.count(name)) continue;
            ++m_figures.galleryChecked;
            std::string error;
            const auto picture = eng::LoadPng(Album() / name, &error);
            if (!picture) Fail(when + ": the new gallery picture " + name + " does not decode: " + error);
            m_gallery[name] = kept;
        }
    }

    int m_index;
    const Options& m_options;
    int m_kills;
    std::mt19937_64 m_rng;
    fs::path m_dir, m_data;
    double m_lastSeconds = 0;
    int m_brushControl = 1;  // as stored; 1, long press, before it ever was
    int m_painted = 0;
    std::map<std::string, KeptPicture> m_gallery;
    std::set<std::string> m_temporaries;
    Figures m_figures;
    std::vector<std::string> m_failures;
    int m_watch = -1;
};

int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "washroom_killtest: %s\nusage: washroom_killtest [--kills N] [--jobs J] [--cycles C] [--seed S] "
                 "[--program PATH] [--keep DIR]\n",
                 why.c_str());
    return 2;
}

bool Whole(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage("no value after " + arg);
        const char* value = argv[++i];
        long n = 0;
        if (arg == "--kills" && Whole(value, 1, 1000000, n)) options.kills = static_cast<int>(n);
        else if (arg == "--jobs" && Whole(value, 1, 64, n)) options.jobs = static_cast<int>(n);
        else if (arg == "--cycles" && Whole(value, 1, 100, n)) options.cycles = static_cast<int>(n);
        else if (arg == "--seed" && Whole(value, 0, 1L << 40, n)) options.seed = static_cast<uint64_t>(n);
        else if (arg == "--program") options.program = value;
        else if (arg == "--keep") options.keep = value;
        else return Usage("bad option " + arg + " " + value);
    }
    options.jobs = std::min(options.jobs, options.kills);
    // The runs draw with mesa's software renderer and play no sound.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);

    std::optional<eng::TemporaryFolder> scratch;
    fs::path root = options.keep;
    if (root.empty()) {
        scratch.emplace("washroom-killtest");
        root = scratch->path();
    }
    if (root.empty()) return Usage("cannot make a temporary folder");
    std::printf("Kill test: %d kills in %d chain%s (seed %llu), %s\n", options.kills, options.jobs,
                options.jobs == 1 ? "" : "s", static_cast<unsigned long long>(options.seed), root.string().c_str());
    std::fflush(stdout);

    std::vector<Chain> chains;
    chains.reserve(options.jobs);
    for (int j = 0; j < options.jobs; ++j)
        chains.emplace_back(j, options, options.kills / options.jobs + (j < options.kills % options.jobs ? 1 : 0), root);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (Chain& chain : chains) threads.emplace_back([&chain] { chain.Play(); });
    for (std::thread& t : threads) t.join();

    Figures all;
    std::vector<std::string> failures;
    for (const Chain& chain : chains) {
        all.Add(chain.figures());
        failures.insert(failures.end(), chain.failures().begin(), chain.failures().end());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  kills                                      %d (each within a whole run's %.1f s)\n", all.kills,
                all.runSeconds);
    std::printf("  aimed at a write                           %d (%d came in their write)\n", all.aimed, all.aimedHit);
    std::printf("  killed runs that had loaded their scene    %d (%d played to their end first)\n", all.started,
                all.endedBeforeKill);
    std::printf("  writes finished in killed runs             preferences %d, progress %d, gallery %d\n",
                all.prefWrites, all.progressWrites, all.galleryWrites);
    std::printf("  kills that caught a write half-way         %d (its temporary file left)\n", all.caughtWriting);
    std::printf("  such files removed by a later run          %d (kept %d times while a writer's id ran again)\n",
                all.staleRemoved, all.keptForLiveId);
    std::printf("  files checked                              %d (preferences %d, progress %d, gallery pictures %d)\n",
                all.prefsChecked + all.progressChecked + all.galleryChecked, all.prefsChecked, all.progressChecked,
                all.galleryChecked);
    std::printf("  gallery pictures kept at the end           %d\n", all.galleryAtEnd);
    std::printf("  wall time                                  %.0f s\n", wall);
    for (const std::string& f : failures) std::printf("FAILED: %s\n", f.c_str());
    std::printf("%d failure%s\n", static_cast<int>(failures.size()), failures.size() == 1 ? "" : "s");
    return failures.empty() ? 0 : 1;
}
