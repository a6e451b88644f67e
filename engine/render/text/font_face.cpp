#include "engine/render/text/font_face.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

namespace eng {

namespace {

// SDL_ttf is initialized once for the process and never shut down: fonts of a text system that
// outlives another would otherwise be closed after the library was gone.
bool InitTtf(std::string& error) {
    static const std::string initError = [] {
        if (TTF_WasInit() > 0 || TTF_Init() == 0) return std::string();
        return std::string(TTF_GetError());
    }();
    error = initError;
    return initError.empty();
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000; }

}  // namespace

FontFace::FontFace(std::string path) : m_path(std::move(path)) {}

FontFace::~FontFace() {
    for (auto& [size, font] : m_sizes) TTF_CloseFont(font);
}

bool FontFace::Open(int pixelSize) { return At(pixelSize) != nullptr; }

TTF_Font* FontFace::At(int pixelSize) {
    if (m_failed || pixelSize <= 0) return nullptr;
    if (auto it = m_sizes.find(pixelSize); it != m_sizes.end()) return it->second;
    std::string initError;
    if (!InitTtf(initError)) {
        m_failed = true;
        m_error = "SDL_ttf did not start: " + initError;
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(m_path.c_str(), pixelSize);
    if (!font) {
        m_failed = true;
        m_error = TTF_GetError();
        return nullptr;
    }
    // Light hinting snaps only vertically, which keeps glyph shapes and widths close to the design
    // when the bitmap is later drawn a little smaller than it was rasterized.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    m_sizes.emplace(pixelSize, font);
    return font;
}

bool FontFace::HasGlyph(char32_t c, int pixelSize) {
    TTF_Font* font = At(pixelSize);
    return font && TTF_GlyphIsProvided32(font, c) != 0;
}

FontMetrics FontFace::Metrics(int pixelSize) {
    TTF_Font* font = At(pixelSize);
    if (!font) return {};
    return {TTF_FontAscent(font), TTF_FontDescent(font), TTF_FontLineSkip(font)};
}

int FontFace::Kerning(char32_t previous, char32_t c, int pixelSize) {
    TTF_Font* font = At(pixelSize);
    if (!font) return 0;
    return TTF_GetFontKerningSizeGlyphs32(font, previous, c);
}

bool FontFace::Rasterize(char32_t c, int pixelSize, RasterGlyph& out) {
    out = {};
    TTF_Font* font = At(pixelSize);
    if (!font || TTF_GlyphIsProvided32(font, c) == 0) return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) != 0) return false;
    out.advance = std::max(0, advance);
    if (IsBlank(c)) return true;

    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
    if (!rendered) return true;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return true;
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    auto alphaAt = [&](int x, int y) { return pixels[static_cast<size_t>(y) * surface->pitch + x * 4 + 3]; };

    int inkLeft = surface->w, inkRight = -1, inkTop = surface->h, inkBottom = -1;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (alphaAt(x, y) == 0) continue;
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y);
        }
    }
    if (inkRight >= 0) {
        // SDL_ttf starts the pen far enough right that a negative left bearing stays inside the
        // surface, and puts the baseline one ascent below the top. A glyph taller than the font's
        // ascent or deeper than its descent makes the surface taller on that side, which the rows
        // the ink touches tell apart.
        const int penX = std::max(0, -minX);
        const int ascent = TTF_FontAscent(font);
        const int extra = std::max(0, surface->h - TTF_FontHeight(font));
        int baselineRow = ascent;
        if (extra > 0) {
            const bool touchesTop = inkTop == 0;
            const bool touchesBottom = inkBottom == surface->h - 1;
            if (touchesTop && !touchesBottom)
                baselineRow = ascent + extra;
            else if (touchesTop == touchesBottom)
                baselineRow = ascent + std::clamp(maxY - ascent, 0, extra);
        }
        out.width = inkRight - inkLeft + 1;
        out.height = inkBottom - inkTop + 1;
        out.left = inkLeft - penX;
        out.top = baselineRow - inkTop;
        out.alpha.resize(static_cast<size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.alpha[static_cast<size_t>(y) * out.width + x] = alphaAt(inkLeft + x, inkTop + y);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

}  // namespace eng
