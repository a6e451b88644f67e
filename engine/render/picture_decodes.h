#pragma once
// Picture files decoded ahead of need on worker threads, so a scene's pictures decode side by side
// while its loading screen shows. The workers only read files and decode them into new pictures:
// a decode is started and its picture taken on the main thread, and nothing else of the runtime or
// the game ever runs on them or sees them.
//
// Decoded pictures not taken yet are held to a budget of bytes: a decode waits in line while those
// held and those being decoded would pass it, so a scene's load never holds all of its pixels at
// once (one picture bigger than the budget still decodes, alone). A picture taken before its turn
// is decoded in the call that takes it.
//
// A picture wider or taller than kBandedSide is not decoded here at all: it goes to a texture of
// its own, which its upload fills band by band from its file (Picture::ReadRows), so its whole
// pixels are never in memory. Its decode is left to that upload (TakeLeftToUpload); read before
// it (a capture, a tool reading its pixels), it is decoded whole in the call that takes it.
// The upload decodes the rows on the main thread: a worker handing bands over would gain only a
// band or two of head start, as each band goes up as soon as it is decoded, while the atlas
// pictures' decodes go on on the workers meanwhile (a washroom's load takes about 10 ms longer).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/picture.h"

namespace eng {

class PictureDecodes {
public:
    // The budget of decoded bytes held that the decoders keep to at first.
    static constexpr int64_t kDefaultHeldBytes = int64_t{16} << 20;
    // The largest side of a picture that shares an atlas page, and so is decoded here.
    static constexpr int kBandedSide = 1024;

    // Starts decoding `file` as the picture of content path `path`, unless a decode of that path
    // is under way or waits to be taken.
    static void Start(const std::string& path, std::filesystem::path file);
    // Starts them all, to be decoded tallest first (those of one height in the order given): the
    // order a scene's load uploads them in, which packs atlas pages tightest.
    static void StartTallestFirst(std::vector<std::pair<std::string, std::filesystem::path>> files);
    // A decode of `path` was started and its picture not taken yet.
    static bool Started(const std::string& path);
    // The size its file's header gave when that decode was started; false when there is no such
    // decode or the header could not be read.
    static bool StartedSize(const std::string& path, int& width, int& height);
    // That decode has finished, or is left to the picture's upload.
    static bool Finished(const std::string& path);
    // If the decode of `path` was left to its upload, forgets it and returns true: the upload
    // reads the file itself.
    static bool TakeLeftToUpload(const std::string& path);
    // Lets a started decode go without its picture: one still waiting never runs.
    static void Drop(const std::string& path);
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
    // The bytes of decoded pixels not taken yet, with those of the decodes under way (as their
    // files' headers give them), that the decoders keep to.
    static void SetHeldBytesBudget(int64_t bytes);
    static int64_t HeldBytesBudget();
};

}  // namespace eng
