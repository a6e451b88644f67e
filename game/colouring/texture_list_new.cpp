#include "game/colouring/texture_list_new.h"

#include <algorithm>

#include "engine/core/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/private_storage.h"
#include "engine/render/png_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/colouring/grid_manager.h"
#include "game/colouring/painting_script.h"
#include "game/colouring/textwritten.h"

namespace game {

namespace {

using C = TextureListNew;

const bool registered = [] {
    eng::Registry::Declare<C>("TextureListNew")
        .Field("ImageBoard", &C::ImageBoard)
        .Field("ColorImage", &C::ColorImage)
        .Field("GreyImage", &C::GreyImage)
        .Requires([](eng::Component& component, std::vector<std::string>& problems) {
            auto& c = static_cast<C&>(component);
            if (!c.ImageBoard) problems.push_back("ImageBoard is missing");
            if (!c.ColorImage) problems.push_back("ColorImage is missing, so no puzzle can be shown");
            if (!c.GreyImage) problems.push_back("GreyImage is missing, so nothing can be painted");
        });
    return true;
}();

std::shared_ptr<eng::Picture> WhitePicture(int width, int height) {
    auto picture = std::make_shared<eng::Picture>(width, height, eng::PixelFormat::RGBA8);
    const std::vector<eng::Color32> white(static_cast<size_t>(width) * height, eng::Color32{255, 255, 255, 255});
    picture->SetPixels32(white);
    return picture;
}

// Cells a stored picture leaves see-through could never be painted; they read as unpainted white.
int MakeOpaque(eng::Picture& picture) {
    int fixed = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.GetPixel32(x, y).a < 128) {
                picture.SetPixel32(x, y, {255, 255, 255, 255});
                ++fixed;
            }
    return fixed;
}

// The grid's size is the scene's choice, but puzzles differ in size: the grid is made as wide as
// this puzzle and laid on its lower-left corner, so its lines fall on the cell edges.
void FitGrid(eng::Vec3 board, int width, int height) {
    auto* grid = eng::World::FindFirst<GridManager>(true);
    if (!grid) return;
    eng::Vec3 corner = grid->transform().position();
    corner.x = board.x - static_cast<float>(width) / 2;
    corner.y = board.y - static_cast<float>(height) / 2;
    grid->transform().SetPosition(corner);
    for (auto& child : grid->gameObject().children())
        if (auto* mesh = child->GetComponent<GridMesh>()) {
            mesh->_GridSize = std::max(width, height) * std::max(mesh->CellSize, 1);
            mesh->BuildMesh();
            return;
        }
}

}  // namespace

std::string TextureListNew::PuzzlePath(int32_t n) { return kPuzzleFolder + std::to_string(n); }

std::shared_ptr<eng::Picture> TextureListNew::LoadFillPicture(int32_t n, int width, int height) {
    const std::string name = PaintingScript::ProgressFileName(n);
    std::shared_ptr<eng::Picture> picture;
    if (auto bytes = eng::PrivateStorage::Read(name)) {
        std::string why;
        picture = eng::DecodePng(*bytes, &why);
        if (picture && (picture->width() != width || picture->height() != height)) {
            why = "a " + std::to_string(picture->width()) + " x " + std::to_string(picture->height()) +
                  " picture for a " + std::to_string(width) + " x " + std::to_string(height) + " puzzle";
            picture.reset();
        }
        if (!picture) {
            eng::PrivateStorage::KeepAside(name, why);
            eng::LogWarning("TextureListNew: puzzle " + std::to_string(n) + " starts afresh");
        } else if (const int fixed = MakeOpaque(*picture)) {
            eng::LogWarning("TextureListNew: " + name + " left " + std::to_string(fixed) +
                            " cells see-through; they start unpainted");
        }
    }
    if (!picture) picture = WhitePicture(width, height);
    // Applied once as it is, so that each paint step afterwards uploads only the pixel it changed.
    picture->Apply();
    picture->assetPath = std::to_string(n);
    picture->filterMode = eng::FilterMode::Point;
    picture->KeepReadable();
    return picture;
}

void TextureListNew::OnStart() {
    const int32_t n = selectedimage;
    auto colour = eng::Assets::Load<eng::Sprite>(PuzzlePath(n));
    if (ColorImage) ColorImage->sprite = colour;
    std::shared_ptr<eng::Picture> colourPicture = colour ? colour->texture() : nullptr;
    if (colourPicture) {
        // The answer key is read cell by cell while the puzzle is built, and drawn as sharp cells.
        colourPicture->filterMode = eng::FilterMode::Point;
        colourPicture->KeepReadable();
        auto fill = LoadFillPicture(n, colourPicture->width(), colourPicture->height());
        const eng::Rect whole{0, 0, static_cast<float>(fill->width()), static_cast<float>(fill->height())};
        if (GreyImage) GreyImage->sprite = eng::Sprite::Create(fill, whole, {0.5f, 0.5f}, 1);
        if (ImageBoard) {
            // Odd sides move the board by half a cell, so cell edges fall on whole units.
            eng::Vec3 p = ImageBoard->transform().position();
            if (fill->width() % 2 == 1) p.x = 0.5f;
            if (fill->height() % 2 == 1) p.y = 0.5f;
            ImageBoard->transform().SetPosition(p);
            FitGrid(p, fill->width(), fill->height());
        }
    } else {
        eng::LogWarning("TextureListNew: there is no picture " + PuzzlePath(n) + " to colour");
    }
    if (auto* painting = eng::World::FindFirst<PaintingScript>(true)) painting->startPaint();
    if (auto* puzzle = eng::World::FindFirst<textwritten>(true)) puzzle->startAlgorithm();
}

}  // namespace game
