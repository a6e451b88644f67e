/*
 * Passes pictures and scene texts on to whichever handlers were set last, and does nothing for a
 * call whose handler is empty.
 */
#include "engine/render/picture_uploads.h"

namespace eng {

namespace {
// A static inside a function is built on first use, so a handler can be set even during static
// initialisation.
PictureUploads::Handler& TheHandler() {
    static PictureUploads::Handler h;
    return h;
}
PictureUploads::TextsHandler& TheTextsHandler() {
    static PictureUploads::TextsHandler h;
    return h;
}
}  // namespace

void PictureUploads::SetHandler(Handler handler) { TheHandler() = std::move(handler); }

void PictureUploads::Prepare(const std::shared_ptr<Picture>& picture, bool ownTexture) {
    if (picture && TheHandler()) TheHandler()(picture, ownTexture);
}

void PictureUploads::SetTextsHandler(TextsHandler handler) { TheTextsHandler() = std::move(handler); }

void PictureUploads::PrepareTexts(const Scene& scene) {
    if (TheTextsHandler()) TheTextsHandler()(scene);
}

}  // namespace eng
