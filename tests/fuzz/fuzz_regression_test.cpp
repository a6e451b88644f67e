// Every fuzz target replayed over its seed corpus (the shipped files, see fuzz/seeds.txt) and over
// every input a fuzzer found that once broke it (tests/fuzz/regressions/<target>/). A target that
// crashes or trips a sanitizer fails its test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace {

namespace fs = std::filesystem;

// One line of fuzz/seeds.txt: which target to feed, where its seeds lie, how their names end and
// the largest size to take.
struct SeedRule {
    std::string target, tree, folder, extension;
    std::uintmax_t maxBytes = 0;
};

// A line counts only if all five blank-separated fields parse, the last as a number; anything else
// is dropped without a message. A list that cannot be opened gives no rules, which the test below
// turns into a failure.
std::vector<SeedRule> ReadSeedRules() {
    std::vector<SeedRule> rules;
    std::ifstream in(fs::path(WR_SOURCE_DIR) / "fuzz/seeds.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SeedRule r;
        if (fields >> r.target >> r.tree >> r.folder >> r.extension >> r.maxBytes) rules.push_back(r);
    }
    return rules;
}

// A missing folder gives an empty list, not an error, since a target need not have a regressions
// folder. An empty extension takes every name, and maxBytes itself is still accepted.
std::vector<fs::path> Files(const fs::path& folder, const std::string& extension, std::uintmax_t maxBytes) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        // The length check has to come first: for the name "a.b" and the extension ".json" the
        // unsigned 3 - 5 would wrap, and compare would throw.
        if (!extension.empty() && (name.size() < extension.size() ||
                                   name.compare(name.size() - extension.size(), extension.size(), extension) != 0))
            continue;
        if (entry.file_size() <= maxBytes) out.push_back(entry.path());
    }
    return out;
}

// Binary mode keeps the platform from translating line ends, so a target gets the exact bytes on
// disk.
std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fuzz::Target* FindTarget(const std::string& name) {
    for (const auto& t : fuzz::Targets())
        if (name == t.name) return &t;
    return nullptr;
}

TEST(FuzzTargets, EveryTargetHasSeedsAndEverySeedAndKeptInputPassesThrough) {
    fuzz::QuietLogs();
    const auto rules = ReadSeedRules();
    ASSERT_FALSE(rules.empty());
    // Checks the list in both directions: here each target needs a rule, and in the next loop each
    // rule must name a target.
    for (const auto& target : fuzz::Targets()) {
        bool hasRule = false;
        for (const auto& r : rules) hasRule = hasRule || r.target == target.name;
        EXPECT_TRUE(hasRule) << target.name << " has no seeds in fuzz/seeds.txt";
    }
    for (const auto& rule : rules) {
        const fuzz::Target* target = FindTarget(rule.target);
        ASSERT_NE(target, nullptr) << "fuzz/seeds.txt names no target " << rule.target;
        const fs::path tree = rule.tree == "build" ? fs::path(WR_BINARY_DIR) : fs::path(WR_SOURCE_DIR);
        auto inputs = Files(tree / rule.folder, rule.extension, rule.maxBytes);
        EXPECT_FALSE(inputs.empty()) << rule.target << ": no seeds under " << rule.folder;
        // Kept inputs ignore the rule's extension and size limit, as ~0ull is the largest bound. A
        // target with several rules replays them once for each rule.
        for (const auto& kept : Files(fs::path(WR_SOURCE_DIR) / "tests/fuzz/regressions" / rule.target, "", ~0ull))
            inputs.push_back(kept);
        for (const auto& input : inputs) {
            SCOPED_TRACE(rule.target + ": " + input.string());
            const auto bytes = Bytes(input);
            // For an empty file the size is 0 and data() may be null, so a target has to cope with
            // both.
            target->fn(bytes.data(), bytes.size());
        }
    }
}

}  // namespace
