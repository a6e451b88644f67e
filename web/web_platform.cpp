// The browser's side of a run, in place of the desktop's (engine/app/desktop_frames.cpp): the
// page's canvas is the window, frames are the browser's animation frames, and the gallery, the
// share sheet and links go through the page (web/pre.js keeps the data folders in the browser's
// storage).
#include <emscripten.h>

#include <memory>

#include "engine/app/app_run.h"
#include "engine/render/gl/gl_api.h"
#include "engine/core/log.h"
#include "engine/platform/folder_gallery.h"
#include "engine/platform/platform.h"

extern "C" void wr_keep_sdl_helpers();

namespace eng {

namespace {

// Hands a file of the page's file system to the player as a download under `name`.
EM_JS(void, wr_offer_download, (const char* path, const char* name), {
    Module.wrOfferDownload(UTF8ToString(path), UTF8ToString(name));
});

// The Web Share API with the file when the browser can share files, else the download.
EM_JS(void, wr_share_file, (const char* path, const char* subject, const char* text), {
    Module.wrShareFile(UTF8ToString(path), UTF8ToString(subject), UTF8ToString(text));
});

EM_JS(void, wr_open_link, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

EM_JS(void, wr_run_ended, (int status), { Module.wrRunEnded(status); });

// Pictures are kept in the gallery folder (in the browser's storage) as on the desktop, and each
// saved one is also offered as a download, the browser's way of putting it with the player's files.
class WebGallery : public FolderGallery {
protected:
    bool Store(const std::string& album, const std::string& name, std::span<const uint8_t> png,
               std::string& savedName) override {
        if (!FolderGallery::Store(album, name, png, savedName)) return false;
        const std::string path = (Root() / album / savedName).string();
        wr_offer_download(path.c_str(), savedName.c_str());
        return true;
    }
};

class WebShareSheet : public ShareSheet {
protected:
    bool Offer(const std::string& filePath, const std::string& subject, const std::string& text,
               std::string& /*keptPath: the file itself*/) override {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(filePath, ec)) {
            LogError("Share: there is no file " + filePath + " to share");
            return false;
        }
        wr_share_file(filePath.c_str(), subject.c_str(), text.c_str());
        return true;
    }
};

class WebLinkOpener : public LinkOpener {
protected:
    bool Launch(const std::string& url) override {
        // The page's files are no folder the player can open; links open in a new tab.
        if (url.starts_with("file:")) {
            LogError("Links: a page cannot open a folder of its own storage (" + url + ")");
            return false;
        }
        wr_open_link(url.c_str());
        return true;
    }
};

std::unique_ptr<AppRun> g_run;

void RunOneFrame() {
    if (!g_run) return;
    std::optional<int> status = g_run->Frame();
    if (!status) return;
    const int code = g_run->Finish(*status);
    g_run.reset();
    emscripten_cancel_main_loop();
    wr_run_ended(code);
}

}  // namespace

// The page is the display.
bool HasDisplay() { return true; }

// The run belongs to the page from here on: each animation frame runs one frame of it, so the page
// never waits on the game, and this call does not return (the browser keeps the program alive).
int DriveFrames(std::unique_ptr<AppRun> run) {
    wr_keep_sdl_helpers();
    // The renderer waits for the frame before last so frames do not pile up on the GPU. A page
    // cannot wait within a frame (WebGL's syncs change only between the browser's tasks and its
    // wait takes no timeout; the function SDL gives for it does not even take the 64-bit timeout
    // as the renderer passes it), and the browser paces the frames itself: the wait is over at once.
    gl::ClientWaitSync = [](GLsync, GLbitfield, GLuint64) -> GLenum { return GL_ALREADY_SIGNALED; };
    Platform::SetGallery(std::make_shared<WebGallery>());
    Platform::SetShareSheet(std::make_shared<WebShareSheet>());
    Platform::SetLinkOpener(std::make_shared<WebLinkOpener>());
    g_run = std::move(run);
    emscripten_set_main_loop(RunOneFrame, 0, 1);
    return 0;
}

}  // namespace eng
