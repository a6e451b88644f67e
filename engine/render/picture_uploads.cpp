#include "engine/render/picture_uploads.h"

namespace eng {

namespace {
PictureUploads::Handler& TheHandler() {
    static PictureUploads::Handler h;
    return h;
}
}  // namespace

void PictureUploads::SetHandler(Handler handler) { TheHandler() = std::move(handler); }

void PictureUploads::Prepare(const std::shared_ptr<Picture>& picture, bool ownTexture) {
    if (picture && TheHandler()) TheHandler()(picture, ownTexture);
}

}  // namespace eng
