#pragma once
// PNG files to and from pictures. Decoding is hardened against damaged, truncated and oversize
// files: it returns an error text and never aborts. Encoding favours speed (zlib level 1 and the
// SUB filter), because pictures are saved while the child plays.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/picture.h"

namespace eng {

// The PNG bytes of a picture; empty (with a log line) for an empty picture or when libpng fails.
std::vector<uint8_t> EncodePng(const Picture& picture);

// A picture in the given format, or nullptr with the reason in *error, or in the log when error is null.
// Pictures wider or taller than kMaxPictureSide or over kMaxPicturePixels are refused before any
// pixel memory is taken. Decoding to RGB8 composites any transparency over black.
std::shared_ptr<Picture> DecodePng(std::span<const uint8_t> data, std::string* error,
                                   PixelFormat format = PixelFormat::RGBA8);

// Writes the picture as a PNG file. The bytes go to a temporary file in the same folder, which is
// flushed and then renamed, so the final name only ever holds a whole picture. The folder must exist.
bool SavePng(const Picture& picture, const std::filesystem::path& path, std::string* error = nullptr);
// Reads a PNG file; failures are reported as by DecodePng, naming the file.
std::shared_ptr<Picture> LoadPng(const std::filesystem::path& path, std::string* error,
                                 PixelFormat format = PixelFormat::RGBA8);
// The width and height a PNG file's header gives, read without its pixels; false with the reason
// in *error for a file that is not a PNG or whose size DecodePng would refuse.
bool ReadPngSize(const std::filesystem::path& path, int& width, int& height, std::string* error);

// A PNG file's rows as RGBA8, read a few at a time from the top row down, so a big picture can go
// to its texture band by band without its whole pixels ever being in memory. Only files whose
// rows come out exactly as DecodePng gives them are read so (8 bits a channel, RGB or RGBA, not
// interlaced, no colour conversion asked by their chunks, which are all our content's pictures);
// any other file must be decoded whole.
class PngRowReader {
public:
    // The reader of the file, or nullptr: with the reason in *error when the file cannot be read
    // or its header is damaged or refused as by DecodePng, with *error empty when the file is of a
    // kind this reader leaves to DecodePng.
    static std::unique_ptr<PngRowReader> Open(const std::filesystem::path& path, std::string* error);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    int width() const;
    int height() const;
    // Reads the next `count` rows (top row first) to rows[0] ... rows[count - 1], each width() * 4
    // bytes. Once the rows are all read, the rest of the file is read too, so damage after them
    // fails the last call as it fails DecodePng. False with the reason in *error when the file
    // turns out damaged or truncated; the reader reads nothing more after that.
    bool Read(uint8_t* const* rows, int count, std::string* error);

private:
    struct State;
    explicit PngRowReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// The rows of a PNG file as the bands of a width x height RGBA8 picture (Picture::ReadRows), or
// nullptr when the file cannot be opened, is of another size, or is of a kind PngRowReader
// leaves to DecodePng: a whole decode then reads it, and reports what is wrong with it.
std::unique_ptr<PictureRows> OpenPngRows(const std::filesystem::path& path, int width, int height);

}  // namespace eng
