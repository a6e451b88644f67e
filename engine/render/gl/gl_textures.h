#pragma once
// Pictures on the GPU. Pictures of up to kAtlasMaxSide pixels a side share atlas pages, so quads
// of many different sprites draw in one batch; bigger ones get a texture of their own. The first
// page is kPageSize square; the pages made after it are kPageSize wide and as high as the picture
// they are made for needs (a power of two from kLeastPageRows), so a scene that spills a little
// over its first page pays a strip of a page for it. A picture
// is uploaded when first drawn, and again when its Version() has changed: only its dirty region
// when it has one. Every atlas page keeps a block of white pixels, which untextured quads
// (an image without a sprite, a line) use so they need not break a batch.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/render/gl/damage.h"
#include "engine/render/gl/gl_api.h"
#include "engine/render/picture.h"

namespace eng {

// Where a picture's texture coordinates (0 to 1, lower-left origin) land in a texture:
// texture uv = offset + uv * scale.
struct TextureRegion {
    GLuint texture = 0;
    float u0 = 0, v0 = 0, su = 1, sv = 1;
    // Every pixel uploaded so far has alpha 1, so an untinted quad of it needs no blending.
    bool opaque = false;
    // The part of the picture (in its own 0 to 1 coordinates) outside of which every texel a
    // bilinear sample can reach is fully see-through: the box of its pixels with any alpha, grown
    // by a pixel each way. Blended quads need not be drawn beyond it. Empty when nothing shows.
    float visibleX0 = 0, visibleY0 = 0, visibleX1 = 1, visibleY1 = 1;
    // The texture's size in texels.
    int textureWidth = 0, textureHeight = 0;
    Vec2 Map(Vec2 uv) const { return {u0 + uv.x * su, v0 + uv.y * sv}; }
};

class TextureCache {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kAtlasMaxSide = 1024;
    // Transparent border around each atlas entry, a copy of the picture's edge pixels, so filtering
    // at a picture's edge never reaches its neighbours.
    static constexpr int kPadding = 2;
    // The fewest rows of a page after the first. Pages have a power of two of rows, so that a
    // picture's coordinates on one are those it would have on a square page times a power of two
    // exactly, and it is drawn the same to the bit.
    static constexpr int kLeastPageRows = kPageSize / 8;
    // The most an upload copies at once (see Upload).
    static constexpr size_t kStagingBytes = 1 << 20;

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The picture's region, uploaded first if needed. `ownTexture` asks for a texture of its own
    // that repeats outside 0 to 1 (meshes). A missing or empty picture gives White().
    TextureRegion Get(const std::shared_ptr<Picture>& picture, bool ownTexture = false);
    // A picture that outlives this cache and never moves in memory (the text module's glyph pages).
    TextureRegion GetLasting(Picture& picture);
    // White pixels, in `preferred` if that is an atlas page (so a batch on that page goes on).
    TextureRegion White(GLuint preferred = 0);
    // A texture that is white all over, for meshes without a picture (their coordinates span it all).
    GLuint WhiteTexture() const { return m_whiteTexture; }
    // Drops what belongs to pictures that no longer exist; call once a frame.
    void EndFrame();
    // Frames ended so far. What is drawn or uploaded in a frame is marked with its number.
    uint64_t frame() const { return m_frame; }
    // Releases the textures of pictures neither drawn nor uploaded since frame `since` (those of a
    // scene that is hidden). Such a picture drawn again later is uploaded again, read from its file
    // first if it gave its pixels up. Glyph pages stay.
    void ReleaseUnusedSince(uint64_t since);
    // While on, atlas pages left empty stay for the pictures uploaded next. A software driver
    // frees a deleted texture's memory only some frames later (when pictures are uploaded
    // meanwhile, not before the next scene shows), so a scene's pictures going up where the last
    // one's were would otherwise take new memory beside the old. Off, those still empty go.
    void KeepEmptyPages(bool keep);

    // Atlas pages with a texture now.
    int pageCount() const {
        int n = 0;
        for (const Page& p : m_pages) n += p.texture != 0;
        return n;
    }
    // Atlas page textures made so far, for tests of what is made again.
    int pagesMade() const { return m_pagesMade; }
    // Textures of single pictures (big ones, and those of meshes).
    int ownTextureCount() const;
    // Texture uploads (whole or partial) so far, for tests of what is re-uploaded.
    int uploadCount() const { return m_uploads; }
    // Those of pictures (Get), leaving out the glyph pages' (GetLasting), which grow as texts need
    // new glyphs.
    int pictureUploadCount() const { return m_pictureUploads; }
    int64_t uploadedPixels() const { return m_uploadedPixels; }
    // Bytes of the textures this cache holds (atlas pages and textures of their own).
    int64_t textureBytes() const;
    // Texels changed (uploaded, or a texture made anew) since the last ClearChanges, which the
    // renderer's damage tracking reads once a frame. Past kMaxChanges only `changesOverflowed`.
    static constexpr size_t kMaxChanges = 64;
    std::span<const DamageTracker::TextureChange> changes() const { return m_changes; }
    bool changesOverflowed() const { return m_changesOverflowed; }
    void ClearChanges() {
        m_changes.clear();
        m_changesOverflowed = false;
    }

private:
    // A row of entries of up to its height. Entries that go leave a gap the next ones of that
    // height can take; a shelf left empty is free height again, which a lower shelf can be cut from.
    struct Span {
        int x = 0, width = 0;
    };
    struct Shelf {
        int y = 0, height = 0;
        std::vector<Span> spans;  // by x
        bool Empty() const { return spans.empty(); }
    };
    struct Page {
        GLuint texture = 0;
        int height = kPageSize;  // rows of its texture
        std::vector<Shelf> shelves;  // by y, from the bottom up to top
        int top = 0;   // height taken by shelves
        int live = 0;  // entries that use the page
    };
    struct Entry {
        std::weak_ptr<Picture> picture;
        bool lasting = false;  // not owned by a shared pointer, so never found expired
        int width = 0, height = 0;
        int page = -1;  // an atlas page, or -1 for a texture of its own
        GLuint texture = 0;
        int x = 0, y = 0;  // the entry's padded lower-left corner in its page
        uint64_t version = 0;
        uint64_t usedFrame = 0;
        TextureRegion region;
    };

    Page& NewPage(int height);
    // The rows of a page made after the first for an entry of that padded height.
    static int LaterPageRowsFor(int paddedHeight);
    void MakePage(Page& page, int height);
    TextureRegion GetPicture(const std::shared_ptr<Picture>& picture, bool ownTexture);
    void ResetPage(Page& page);
    bool Place(int w, int h, int& page, int& x, int& y);
    bool PlaceOnPage(Page& page, int w, int h, int& x, int& y);
    // Frees an entry's rectangle on its page.
    void FreeOnPage(Page& page, int x, int y);
    void Allocate(Entry& e, const Picture& picture, bool ownTexture);
    void Release(Entry& e);
    // Releases what belongs to pictures that no longer exist.
    void DropExpired();
    // Releases every entry but the lasting ones for which `gone` holds; then the pages left empty.
    template <class Gone>
    void ReleaseWhere(Gone gone);
    // Deletes the atlas pages no entry uses but the first (which untextured quads use).
    void DeleteEmptyPages();
    // Copies a rectangle of the picture (in padded coordinates when `padding`) to the texture.
    // False when a pixel of the rectangle is not fully opaque. `shown`, when given, gets the box of
    // the picture's pixels with any alpha among those copied.
    bool Upload(const Entry& e, const Picture& picture, PixelRect rect, int padding, PixelRect* shown = nullptr);
    // Fills a new texture of its own from the picture's rows read in bands of about
    // kStagingBytes, each uploaded as it comes, so the picture's pixels never come back to memory
    // whole. False when a pixel is not fully opaque; `shown` as for Upload. A file found damaged
    // on the way leaves the whole texture clear, with a log line, as a picture that could not be
    // read shows.
    bool UploadRows(const Entry& e, const Picture& picture, PictureRows& rows, PixelRect* shown);
    // Uploads what changed since the entry's last upload.
    void Refresh(Entry& e, Picture& picture);
    void NoteChange(GLuint texture, int width, int height, PixelRect texels);
    TextureRegion Add(std::unordered_map<const Picture*, Entry>& entries, Entry e, Picture& picture, bool ownTexture);

    std::vector<Page> m_pages;
    GLuint m_whiteTexture = 0;
    std::unordered_map<const Picture*, Entry> m_atlas;
    std::unordered_map<const Picture*, Entry> m_own;
    std::unordered_set<const Picture*> m_tooBig;  // reported already
    bool m_keepEmptyPages = false;
    int m_pagesMade = 0;
    std::vector<uint8_t> m_staging;
    int m_maxTextureSize = 4096;
    uint64_t m_frame = 0;
    int m_uploads = 0;
    int m_pictureUploads = 0;
    int64_t m_uploadedPixels = 0;
    std::vector<DamageTracker::TextureChange> m_changes;
    bool m_changesOverflowed = false;
};

}  // namespace eng
