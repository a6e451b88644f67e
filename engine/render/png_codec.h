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

}  // namespace eng
