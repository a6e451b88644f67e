#pragma once
// One fuzz target per kind of outside input. A target is a function of the input's bytes that must
// neither crash nor trip a sanitizer, whatever the bytes are:
//
//   WR_FUZZ_TARGET(scene) { ...use data and size... }
//
// Built with WR_FUZZ (clang, libFuzzer) the file is a fuzzer of its own; otherwise the target joins
// the table that the regression tests replay over the seed corpus and every input a fuzzer found.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

using TargetFn = void (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name;
    TargetFn fn;
};

std::vector<Target>& Targets();

struct Registration {
    Registration(const char* name, TargetFn fn) { Targets().push_back({name, fn}); }
};

// A private, empty folder for files a target writes (in memory where the machine has /dev/shm).
const std::filesystem::path& ScratchFolder();
// Writes the bytes to `rel` under the scratch folder, making its folders.
std::filesystem::path WriteScratch(const std::string& rel, const uint8_t* data, size_t size);
// Diagnostic lines of the code under test are expected by the thousand; they are dropped.
void QuietLogs();

}  // namespace fuzz

#ifdef WR_FUZZ
#define WR_FUZZ_TARGET(name)                                                     \
    static void FuzzTarget_##name(const uint8_t* data, size_t size);             \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {    \
        fuzz::QuietLogs();                                                       \
        FuzzTarget_##name(data, size);                                           \
        return 0;                                                                \
    }                                                                            \
    static void FuzzTarget_##name(const uint8_t* data, size_t size)
#else
#define WR_FUZZ_TARGET(name)                                                               \
    static void FuzzTarget_##name(const uint8_t* data, size_t size);                       \
    static const fuzz::Registration fuzzRegistration_##name{#name, &FuzzTarget_##name};    \
    static void FuzzTarget_##name(const uint8_t* data, size_t size)
#endif
