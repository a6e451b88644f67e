/*
 * Turns a text, font, size, alignment and rectangle into positioned glyph quads, and caches the
 * results. Layout answers from the cache or calls Build, which resolves the font to a face index,
 * fetches glyphs, breaks lines and aligns them. GetGlyph rasterizes at one of a few fixed sizes
 * and puts the bitmap into the atlas; Build scales the measures to the wanted size. Layout applies
 * the atlas changes after Build, so the pages are current when the quads are handed out.
 */
#include "engine/render/text/text_system.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/log.h"
#include "engine/render/text/utf8.h"

namespace eng {

namespace {

// Must stay in ascending order, as RasterSize takes the first entry that is not below the font
// size.
constexpr int kRasterSizes[] = {16, 24, 32, 48, 64, 96, 128, 192};
// Fonts are test-opened at this size to learn whether their file can be read at all.
constexpr int kProbeSize = 32;
constexpr int kTabSpaces = 4;

// Spaces at which a line may wrap. The no-break spaces (U+00A0, U+2007, U+202F) are not among them.
bool IsBreakingSpace(char32_t c) {
    return c == ' ' || c == '\t' || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x3000;
}

bool IsLineBreak(char32_t c) { return c == '\n' || c == 0x2028 || c == 0x2029; }

// Control and format characters take no room and have nothing to show, so they neither draw nor
// fall back to the replacement glyph.
bool IsInvisible(char32_t c) {
    return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

// A float that compares equal as a key whenever the value is equal: -0 becomes 0, and a value
// that is not finite becomes the fallback.
float KeyFloat(float v, float fallback) { return std::isfinite(v) ? v + 0.0f : fallback; }

// Keys are short (a label and a font name) and looked up thousands of times a frame, so they are
// hashed eight bytes at a time with a multiply-shift mix rather than with the library's string hash.
uint64_t HashMix(uint64_t h, uint64_t v) {
    // Multiplying carries differences only towards the higher bits; the shift brings them back
    // down to the low bits as well.
    h = (h ^ v) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 32);
}
uint64_t HashBytes(uint64_t h, std::string_view bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, since the characters need not be aligned
        // for a 64-bit read.
        std::memcpy(&word, bytes.data() + i, 8);
        h = HashMix(h, word);
    }
    uint64_t tail = 0;
    for (; i < bytes.size(); ++i) tail = (tail << 8) | static_cast<unsigned char>(bytes[i]);
    // The tail holds at most 7 bytes, so the top byte is free for the low byte of the length. That
    // tells apart strings differing only in trailing zero bytes, and an empty string still takes
    // part in the mix.
    return HashMix(h, tail ^ (static_cast<uint64_t>(bytes.size()) << 56));
}

// Face in the top 16 bits, size in the next 16, character in the low 32. Keys are unique as long
// as face and size each fit in 16 bits.
uint64_t GlyphKey(int face, int size, char32_t c) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(face)) << 48) |
           (static_cast<uint64_t>(static_cast<uint16_t>(size)) << 32) | c;
}

// An anchor outside the nine (a bad cast) is taken as upper left.
int AnchorIndex(TextAnchor a) {
    const int v = static_cast<int>(a);
    return v >= 0 && v <= 8 ? v : 0;
}
int Column(TextAnchor a) { return AnchorIndex(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return AnchorIndex(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

size_t TextSystem::KeyHash::operator()(const KeyView& k) const {
    uint64_t h = HashBytes(0xcbf29ce484222325ull, k.text);
    h = HashBytes(h, k.font);
    // The nine alignments, 0 to 8, fit in the four bits freed by the shift.
    h = HashMix(h, static_cast<uint64_t>(static_cast<uint32_t>(k.fontSize)) << 4 | static_cast<uint32_t>(k.alignment));
    // Floats are hashed by their bits, so 0 and -0 would hash differently; Layout passes them
    // through KeyFloat first.
    h = HashMix(h, std::bit_cast<uint32_t>(k.lineSpacing));
    h = HashMix(h, static_cast<uint64_t>(std::bit_cast<uint32_t>(k.width)) << 32 | std::bit_cast<uint32_t>(k.height));
    return static_cast<size_t>(h);
}

TextSystem::TextSystem(TextSystemOptions options)
    : m_options(std::move(options)),
      m_catalog(m_options.fontFolders),
      m_atlas(m_options.atlasPageSize, m_options.maxAtlasPages) {
    // Layout returns a reference to the entry it has just added and then evicts from the back, so
    // a limit of 0 would evict that very entry.
    m_options.layoutCacheSize = std::max<size_t>(1, m_options.layoutCacheSize);
}

TextSystem::~TextSystem() = default;

TextSystem& TextSystem::Default() {
    static TextSystem instance;
    return instance;
}

// Size 20 is rasterized at 24 and drawn smaller; size 200 uses 192 and is drawn larger.
int TextSystem::RasterSize(int fontSize) {
    for (int size : kRasterSizes)
        if (fontSize <= size) return size;
    return kRasterSizes[std::size(kRasterSizes) - 1];
}

TextCacheStats TextSystem::CacheStats() const { return {m_hits, m_misses, m_entries.size()}; }

// A new file can change what a name resolves to, so font choices, fallbacks and layouts are
// dropped. Faces stay, as they belong to a path and glyph keys hold their index. References
// returned by Layout end here.
void TextSystem::AddFontFile(const std::string& name, const std::string& path) {
    m_catalog.AddFile(name, path);
    m_fontByName.clear();
    m_fallbackFaces.clear();
    m_fallbacksResolved = false;
    ClearLayouts();
}

void TextSystem::ClearLayouts() {
    // The index goes first because its keys view strings owned by the entries.
    m_index.clear();
    m_entries.clear();
}

// Names that lead to the same file share one face and so its glyphs. Faces are only appended,
// which keeps earlier indices valid.
int TextSystem::FaceForPath(const std::string& path) {
    for (size_t i = 0; i < m_faces.size(); ++i)
        if (m_faces[i]->path() == path) return static_cast<int>(i);
    m_faces.push_back(std::make_unique<FontFace>(path));
    return static_cast<int>(m_faces.size()) - 1;
}

const std::vector<int>& TextSystem::FallbackFaces() {
    if (m_fallbacksResolved) return m_fallbackFaces;
    // Set before the search, so an empty result is remembered too.
    m_fallbacksResolved = true;
    for (const std::string& name : m_options.fallbackFonts) {
        const std::string path = m_catalog.Find(name);
        if (path.empty()) continue;
        const int face = FaceForPath(path);
        // Keeps the order of the options, which is the order in which GetGlyph searches.
        // Unreadable files and repeats are left out.
        if (m_faces[face]->Open(kProbeSize) &&
            std::find(m_fallbackFaces.begin(), m_fallbackFaces.end(), face) == m_fallbackFaces.end())
            m_fallbackFaces.push_back(face);
    }
    return m_fallbackFaces;
}

// The outcome is stored under the name even when it is -1 or a fallback, so a missing font is
// searched for and logged once rather than for each text.
int TextSystem::ResolveFont(const std::string& name) {
    if (auto it = m_fontByName.find(name); it != m_fontByName.end()) return it->second;
    const std::string path = m_catalog.Find(name);
    int face = path.empty() ? -1 : FaceForPath(path);
    std::string problem;
    if (face < 0) {
        problem = "no font file named \"" + name + "\" was found";
    } else if (!m_faces[face]->Open(kProbeSize)) {
        problem = "font \"" + name + "\" cannot be read from " + path + " (" + m_faces[face]->error() + ")";
        face = -1;
    }
    if (face < 0) {
        const std::vector<int>& fallbacks = FallbackFaces();
        if (!fallbacks.empty()) {
            face = fallbacks.front();
            LogError("Text: " + problem + "; its texts use " + m_faces[face]->path() + " instead");
        } else {
            LogError("Text: " + problem + " and no fallback font could be read; its texts draw nothing");
        }
    }
    m_fontByName.emplace(name, face);
    return face;
}

// Build holds pointers to returned glyphs while it asks for more, so m_glyphs must not move its
// elements when it grows.
const TextSystem::Glyph& TextSystem::GetGlyph(int face, int size, char32_t c) {
    const uint64_t key = GlyphKey(face, size, c);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;

    int source = -1;
    if (m_faces[face]->HasGlyph(c, size)) {
        source = face;
    } else {
        for (int f : FallbackFaces()) {
            // The font's own face has just been tested. The others were only probed at kProbeSize,
            // so they are opened at this size first.
            if (f != face && m_faces[f]->Open(size) && m_faces[f]->HasGlyph(c, size)) {
                source = f;
                break;
            }
        }
    }
    if (source < 0) {
        // No font has it: show the replacement glyph, or a question mark where even that is missing.
        Glyph substitute;
        // The recursion ends after two steps at most: a character falls back to the replacement
        // character, that to the question mark, and a missing question mark keeps the default
        // Glyph. The result is stored under the original key, so the search is not repeated.
        if (c != kReplacementChar && c != '?')
            substitute = GetGlyph(face, size, kReplacementChar);
        else if (c == kReplacementChar)
            substitute = GetGlyph(face, size, '?');
        return m_glyphs.emplace(key, substitute).first->second;
    }

    Glyph glyph;
    glyph.face = source;
    RasterGlyph raster;
    if (m_faces[source]->Rasterize(c, size, raster)) {
        glyph.left = raster.left;
        glyph.top = raster.top;
        glyph.width = raster.width;
        glyph.height = raster.height;
        glyph.advance = raster.advance;
        if (raster.width > 0 && raster.height > 0) {
            if (auto slot = m_atlas.Add(raster.width, raster.height, raster.alpha)) {
                const float pageSize = static_cast<float>(m_atlas.PageSize());
                glyph.page = slot->page;
                // A glyph 32 wide at x 64 on a page of 512 gets u 0.125 and width 0.0625.
                glyph.uv = {slot->rect.x / pageSize, slot->rect.y / pageSize, slot->rect.width / pageSize,
                            slot->rect.height / pageSize};
            } else if (m_atlas.Full() && !m_loggedAtlasFull) {
                m_loggedAtlasFull = true;
                LogError("Text: the glyph atlas is full (" + std::to_string(m_atlas.PageCount()) + " pages of " +
                         std::to_string(m_atlas.PageSize()) + " pixels); glyphs not yet in it draw nothing");
            } else if (!m_atlas.Full() && !m_loggedGlyphTooLarge) {
                m_loggedGlyphTooLarge = true;
                LogError("Text: a glyph of " + std::to_string(raster.width) + " x " + std::to_string(raster.height) +
                         " pixels does not fit on an atlas page of " + std::to_string(m_atlas.PageSize()) +
                         "; it draws nothing");
            }
        }
    }
    // Stored even when rasterizing or placing failed, so a failing glyph is not attempted again
    // for each text.
    return m_glyphs.emplace(key, glyph).first->second;
}

const TextLayout& TextSystem::Layout(const std::string& utf8, const std::string& font, int fontSize,
                                     TextAnchor alignment, float lineSpacing, Vec2 rectSize) {
    // The probe only views the caller's strings, so a hit copies no text. The floats are cleaned
    // up because a NaN does not equal itself and its entry could not be found again; a NaN line
    // spacing becomes 1, a negative one 0.
    const KeyView probe{utf8,
                        font,
                        fontSize,
                        alignment,
                        std::max(0.0f, KeyFloat(lineSpacing, 1)),
                        KeyFloat(rectSize.x, 0),
                        KeyFloat(rectSize.y, 0)};
    if (auto it = m_index.find(probe); it != m_index.end()) {
        ++m_hits;
        // Moves the entry to the front, the most recently used end, without copying it; iterators
        // held by the index stay valid.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return it->second->layout;
    }
    ++m_misses;
    TextLayout layout = Build(utf8, font, fontSize, alignment, probe.lineSpacing, {probe.width, probe.height});
    m_atlas.ApplyChanges();

    m_entries.push_front(Entry{utf8, font, probe, std::move(layout)});
    Entry& entry = m_entries.front();
    // The key still views the caller's strings. It must point at the entry's own copies before it
    // goes into the index, or it would dangle once the caller's strings are gone.
    entry.key.text = entry.text;
    entry.key.font = entry.font;
    m_index.emplace(entry.key, m_entries.begin());
    if (m_entries.size() > m_options.layoutCacheSize) {
        // Erased before the entry is popped, since the lookup reads strings the entry owns.
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
    return entry.layout;
}

TextLayout TextSystem::Build(const std::string& utf8, const std::string& font, int fontSize, TextAnchor alignment,
                             float lineSpacing, Vec2 rectSize) {
    TextLayout out;
    const int column = Column(alignment);
    const int row = Row(alignment);
    // The result for a text with nothing to lay out: an empty box at the anchor. In a 200 x 100
    // rectangle that is (100, 50) for middle centre and (0, 100) for upper left.
    out.bounds = {rectSize.x * column * 0.5f, rectSize.y * (2 - row) * 0.5f, 0, 0};

    const std::u32string chars = DecodeUtf8(utf8);
    if (chars.empty() || fontSize <= 0) return out;
    const int face = ResolveFont(font);
    if (face < 0) return out;

    const int size = RasterSize(fontSize);
    const float scale = static_cast<float>(fontSize) / size;
    const FontMetrics metrics = m_faces[face]->Metrics(size);
    const float ascent = metrics.ascent * scale;
    const float descent = metrics.descent * scale;
    const float pitch = metrics.lineSkip * scale * lineSpacing;
    // Rounding of advances to whole raster pixels must not wrap a text that was measured to fit.
    const float wrapWidth = rectSize.x > 0 ? rectSize.x + 1e-3f : std::numeric_limits<float>::infinity();

    // x counts from the start of the line, before alignment. space marks glyphs after which a line
    // may wrap and which do not count at a line's end.
    struct Placed {
        const Glyph* glyph;
        float x;
        float advance;
        bool space;
    };
    std::vector<std::vector<Placed>> lines(1);
    float pen = 0;
    char32_t previous = 0;
    int previousFace = -1;
    size_t wordStart = 0;  // where in the current line the word being placed began

    for (size_t i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == '\r') {
            // In a "\r\n" pair only the second character breaks the line; a lone "\r" counts as a
            // break itself.
            if (i + 1 < chars.size() && chars[i + 1] == '\n') continue;
            c = '\n';
        }
        if (IsLineBreak(c)) {
            lines.emplace_back();
            pen = 0;
            // Zero stands for no previous character, so there is no kerning across a line break.
            previous = 0;
            wordStart = 0;
            continue;
        }
        if (IsInvisible(c)) continue;

        const bool space = IsBreakingSpace(c);
        const Glyph& glyph = GetGlyph(face, size, c == '\t' ? U' ' : c);
        const float advance = glyph.advance * scale * (c == '\t' ? kTabSpaces : 1);
        float kerning = 0;
        // Kerning comes from one font's table, so it applies only when both glyphs were taken from
        // the same face.
        if (previous != 0 && glyph.face == previousFace && glyph.face >= 0)
            kerning = m_faces[glyph.face]->Kerning(previous, c, size) * scale;

        std::vector<Placed>* line = &lines.back();
        // A loop, because a word moved to a new line may still be too wide there and then has to
        // be split. With width 50 and advances of 10, "ab cde" overflows at "e": "cd" moves to the
        // new line at 0 and 10, and "e" follows at 20. Spaces do not wrap and may hang over the
        // edge.
        while (!space && pen + kerning + advance > wrapWidth) {
            // With only spaces before the word, moving it would leave a line that looks empty.
            const bool inkBeforeWord =
                std::any_of(line->begin(), line->begin() + wordStart, [](const Placed& p) { return !p.space; });
            if (wordStart > 0 && inkBeforeWord) {
                // Carry the word to a new line; the spaces before it stay behind at the old line's end.
                std::vector<Placed> word(line->begin() + wordStart, line->end());
                line->erase(line->begin() + wordStart, line->end());
                // Moves the word's first glyph to 0. If this character itself starts the word, the
                // pen returns to 0 and the kerning against the space left behind is dropped.
                const float shift = word.empty() ? pen : word.front().x;
                if (word.empty()) kerning = 0;
                for (Placed& p : word) p.x -= shift;
                pen -= shift;
                lines.push_back(std::move(word));
            } else if (line->size() > wordStart) {
                // The word alone is wider than the rectangle, so it breaks before this character.
                lines.emplace_back();
                pen = 0;
                kerning = 0;
            } else {
                break;  // nothing but spaces before it: it stays, and sticks out
            }
            // Adding a line can reallocate the vector, so the old pointer must not be used again.
            line = &lines.back();
            wordStart = 0;
        }

        pen += kerning;
        line->push_back({&glyph, pen, advance, space});
        pen += advance;
        // Each space moves the word start past itself, so after a run of spaces the word begins
        // behind the last one.
        if (space) wordStart = line->size();
        previous = c;
        previousFace = glyph.face;
    }

    const size_t lineCount = lines.size();
    // Descent is negative, so subtracting it adds. Ascent 20, descent -5 and pitch 30 give 25 + 2
    // * 30 = 85 for three lines.
    const float blockHeight = (ascent - descent) + static_cast<float>(lineCount - 1) * pitch;
    // y points up, so this is the block's upper edge. For a block of 85 in a height of 100 it is
    // 100, 92.5 or 85 for upper, middle and lower.
    const float top = row == 0 ? rectSize.y : (row == 1 ? (rectSize.y + blockHeight) * 0.5f : blockHeight);
    float left = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    out.lines.reserve(lineCount);
    for (size_t l = 0; l < lineCount; ++l) {
        const std::vector<Placed>& placed = lines[l];
        float width = 0;
        // Measures up to the last glyph that is not a space, so trailing spaces do not shift
        // centred or right-aligned lines. A line of spaces has width 0.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if (!it->space) {
                width = it->x + it->advance;
                break;
            }
        }
        TextLine line;
        line.firstQuad = static_cast<int>(out.quads.size());
        line.width = width;
        line.x = (rectSize.x - width) * column * 0.5f;
        line.baseline = top - ascent - static_cast<float>(l) * pitch;
        for (const Placed& p : placed) {
            const Glyph& g = *p.glyph;
            // A glyph without a place in the atlas draws nothing, but its advance has already
            // moved the glyphs after it.
            if (g.page < 0) continue;
            GlyphQuad quad;
            // The rect starts at its lower edge: top 12 and height 15 put it 3 raster pixels below
            // the baseline.
            quad.rect = {line.x + p.x + g.left * scale, line.baseline + (g.top - g.height) * scale, g.width * scale,
                         g.height * scale};
            quad.uv = g.uv;
            quad.page = g.page;
            out.quads.push_back(quad);
        }
        line.quadCount = static_cast<int>(out.quads.size()) - line.firstQuad;
        left = std::min(left, line.x);
        right = std::max(right, line.x + line.width);
        out.lines.push_back(line);
    }
    // There is at least one line, even when nothing was placed on it, so left and right are finite
    // here.
    out.bounds = {left, top - blockHeight, right - left, blockHeight};
    return out;
}

}  // namespace eng
