// The soak: the whole demo played again and again in one process, each play a fresh run of every
// part (the run reset between them, as a new program start does), with resident memory and the heap
// in use sampled after each play. Memory that keeps growing after the first play is a leak or a
// cache without bound; under the sanitizers (`./run soak`) any memory error stops the soak at once.
//
//   washroom_soak [--plays N] [--demo FILE] [--allowed-growth MB]
//
// Exit status: 0 when every play played to its end and memory stayed flat, 1 when it grew, 3 when a
// part did not play to its end, 2 for a bad command line or demo file.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/demo.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of bytes in live allocations.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct MemorySample {
    double residentMiB = 0;
    double heapMiB = 0;
};

// The program's own resident memory: anonymous pages (heap, stacks, buffers). Pages of mapped
// files (libraries, fonts) come and go as the kernel pleases and are left out.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr) / 1024.0;
    return 0;
}

#if !defined(__SANITIZE_ADDRESS__)
// A number attribute of the first element after `from` that starts with `element`, or 0.
double Attribute(const std::string& xml, size_t from, const std::string& element, const std::string& name) {
    const size_t at = xml.find(element, from);
    if (at == std::string::npos) return 0;
    const size_t value = xml.find(name + "=\"", at);
    return value == std::string::npos ? 0 : std::strtod(xml.c_str() + value + name.size() + 2, nullptr);
}
#endif

// What the program holds on the heap now: the sanitizer's count of live allocations (freed blocks
// waiting in its quarantine are not counted), else the C library's bytes in use over all its arenas
// (taken from them, less what is free in them, plus the blocks mapped on their own).
double HeapMiB() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / kMiB;
#else
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream) return 0;
    ::malloc_info(0, stream);
    std::fclose(stream);
    const std::string xml(buffer, size);
    std::free(buffer);
    // The totals over every arena follow the last arena's own figures.
    const size_t heaps = xml.rfind("</heap>");
    const size_t totals = heaps == std::string::npos ? 0 : heaps;
    const double system = Attribute(xml, totals, "<system type=\"current\"", "size");
    const double fast = Attribute(xml, totals, "<total type=\"fast\"", "size");
    const double rest = Attribute(xml, totals, "<total type=\"rest\"", "size");
    const double mapped = Attribute(xml, totals, "<total type=\"mmap\"", "size");
    return (system - fast - rest + mapped) / kMiB;
#endif
}

int Usage(const char* why) {
    std::fprintf(stderr, "washroom_soak: %s\nusage: washroom_soak [--plays N] [--demo FILE] [--allowed-growth MB]\n", why);
    return 2;
}

bool ReadNumber(const char* text, double low, double high, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    int plays = 3;
    std::string demo = std::string(WR_SOURCE_DIR) + "/tests/e2e/demo.json";
    // Growth allowed from the first play to the last, for both figures: allocator pages that are
    // not handed back and the odd buffer that grows to a larger size once, not per play.
    double allowedMiB = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("no value after " + arg).c_str());
        double value = 0;
        if (arg == "--plays") {
            if (!ReadNumber(argv[++i], 1, 100000, value) || value != static_cast<int>(value))
                return Usage("--plays takes a whole number from 1 to 100000");
            plays = static_cast<int>(value);
        } else if (arg == "--demo") {
            demo = argv[++i];
        } else if (arg == "--allowed-growth") {
            if (!ReadNumber(argv[++i], 0, 100000, value)) return Usage("--allowed-growth takes megabytes");
            allowedMiB = value;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }

    eng::DemoPlan plan;
    std::string error;
    if (!eng::LoadDemoPlan(demo, plan, error)) {
        std::fprintf(stderr, "washroom_soak: %s\n", error.c_str());
        return 2;
    }
    eng::DemoSettings settings;
    settings.draw = false;
    settings.out = nullptr;
    eng::GameDescription game;
    game.programName = "washroom";

    std::printf("Soak: the demo (%zu parts) %d time%s in one process\n", plan.parts.size(), plays, plays == 1 ? "" : "s");
    std::printf("%6s %-8s %14s %14s\n", "play", "result", "resident MiB", "heap MiB");
    std::vector<MemorySample> samples;
    bool allPlayed = true;
    for (int play = 1; play <= plays; ++play) {
        const eng::DemoReport report = eng::PlayDemo(plan, settings, game);
#if !defined(__SANITIZE_ADDRESS__)
        // Free pages the C library still keeps are handed back first, so the resident figure is
        // what the program holds and not how its arenas happen to be cut.
        ::malloc_trim(0);
#endif
        samples.push_back({ResidentMiB(), HeapMiB()});
        std::printf("%6d %-8s %14.1f %14.1f\n", play, report.AllEnded() ? "played" : "FAILED", samples.back().residentMiB,
                    samples.back().heapMiB);
        for (const eng::DemoPartResult& part : report.parts)
            if (!part.ended) std::printf("       %s: %s\n", part.name.c_str(), part.error.c_str());
        std::fflush(stdout);
        allPlayed = allPlayed && report.AllEnded();
    }
    if (!allPlayed) {
        std::printf("FAILED: a part did not play to its end\n");
        return 3;
    }
    // The heap in use is exact: after the first play it must not grow (beyond the allowance). The
    // resident figure also holds what the allocator keeps for reuse: the last play is held to the
    // highest figure of the first half of the plays. Under the sanitizers it is shown but not held to
    // anything: their allocator keeps freed blocks in a quarantine and its own caches and shadow
    // memory, which grow by a megabyte or two a play however flat the heap in use stays (measured
    // with a 1 MB quarantine too); the ordinary build's soak holds resident memory flat.
    const MemorySample& first = samples.front();
    const MemorySample& last = samples.back();
    double settled = first.residentMiB;
    for (size_t i = 0; i < (samples.size() + 1) / 2; ++i) settled = std::max(settled, samples[i].residentMiB);
    const double residentGrowth = last.residentMiB - settled;
    const double heapGrowth = last.heapMiB - first.heapMiB;
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kResidentHeld = false;
#else
    constexpr bool kResidentHeld = true;
#endif
    std::printf("Heap from the first play to the last %+.1f MiB; resident at the last play against the first half's "
                "highest %+.1f MiB%s (allowed %.1f MiB)\n",
                heapGrowth, residentGrowth, kResidentHeld ? "" : ", not held to it under the sanitizers", allowedMiB);
    if ((kResidentHeld && residentGrowth > allowedMiB) || heapGrowth > allowedMiB) {
        std::printf("FAILED: memory grows from play to play\n");
        return 1;
    }
    std::printf("Memory is flat after the first play\n");
    return 0;
}
