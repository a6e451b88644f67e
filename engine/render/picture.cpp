/*
 * Holds pixels in main memory, tracks which area has changed for the drawing back end, and can
 * give the pixels up after upload and get them back on demand. Writes gather in m_pending, Apply
 * moves that area to m_dirty and raises the version, and TakeDirtyRegion hands it over and clears
 * it. Pixel accessors call EnsurePixels before touching m_data, which leads to RestorePixels and
 * the installed reloader when the pixels were released. Each change in the size of m_data is
 * reported to m_counted, which feeds the process-wide byte totals.
 */
#include "engine/render/picture.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/core/log.h"

namespace eng {

namespace {
// Pictures are made on the decoding threads too.
std::atomic<int64_t> g_liveBytes{0};
std::atomic<int64_t> g_peakLiveBytes{0};
}  // namespace

// A function-local static is built on first use, so a reloader can be installed even during
// another file's static initialisation.
static Picture::Reloader& TheReloader() {
    static Picture::Reloader r;
    return r;
}

static Picture::RowsReader& TheRowsReader() {
    static Picture::RowsReader r;
    return r;
}

int64_t Picture::LiveBytes() { return g_liveBytes.load(); }
int64_t Picture::PeakLiveBytes() { return g_peakLiveBytes.load(); }
void Picture::ResetPeakLiveBytes() { g_peakLiveBytes = g_liveBytes.load(); }

void Picture::SetReloader(Reloader reloader) { TheReloader() = std::move(reloader); }
void Picture::SetRowsReader(RowsReader reader) { TheRowsReader() = std::move(reader); }

std::unique_ptr<PictureRows> Picture::ReadRows() const {
    // Unlike the pixel accessors, this leaves the picture released; a null result tells the caller
    // to use Data() instead.
    if (!m_released || !TheRowsReader()) return nullptr;
    return TheRowsReader()(*this);
}

void Picture::ReleasePixels() {
    if (!releaseAfterUpload || m_released || Empty()) return;
    // Swapping with an empty vector frees the memory, whereas clear() would keep its capacity.
    std::vector<uint8_t>().swap(m_data);
    m_counted.Set(0);
    m_released = true;
}

std::shared_ptr<Picture> Picture::Unread(int width, int height, PixelFormat format) {
    // Built as 0 x 0 so that no pixel memory is allocated; the real size is filled in below once
    // it has passed the checks.
    auto picture = std::make_shared<Picture>(0, 0, format);
    if (width <= 0 || height <= 0) return picture;
    if (width > kMaxPictureSide || height > kMaxPictureSide || int64_t{width} * height > kMaxPicturePixels) {
        LogError("Picture: refused a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels (each side must be 0 to " + std::to_string(kMaxPictureSide) + "); made an empty one");
        return picture;
    }
    picture->m_width = width;
    picture->m_height = height;
    picture->releaseAfterUpload = true;
    picture->m_released = true;
    // As a picture whose pixels were all written and applied once.
    picture->Apply();
    // The 0 x 0 constructor left no area pending, so Apply only raised the version to 1; the whole
    // picture is marked here for the first upload.
    picture->m_dirty = {0, 0, width, height};
    return picture;
}

void Picture::RestorePixels() const {
    // Cleared before the reloader runs, so that a pixel read on this picture from inside it does
    // not come back here. Version and dirty region stay as they are, because restoring is not a
    // change to upload.
    m_released = false;
    auto* self = const_cast<Picture*>(this);
    self->releaseAfterUpload = false;
    std::shared_ptr<Picture> again = TheReloader() ? TheReloader()(*this) : nullptr;
    // PixelAt computes offsets from this picture's size and format, so a buffer of another shape
    // could be read past its end.
    if (again && again->width() == m_width && again->height() == m_height && again->format() == m_format) {
        m_data = std::move(again->m_data);
    } else {
        LogError("Picture" + (assetPath.empty() ? std::string() : " \"" + assetPath + "\"") +
                 ": its pixels were given up after upload and cannot be read again; it reads as clear");
        m_data.assign(static_cast<size_t>(m_width) * m_height * BytesPerPixel(m_format), 0);
    }
    m_counted.Set(static_cast<int64_t>(m_data.size()));
}

void Picture::Counted::Set(int64_t bytes) {
    // Only the difference is added: going from 100 to 400 bytes adds 300, and Set(0) takes the
    // full amount back.
    const int64_t live = g_liveBytes += bytes - m_bytes;
    m_bytes = bytes;
    int64_t peak = g_peakLiveBytes.load();
    // A failed exchange reloads peak with the current value, so the loop ends when this total is
    // stored or another thread has recorded one at least as high.
    while (live > peak && !g_peakLiveBytes.compare_exchange_weak(peak, live)) {
    }
}

int BytesPerPixel(PixelFormat format) { return format == PixelFormat::RGB8 ? 3 : 4; }

PixelRect PixelRect::Union(const PixelRect& o) const {
    // Empty rectangles are dropped first, as their 0, 0 origin would stretch the result. Joining
    // {0, 0, 2, 2} with {5, 3, 1, 1} gives right 6 and top 4, so {0, 0, 6, 4}.
    if (o.Empty()) return *this;
    if (Empty()) return o;
    int left = std::min(x, o.x);
    int bottom = std::min(y, o.y);
    int right = std::max(x + width, o.x + o.width);
    int top = std::max(y + height, o.y + o.height);
    return {left, bottom, right - left, top - bottom};
}

Picture::Picture(int width, int height, PixelFormat format) : m_format(format) {
    // A refused size leaves the members at their defaults, a valid empty picture. 8192 x 8192 is
    // exactly the permitted 67108864 pixels and passes.
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        int64_t{width} * height > kMaxPicturePixels) {
        LogError("Picture: refused a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels (each side must be 0 to " + std::to_string(kMaxPictureSide) + "); made an empty one");
        return;
    }
    m_width = width;
    m_height = height;
    m_data.assign(static_cast<size_t>(width) * height * BytesPerPixel(format), 0);
    m_counted.Set(static_cast<int64_t>(m_data.size()));
    m_pending = {0, 0, width, height};
}

Color Picture::GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }

void Picture::SetPixel(int x, int y, Color color) { SetPixel32(x, y, ToColor32(color)); }

Color32 Picture::GetPixel32(int x, int y) const {
    // Tested before EnsurePixels, so a read outside the picture never triggers a reload.
    if (!Contains(x, y)) return {0, 0, 0, 0};
    EnsurePixels();
    const uint8_t* p = PixelAt(x, y);
    if (m_format == PixelFormat::RGB8) return {p[0], p[1], p[2], 255};
    return {p[0], p[1], p[2], p[3]};
}

void Picture::SetPixel32(int x, int y, Color32 color) {
    if (!Contains(x, y)) return;
    // Must come before PixelAt, whose pointer goes into m_data: a restore replaces that buffer.
    EnsurePixels();
    uint8_t* p = PixelAt(x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    if (m_format == PixelFormat::RGBA8) p[3] = color.a;
    MarkChanged(x, y);
}

std::vector<Color32> Picture::GetPixels32() const {
    EnsurePixels();
    std::vector<Color32> out(static_cast<size_t>(m_width) * m_height);
    const int bpp = BytesPerPixel(m_format);
    const uint8_t* p = m_data.data();
    for (auto& c : out) {
        c = {p[0], p[1], p[2], bpp == 4 ? p[3] : uint8_t{255}};
        p += bpp;
    }
    return out;
}

bool Picture::SetPixels32(std::span<const Color32> pixels) {
    const size_t count = static_cast<size_t>(m_width) * m_height;
    // An exact match is required because the loop below advances through m_data once per given
    // pixel with no bounds check of its own.
    if (pixels.size() != count) {
        LogError("Picture: SetPixels32 got " + std::to_string(pixels.size()) + " pixels for a picture of " +
                 std::to_string(count) + "; nothing changed");
        return false;
    }
    // Needed even though the pixels are overwritten: a released picture has an empty m_data, with
    // no bytes to write into.
    EnsurePixels();
    const int bpp = BytesPerPixel(m_format);
    uint8_t* p = m_data.data();
    for (const Color32& c : pixels) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        if (bpp == 4) p[3] = c.a;
        p += bpp;
    }
    m_pending = {0, 0, m_width, m_height};
    return true;
}

std::span<uint8_t> Picture::MutableData() {
    EnsurePixels();
    // Marked before the caller has written anything, so write first and then call Apply; writes
    // made through a kept span after that Apply are not marked.
    m_pending = {0, 0, m_width, m_height};
    return m_data;
}

// The pending area is one bounding box: changing (0, 0) and (99, 99) marks all 10000 pixels
// between them.
void Picture::MarkChanged(int x, int y) { m_pending = m_pending.Union({x, y, 1, 1}); }

void Picture::Apply() {
    // Joined rather than replaced, so several Apply calls between two uploads lose no area. The
    // version rises even when nothing was pending.
    m_dirty = m_dirty.Union(m_pending);
    m_pending = {};
    ++m_version;
}

PixelRect Picture::TakeDirtyRegion() {
    PixelRect r = m_dirty;
    m_dirty = {};
    return r;
}

}  // namespace eng
