/*
 * Builds WAV and Ogg Vorbis files in memory, byte by byte, and checks what AudioClip reads from
 * them or how it turns them down. The Put helpers append little-endian fields to a byte vector,
 * MakeWav and MakeOgg assemble whole files from them, and Set32 patches fields whose value is
 * known only once the rest is written. The two rejection tests expect a null clip and exactly one
 * logged error that contains the given name. The last tests go through files on disk and through
 * clips made without audio data.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio_test_support.h"

using eng::AudioClip;
using eng::AudioFormat;

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first keeps the whole value little-endian: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Put64(Bytes& b, uint64_t v) {
    Put32(b, static_cast<uint32_t>(v));
    Put32(b, static_cast<uint32_t>(v >> 32));
}
void PutText(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }
// A length past the end gives the whole vector, because n is clamped before it is used as an
// iterator offset.
Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size()))); }
// Overwrites four existing bytes and does not grow the vector, so at + 4 must not exceed b.size().
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// --- WAV files as a recorder writes them. ---

struct WavDesc {
    // The tests fill this struct by position, so reordering or inserting a field changes what
    // their lists mean. The defaults give 1600 / 2 = 800 samples, 0.1 s at 8000 Hz.
    uint16_t tag = 1;  // 1 PCM, 3 IEEE float, 0xFFFE extensible
    // Written only when tag is 0xFFFE.
    uint16_t subTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t dataBytes = 1600;
    bool listChunkFirst = false;  // an odd-sized chunk before "fmt " to walk past
};

Bytes MakeWav(const WavDesc& d) {
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, 0);
    PutText(b, "WAVE");
    if (d.listChunkFirst) {
        PutText(b, "LIST");
        // The size leaves out the pad byte: 5 is declared but 6 bytes follow, so a reader must
        // round up to an even size to land on "fmt ".
        Put32(b, 5);
        PutText(b, "INFOx");
        b.push_back(0);  // pad to an even size
    }
    const bool ext = d.tag == 0xFFFE;
    PutText(b, "fmt ");
    // 16 bytes of basic fields, or 40 with the extension: 16 + 2 for its length field + 22.
    Put32(b, ext ? 40 : 16);
    Put16(b, d.tag);
    Put16(b, d.channels);
    Put32(b, d.rate);
    Put32(b, d.rate * d.channels * d.bits / 8);
    // Bytes in one frame, which holds a sample for each channel: 24-bit stereo gives 2 * 24 / 8 =
    // 6.
    Put16(b, static_cast<uint16_t>(d.channels * d.bits / 8));
    Put16(b, d.bits);
    if (ext) {
        // Counts the extension bytes after this field: 2 + 4 + 2 + 14 = 22.
        Put16(b, 22);
        Put16(b, d.bits);
        Put32(b, 0);
        Put16(b, d.subTag);
        const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guidTail, guidTail + 14);
    }
    PutText(b, "data");
    Put32(b, d.dataBytes);
    // The declared size and the real byte count agree here. Cases that need them to differ patch
    // or cut the finished file.
    b.resize(b.size() + d.dataBytes, 0x80);
    // The RIFF size excludes the tag and the size field itself, so the default file of 1644 bytes
    // stores 1636.
    Set32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

// Samples are whole frames, the data size divided by the frame size and rounded down, and length
// is samples over frequency. Stereo 16-bit at 44.1 kHz: 88200 / 4 = 22050 frames, 0.5 s. For the
// partial frame, 4003 / 4 gives 1000, and 1000 / 8000 is 0.125 s.
TEST(AudioClip, WavLengthComesFromTheDataSizeAndFormat) {
    struct Case {
        const char* what;
        WavDesc desc;
        int channels, frequency;
        int64_t samples;
        float length;
    } cases[] = {
        {"16-bit mono", {}, 1, 8000, 800, 0.1f},
        {"16-bit stereo at 44.1 kHz", {1, 1, 2, 44100, 16, 44100 * 4 / 2}, 2, 44100, 22050, 0.5f},
        {"8-bit mono", {1, 1, 1, 8000, 8, 2000}, 1, 8000, 2000, 0.25f},
        {"24-bit stereo", {1, 1, 2, 48000, 24, 48000 * 6}, 2, 48000, 48000, 1.0f},
        {"32-bit float mono", {3, 1, 1, 48000, 32, 48000 * 4 * 2}, 1, 48000, 96000, 2.0f},
        {"extensible float stereo", {0xFFFE, 3, 2, 22050, 32, 22050 * 8}, 2, 22050, 22050, 1.0f},
        {"extensible PCM after a LIST chunk", {0xFFFE, 1, 1, 16000, 16, 8000, true}, 1, 16000, 4000, 0.25f},
        {"a partial last frame is not counted", {1, 1, 2, 8000, 16, 4003}, 2, 8000, 1000, 0.125f},
        {"no samples", {1, 1, 1, 8000, 16, 0}, 1, 8000, 0, 0.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = AudioClip::FromBytes(MakeWav(c.desc), c.what);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->format(), AudioFormat::Wav);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.frequency);
        EXPECT_EQ(clip->samples(), c.samples);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
        EXPECT_EQ(clip->name(), c.what);
    }
}

TEST(AudioClip, DamagedWavHeadersAreRejectedWithALogLine) {
    // Each call builds a new file, so the damage of one case does not carry over to the next. The
    // 64-bit case also sets the block size to 8, which keeps that field consistent with the bit
    // depth.
    auto valid = [] { return MakeWav({}); };
    // Offsets in the plain layout: fmt chunk at 12 (its body at 20), data chunk at 36.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"eight bytes", Prefix(valid(), 8)},
        {"not WAVE", [&] { auto b = valid(); std::memcpy(&b[8], "AVI ", 4); return b; }()},
        {"fmt chunk too small", [&] { auto b = valid(); Set32(b, 16, 12); return b; }()},
        {"compressed format", [&] { auto b = valid(); b[20] = 2; return b; }()},
        {"no channels", [&] { auto b = valid(); b[22] = 0; return b; }()},
        {"sample rate zero", [&] { auto b = valid(); Set32(b, 24, 0); return b; }()},
        {"absurd sample rate", [&] { auto b = valid(); Set32(b, 24, 0xFFFFFFFF); return b; }()},
        {"block size mismatch", [&] { auto b = valid(); b[32] = 3; return b; }()},
        {"12-bit samples", [&] { auto b = valid(); b[34] = 12; return b; }()},
        {"64-bit integer samples", [&] { auto b = valid(); b[34] = 64; b[32] = 8; return b; }()},
        {"extensible with an unknown sub-format", MakeWav({0xFFFE, 2, 1, 8000, 16, 100})},
        {"data size beyond the file", [&] { auto b = valid(); Set32(b, 40, 0xFFFFFFF0); return b; }()},
        {"cut inside the samples", [&] { auto b = valid(); b.resize(b.size() - 1); return b; }()},
        {"no data chunk", [&] { auto b = valid(); std::memcpy(&b[36], "junk", 4); return b; }()},
        {"no fmt chunk", [&] { auto b = valid(); std::memcpy(&b[12], "junk", 4); return b; }()},
        {"cut inside the fmt chunk", Prefix(valid(), 30)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Created inside the loop, so the count below belongs to one case.
        audiotest::LogCapture log;
        EXPECT_EQ(AudioClip::FromBytes(c.bytes, "broken.wav"), nullptr);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("broken.wav"), std::string::npos);
    }
}

// --- Ogg Vorbis files: pages with checksums, as an encoder writes them. ---

uint32_t OggChecksum(const Bytes& page) {
    // Starts at zero and has no final inversion, unlike the common zip CRC-32, which uses the same
    // polynomial with reflected bits.
    uint32_t crc = 0;
    for (uint8_t byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        // Shifts out one bit at a time from the top and folds in the polynomial when that bit was
        // set. A single byte of 0x01 moves up for seven steps, and the eighth leaves 0x04C11DB7.
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

Bytes OggPage(uint8_t type, int64_t granule, uint32_t serial, uint32_t seq, const std::vector<Bytes>& packets) {
    Bytes lacing, body;
    for (auto& p : packets) {
        size_t n = p.size();
        // A packet's length is the sum of its lacing values, and a value below 255 ends it: 600
        // becomes 255, 255, 90. An exact multiple still needs the closing 0, so 510 becomes 255,
        // 255, 0.
        while (n >= 255) {
            lacing.push_back(255);
            n -= 255;
        }
        lacing.push_back(static_cast<uint8_t>(n));
        body.insert(body.end(), p.begin(), p.end());
    }
    Bytes page;
    PutText(page, "OggS");
    page.push_back(0);
    page.push_back(type);
    Put64(page, static_cast<uint64_t>(granule));
    Put32(page, serial);
    Put32(page, seq);
    // The checksum is computed with its own field set to zero, then stored over these four bytes.
    Put32(page, 0);
    // The count is one byte, so the packets of a page may need at most 255 lacing values together.
    // The largest packet here, 60000 bytes, needs 236.
    page.push_back(static_cast<uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), body.begin(), body.end());
    // The field sits at 4 + 1 + 1 + 8 + 4 + 4 = 22. This must come last, since a later change to
    // the page would make the checksum wrong.
    Set32(page, 22, OggChecksum(page));
    return page;
}

Bytes VorbisIdHeader(uint8_t channels, uint32_t rate) {
    // The packet comes to 30 bytes, which puts the framing bit at index 29.
    Bytes p;
    p.push_back(1);
    PutText(p, "vorbis");
    Put32(p, 0);
    p.push_back(channels);
    Put32(p, rate);
    Put32(p, 0);
    Put32(p, 128000);
    Put32(p, 0);
    p.push_back(0xB8);  // block sizes 2^8 and 2^11
    p.push_back(1);     // framing bit
    return p;
}

// Identification page, a page of the other headers, audio pages, and the last page.
Bytes MakeOgg(uint8_t channels, uint32_t rate, int64_t totalSamples, uint32_t serial = 0x1234) {
    Bytes f;
    auto add = [&](const Bytes& page) { f.insert(f.end(), page.begin(), page.end()); };
    add(OggPage(0x02, 0, serial, 0, {VorbisIdHeader(channels, rate)}));
    add(OggPage(0x00, 0, serial, 1, {Bytes(40, 3), Bytes(600, 5)}));
    // Half of the total, so a reader that stops at this page reports half the length.
    add(OggPage(0x00, totalSamples / 2, serial, 2, {Bytes(300, 0x4F), Bytes(200, 0x67)}));
    // A page on which no packet ends carries granule -1.
    add(OggPage(0x00, -1, serial, 3, {Bytes(255 * 3, 0x4F)}));
    add(OggPage(0x04, totalSamples, serial, 4, {Bytes(120, 9)}));
    return f;
}

TEST(AudioClip, OggLengthIsTheLastGranuleOverTheSampleRate) {
    auto clip = AudioClip::FromBytes(MakeOgg(2, 44100, 88200), "music.ogg");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->format(), AudioFormat::OggVorbis);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->samples(), 88200);
    EXPECT_FLOAT_EQ(clip->length(), 2.0f);

    // Bytes after the last page and a last page of another stream do not hide it.
    auto tail = MakeOgg(1, 22050, 11025);
    // If its serial were ignored, this page would give 999999 / 22050, about 45 s instead of 0.5.
    auto other = OggPage(0x04, 999999, 0x9999, 0, {Bytes(10, 1)});
    tail.insert(tail.end(), other.begin(), other.end());
    // The magic with too few bytes behind it for a page header, so finding "OggS" is not enough to
    // accept a page.
    tail.insert(tail.end(), {'O', 'g', 'g', 'S', 0, 0, 0});
    clip = AudioClip::FromBytes(tail, "tail.ogg");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}

TEST(AudioClip, OggFileLongerThanOnePageSpanFindsItsLastPage) {
    // Enough audio pages that the first and the last page are far apart.
    Bytes f;
    auto add = [&](const Bytes& page) { f.insert(f.end(), page.begin(), page.end()); };
    add(OggPage(0x02, 0, 7, 0, {VorbisIdHeader(1, 48000)}));
    // Each of these pages takes 27 + 236 + 60000 = 60263 bytes.
    for (uint32_t i = 1; i <= 12; ++i) add(OggPage(0, i * 4800, 7, i, {Bytes(60000, static_cast<uint8_t>(i))}));
    add(OggPage(0x04, 13 * 4800, 7, 13, {Bytes(3000, 1)}));
    auto clip = AudioClip::FromBytes(f, "long.ogg");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 1.3f);
}

TEST(AudioClip, OggCutShortUsesItsLastIntactPageWithAWarning) {
    auto f = MakeOgg(1, 8000, 16000);
    // The last page is 27 + 1 + 120 = 148 bytes, so its header survives but its body is short. The
    // page before it has granule -1 and gives no position, which leaves the one at 16000 / 2.
    f.resize(f.size() - 20);  // inside the last page
    audiotest::LogCapture log;
    auto clip = AudioClip::FromBytes(f, "cut.ogg");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);  // the audio page before the lost one ends at 8000 samples
    EXPECT_TRUE(log.errors.empty());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("cut.ogg"), std::string::npos);
}

TEST(AudioClip, DamagedOggFilesAreRejectedWithALogLine) {
    auto valid = [] { return MakeOgg(2, 44100, 88200); };
    // 27 fixed header bytes and one lacing value. With the 30-byte packet the first page ends at
    // 58, where the last two cases cut or start damaging. The smallest later page has 148 bytes,
    // so a stride of 97 hits every one.
    const size_t idAt = 28;  // the identification packet follows a header with one lacing value
    // The checksum is computed over the altered packet, so it matches and the altered field is
    // what differs.
    auto withId = [](Bytes id, uint8_t type = 0x02) { return OggPage(type, 0, 1, 0, {id}); };
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"only the magic", {'O', 'g', 'g', 'S'}},
        {"first page checksum wrong", [&] { auto b = valid(); b[idAt + 3] ^= 0x20; return b; }()},
        {"first page not a stream start", withId(VorbisIdHeader(2, 44100), 0x00)},
        {"not Vorbis", [&] { auto id = VorbisIdHeader(2, 44100); std::memcpy(&id[1], "theora", 6); return withId(id); }()},
        {"identification header too short", withId(Prefix(VorbisIdHeader(2, 44100), 20))},
        {"no channels", withId(VorbisIdHeader(0, 44100))},
        {"sample rate zero", withId(VorbisIdHeader(2, 0))},
        {"framing bit missing", [&] { auto id = VorbisIdHeader(2, 44100); id[29] = 0; return withId(id); }()},
        {"only the header pages", [&] { auto b = valid(); b.resize(58); return b; }()},
        {"every later page damaged", [&] { auto b = valid(); for (size_t i = 58; i < b.size(); i += 97) b[i] ^= 0xFF; return b; }()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        audiotest::LogCapture log;
        EXPECT_EQ(AudioClip::FromBytes(c.bytes, "broken.ogg"), nullptr);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("broken.ogg"), std::string::npos);
    }
}

// A damaged file may still load, so a null clip is accepted; a clip that does come back must have
// values in range.
TEST(AudioClip, EveryCutAndEveryFlippedByteOfAHeaderIsSurvived) {
    audiotest::LogCapture log;
    for (const Bytes& file : {MakeWav({0xFFFE, 3, 2, 22050, 32, 64, true}), MakeOgg(2, 44100, 88200)}) {
        // Lengths run from empty to one byte short of the whole file.
        for (size_t n = 0; n < file.size(); ++n) {
            auto clip = AudioClip::FromBytes(std::span(file.data(), n), "cut");
            if (clip) {
                EXPECT_GE(clip->length(), 0.0f);
            }
        }
        // The WAV file has 146 bytes and is covered completely; for the Ogg file this reaches past
        // the first page into the second.
        for (size_t i = 0; i < std::min<size_t>(file.size(), 200); ++i)
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes b = file;
                b[i] ^= flip;
                auto clip = AudioClip::FromBytes(b, "flipped");
                if (clip) {
                    EXPECT_GE(clip->length(), 0.0f);
                    EXPECT_GE(clip->channels(), 1);
                    EXPECT_GE(clip->frequency(), 1);
                }
            }
    }
    EXPECT_FALSE(log.errors.empty());
}

TEST(AudioClip, FromFileReadsTheHeadersAndNamesTheClipAfterTheFile) {
    std::string dir = (std::filesystem::temp_directory_path() / "wr-audio-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so dir must be a writable string and holds the
    // real path only from here on.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string wavPath = dir + "/click.wav", oggPath = dir + "/music.ogg", textPath = dir + "/notes.wav";
    auto write = [](const std::string& path, const Bytes& b) {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before FromFile opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    write(wavPath, MakeWav({1, 1, 1, 8000, 16, 4000}));
    write(oggPath, MakeOgg(1, 48000, 144000));
    write(textPath, {'h', 'e', 'l', 'l', 'o', '\n'});

    auto wav = AudioClip::FromFile(wavPath);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->name(), "click");
    EXPECT_EQ(wav->path(), wavPath);
    EXPECT_FLOAT_EQ(wav->length(), 0.25f);
    auto ogg = AudioClip::FromFile(oggPath);
    ASSERT_TRUE(ogg);
    EXPECT_EQ(ogg->name(), "music");
    EXPECT_FLOAT_EQ(ogg->length(), 3.0f);

    // Starts after the good loads, so the two errors counted below come from the two failing ones,
    // in call order.
    audiotest::LogCapture log;
    EXPECT_EQ(AudioClip::FromFile(textPath), nullptr);
    EXPECT_EQ(AudioClip::FromFile(dir + "/missing.wav"), nullptr);
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[1].find("missing.wav"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(AudioClip, MadeClipsTakeBadValuesAsDefaults) {
    auto clip = AudioClip::Make(1.5f, "cue", 2, 22050);
    EXPECT_FLOAT_EQ(clip->length(), 1.5f);
    // 1.5 s * 22050 = 33075.
    EXPECT_EQ(clip->samples(), 33075);
    EXPECT_TRUE(clip->path().empty());

    audiotest::LogCapture log;
    auto bad = AudioClip::Make(-1.0f, "bad", 0, -5);
    EXPECT_FLOAT_EQ(bad->length(), 0.0f);
    EXPECT_EQ(bad->channels(), 1);
    EXPECT_EQ(bad->frequency(), 44100);
    // One error for each replaced value: length, channels and frequency.
    EXPECT_EQ(log.errors.size(), 3u);
}

}  // namespace
