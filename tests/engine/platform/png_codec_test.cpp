/*
 * Checks PNG encoding, decoding, saving and size reading, partly against libpng and zlib used
 * directly, so that an error shared by encoder and decoder still shows. The helpers build chunks
 * by hand, list the chunks of an encoded picture and repair checksums, which lets tests damage one
 * chosen part of a file. File rows run from the top while Picture rows run from the bottom, so
 * coordinates flip in between. Decoding and loading report through the error string, or log the
 * reason when given null.
 */
#include "engine/render/png_codec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "test_support.h"

using eng::Color32;
using eng::DecodePng;
using eng::EncodePng;
using eng::Picture;
using eng::PixelFormat;

namespace {

// A picture whose every pixel differs, so a swapped row, channel or column shows.
std::shared_ptr<Picture> Gradient(int w, int h, PixelFormat format) {
    auto picture = std::make_shared<Picture>(w, h, format);
    // The casts wrap at 256, but 7 and 11 are odd, so red and green do not repeat within 256
    // columns or rows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture->SetPixel32(x, y, {uint8_t(x * 7), uint8_t(y * 11), uint8_t(x + y * w), uint8_t(255 - x - y)});
    return picture;
}

// Needs four readable bytes. They are widened before shifting, as a byte of 0x80 or more moved up
// 24 bits would not fit an int.
uint32_t ReadBigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Writes length, type, data and checksum; type needs at least four characters. The length counts
// only the data, but the checksum covers type and data.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    AppendBigEndian(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendBigEndian(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A well-formed PNG header announcing this size, followed by a tiny IDAT and IEND.
std::vector<uint8_t> PngWithHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    AppendBigEndian(ihdr, width);
    AppendBigEndian(ihdr, height);
    // 8 bits per channel and colour type 6 for RGBA, then three zero method bytes, complete the 13
    // bytes an IHDR holds.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    AppendChunk(png, "IHDR", ihdr);
    AppendChunk(png, "IDAT", {0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AppendChunk(png, "IEND", {});
    return png;
}

struct Chunk {
    size_t offset;  // of the length field
    uint32_t length;
    std::string type;
};

// Expects a well-formed PNG. It starts behind the 8-byte signature, and a chunk takes 12 bytes
// besides its data: an IHDR at 8 with 13 data bytes puts the next chunk at 8 + 12 + 13 = 33.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        Chunk c{at, ReadBigEndian(&png[at]), std::string(reinterpret_cast<const char*>(&png[at + 4]), 4)};
        chunks.push_back(c);
        at += 12 + c.length;
    }
    return chunks;
}

// Recomputes the checksum after the chunk's bytes were changed in place and writes it back,
// highest byte first. The chunk's offset and length must still be valid for png.
void FixCrc(std::vector<uint8_t>& png, const Chunk& c) {
    const uint32_t crc = uint32_t(crc32(0, &png[c.offset + 4], uInt(c.length + 4)));
    for (int i = 0; i < 4; ++i) png[c.offset + 8 + c.length + i] = uint8_t(crc >> (24 - 8 * i));
}

}  // namespace

TEST(PngCodec, RoundTripKeepsEveryPixelInBothFormats) {
    for (PixelFormat format : {PixelFormat::RGBA8, PixelFormat::RGB8}) {
        // At a width of 37 an RGB row has 111 bytes, no multiple of four, so wrongly assumed row
        // padding would show.
        auto original = Gradient(37, 23, format);
        std::vector<uint8_t> png = EncodePng(*original);
        ASSERT_FALSE(png.empty());
        // A successful decode has to clear text left over from an earlier call.
        std::string error = "stale";
        auto decoded = DecodePng(png, &error, format);
        ASSERT_TRUE(decoded) << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(decoded->width(), 37);
        EXPECT_EQ(decoded->height(), 23);
        EXPECT_EQ(decoded->format(), format);
        EXPECT_EQ(decoded->GetPixels32(), original->GetPixels32());
        // A loaded picture is ready to draw: applied once, all of it to upload.
        EXPECT_EQ(decoded->Version(), 1u);
        EXPECT_EQ(decoded->DirtyRegion(), (eng::PixelRect{0, 0, 37, 23}));
    }
}

TEST(PngCodec, FilesStoreTheTopRowFirstWhilePicturesStartAtTheBottom) {
    Picture picture(2, 3);
    picture.SetPixel32(0, 2, {255, 0, 0, 255});  // top row, left
    picture.SetPixel32(1, 0, {0, 0, 255, 255});  // bottom row, right
    std::vector<uint8_t> png = EncodePng(picture);

    // Read it back with libpng alone, top row first, as every other program sees the file.
    png_image image;
    // libpng's simplified interface wants the struct zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rows(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr));
    EXPECT_EQ(rows[0], 255) << "the file's first row must be the picture's top row";
    // Rows take 2 * 4 = 8 bytes: 16 skips two rows, 4 the left pixel, and 2 reaches blue, so this
    // is byte 22.
    EXPECT_EQ(rows[2 * 2 * 4 + 4 + 2], 255) << "the file's last row must be the picture's bottom row";

    auto decoded = DecodePng(png, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->GetPixel32(0, 2), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(decoded->GetPixel32(1, 0), (Color32{0, 0, 255, 255}));
}

TEST(PngCodec, EncodesWithTheFormatsColourTypeTheSubFilterAndFastCompression) {
    for (auto [format, colourType] : {std::pair{PixelFormat::RGBA8, 6}, {PixelFormat::RGB8, 2}}) {
        auto picture = Gradient(20, 6, format);
        std::vector<uint8_t> png = EncodePng(*picture);
        auto chunks = Chunks(png);
        ASSERT_GE(chunks.size(), 3u);
        ASSERT_EQ(chunks[0].type, "IHDR");
        // The IHDR data starts 8 bytes into the chunk; width, height and bit depth take its first
        // nine, so the colour type is byte 9.
        EXPECT_EQ(png[chunks[0].offset + 8 + 9], colourType);

        // One zlib stream may be split over several IDAT chunks, so the pieces are joined before
        // unpacking.
        std::vector<uint8_t> stream;
        for (const Chunk& c : chunks)
            if (c.type == "IDAT") stream.insert(stream.end(), &png[c.offset + 8], &png[c.offset + 8 + c.length]);
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(stream[1] >> 6, 0) << "zlib header should announce the fastest level";
        // Each row carries a filter byte in front: 20 * 4 + 1 = 81 bytes for RGBA, 61 for RGB.
        const size_t rowBytes = size_t(picture->RowBytes()) + 1;
        std::vector<uint8_t> raw(rowBytes * 6);
        uLongf rawSize = uLongf(raw.size());
        ASSERT_EQ(uncompress(raw.data(), &rawSize, stream.data(), uLong(stream.size())), Z_OK);
        ASSERT_EQ(rawSize, raw.size());
        for (int row = 0; row < 6; ++row) EXPECT_EQ(raw[row * rowBytes], PNG_FILTER_VALUE_SUB) << "row " << row;
    }
}

TEST(PngCodec, EmptyPicturesAreNotEncoded) {
    test::LogCapture log;
    EXPECT_TRUE(EncodePng(Picture(0, 0)).empty());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(PngCodec, BadDataGivesAnErrorText) {
    std::vector<uint8_t> good = EncodePng(*Gradient(8, 8, PixelFormat::RGBA8));
    auto chunks = Chunks(good);
    std::vector<uint8_t> badHeaderCrc = good;
    badHeaderCrc[chunks[0].offset + 8] ^= 0x01;
    std::vector<uint8_t> badDataCrc = good;
    for (const Chunk& c : chunks)
        if (c.type == "IDAT") badDataCrc[c.offset + 8 + c.length / 2] ^= 0xFF;
    // Keeps the signature and IHDR only, so IEND follows with no IDAT between them.
    std::vector<uint8_t> noData(good.begin(), good.begin() + long(chunks[1].offset));
    AppendChunk(noData, "IEND", {});

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* mentions;
    } cases[] = {
        {"no bytes", {}, "empty"},
        {"text", test::Bytes("hello, this is not a picture"), "signature"},
        {"signature only", {good.begin(), good.begin() + 8}, "header"},
        {"damaged header checksum", badHeaderCrc, "header"},
        {"damaged pixel data checksum", badDataCrc, "data"},
        {"no pixel data", noData, "IEND"},
        {"zero width", PngWithHeader(0, 4), "header"},
        {"zero height", PngWithHeader(4, 0), "header"},
        {"too wide", PngWithHeader(eng::kMaxPictureSide + 1, 1), "too large"},
        {"too tall", PngWithHeader(1, 100000), "too large"},
        {"past libpng's own limit", PngWithHeader(0x7FFFFFFF, 0x7FFFFFFF), "header"},
    };
    // A size over the picture limit is turned away as too large, while 0 or 0x7FFFFFFF already
    // fails as the header is read.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DecodePng(c.bytes, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PngCodec, EveryTruncationFailsCleanly) {
    std::vector<uint8_t> good = EncodePng(*Gradient(16, 16, PixelFormat::RGBA8));
    // An IEND chunk has no data: four bytes each for length, type and checksum.
    const size_t iendSize = 12;
    for (size_t length = 0; length < good.size(); ++length) {
        std::string error;
        auto picture = DecodePng(std::span(good.data(), length), &error);
        // A cut before the closing chunk loses part of what the pixels need and has to fail; from
        // there on both a failure and a full picture are accepted.
        if (length < good.size() - iendSize) {
            EXPECT_EQ(picture, nullptr) << "cut at " << length;
            EXPECT_FALSE(error.empty()) << "cut at " << length;
        } else if (picture) {
            // Only the closing chunk is missing: all pixels were there.
            EXPECT_EQ(picture->GetPixels32(), Gradient(16, 16, PixelFormat::RGBA8)->GetPixels32());
        }
    }
}

TEST(PngCodec, CorruptCompressedDataWithValidChecksumsNeverCrashes) {
    auto original = Gradient(24, 24, PixelFormat::RGBA8);
    std::vector<uint8_t> good = EncodePng(*original);
    auto chunks = Chunks(good);
    // A fixed seed draws the same numbers in every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bad = good;
        for (const Chunk& c : chunks) {
            if (c.type != "IDAT") continue;
            // The mask is 1 to 255, so no flip leaves its byte as it was, though two on the same
            // byte can cancel out.
            for (int flips = 0; flips < 3; ++flips) bad[c.offset + 8 + random() % c.length] ^= uint8_t(1 + random() % 255);
            // Without this a decode could fail on the checksum alone, whatever the unpacking makes
            // of the damage.
            FixCrc(bad, c);
        }
        std::string error;
        auto picture = DecodePng(bad, &error);
        // Either result will do, but a picture must keep the size from its untouched IHDR and a
        // failure must give a reason.
        if (picture) {
            EXPECT_EQ(picture->width(), 24);
            EXPECT_EQ(picture->height(), 24);
        } else {
            EXPECT_FALSE(error.empty());
            ++failures;
        }
    }
    EXPECT_GT(failures, 0) << "corruption was never noticed";
}

TEST(PngCodec, GreyAndPalettedFilesDecodeToColour) {
    // Written by libpng itself, top row first: a dark then a light grey row, with alpha.
    const uint8_t greyAlpha[] = {10, 255, 10, 128, 240, 255, 240, 0};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_GA;
    size_t size = 0;
    ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, greyAlpha, 0, nullptr));
    std::vector<uint8_t> grey(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, grey.data(), &size, 0, greyAlpha, 0, nullptr));

    // Top row red, blue and bottom row blue, red, so (0, 0), at the bottom left, reads blue.
    const uint8_t indices[] = {0, 1, 1, 0};
    const uint8_t palette[] = {255, 0, 0, 0, 0, 255};
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 2;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 2;
    ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, indices, 0, palette));
    std::vector<uint8_t> paletted(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, paletted.data(), &size, 0, indices, 0, palette));

    std::string error;
    auto g = DecodePng(grey, &error);
    ASSERT_TRUE(g) << error;
    EXPECT_EQ(g->GetPixel32(0, 1), (Color32{10, 10, 10, 255}));
    EXPECT_EQ(g->GetPixel32(1, 1), (Color32{10, 10, 10, 128}));
    EXPECT_EQ(g->GetPixel32(0, 0), (Color32{240, 240, 240, 255}));
    EXPECT_EQ(g->GetPixel32(1, 0).a, 0);
    auto p = DecodePng(paletted, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->GetPixel32(0, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(p->GetPixel32(1, 1), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(p->GetPixel32(0, 0), (Color32{0, 0, 255, 255}));
}

TEST(PngCodec, WithoutAnErrorTextTheReasonIsLogged) {
    test::LogCapture log;
    EXPECT_EQ(DecodePng(test::Bytes("nope"), nullptr), nullptr);
    EXPECT_EQ(eng::LoadPng("/nonexistent/x.png", nullptr), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.Contains("signature"));
    EXPECT_TRUE(log.Contains("/nonexistent/x.png"));
}

TEST(PngCodec, RgbDecodingOfATransparentFileCompositesOverBlack) {
    Picture picture(1, 1);
    // Alpha 0 gives the colour no weight, so black remains, and RGB8 reads back opaque.
    picture.SetPixel32(0, 0, {200, 100, 50, 0});
    auto decoded = DecodePng(EncodePng(picture), nullptr, PixelFormat::RGB8);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->format(), PixelFormat::RGB8);
    EXPECT_EQ(decoded->GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
}

TEST(PngFile, SaveAndLoadLeaveOnlyTheFinishedFile) {
    test::TempDir dir;
    auto picture = Gradient(10, 7, PixelFormat::RGBA8);
    std::string error;
    ASSERT_TRUE(eng::SavePng(*picture, dir / "shot.png", &error)) << error;
    // Saving again replaces the whole file and still leaves nothing else behind.
    picture->SetPixel32(0, 0, {1, 2, 3, 4});
    ASSERT_TRUE(eng::SavePng(*picture, dir / "shot.png", &error)) << error;
    EXPECT_EQ(test::FileNames(dir.path()), std::vector<std::string>{"shot.png"});
    auto loaded = eng::LoadPng(dir / "shot.png", &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->GetPixels32(), picture->GetPixels32());
}

TEST(PngFile, FailuresAreReportedAndLeaveNoFiles) {
    test::TempDir dir;
    test::LogCapture log;
    std::string error;
    EXPECT_FALSE(eng::SavePng(*Gradient(2, 2, PixelFormat::RGBA8), dir / "missing" / "a.png", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(eng::SavePng(Picture(0, 0), dir / "empty.png", &error));
    // Checked before broken.png is written, so even a half-finished file from the failed saves
    // would show.
    EXPECT_TRUE(test::FileNames(dir.path()).empty());

    EXPECT_EQ(eng::LoadPng(dir / "none.png", &error), nullptr);
    EXPECT_NE(error.find("none.png"), std::string::npos) << error;
    test::WriteText(dir / "broken.png", "\x89PNG\r\n\x1a\n garbage");
    EXPECT_EQ(eng::LoadPng(dir / "broken.png", &error), nullptr);
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
}

TEST(PngFile, TheSizeIsReadFromTheHeaderAloneAndBadHeadersAreRefused) {
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(eng::SavePng(*Gradient(10, 7, PixelFormat::RGBA8), dir / "ok.png", &error)) << error;
    const std::string good = test::ReadText(dir / "ok.png");
    // A header that says 40000 x 40000, as a damaged or hostile file could.
    std::string huge = good;
    // Width and height sit at bytes 16 and 20, after the signature, length and type; 0x9C40 is
    // 40000. The explicit 4 keeps the zero bytes of the literal. The checksum is left stale, yet
    // the reason asked for is the size.
    for (int at : {16, 20}) huge.replace(static_cast<size_t>(at), 4, std::string("\x00\x00\x9c\x40", 4));
    std::string noIhdr = good;
    noIhdr.replace(12, 4, "IDAT");
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        const char* reason;
    } cases[] = {
        {"ok.png", good, true, ""},
        {"short.png", good.substr(0, 20), false, "IHDR"},
        {"text.png", "not a picture at all, only words", false, "signature"},
        {"noihdr.png", noIhdr, false, "IHDR"},
        {"huge.png", huge, false, "too large"},
    };
    // short.png ends after the width, at byte 20, so its header cannot be complete.
    for (const Case& c : cases) {
        if (c.name != std::string("ok.png")) test::WriteText(dir / c.name, c.bytes);
        int width = 0, height = 0;
        EXPECT_EQ(eng::ReadPngSize(dir / c.name, width, height, &error), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(width, 10);
            EXPECT_EQ(height, 7);
        } else {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        }
    }
    int width = 0, height = 0;
    EXPECT_FALSE(eng::ReadPngSize(dir / "none.png", width, height, &error));
    EXPECT_NE(error.find("none.png"), std::string::npos) << error;
}
