#include "engine/render/gl/gl_textures.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace eng {

namespace {

constexpr int kWhiteBlock = 8;
// Pages after the first are often strips: as many as that make room for at least 8 square pages
// of pictures (past it a picture gets a texture of its own).
constexpr int kMaxPages = 64;

void SetSampling(GLint wrap, GLint filter = GL_LINEAR) {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

GLuint MakeTexture(int w, int h, GLint wrap, GLint filter = GL_LINEAR) {
    GLuint t = 0;
    gl::GenTextures(1, &t);
    gl::BindTexture(GL_TEXTURE_2D, t);
    SetSampling(wrap, filter);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return t;
}

// The region's visible part from the box of pixels with any alpha in a w x h picture: a bilinear
// sample takes the four texels around it, so one that lands within a pixel of that box may show.
void SetVisible(TextureRegion& region, const PixelRect& shown, int w, int h) {
    if (shown.Empty()) {
        region.visibleX0 = region.visibleY0 = region.visibleX1 = region.visibleY1 = 0;
        return;
    }
    region.visibleX0 = static_cast<float>(std::max(shown.x - 1, 0)) / static_cast<float>(w);
    region.visibleY0 = static_cast<float>(std::max(shown.y - 1, 0)) / static_cast<float>(h);
    region.visibleX1 = static_cast<float>(std::min(shown.x + shown.width + 1, w)) / static_cast<float>(w);
    region.visibleY1 = static_cast<float>(std::min(shown.y + shown.height + 1, h)) / static_cast<float>(h);
}

}  // namespace

TextureCache::TextureCache() {
    GLint max = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    if (max > 0) m_maxTextureSize = max;
    m_changes.reserve(kMaxChanges);
    NewPage(kPageSize);
    m_whiteTexture = MakeTexture(4, 4, GL_REPEAT);
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : m_own) gl::DeleteTextures(1, &e.texture);
    for (Page& p : m_pages)
        if (p.texture) gl::DeleteTextures(1, &p.texture);
    gl::DeleteTextures(1, &m_whiteTexture);
}

TextureCache::Page& TextureCache::NewPage(int height) {
    Page& p = m_pages.emplace_back();
    MakePage(p, height);
    return p;
}

int TextureCache::LaterPageRowsFor(int paddedHeight) {
    int rows = kLeastPageRows;
    while (rows < kPageSize && kWhiteBlock + paddedHeight > rows) rows *= 2;
    return rows;
}

void TextureCache::MakePage(Page& p, int height) {
    ++m_pagesMade;
    p.height = height;
    p.texture = MakeTexture(kPageSize, height, GL_CLAMP_TO_EDGE);
    NoteChange(p.texture, kPageSize, height, {0, 0, kPageSize, height});
    std::vector<uint8_t> white(kWhiteBlock * kWhiteBlock * 4, 255);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, kWhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    ResetPage(p);
}

void TextureCache::ResetPage(Page& page) {
    page.shelves.clear();
    page.shelves.push_back({0, kWhiteBlock, {{0, kWhiteBlock}}});
    page.top = kWhiteBlock;
    page.live = 0;
}

TextureRegion TextureCache::White(GLuint preferred) {
    const Page* page = &m_pages.front();
    for (const Page& p : m_pages)
        if (p.texture != 0 && p.texture == preferred) page = &p;
    return {page->texture, 0.5f * kWhiteBlock / kPageSize, 0.5f * kWhiteBlock / page->height, 0, 0, true};
}

namespace {

// The left end of the first gap of at least `w` in a shelf's spans, or -1.
template <class Spans>
int FindGap(const Spans& spans, int w, int rowWidth) {
    int x = 0;
    for (const auto& s : spans) {
        if (s.x - x >= w) return x;
        x = s.x + s.width;
    }
    return rowWidth - x >= w ? x : -1;
}

}  // namespace

bool TextureCache::PlaceOnPage(Page& page, int w, int h, int& x, int& y) {
    if (w > kPageSize || h > page.height) return false;
    // A shelf that wastes little height is best; failing that free height (an empty shelf cut to
    // size, or a new shelf on top); failing that any shelf the entry fits in.
    Shelf* best = nullptr;
    int bestX = -1;
    // Of the used shelves at most `most` high with a gap for the entry, the least high.
    const auto lowestWithGap = [&](int most) {
        for (Shelf& s : page.shelves) {
            if (s.Empty() || s.height < h || s.height > most || (best && s.height >= best->height)) continue;
            const int gap = FindGap(s.spans, w, kPageSize);
            if (gap >= 0) {
                best = &s;
                bestX = gap;
            }
        }
    };
    lowestWithGap(h + h / 2 + 8);
    if (!best) {
        size_t freeShelf = page.shelves.size();
        for (size_t i = 0; i < page.shelves.size(); ++i) {
            const Shelf& s = page.shelves[i];
            if (s.Empty() && s.height >= h && (freeShelf == page.shelves.size() || s.height < page.shelves[freeShelf].height))
                freeShelf = i;
        }
        if (freeShelf < page.shelves.size()) {
            Shelf& s = page.shelves[freeShelf];
            if (s.height > h) page.shelves.insert(page.shelves.begin() + static_cast<long>(freeShelf) + 1, Shelf{s.y + h, s.height - h, {}});
            best = &page.shelves[freeShelf];
            best->height = h;
            bestX = 0;
        } else if (page.top + h <= page.height) {
            best = &page.shelves.emplace_back(Shelf{page.top, h, {}});
            page.top += h;
            bestX = 0;
        }
    }
    if (!best) {
        lowestWithGap(page.height);
        if (!best) return false;
    }
    auto at = std::lower_bound(best->spans.begin(), best->spans.end(), bestX,
                               [](const Span& s, int v) { return s.x < v; });
    best->spans.insert(at, Span{bestX, w});
    x = bestX;
    y = best->y;
    ++page.live;
    return true;
}

void TextureCache::FreeOnPage(Page& page, int x, int y) {
    auto shelf = std::find_if(page.shelves.begin(), page.shelves.end(), [y](const Shelf& s) { return s.y == y; });
    if (shelf == page.shelves.end()) return;
    std::erase_if(shelf->spans, [x](const Span& s) { return s.x == x; });
    if (!shelf->Empty()) return;
    // Free height joins the free height next to it; free height at the top is given back.
    auto next = shelf + 1;
    if (next != page.shelves.end() && next->Empty()) {
        shelf->height += next->height;
        page.shelves.erase(next);
    }
    if (shelf != page.shelves.begin() && (shelf - 1)->Empty()) {
        (shelf - 1)->height += shelf->height;
        shelf = page.shelves.erase(shelf) - 1;
    }
    if (shelf + 1 == page.shelves.end()) {
        page.top = shelf->y;
        page.shelves.erase(shelf);
    }
}

bool TextureCache::Place(int w, int h, int& page, int& x, int& y) {
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].texture && PlaceOnPage(m_pages[i], w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    // Full: pages whose pictures are all gone start over before another page is taken.
    DropExpired();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (!m_pages[i].texture) continue;
        if (m_pages[i].live == 0) ResetPage(m_pages[i]);
        if (PlaceOnPage(m_pages[i], w, h, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    }
    // A page freed earlier is made again in its place before the list grows.
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (!m_pages[i].texture) {
            MakePage(m_pages[i], i == 0 ? kPageSize : LaterPageRowsFor(h));
            page = static_cast<int>(i);
            return PlaceOnPage(m_pages[i], w, h, x, y);
        }
    if (static_cast<int>(m_pages.size()) >= kMaxPages) return false;
    NewPage(LaterPageRowsFor(h));
    page = static_cast<int>(m_pages.size()) - 1;
    return PlaceOnPage(m_pages.back(), w, h, x, y);
}

void TextureCache::Allocate(Entry& e, const Picture& picture, bool ownTexture) {
    e.width = picture.width();
    e.height = picture.height();
    e.version = picture.Version();
    const int pw = e.width + 2 * kPadding, ph = e.height + 2 * kPadding;
    // Atlas pages sample bilinearly, so a picture drawn with sharp pixels gets a texture of its own.
    const bool point = picture.filterMode == FilterMode::Point;
    if (!ownTexture && !point && e.width <= kAtlasMaxSide && e.height <= kAtlasMaxSide && Place(pw, ph, e.page, e.x, e.y)) {
        const Page& page = m_pages[static_cast<size_t>(e.page)];
        e.texture = page.texture;
        const float invW = 1.0f / kPageSize, invH = 1.0f / static_cast<float>(page.height);
        e.region = {e.texture, (e.x + kPadding) * invW, (e.y + kPadding) * invH, e.width * invW, e.height * invH};
        e.region.textureWidth = kPageSize;
        e.region.textureHeight = page.height;
        PixelRect shown;
        e.region.opaque = Upload(e, picture, {0, 0, pw, ph}, kPadding, &shown);
        SetVisible(e.region, shown, e.width, e.height);
        return;
    }
    // While pages left empty are kept for the next scene's atlas pictures, the first picture too
    // big for the atlas tells that those are all up (a scene's load uploads them first), so the
    // pages still empty go before its texture is made, not only once the scene shows.
    if (m_keepEmptyPages && !ownTexture && (e.width > kAtlasMaxSide || e.height > kAtlasMaxSide)) DeleteEmptyPages();
    e.page = -1;
    e.texture = MakeTexture(e.width, e.height, ownTexture ? GL_REPEAT : GL_CLAMP_TO_EDGE, point ? GL_NEAREST : GL_LINEAR);
    NoteChange(e.texture, e.width, e.height, {0, 0, e.width, e.height});
    e.region = {e.texture, 0, 0, 1, 1};
    e.region.textureWidth = e.width;
    e.region.textureHeight = e.height;
    PixelRect shown;
    // A big picture whose pixels are not in memory goes up band by band from its file (one that
    // something reads back is read whole, and keeps its pixels as before).
    const bool inBands = picture.format() == PixelFormat::RGBA8 && picture.releaseAfterUpload;
    if (auto rows = inBands ? picture.ReadRows() : nullptr)
        e.region.opaque = UploadRows(e, picture, *rows, &shown);
    else
        e.region.opaque = Upload(e, picture, {0, 0, e.width, e.height}, 0, &shown);
    // A repeating texture's samples at one edge reach the other.
    if (!ownTexture) SetVisible(e.region, shown, e.width, e.height);
}

void TextureCache::Release(Entry& e) {
    if (e.page >= 0) {
        Page& p = m_pages[static_cast<size_t>(e.page)];
        if (--p.live == 0) ResetPage(p);
        else FreeOnPage(p, e.x, e.y);
    } else if (e.texture) {
        gl::DeleteTextures(1, &e.texture);
    }
    e.texture = 0;
}

bool TextureCache::Upload(const Entry& e, const Picture& picture, PixelRect rect, int padding, PixelRect* shown) {
    if (rect.Empty()) return true;
    // The rectangle goes up in bands of rows through a staging buffer of at most about
    // kStagingBytes, so no copy of a whole big picture stays in memory beside its texture.
    const int bandRows = std::max(1, std::min(rect.height, static_cast<int>(kStagingBytes / (size_t{4} * rect.width))));
    m_staging.resize(static_cast<size_t>(rect.width) * bandRows * 4);
    const int bpp = BytesPerPixel(picture.format());
    const auto data = picture.Data();
    uint8_t minAlpha = 255;
    int shownX0 = e.width, shownY0 = e.height, shownX1 = -1, shownY1 = -1;
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int band = rect.y; band < rect.y + rect.height; band += bandRows) {
        const int rows = std::min(bandRows, rect.y + rect.height - band);
        uint8_t* out = m_staging.data();
        for (int py = band; py < band + rows; ++py) {
            const int sy = std::clamp(py - padding, 0, e.height - 1);
            const uint8_t* row = data.data() + static_cast<size_t>(sy) * picture.RowBytes();
            for (int px = rect.x; px < rect.x + rect.width; ++px) {
                const int sx = std::clamp(px - padding, 0, e.width - 1);
                const uint8_t* s = row + static_cast<size_t>(sx) * bpp;
                out[0] = s[0];
                out[1] = s[1];
                out[2] = s[2];
                out[3] = bpp == 4 ? s[3] : 255;
                minAlpha = std::min(minAlpha, out[3]);
                if (out[3] != 0) {
                    shownX0 = std::min(shownX0, sx);
                    shownX1 = std::max(shownX1, sx);
                    shownY0 = std::min(shownY0, sy);
                    shownY1 = std::max(shownY1, sy);
                }
                out += 4;
            }
        }
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, e.x + rect.x, e.y + band, rect.width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                          m_staging.data());
    }
    ++m_uploads;
    m_uploadedPixels += int64_t{rect.width} * rect.height;
    if (shown) *shown = shownX1 < 0 ? PixelRect{} : PixelRect{shownX0, shownY0, shownX1 - shownX0 + 1, shownY1 - shownY0 + 1};
    if (e.page >= 0)
        NoteChange(e.texture, kPageSize, m_pages[static_cast<size_t>(e.page)].height, {e.x + rect.x, e.y + rect.y, rect.width, rect.height});
    else
        NoteChange(e.texture, e.width, e.height, {e.x + rect.x, e.y + rect.y, rect.width, rect.height});
    return minAlpha == 255;
}

bool TextureCache::UploadRows(const Entry& e, const Picture& picture, PictureRows& rows, PixelRect* shown) {
    const int width = e.width, height = e.height;
    const size_t rowBytes = size_t{4} * width;
    const int bandRows = std::clamp(static_cast<int>(kStagingBytes / rowBytes), 1, height);
    // A picture of its own, so the band counts among the pixels pictures hold in memory.
    Picture band(width, bandRows);
    const std::span<uint8_t> bytes = band.MutableData();
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint8_t minAlpha = 255;
    int shownX0 = width, shownY0 = height, shownX1 = -1, shownY1 = -1;
    std::string error;
    bool read = true;
    for (int top = height; top > 0 && read;) {
        const int count = std::min(bandRows, top);
        const int y0 = top - count;
        top = y0;
        read = rows.Read(bytes.first(rowBytes * count), count, error);
        if (!read) break;
        for (int r = 0; r < count; ++r) {
            const uint8_t* alpha = bytes.data() + rowBytes * r + 3;
            int first = -1, last = -1;
            for (int x = 0; x < width; ++x) {
                const uint8_t a = alpha[size_t{4} * x];
                minAlpha = std::min(minAlpha, a);
                if (a != 0) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            if (first < 0) continue;
            shownX0 = std::min(shownX0, first);
            shownX1 = std::max(shownX1, last);
            shownY0 = std::min(shownY0, y0 + r);
            shownY1 = std::max(shownY1, y0 + r);
        }
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width, count, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    if (!read) {
        // What was uploaded before the damage is cleared too: the picture shows as one that
        // could not be read, not as part of one.
        LogError("Picture" + (picture.assetPath.empty() ? std::string() : " \"" + picture.assetPath + "\"") +
                 " could not be read: " + error + "; it shows as clear");
        std::fill(bytes.begin(), bytes.end(), uint8_t{0});
        for (int y0 = 0; y0 < height; y0 += bandRows)
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, width, std::min(bandRows, height - y0), GL_RGBA, GL_UNSIGNED_BYTE,
                              bytes.data());
        minAlpha = 0;
        shownX1 = -1;
    }
    ++m_uploads;
    m_uploadedPixels += int64_t{width} * height;
    NoteChange(e.texture, width, height, {0, 0, width, height});
    if (shown) *shown = shownX1 < 0 ? PixelRect{} : PixelRect{shownX0, shownY0, shownX1 - shownX0 + 1, shownY1 - shownY0 + 1};
    return minAlpha == 255;
}

void TextureCache::NoteChange(GLuint texture, int width, int height, PixelRect texels) {
    if (m_changes.size() < kMaxChanges)
        m_changes.push_back({texture, width, height, texels});
    else
        m_changesOverflowed = true;
}

void TextureCache::Refresh(Entry& e, Picture& picture) {
    e.version = picture.Version();
    PixelRect dirty = picture.TakeDirtyRegion();
    if (dirty.Empty()) dirty = {0, 0, e.width, e.height};
    const int pad = e.page >= 0 ? kPadding : 0;
    // Changes at the picture's edges also refresh the border copied from them.
    int x0 = dirty.x + pad, y0 = dirty.y + pad;
    int x1 = dirty.x + dirty.width + pad, y1 = dirty.y + dirty.height + pad;
    if (dirty.x <= 0) x0 = 0;
    if (dirty.y <= 0) y0 = 0;
    if (dirty.x + dirty.width >= e.width) x1 = e.width + 2 * pad;
    if (dirty.y + dirty.height >= e.height) y1 = e.height + 2 * pad;
    // Pixels outside the region are not looked at again, so a picture that once had see-through
    // pixels stays blended even if they have since been painted over.
    if (!Upload(e, picture, {x0, y0, x1 - x0, y1 - y0}, pad)) e.region.opaque = false;
    // A picture painted on may show anywhere now.
    e.region.visibleX0 = e.region.visibleY0 = 0;
    e.region.visibleX1 = e.region.visibleY1 = 1;
}

TextureRegion TextureCache::Add(std::unordered_map<const Picture*, Entry>& entries, Entry e, Picture& picture,
                                bool ownTexture) {
    if (picture.width() > m_maxTextureSize || picture.height() > m_maxTextureSize) {
        if (m_tooBig.insert(&picture).second)
            LogError("A " + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) + " picture" +
                     (picture.assetPath.empty() ? "" : " (" + picture.assetPath + ")") +
                     " is larger than this GPU's textures (" + std::to_string(m_maxTextureSize) + "); drawn white");
        return White();
    }
    picture.TakeDirtyRegion();
    // A picture that gave its pixels up (its texture was released while it lived) reads them
    // again for this upload alone, so they leave again after it.
    const bool readForUpload = picture.PixelsReleased();
    Allocate(e, picture, ownTexture);
    if (readForUpload) picture.releaseAfterUpload = true;
    // Pictures that can be read again from their files give their pixels up once on the GPU.
    picture.ReleasePixels();
    e.usedFrame = m_frame;
    return entries.insert_or_assign(&picture, std::move(e)).first->second.region;
}

TextureRegion TextureCache::Get(const std::shared_ptr<Picture>& picture, bool ownTexture) {
    const int before = m_uploads;
    const TextureRegion region = GetPicture(picture, ownTexture);
    m_pictureUploads += m_uploads - before;
    return region;
}

TextureRegion TextureCache::GetPicture(const std::shared_ptr<Picture>& picture, bool ownTexture) {
    if (!picture || picture->Empty()) return White();
    auto& entries = ownTexture ? m_own : m_atlas;
    auto it = entries.find(picture.get());
    if (it != entries.end()) {
        Entry& e = it->second;
        // The same address may now hold another picture.
        if (e.lasting || e.picture.lock() != picture || e.width != picture->width() || e.height != picture->height()) {
            Release(e);
            entries.erase(it);
        } else {
            if (e.version != picture->Version()) Refresh(e, *picture);
            e.usedFrame = m_frame;
            return e.region;
        }
    }
    Entry e;
    e.picture = picture;
    return Add(entries, std::move(e), *picture, ownTexture);
}

TextureRegion TextureCache::GetLasting(Picture& picture) {
    if (picture.Empty()) return White();
    auto it = m_atlas.find(&picture);
    if (it != m_atlas.end() && it->second.lasting) {
        Entry& e = it->second;
        if (e.version != picture.Version()) Refresh(e, picture);
        return e.region;
    }
    if (it != m_atlas.end()) {
        Release(it->second);
        m_atlas.erase(it);
    }
    Entry e;
    e.lasting = true;
    return Add(m_atlas, std::move(e), picture, false);
}

int TextureCache::ownTextureCount() const {
    int n = static_cast<int>(m_own.size());
    for (const auto& [key, e] : m_atlas) n += e.page < 0;
    return n;
}

int64_t TextureCache::textureBytes() const {
    int64_t bytes = 0;
    for (const Page& p : m_pages)
        if (p.texture) bytes += int64_t{kPageSize} * p.height * 4;
    for (const auto* entries : {&m_atlas, &m_own})
        for (const auto& [key, e] : *entries)
            if (e.page < 0) bytes += int64_t{e.width} * e.height * 4;
    return bytes;
}

void TextureCache::EndFrame() {
    DropExpired();
    ++m_frame;
}

template <class Gone>
void TextureCache::ReleaseWhere(Gone gone) {
    bool released = false;
    for (auto* entries : {&m_atlas, &m_own})
        for (auto it = entries->begin(); it != entries->end();) {
            if (!it->second.lasting && gone(it->second)) {
                Release(it->second);
                it = entries->erase(it);
                released = true;
            } else {
                ++it;
            }
        }
    // Pages nothing uses any more go, so the pictures of a scene left behind give their GPU
    // memory back.
    if (released && !m_keepEmptyPages) DeleteEmptyPages();
}

void TextureCache::DropExpired() {
    ReleaseWhere([](const Entry& e) { return e.picture.expired(); });
}

void TextureCache::DeleteEmptyPages() {
    for (size_t i = 1; i < m_pages.size(); ++i)
        if (m_pages[i].texture && m_pages[i].live == 0) {
            gl::DeleteTextures(1, &m_pages[i].texture);
            m_pages[i].texture = 0;
        }
}

void TextureCache::ReleaseUnusedSince(uint64_t since) {
    ReleaseWhere([since](const Entry& e) { return e.usedFrame < since; });
}

void TextureCache::KeepEmptyPages(bool keep) {
    m_keepEmptyPages = keep;
    if (!keep) DeleteEmptyPages();
}

}  // namespace eng
