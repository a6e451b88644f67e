// The colouring area's stored progress picture: any bytes as "<n>grey.png" in private storage,
// taken by the puzzle's build as its fill picture, once for a puzzle of the stored picture's own
// size and once for another size; then every cell read as the build reads it, and the fill saved
// and read back as the painting saves it, which must give the same cells.
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>

#include "engine/platform/data_dirs.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "fuzz/fuzz_target.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/texture_list_new.h"
#include "game/colouring/textwritten.h"

WR_FUZZ_TARGET(colouring_progress) {
    namespace fs = std::filesystem;
    const fs::path root = fuzz::ScratchFolder() / "data";
    std::error_code ec;
    fs::remove_all(root, ec);
    eng::DataDirs::UseRoot(root);
    const std::span<const uint8_t> bytes(data, size);
    const std::string name = game::PaintingScript::ProgressFileName(0);

    std::string why;
    const auto stored = eng::DecodePng(bytes, &why);
    const int sizes[][2] = {{stored ? stored->width() : 16, stored ? stored->height() : 16}, {16, 16}};
    for (const auto& wh : sizes) {
        if (!eng::PrivateStorage::Write(name, bytes)) std::abort();
        const auto fill = game::TextureListNew::LoadFillPicture(0, wh[0], wh[1]);
        if (!fill || fill->width() != wh[0] || fill->height() != wh[1]) std::abort();
        int opaque = 0;
        for (int r = 0; r < fill->height(); ++r)
            for (int c = 0; c < fill->width(); ++c) {
                const eng::Color cell = fill->GetPixel(c, r);
                (void)game::textwritten::RoundedColour(cell);
                opaque += game::textwritten::IsOpaque(cell);
            }
        // Every cell of a fill picture can be painted: none is left see-through.
        if (opaque != fill->width() * fill->height()) std::abort();
        const auto again = eng::DecodePng(eng::EncodePng(*fill), &why);
        if (!again || again->GetPixels32() != fill->GetPixels32()) std::abort();
    }
}
