#pragma once
// Pictures of what was drawn. A capture asked for during a frame is served in that frame's Captures
// phase, after the end-of-frame routines, so it shows the whole drawn frame; one asked for between
// frames, or by a capture's own callback, is served at the end of the next frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/picture.h"

namespace eng {

class RenderBackend;

class ScreenCapture {
public:
    using Callback = std::function<void(std::shared_ptr<Picture>)>;

    // `rect` is in screen pixels, lower-left origin. The callback gets a new RGBA picture of the
    // rectangle's size: the frame's pixels where the rectangle lies on the frame, clear (0, 0, 0, 0)
    // elsewhere or when nothing is drawn (a logic-only run). An empty rectangle gets nullptr, with
    // an error line.
    static void Request(PixelRect rect, Callback callback);
    static int PendingCount();
    // Writes the last drawn whole frame as a PNG file; false with the reason when nothing was
    // drawn or the file cannot be written.
    static bool SaveFrame(const std::string& path, std::string& error);

    // The Captures phase: serves every request queued before it started.
    static void ServeRequests(RenderBackend& backend);
};

// The screenshot function of the script runner: ScreenCapture::SaveFrame with the installed back end.
bool SaveLastFrame(const std::string& path, std::string& error);

}  // namespace eng
