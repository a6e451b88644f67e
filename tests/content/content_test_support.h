#pragma once
// What the content tests share: where the source and the built content are, a run set up as the
// program sets it up, file listings, and a reader of the built sounds' samples.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace content_test {

// content/ of the source tree.
std::filesystem::path SourceContent();
// The build's content folder: $WR_CONTENT_DIR, else <build folder>/content.
std::filesystem::path BuildContent();

// Every regular file under `root` whose name ends in `suffix`, sorted; none when `root` is missing.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& root, const std::string& suffix);
// `file` relative to `root`, '/'-separated, with `suffix` taken off its end.
std::string ContentPath(const std::filesystem::path& root, const std::filesystem::path& file, const std::string& suffix);

// A fresh run with the runtime's modules and the given content roots ahead of the built-in ones;
// ends the run and forgets the roots when it goes.
class ContentRun {
public:
    explicit ContentRun(std::vector<std::filesystem::path> roots);
    ~ContentRun();
    ContentRun(const ContentRun&) = delete;
    ContentRun& operator=(const ContentRun&) = delete;
};

// A throw-away content folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    void Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path m_path;
};

// The samples of a 16-bit PCM WAV file. Anything else gives nullopt with *error set.
struct Wav16 {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;
    double Seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / (rate * channels) : 0; }
    // The largest magnitude, in dB below full scale (-inf for silence).
    double PeakDb() const;
};
std::optional<Wav16> ReadWav16(const std::vector<uint8_t>& bytes, std::string* error);
std::optional<Wav16> ReadWav16File(const std::filesystem::path& path, std::string* error);

std::optional<std::string> ReadText(const std::filesystem::path& path);

// The lines, each indented on a line of its own, for a failure message.
std::string Joined(const std::vector<std::string>& lines);

}  // namespace content_test
