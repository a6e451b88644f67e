#pragma once
// A picture in memory: 8-bit RGBA or RGB pixels that sprites, UI images and captures draw from.
// Row 0 is the bottom row and x grows to the right, so pixel coordinates match the game's formulas
// (lower-left origin) rather than the top-first order of image files.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace eng {

enum class PixelFormat { RGBA8, RGB8 };

// How a picture is sampled when drawn larger or smaller than its pixels: Bilinear blends
// neighbours (the default, for drawn art), Point shows every pixel as a sharp square (pixel art).
enum class FilterMode { Bilinear, Point };

// The largest picture the runtime makes or loads: a side of 8192 pixels and 64 M pixels in all.
constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t{64} * 1024 * 1024;

int BytesPerPixel(PixelFormat format);

// A rectangle of whole pixels, lower-left origin. An empty one has no area.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool Empty() const { return width <= 0 || height <= 0; }
    // The smallest rectangle covering both; an empty side is ignored.
    PixelRect Union(const PixelRect& o) const;
    constexpr bool operator==(const PixelRect&) const = default;
};

class Picture;

// A released picture's rows read again from its file a band at a time, top band first, without
// the picture taking its pixels back: how the drawing back end uploads a big picture, so that at
// most a band of it is ever in main memory.
class PictureRows {
public:
    virtual ~PictureRows() = default;
    // Reads the next `count` rows down from the top into `out` (count * RowBytes() bytes), which
    // gets them in the picture's own order, the band's bottom row first. False once the file
    // turns out damaged, with the reason in `error`; nothing more is read then.
    virtual bool Read(std::span<uint8_t> out, int count, std::string& error) = 0;
};

class Picture : public Asset {
public:
    // Bytes of pixels that all pictures hold in main memory now.
    static int64_t LiveBytes();
    // The most LiveBytes was since the last ResetPeakLiveBytes (or since the start).
    static int64_t PeakLiveBytes();
    static void ResetPeakLiveBytes();

    // Set by whoever loads a picture from a file that it can be read again from: once the drawing
    // back end has uploaded it, its pixels leave main memory. Reading or writing pixels of a
    // picture that gave them up reads its file again first (through the reloader), and from then on
    // the picture keeps them, since something reads them back. Pictures made at run time keep theirs.
    bool releaseAfterUpload = false;
    // Something reads this picture's pixels back (a content tool, a fill picture): they stay.
    void KeepReadable() { releaseAfterUpload = false; }
    // Gives the pixels up if releaseAfterUpload is set; the size, format and version stay.
    void ReleasePixels();
    bool PixelsReleased() const { return m_released; }
    // Reads a released picture's pixels again (the content's loader installs it); it returns a
    // picture of the same size and format, or nullptr when the file cannot be read.
    using Reloader = std::function<std::shared_ptr<Picture>(const Picture&)>;
    static void SetReloader(Reloader reloader);
    // Reads a released picture's rows in bands (the content's loader installs it); nullptr when
    // its pixels are in memory, or it cannot be read so (then Data() reads it whole).
    using RowsReader = std::function<std::unique_ptr<PictureRows>(const Picture&)>;
    static void SetRowsReader(RowsReader reader);
    std::unique_ptr<PictureRows> ReadRows() const;

    // A picture of that size filled with clear pixels (0, 0, 0, 0); RGB8 fills with black.
    // A negative or oversize request logs an error and makes an empty 0 x 0 picture.
    Picture(int width, int height, PixelFormat format = PixelFormat::RGBA8);
    // A picture of a file whose pixels are not read yet: it has its size and format, and its
    // pixels are read (through the reloader) the first time something reads or writes them, as
    // for a picture that gave them up. Sizes are checked as by the constructor.
    static std::shared_ptr<Picture> Unread(int width, int height, PixelFormat format = PixelFormat::RGBA8);

    // Read by the drawing back end when it first uploads the picture; set it before that.
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelFormat format() const { return m_format; }
    bool Empty() const { return m_width == 0 || m_height == 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Reads outside the picture return clear (0, 0, 0, 0); writes outside it are ignored.
    // RGB8 pictures read with alpha 1 and drop the alpha of what is written.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 color);

    // Every pixel, row by row from the bottom row up.
    std::vector<Color32> GetPixels32() const;
    // Replaces every pixel; a list of another length is refused with a log line and returns false.
    bool SetPixels32(std::span<const Color32> pixels);

    // The bytes, rows from the bottom up, no padding between rows. Writing through MutableData
    // counts as a change of the whole picture, because which bytes change is not known here.
    std::span<const uint8_t> Data() const {
        EnsurePixels();
        return m_data;
    }
    std::span<uint8_t> MutableData();
    int RowBytes() const { return m_width * BytesPerPixel(m_format); }

    // Makes the changes since the last Apply ready for the drawing back end: the version goes up
    // and the changed area joins the dirty region.
    void Apply();
    // Goes up by one on every Apply; 0 means the picture was never applied.
    uint64_t Version() const { return m_version; }
    // The area applied since the back end last took it.
    PixelRect DirtyRegion() const { return m_dirty; }
    // The back end calls this when it uploads: it gets the dirty region and the region is cleared.
    PixelRect TakeDirtyRegion();

private:
    void EnsurePixels() const {
        if (m_released) RestorePixels();
    }
    void RestorePixels() const;
    void MarkChanged(int x, int y);
    uint8_t* PixelAt(int x, int y) { return m_data.data() + (static_cast<size_t>(y) * m_width + x) * BytesPerPixel(m_format); }
    const uint8_t* PixelAt(int x, int y) const {
        return m_data.data() + (static_cast<size_t>(y) * m_width + x) * BytesPerPixel(m_format);
    }

    int m_width = 0;
    int m_height = 0;
    PixelFormat m_format = PixelFormat::RGBA8;
    // Mutable so that reading a released picture can bring its pixels back.
    mutable std::vector<uint8_t> m_data;
    mutable bool m_released = false;
    // Counts m_data's bytes into LiveBytes for as long as this picture holds them.
    class Counted {
    public:
        Counted() = default;
        Counted(const Counted& o) { Set(o.m_bytes); }
        Counted(Counted&& o) noexcept { std::swap(m_bytes, o.m_bytes); }
        Counted& operator=(const Counted& o) {
            Set(o.m_bytes);
            return *this;
        }
        Counted& operator=(Counted&& o) noexcept {
            Set(0);
            std::swap(m_bytes, o.m_bytes);
            return *this;
        }
        ~Counted() { Set(0); }
        void Set(int64_t bytes);

    private:
        int64_t m_bytes = 0;
    };
    mutable Counted m_counted;
    // Changed since the last Apply; a new picture counts as changed everywhere, as it was never uploaded.
    PixelRect m_pending;
    PixelRect m_dirty;
    uint64_t m_version = 0;
};

}  // namespace eng
