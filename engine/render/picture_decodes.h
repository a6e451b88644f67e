#pragma once
// Picture files decoded ahead of need on worker threads, so a scene's pictures decode side by side
// while its loading screen shows. The workers only read files and decode them into new pictures:
// a decode is started and its picture taken on the main thread, and nothing else of the runtime or
// the game ever runs on them or sees them.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/picture.h"

namespace eng {

class PictureDecodes {
public:
    // Starts decoding `file` as the picture of content path `path`, unless a decode of that path
    // is under way or waits to be taken.
    static void Start(const std::string& path, std::filesystem::path file);
    // A decode of `path` was started and its picture not taken yet.
    static bool Started(const std::string& path);
    // That decode has finished.
    static bool Finished(const std::string& path);
    // The picture of a started decode, once it has finished (this waits for it); nullptr with the
    // reason in `error` when the file could not be decoded or no decode of it was started.
    static std::shared_ptr<Picture> Take(const std::string& path, std::string& error);
    // Waits until a decode finishes or `timeout` has gone by, whichever is first.
    static void WaitForOne(std::chrono::milliseconds timeout);
    // Decodes started and not finished.
    static int Running();
    // Forgets pictures decoded and not taken, once the decodes under way have finished.
    static void Clear();
    // Worker threads there are (or will be, once a decode starts).
    static int WorkerCount();
};

}  // namespace eng
