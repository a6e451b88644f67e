/*
 * Turns pictures into PNG bytes and back, reversing the row order on the way: a PNG starts with
 * the top row, a picture's bytes with the bottom one. Whole pictures are written through libpng's
 * row writer and read through its simplified png_image interface, and SavePng and LoadPng add the
 * file around that. A second way of reading keeps the file and a libpng reader open between calls
 * and gives out rows in bands, strictly downwards. In the row-wise code a libpng error jumps back
 * to a setjmp in a small helper, which returns it as a plain result.
 */
#include "engine/render/png_codec.h"

#include "engine/core/file_io.h"

#include <fcntl.h>
#include <png.h>
#include <zlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/log.h"

namespace eng {

namespace {

// A PNG this large on disk would decode past the pixel limit anyway; refusing it early avoids
// reading a huge file into memory only to reject its header.
constexpr int64_t kMaxPngFileBytes = kMaxPicturePixels * 4 + (int64_t{16} << 20);

struct WriteTarget {
    std::vector<uint8_t>* out = nullptr;
};

// libpng's write callback, called once for each piece of the encoded stream. A C++ exception must
// not pass through libpng's C frames, so a failed allocation is caught here and raised again as a
// libpng error.
void AppendPngBytes(png_structp png, png_bytep data, size_t length) {
    auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        target->out->insert(target->out->end(), data, data + length);
    } catch (...) {
        appended = false;
    }
    // Raised only once the try block is left, so the jump back passes no live C++ object.
    if (!appended) png_error(png, "out of memory while encoding");
}

// The output is memory, so there is nothing to flush. Given no function, libpng would use its own,
// which treats the io pointer as a FILE.
void FlushNothing(png_structp) {}

// Shared by the writer and the row reader. The error pointer must be a buffer of at least 128
// bytes, and a longer message is cut to fit. libpng requires that its error handler does not
// return, hence the jump to the setjmp of the helper now running.
void RecordPngError(png_structp png, png_const_charp message) {
    auto* buffer = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(buffer, 128, "%s", message ? message : "unknown libpng error");
    png_longjmp(png, 1);
}

// Without a function here libpng prints its warnings to stderr.
void IgnorePngWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor, so a libpng error that jumps back to the setjmp below only
// skips libpng's own frames.
bool WritePngStream(png_structp png, png_infop info, int width, int height, int colorType, png_bytepp rows) {
    // setjmp gives 0 when it is set and 1 when RecordPngError jumps back, so an error in the calls
    // below comes out here as false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // After the SUB filter, flat areas are runs of zeros, which run-length matching finds at a
    // fraction of the cost of a full match search. Files of painted scenes grow by about a third,
    // but noisy pictures, the slowest case, encode in half the time.
    png_set_compression_strategy(png, Z_RLE);
    // Larger zlib buffers mean fewer IDAT chunks and fewer calls into the output.
    png_set_compression_buffer_size(png, 256 * 1024);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// Releases what libpng holds for the image on each way out of DecodePng once reading has begun,
// early returns included.
struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

// Reads errno, so it must be called right after the call that failed.
std::string SystemError(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
    if (picture.Empty()) {
        LogError("EncodePng: the picture is empty; nothing to encode");
        return {};
    }
    const int width = picture.width();
    const int height = picture.height();
    const size_t rowBytes = static_cast<size_t>(picture.RowBytes());
    // libpng copies each row before filtering it, so the picture's bytes are only read.
    auto* pixels = const_cast<uint8_t*>(picture.Data().data());
    // The table turns the picture over without copying pixels: with a height of 3, rows[0] points
    // at the data's row 2, rows[1] at row 1 and rows[2] at row 0. It lives here and not in
    // WritePngStream, where a jump would skip its destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i) rows[static_cast<size_t>(i)] = pixels + static_cast<size_t>(height - 1 - i) * rowBytes;

    std::vector<uint8_t> out;
    // Only a starting guess that saves regrowing the vector: 100 rows of 400 bytes reserve 21024
    // bytes. A picture that compresses badly still grows past it.
    out.reserve(rowBytes * static_cast<size_t>(height) / 2 + 1024);
    WriteTarget target{&out};
    char message[128] = "";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, RecordPngError, IgnorePngWarning);
    if (!png) {
        LogError("EncodePng: libpng could not start a PNG writer");
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        LogError("EncodePng: libpng could not start a PNG writer");
        return {};
    }
    png_set_write_fn(png, &target, AppendPngBytes, FlushNothing);
    const int colorType = picture.format() == PixelFormat::RGB8 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    const bool written = WritePngStream(png, info, width, height, colorType, rows.data());
    // Done before the result is looked at, so success and failure both free libpng's structures.
    // The error text survives this, as it sits in `message`.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        LogError(std::string("EncodePng: ") + message);
        return {};
    }
    return out;
}

// The simplified interface converts palettes, grey, 16-bit samples and interlaced files to the
// format asked for, so no kind of PNG needs a case of its own here.
std::shared_ptr<Picture> DecodePng(std::span<const uint8_t> data, std::string* error, PixelFormat format) {
    auto fail = [error](std::string why) -> std::shared_ptr<Picture> {
        if (error)
            *error = std::move(why);
        else
            LogError("DecodePng: " + why);
        return nullptr;
    };
    if (data.empty()) return fail("PNG data is empty");
    // The length is tested first because png_sig_cmp reads eight bytes.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return fail("not a PNG file (no PNG signature)");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return fail(std::string("damaged PNG header: ") + image.message);

    // Widened before they are multiplied: in 32 bits, 65536 x 65536 would wrap to 0 and pass the
    // pixel limit.
    const uint64_t width = image.width;
    const uint64_t height = image.height;
    if (width == 0 || height == 0) return fail("PNG has no pixels (zero width or height)");
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > uint64_t(kMaxPicturePixels))
        return fail("PNG is too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels (at most " +
                    std::to_string(kMaxPictureSide) + " a side and " + std::to_string(kMaxPicturePixels) + " in all)");

    std::shared_ptr<Picture> picture;
    // A picture within the limits can still be more than the memory left, which is reported like a
    // damaged file and does not escape as an exception.
    try {
        picture = std::make_shared<Picture>(static_cast<int>(width), static_cast<int>(height), format);
    } catch (const std::bad_alloc&) {
        return fail("out of memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture");
    }
    image.format = format == PixelFormat::RGB8 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    // A negative stride asks libpng for the bottom row first, which is the picture's row order.
    const auto stride = -static_cast<png_int_32>(picture->RowBytes());
    // The buffer is given by its start even though the stride is negative; libpng finds the last
    // row itself. No background colour is passed, so when alpha is dropped for RGB8, libpng blends
    // onto the bytes the new picture already holds.
    if (!png_image_finish_read(&image, nullptr, picture->MutableData().data(), stride, nullptr))
        return fail(std::string("damaged PNG data: ") + image.message);
    picture->Apply();
    if (error) error->clear();
    return picture;
}

// Encoding finishes in memory before the file is touched, so a failed encode leaves whatever is at
// `path` alone. EncodePng has logged its own reason by then; a failed write is logged here, even
// when `error` is given.
bool SavePng(const Picture& picture, const std::filesystem::path& path, std::string* error) {
    std::vector<uint8_t> bytes = EncodePng(picture);
    if (bytes.empty()) {
        if (error) *error = "the picture could not be encoded";
        return false;
    }
    std::string why;
    if (!WriteFileAtomic(path, bytes, &why)) {
        LogError("SavePng: " + why);
        if (error) *error = why;
        return false;
    }
    return true;
}

// On failure `width` and `height` keep their old values, and with a null `error` the reason is
// dropped, not logged.
bool ReadPngSize(const std::filesystem::path& path, int& width, int& height, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(SystemError("cannot open", path));
    // The signature, then the header chunk: its length, "IHDR", the width and the height.
    uint8_t head[24];
    const size_t n = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // Fewer than 8 bytes count as no PNG at all; 8 to 23 bytes with a good signature count as a
    // damaged header.
    if (n < 8 || png_sig_cmp(head, 0, 8) != 0) return fail("not a PNG file (no PNG signature)");
    if (n < sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0) return fail("damaged PNG header: no IHDR chunk first");
    // PNG numbers have their high byte first: 00 00 04 00 is 1024. Each shifted byte is widened
    // beforehand, since shifting 0x80 or more by 24 would not fit an int.
    auto be32 = [&](int at) {
        return uint64_t{head[at]} << 24 | uint64_t{head[at + 1]} << 16 | uint64_t{head[at + 2]} << 8 | head[at + 3];
    };
    // The signature takes 8 bytes, the chunk's length 4 and its name 4, which puts the width at 16
    // and the height at 20.
    const uint64_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return fail("PNG has no pixels (zero width or height)");
    if (w > kMaxPictureSide || h > kMaxPictureSide || w * h > uint64_t(kMaxPicturePixels))
        return fail("PNG is too large: " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    if (error) error->clear();
    return true;
}

std::shared_ptr<Picture> LoadPng(const std::filesystem::path& path, std::string* error, PixelFormat format) {
    auto fail = [error](std::string why) -> std::shared_ptr<Picture> {
        if (error)
            *error = std::move(why);
        else
            LogError("LoadPng: " + why);
        return nullptr;
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail(SystemError("cannot open", path));
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    bool readFailed = false;
    uint8_t chunk[64 * 1024];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0) {
            // fread gives 0 both at the end of the file and on an error; ferror tells them apart
            // and has to be asked before the file is closed.
            readFailed = std::ferror(file) != 0;
            break;
        }
        // Tested before the piece is added, so `bytes` never holds more than the limit, however
        // long the file is.
        if (static_cast<int64_t>(bytes.size() + n) > kMaxPngFileBytes) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    std::fclose(file);
    if (readFailed) return fail("cannot read " + path.string());
    if (tooLarge) return fail("file too large to be a picture: " + path.string());
    std::string why;
    // Passing `why` and not `error` keeps DecodePng from logging by itself, and lets the file's
    // path be put in front of its reason.
    auto picture = DecodePng(bytes, &why, format);
    if (!picture) return fail(path.string() + ": " + why);
    if (error) error->clear();
    return picture;
}

}  // namespace eng

namespace eng {

// Owns the file and the libpng reader. The destructor copes with a half-built state, so Open can
// return at any step. libpng keeps a pointer to `message`, so a State must stay at one address
// while its reader lives.
struct PngRowReader::State {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[128] = "";
    int width = 0, height = 0;
    int next = 0;  // rows read so far
    // Never cleared once set: after an error has jumped out of libpng, its stream cannot be taken
    // up again.
    bool failed = false;
    ~State() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

namespace {

// Whole means a sound file that needs DecodePng's conversions, as opposed to Damaged and TooLarge,
// which Open reports as errors.
enum class Header { Rows, Damaged, TooLarge, Whole };

// Reads the header and sets the reader's output up. Holds no object with a destructor, as the
// writer's stream above.
Header ReadRowsHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(png))) return Header::Damaged;
    png_read_info(png, info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (width > kMaxPictureSide || height > kMaxPictureSide || uint64_t{width} * height > uint64_t(kMaxPicturePixels))
        return Header::TooLarge;
    // What DecodePng would change on the way (palettes, grey, 16 bits, transparency chunks, a
    // gamma other than sRGB's, colour profiles) is left to it, so both give the same bytes.
    if (depth != 8 || interlace != PNG_INTERLACE_NONE || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGBA))
        return Header::Whole;
    // An sRGB chunk overrides gAMA, so a file with both can still be read by rows.
    if (png_get_valid(png, info, PNG_INFO_tRNS) || png_get_valid(png, info, PNG_INFO_iCCP) ||
        (png_get_valid(png, info, PNG_INFO_gAMA) && !png_get_valid(png, info, PNG_INFO_sRGB)))
        return Header::Whole;
    // RGB pixels get a fourth byte of 255, so both colour types come out as 4 bytes a pixel.
    // png_read_update_info must follow, as it makes the change take effect.
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    return Header::Rows;
}

// Sets a jump target of its own on each call, because the one set in ReadRowsHeader ended with
// that function's frame; jumping there would be undefined.
bool ReadRowsOf(png_structp png, png_bytepp rows, png_uint_32 count, bool last) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_rows(png, rows, nullptr, count);
    if (last) png_read_end(png, nullptr);
    return true;
}

}  // namespace

PngRowReader::PngRowReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defaulted here, where State is complete, because the unique_ptr needs its full type to delete
// it.
PngRowReader::~PngRowReader() = default;
int PngRowReader::width() const { return m_state->width; }
int PngRowReader::height() const { return m_state->height; }

std::unique_ptr<PngRowReader> PngRowReader::Open(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<PngRowReader> {
        if (error) *error = path.string() + ": " + why;
        return nullptr;
    };
    auto state = std::make_unique<State>();
    state->file = std::fopen(path.c_str(), "rb");
    if (!state->file) {
        if (error) *error = SystemError("cannot open", path);
        return nullptr;
    }
    uint8_t signature[8];
    if (std::fread(signature, 1, sizeof signature, state->file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return fail("not a PNG file (no PNG signature)");
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state->message, RecordPngError, IgnorePngWarning);
    if (state->png) state->info = png_create_info_struct(state->png);
    // `info` stays null when either structure could not be made, so one test covers both.
    if (!state->info) return fail("libpng could not start a PNG reader");
    png_init_io(state->png, state->file);
    // The eight signature bytes were already taken from the file above; libpng has to be told, or
    // it would look for them again in the header chunk.
    png_set_sig_bytes(state->png, sizeof signature);
    png_uint_32 width = 0, height = 0;
    switch (ReadRowsHeader(state->png, state->info, width, height)) {
        case Header::Damaged:
            return fail(std::string("damaged PNG header: ") + state->message);
        case Header::TooLarge:
            return fail("PNG is too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
        case Header::Whole:
            if (error) error->clear();
            return nullptr;
        case Header::Rows:
            break;
    }
    state->width = static_cast<int>(width);
    state->height = static_cast<int>(height);
    if (error) error->clear();
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<PngRowReader>(new PngRowReader(std::move(state)));
}

namespace {

// The file's rows from the top down, each band's put in the picture's order (bottom row first).
class PngFileRows : public PictureRows {
public:
    explicit PngFileRows(std::unique_ptr<PngRowReader> reader) : m_reader(std::move(reader)) {}
    bool Read(std::span<uint8_t> out, int count, std::string& error) override {
        const size_t rowBytes = size_t{4} * static_cast<size_t>(m_reader->width());
        // The negative test comes first, since a negative count cast to size_t would become a huge
        // number.
        if (count < 0 || out.size() < rowBytes * static_cast<size_t>(count)) {
            error = "a band too small for its rows";
            return false;
        }
        m_rows.resize(static_cast<size_t>(count));
        // Bands go down the picture, but the rows inside one go up: with a count of 4, the first
        // row read lands at 3 * rowBytes and the fourth at 0.
        for (int i = 0; i < count; ++i) m_rows[static_cast<size_t>(i)] = out.data() + rowBytes * static_cast<size_t>(count - 1 - i);
        return m_reader->Read(m_rows.data(), count, &error);
    }

private:
    std::unique_ptr<PngRowReader> m_reader;
    // Kept between calls so that bands of equal size reuse its memory.
    std::vector<uint8_t*> m_rows;
};

}  // namespace

std::unique_ptr<PictureRows> OpenPngRows(const std::filesystem::path& path, int width, int height) {
    auto reader = PngRowReader::Open(path, nullptr);
    // Compared before a row is read, so a file of another size never reaches the caller's bands.
    if (!reader || reader->width() != width || reader->height() != height) return nullptr;
    return std::make_unique<PngFileRows>(std::move(reader));
}

bool PngRowReader::Read(uint8_t* const* rows, int count, std::string* error) {
    State& s = *m_state;
    auto fail = [&](std::string why) {
        // Refused requests end the reader too, not just damage: after asking for too many rows,
        // each later call fails.
        s.failed = true;
        if (error) *error = std::move(why);
        return false;
    };
    if (s.failed) return fail("the file was found damaged before");
    // Subtracting avoids the overflow that next + count could have. With 960 of 1000 rows read, a
    // count of 40 is accepted and 41 refused.
    if (count < 0 || count > s.height - s.next) return fail("asked for rows past the picture's last");
    // Without this return, an empty request after the last row would count as the last band again
    // and read the file's end a second time.
    if (count == 0) return true;
    // Moved on before the read, so that the comparison below tells whether this band holds the
    // last row. If the read fails, the count no longer matters, as `failed` stops further calls.
    s.next += count;
    if (!ReadRowsOf(s.png, const_cast<png_bytepp>(rows), static_cast<png_uint_32>(count), s.next == s.height))
        return fail(std::string("damaged PNG data: ") + s.message);
    return true;
}

}  // namespace eng
