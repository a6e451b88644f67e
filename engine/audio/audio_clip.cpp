/*
 * Builds clips from sound files or bytes by reading headers only. A byte source, over memory or a
 * file, gives the parsers bounds-checked reads; Parse picks the WAV or Ogg parser by the first
 * four bytes, and the factories create a clip only when a parser has filled a ClipInfo. The
 * parsers hand their errors back instead of logging them, so that the clip's name is put in front
 * in one place. Make bypasses all this and corrects bad arguments instead of failing.
 */
#include "engine/audio/audio_clip.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/log.h"

namespace eng {

namespace {

// Random access to the bytes of a file or of a buffer, so that the parsers read only the few
// headers they need and a header claiming gigabytes never turns into an allocation.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // False when [offset, offset + n) is not entirely inside the source.
    virtual bool Read(int64_t offset, void* out, size_t n) const = 0;
};

// Views the bytes without owning them, so the buffer must outlive the source.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    int64_t Size() const override { return static_cast<int64_t>(m_bytes.size()); }
    bool Read(int64_t offset, void* out, size_t n) const override {
        // Once offset is known to lie in 0 to Size(), the subtraction cannot go negative or
        // overflow, as offset + n could. Of 10 bytes, a read of 4 at offset 8 fails, since 4 > 2.
        if (offset < 0 || offset > Size() || static_cast<int64_t>(n) > Size() - offset) return false;
        // An empty span may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) std::memcpy(out, m_bytes.data() + offset, n);
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path) : m_in(path, std::ios::binary) {
        // A failed open leaves m_size at -1, which is how Open() tells it from an empty file.
        if (!m_in) return;
        m_in.seekg(0, std::ios::end);
        std::streamoff end = m_in.tellg();
        m_size = end < 0 ? -1 : static_cast<int64_t>(end);
    }
    bool Open() const { return m_size >= 0; }
    int64_t Size() const override { return m_size < 0 ? 0 : m_size; }
    bool Read(int64_t offset, void* out, size_t n) const override {
        if (offset < 0 || offset > Size() || static_cast<int64_t>(n) > Size() - offset) return false;
        // A read that came up short leaves the stream's failure flags set, and later reads would
        // then fail too unless they are cleared first.
        m_in.clear();
        m_in.seekg(offset);
        m_in.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<size_t>(m_in.gcount()) == n;
    }

private:
    // Mutable because the const Read moves the stream's position; for the same reason two threads
    // must not read one source at once.
    mutable std::ifstream m_in;
    int64_t m_size = -1;
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian, put together byte by byte so that neither alignment nor the host's byte order
// matters: 44 AC 00 00 (hex) gives 44100. The casts come before the shifts because a high byte
// shifted as a signed int could reach the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) { return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

struct ClipInfo {
    AudioFormat format = AudioFormat::None;
    int channels = 0;
    int frequency = 0;
    int64_t samples = 0;
};

// What a parser found: the clip's description, or why there is none.
struct ParseResult {
    // Empty means failure, and `error` then says why.
    std::optional<ClipInfo> info;
    std::string error;
    std::string warning;  // the clip is usable, but something about the file is off
};
ParseResult Fail(std::string why) { return {std::nullopt, std::move(why), {}}; }

constexpr int kMaxChannels = 32;
constexpr uint32_t kMaxFrequency = 1'000'000;

// --- WAV: a RIFF file of chunks; "fmt " describes the samples and "data" holds them. ---

ParseResult ParseWav(const ByteSource& src) {
    const int64_t size = src.Size();
    uint8_t head[12];
    if (!src.Read(0, head, sizeof head)) return Fail("too short for a WAV header");
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return Fail("not a RIFF/WAVE file");

    ClipInfo info;
    info.format = AudioFormat::Wav;
    int blockAlign = 0;
    bool haveFmt = false;
    std::optional<int64_t> dataBytes;
    int64_t offset = 12;
    // Takes the two chunks in either order and stops once it has both. Other chunks are stepped
    // over by their size: a 5-byte body at offset 20 puts the next header at 26. One that claims
    // to run past the end of the file just ends the loop.
    while (offset + 8 <= size && !(haveFmt && dataBytes)) {
        uint8_t chunk[8];
        if (!src.Read(offset, chunk, sizeof chunk)) break;
        const int64_t body = offset + 8;
        // Held in 64 bits, so a claimed size near 4 GB cannot overflow the sums below.
        const int64_t chunkSize = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return Fail("its fmt chunk is too small (" + std::to_string(chunkSize) + " bytes)");
            // Chunks of 16 to 40 bytes occur, so bytes that a short one lacks stay zero and
            // anything beyond 40 is not read.
            uint8_t fmt[40] = {};
            const size_t want = static_cast<size_t>(std::min<int64_t>(chunkSize, sizeof fmt));
            if (!src.Read(body, fmt, want)) return Fail("the file ends inside its fmt chunk");
            unsigned tag = U16(fmt);
            // The extensible layout keeps the real format in the first two bytes of its sub-format.
            if (tag == 0xFFFE) {
                if (chunkSize < 40) return Fail("its extensible fmt chunk is too small");
                // Replacing the tag here lets the checks below treat both layouts alike.
                tag = U16(fmt + 24);
            }
            const unsigned channels = U16(fmt + 2);
            const uint32_t frequency = U32(fmt + 4);
            blockAlign = U16(fmt + 12);
            const unsigned bits = U16(fmt + 14);
            if (tag != 1 && tag != 3) return Fail("its sample format " + std::to_string(tag) + " is neither PCM nor IEEE float");
            if (channels < 1 || channels > kMaxChannels) return Fail("it has " + std::to_string(channels) + " channels");
            if (frequency < 1 || frequency > kMaxFrequency)
                return Fail("its sample rate " + std::to_string(frequency) + " is not usable");
            const bool bitsOk = tag == 1 ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
            if (!bitsOk) return Fail(std::to_string(bits) + "-bit samples are not supported in this format");
            // 16-bit stereo must give 2 * 16 / 8 = 4. With at least one channel and 8 bits already
            // ensured, passing this test also means blockAlign is not zero, which the division at
            // the end relies on.
            if (blockAlign != static_cast<int>(channels * bits / 8))
                return Fail("its block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                            " channels of " + std::to_string(bits) + " bits");
            info.channels = static_cast<int>(channels);
            info.frequency = static_cast<int>(frequency);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (chunkSize > size - body)
                return Fail("its data chunk claims " + std::to_string(chunkSize) + " bytes but only " +
                            std::to_string(size - body) + " follow (truncated or damaged)");
            dataBytes = chunkSize;
        }
        // Chunks are padded to an even size.
        offset = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFmt) return Fail("it has no fmt chunk");
    if (!dataBytes) return Fail("it has no data chunk");
    // Whole frames only: 10 bytes in blocks of 4 count as 2 samples. An empty data chunk gives a
    // valid clip of length 0.
    info.samples = *dataBytes / blockAlign;
    return {info, {}, {}};
}

// --- Ogg Vorbis: pages of packets; the first packet says the sample rate and the granule
// position of the stream's last page is its length in samples. ---

constexpr size_t kOggHeaderBytes = 27;
// A page has at most 255 segments of at most 255 bytes, so this is 27 + 255 + 65025 = 65307 bytes.
// A buffer of this size at the start of the file has room for any first page.
constexpr size_t kOggMaxPageBytes = kOggHeaderBytes + 255 + 255 * 255;

// Built on the first call. Entry i is what remains of byte i after eight shifts, highest bit
// first; entry 1 reaches the top bit only on the last shift and so equals the polynomial
// 0x04C11DB7.
const std::array<uint32_t, 256>& OggCrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// The page checksum, computed with the checksum field itself read as zero.
uint32_t OggCrc(const uint8_t* page, size_t n) {
    const auto& t = OggCrcTable();
    // Starts at zero, runs highest bit first and is not inverted at the end, so the usual CRC-32
    // routine of zip files gives other values and cannot stand in for it.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ t[((crc >> 24) ^ b) & 0xFF];
    }
    return crc;
}

struct OggPage {
    uint8_t type = 0;
    int64_t granule = 0;
    uint32_t serial = 0;
    size_t bytes = 0;          // header, segment table and body
    size_t bodyOffset = 0;     // from the start of the page
    size_t firstPacketBytes = 0;  // of the packet that starts the page's body (within this page)
};

// A whole, checksum-correct page at the start of `p` (n bytes available), or nothing. With
// `serial`, pages of other streams are passed over before their checksum is computed.
std::optional<OggPage> ReadOggPage(const uint8_t* p, size_t n, std::optional<uint32_t> serial = std::nullopt) {
    if (n < kOggHeaderBytes || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return std::nullopt;
    const size_t segments = p[26];
    if (n < kOggHeaderBytes + segments) return std::nullopt;
    // Each table entry is a segment's length, and a value below 255 ends a packet. Entries 255,
    // 45, 30 give a body of 330 bytes whose first packet has 300.
    size_t body = 0, first = 0;
    bool firstDone = false;
    for (size_t i = 0; i < segments; ++i) {
        const uint8_t lace = p[kOggHeaderBytes + i];
        body += lace;
        if (!firstDone) {
            first += lace;
            firstDone = lace < 255;
        }
    }
    OggPage page;
    page.bodyOffset = kOggHeaderBytes + segments;
    page.bytes = page.bodyOffset + body;
    // Has to come before the checksum, which reads page.bytes bytes from p.
    if (page.bytes > n) return std::nullopt;
    if (serial && U32(p + 14) != *serial) return std::nullopt;
    // The backward search in ParseOgg tries every spot that might start a page, and this check
    // rejects an "OggS" that merely turns up inside audio data.
    if (OggCrc(p, page.bytes) != U32(p + 22)) return std::nullopt;
    page.type = p[5];
    page.granule = static_cast<int64_t>(U64(p + 6));
    page.serial = U32(p + 14);
    page.firstPacketBytes = first;
    return page;
}

// Checks the identification header in the first page, then searches the file's tail for the
// length. One buffer serves both reads, so memory use stays within one maximum page whatever the
// file's size.
ParseResult ParseOgg(const ByteSource& src) {
    const int64_t size = src.Size();
    std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(size, kOggMaxPageBytes)));
    if (!src.Read(0, buf.data(), buf.size())) return Fail("it cannot be read");
    auto first = ReadOggPage(buf.data(), buf.size());
    if (!first) return Fail("its first Ogg page is truncated or fails its checksum");
    if (!(first->type & 0x02)) return Fail("its first Ogg page does not begin a stream");
    // The fields below are read up to id[29], so this keeps them all inside the packet.
    if (first->firstPacketBytes < 30) return Fail("its first packet is too short for a Vorbis identification header");
    const uint8_t* id = buf.data() + first->bodyOffset;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return Fail("its stream is not Vorbis");
    if (U32(id + 7) != 0) return Fail("its Vorbis version " + std::to_string(U32(id + 7)) + " is unknown");
    // Copied out now because id points into buf, which the tail read overwrites.
    const int channels = id[11];
    const uint32_t frequency = U32(id + 12);
    // One byte holds both block sizes as powers of two, the short one in the low half: 0xB8 gives
    // 8 and 11, for blocks of 256 and 2048 samples. The format allows 6 to 13, with the short one
    // no larger than the long.
    const int block0 = id[28] & 0x0F, block1 = id[28] >> 4;
    if (channels < 1) return Fail("its identification header names no channels");
    if (frequency < 1 || frequency > kMaxFrequency)
        return Fail("its sample rate " + std::to_string(frequency) + " is not usable");
    if (block0 < 6 || block1 > 13 || block0 > block1 || !(id[29] & 1))
        return Fail("its identification header is damaged");

    // The last page starts within the last page-size bytes of the file; look for it from the end.
    const int64_t tailStart = size - static_cast<int64_t>(buf.size());
    // When the whole file fitted into the buffer, tailStart is 0 and the bytes already read are
    // searched as they are.
    if (tailStart > 0 && !src.Read(tailStart, buf.data(), buf.size())) return Fail("it cannot be read");
    std::optional<int64_t> granule;
    bool endOfStream = false;
    // Begins at the last spot where a page header still fits: with 100 bytes the first pos tried
    // is 73. Testing before the decrement lets the unsigned pos reach 0 without wrapping round.
    for (size_t pos = buf.size() >= kOggHeaderBytes ? buf.size() - kOggHeaderBytes + 1 : 0; pos-- > 0;) {
        if (buf[pos] != 'O') continue;
        // Asking for the first page's serial keeps another stream's pages from supplying the
        // length.
        auto page = ReadOggPage(buf.data() + pos, buf.size() - pos, first->serial);
        // A granule position of -1 marks a page on which no packet ends; it says nothing of length.
        if (!page || page->granule < 0) continue;
        granule = page->granule;
        // Taken from the same page as the length, so a damaged last page leads to the warning
        // below rather than to failure, provided an earlier intact page lies in the buffer.
        endOfStream = (page->type & 0x04) != 0;
        break;
    }
    if (!granule) return Fail("no intact final Ogg page was found (truncated or damaged)");
    // Vorbis header pages carry position 0, so finding only that means no audio page survived.
    if (*granule == 0) return Fail("no intact page with audio was found (it holds none, or is damaged)");
    ParseResult result;
    if (!endOfStream)
        result.warning = "it ends without an end-of-stream page (cut short?); its length is taken from the last intact page";

    ClipInfo info;
    info.format = AudioFormat::OggVorbis;
    info.channels = channels;
    info.frequency = static_cast<int>(frequency);
    info.samples = *granule;
    result.info = info;
    return result;
}

// Fills `info` from the file's headers, or logs why it cannot and returns false.
bool Parse(const ByteSource& src, const std::string& name, ClipInfo& info) {
    uint8_t magic[4] = {};
    ParseResult r;
    if (!src.Read(0, magic, 4)) r = Fail("it is too short to be a sound file");
    else if (std::memcmp(magic, "RIFF", 4) == 0) r = ParseWav(src);
    else if (std::memcmp(magic, "OggS", 4) == 0) r = ParseOgg(src);
    else r = Fail("it is neither a WAV nor an Ogg file");
    // On failure `info` is left as the caller passed it.
    if (!r.info) {
        LogError("AudioClip " + name + ": " + r.error);
        return false;
    }
    if (!r.warning.empty()) LogWarning("AudioClip " + name + ": " + r.warning);
    info = *r.info;
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::span<const uint8_t> bytes, const std::string& name) {
    ClipInfo info;
    if (!Parse(MemorySource(bytes), name, info)) return nullptr;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = name;
    clip->Describe(info.format, info.channels, info.frequency, info.samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path) {
    std::error_code ec;
    // Some platforms let a directory be opened as a stream, so it is refused here. A missing path
    // passes this test and is reported by the Open() check below. The error_code forms keep file
    // system errors from throwing.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        LogError("AudioClip " + path + ": it is not a file");
        return nullptr;
    }
    FileSource src(path);
    if (!src.Open()) {
        LogError("AudioClip " + path + ": the file cannot be opened");
        return nullptr;
    }
    ClipInfo info;
    if (!Parse(src, path, info)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    // Named after the file, without folder and extension ("sounds/click.wav" is "click").
    const size_t slash = path.find_last_of('/');
    clip->m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes, so "a.b.wav" becomes "a.b"; a name whose only dot comes first,
    // such as ".wav", is kept whole.
    if (const size_t dot = clip->m_name.find_last_of('.'); dot != std::string::npos && dot > 0) clip->m_name.resize(dot);
    clip->m_path = path;
    clip->Describe(info.format, info.channels, info.frequency, info.samples);
    return clip;
}

void AudioClip::Describe(AudioFormat format, int channels, int frequency, int64_t samples) {
    m_format = format;
    m_channels = channels;
    m_frequency = frequency;
    m_samples = samples;
    m_length = static_cast<float>(static_cast<double>(samples) / frequency);
}

std::shared_ptr<AudioClip> AudioClip::Make(float lengthSeconds, const std::string& name, int channels, int frequency) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = name;
    // Needs the isfinite test, because NaN is not below 0 and would slip past the comparison
    // alone.
    if (!std::isfinite(lengthSeconds) || lengthSeconds < 0) {
        LogError("AudioClip " + name + ": a length of " + std::to_string(lengthSeconds) + " s is taken as 0");
        lengthSeconds = 0;
    }
    if (channels < 1 || channels > kMaxChannels) {
        LogError("AudioClip " + name + ": " + std::to_string(channels) + " channels are taken as 1");
        channels = 1;
    }
    if (frequency < 1 || frequency > static_cast<int>(kMaxFrequency)) {
        LogError("AudioClip " + name + ": a sample rate of " + std::to_string(frequency) + " is taken as 44100");
        frequency = 44100;
    }
    clip->m_length = lengthSeconds;
    clip->m_channels = channels;
    clip->m_frequency = frequency;
    // Rounded, not cut off: 0.7 as a float is slightly less than 0.7, and at 44100 it would
    // otherwise give 30869 samples instead of 30870.
    clip->m_samples = static_cast<int64_t>(std::llround(static_cast<double>(lengthSeconds) * frequency));
    return clip;
}

}  // namespace eng
