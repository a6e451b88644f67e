/*
 * Collects requests for rectangles of the drawn frame and answers them in one batch, and writes
 * the whole frame to a PNG on demand. Request only appends to a shared list; ServeRequests takes
 * the list over, reads each rectangle through the back end and hands the picture to the callback.
 * SaveFrame does not use the list and reads at once from the installed back end.
 */
#include "engine/render/screen_capture.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/run_reset.h"
#include "engine/render/png_codec.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

struct PendingCapture {
    PixelRect rect;
    ScreenCapture::Callback callback;
};

RunLong<std::vector<PendingCapture>> g_requests{{}};

// Rectangles that only touch share no pixels and give the default rectangle. For example {-10, 0,
// 50, 20} against a frame {0, 0, 100, 100} gives {0, 0, 40, 20}.
PixelRect Intersect(PixelRect a, PixelRect b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string Describe(PixelRect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

std::shared_ptr<Picture> Capture(RenderBackend& backend, PixelRect rect) {
    auto picture = std::make_shared<Picture>(rect.width, rect.height, PixelFormat::RGBA8);
    if (picture->Empty()) return picture;
    const PixelRect frame = backend.FrameRect();
    const PixelRect inside = Intersect(rect, frame);
    if (inside == rect) {
        backend.ReadPixels(rect, *picture);
    } else if (!inside.Empty()) {
        // Only the part on the frame has pixels; the rest of the picture stays clear.
        Picture part(inside.width, inside.height, PixelFormat::RGBA8);
        if (backend.ReadPixels(inside, part)) {
            // Where the part starts inside the requested rectangle. With rect.x -10 and a frame
            // starting at 0, dx is 10, so each row is copied 40 bytes into its destination row.
            const int dx = inside.x - rect.x, dy = inside.y - rect.y;
            auto src = part.Data();
            auto dst = picture->MutableData();
            for (int row = 0; row < inside.height; ++row)
                std::copy_n(src.begin() + static_cast<size_t>(row) * part.RowBytes(), part.RowBytes(),
                            dst.begin() + (static_cast<size_t>(row + dy) * picture->width() + dx) * 4);
        }
    }
    picture->Apply();
    return picture;
}

}  // namespace

void ScreenCapture::Request(PixelRect rect, Callback callback) {
    g_requests->push_back({rect, std::move(callback)});
}

int ScreenCapture::PendingCount() { return static_cast<int>(g_requests->size()); }

void ScreenCapture::ServeRequests(RenderBackend& backend) {
    if (g_requests->empty()) return;
    // Callbacks may ask for more captures; those wait for the next frame.
    std::vector<PendingCapture> serving;
    // The swap empties the shared list before a callback runs, so a Request made from a callback
    // cannot grow the vector this loop walks.
    serving.swap(g_requests.get());
    for (PendingCapture& r : serving) {
        std::shared_ptr<Picture> picture;
        if (r.rect.Empty())
            LogError("Screen capture of the empty rectangle " + Describe(r.rect) + " refused");
        else
            picture = Capture(backend, r.rect);
        // A refused request is still answered, with nullptr. A missing callback is skipped, since
        // calling an empty std::function throws.
        if (r.callback) r.callback(std::move(picture));
    }
}

bool ScreenCapture::SaveFrame(const std::string& path, std::string& error) {
    RenderBackend* backend = Renderer::Backend();
    // Having no back end gives an empty rectangle, so it ends in the same error as having no
    // frame, before backend is dereferenced.
    const PixelRect frame = backend ? backend->FrameRect() : PixelRect{};
    if (frame.Empty()) {
        error = "no frame has been drawn";
        return false;
    }
    // The frame is opaque, so its picture leaves out the alpha channel (a smaller, faster file).
    Picture picture(frame.width, frame.height, PixelFormat::RGB8);
    if (!backend->ReadPixels(frame, picture)) {
        error = "the drawn frame could not be read";
        return false;
    }
    return SavePng(picture, path, &error);
}

bool SaveLastFrame(const std::string& path, std::string& error) { return ScreenCapture::SaveFrame(path, error); }

}  // namespace eng
