/*
 * Parses the text of a sound recipe into a Recipe, and turns note names into frequencies. Parser
 * goes through the text line by line: settings go straight into the recipe, voice settings go to
 * the voice declared last, and play lines become notes placed one after another on their voice's
 * cursor. Lengths stay in beats or seconds until the end, because tempo, rate and loop may be set
 * on any line. Finish then checks what depends on them, using line numbers remembered along the
 * way. Errors leave as a RecipeError.
 */
#include "tools/synth/recipe.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace tools {

namespace {

// '\n' is missing because Run has already split the text there; '\r' is included so CRLF files
// work.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The whole word must be a number, so "12x" gives nullopt. std::from_chars does not accept a
// leading '+', hence the strip, but it does read "inf" and "nan", which the isfinite test turns
// away.
std::optional<double> ParseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Reads the lines of one recipe; every check that can name a line is made here.
class Parser {
public:
    Parser(std::string_view text, const std::string& file) : m_text(text) { m_recipe.file = file; }

    // Good for one call only, since the recipe is moved out at the end. Finish must come after the
    // last line, when tempo, rate, loop and length are settled.
    Recipe Run() {
        size_t pos = 0;
        while (pos <= m_text.size()) {
            size_t end = m_text.find('\n', pos);
            if (end == std::string_view::npos) end = m_text.size();
            ++m_line;
            Line(StripComment(m_text.substr(pos, end - pos)));
            pos = end + 1;
        }
        Finish();
        return std::move(m_recipe);
    }

private:
    // Without a line argument the error names the line being read. Finish passes the line of the
    // offending setting instead, or 0 for a fault of the whole recipe, which leaves the number
    // out.
    [[noreturn]] void Fail(const std::string& why, int line = -1) const {
        int l = line < 0 ? m_line : line;
        // Words from the recipe are quoted in the message; control bytes in them are written out.
        std::string shown;
        for (unsigned char c : why) {
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                shown += buf;
            } else {
                shown += static_cast<char>(c);
            }
        }
        throw RecipeError(m_recipe.file + (l > 0 ? ":" + std::to_string(l) : "") + ": " + shown);
    }

    // A '#' that begins a word starts a comment; one inside a word is a sharp ("C#5").
    static std::string_view StripComment(std::string_view line) {
        // In "play lead C#5 # end" the first '#' follows a 'C' and stays; the second follows a
        // space and cuts the line there.
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
        return line;
    }

    static std::vector<std::string_view> Words(std::string_view s) {
        std::vector<std::string_view> out;
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && IsSpace(s[i])) ++i;
            size_t start = i;
            while (i < s.size() && !IsSpace(s[i])) ++i;
            if (i > start) out.push_back(s.substr(start, i - start));
        }
        return out;
    }

    // args does not count the keyword itself, hence the + 1. Callers run this before they index w,
    // so it also guards those accesses.
    void Count(const std::vector<std::string_view>& w, size_t args, const char* usage) const {
        if (w.size() != args + 1) Fail(std::string("expected ") + usage);
    }

    // Both limits are allowed values. An empty word is reported as not a number.
    double Number(std::string_view word, double lo, double hi, const char* what) const {
        auto v = ParseNumber(word);
        if (!v) Fail(std::string(what) + ": \"" + std::string(word) + "\" is not a number");
        if (*v < lo || *v > hi) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s must be from %g to %g, not %g", what, lo, hi, *v);
            Fail(buf);
        }
        return *v;
    }

    // "1", "0.5", "3/4" (beats); "120ms", "0.3s" (seconds).
    Duration ParseDuration(std::string_view word, const char* what, bool allowZero) const {
        Duration d;
        std::string_view num = word;
        double unit = 0;
        // "ms" must be tried before "s", as it ends in "s" too; otherwise "120ms" would leave
        // "120m", which is no number.
        if (EndsWith(num, "ms")) {
            num.remove_suffix(2);
            unit = 0.001;
        } else if (EndsWith(num, "s")) {
            num.remove_suffix(1);
            unit = 1;
        }
        std::optional<double> value;
        size_t slash = num.find('/');
        // Fractions are for beats only: "3/4" gives 0.75 beats, while "3/4s" reaches ParseNumber
        // with its slash and fails. A divisor of zero or less leaves value empty and is reported
        // below.
        if (slash != std::string_view::npos && unit == 0) {
            auto a = ParseNumber(num.substr(0, slash));
            auto b = ParseNumber(num.substr(slash + 1));
            if (a && b && *b > 0) value = *a / *b;
        } else {
            value = ParseNumber(num);
        }
        if (!value) Fail(std::string(what) + ": \"" + std::string(word) + "\" is not a length (beats such as 1, 0.5 or 3/4, or seconds such as 0.2s or 120ms)");
        if (*value < 0 || (!allowZero && *value == 0)) Fail(std::string(what) + " must be " + (allowZero ? "0 or more" : "more than 0"));
        if (*value > 1000) Fail(std::string(what) + ": " + std::string(word) + " is far too long");
        // One field is set and the other keeps its default. Beats are not converted here because
        // the tempo line may still follow.
        if (unit == 0) d.beats = *value;
        else d.seconds = *value * unit;
        return d;
    }

    // The reference points into the voices vector, so it must not be kept past the next voice
    // line, which may move the elements. The same holds for FindVoice's pointer.
    Voice& Current(std::string_view word) {
        if (m_recipe.voices.empty()) Fail(std::string(word) + " belongs to a voice: put a \"voice NAME WAVE\" line before it");
        return m_recipe.voices.back();
    }

    Voice* FindVoice(std::string_view name) {
        for (auto& v : m_recipe.voices)
            if (v.name == name) return &v;
        return nullptr;
    }

    // Guards the settings of the whole recipe. Those of a voice are not checked this way: a second
    // volume line for the same voice simply replaces the first. emplace keeps the earlier entry,
    // so the message can name its line.
    void Once(const char* word) {
        auto [it, fresh] = m_seen.emplace(word, m_line);
        if (!fresh) Fail(std::string(word) + " is already set on line " + std::to_string(it->second));
    }

    void Line(std::string_view line) {
        auto w = Words(line);
        if (w.empty()) return;
        std::string_view key = w[0];
        Recipe& r = m_recipe;
        if (key == "tempo") {
            Count(w, 1, "tempo BEATS_PER_MINUTE");
            Once("tempo");
            r.tempo = Number(w[1], 20, 400, "tempo");
        } else if (key == "gain") {
            // g is taken before the count is checked, hence the test for a missing word. "gain -12
            // dB" loses its third word below, and "gain -12dB" its suffix, so both end as -12.
            std::string_view g = w.size() > 1 ? w[1] : "";
            if (w.size() == 3 && (w[2] == "dB" || w[2] == "db")) w.pop_back();
            Count(w, 1, "gain DECIBELS (the peak, below full scale: -12 or -12dB)");
            if (EndsWith(g, "dB") || EndsWith(g, "db")) g.remove_suffix(2);
            Once("gain");
            r.gainDb = Number(g, -60, -1, "gain");
            m_gainSet = true;
        } else if (key == "loop") {
            Count(w, 0, "loop alone on its line");
            Once("loop");
            r.loop = true;
        } else if (key == "length") {
            Count(w, 1, "length DURATION");
            Once("length");
            r.length = ParseDuration(w[1], "length", false);
            r.lengthSet = true;
            // Kept because Finish judges the length once tempo and rate are known.
            m_lengthLine = m_line;
        } else if (key == "rate") {
            Count(w, 1, "rate SAMPLES_PER_SECOND");
            Once("rate");
            double v = Number(w[1], 8000, 96000, "rate");
            if (v != std::floor(v)) Fail("rate must be a whole number");
            r.rate = static_cast<int>(v);
        } else if (key == "seed") {
            Count(w, 1, "seed NUMBER");
            Once("seed");
            double v = Number(w[1], 0, 4294967295.0, "seed");
            // A double holds each whole number up to 4294967295 exactly, so this test and the cast
            // lose nothing.
            if (v != std::floor(v)) Fail("seed must be a whole number");
            r.seed = static_cast<uint32_t>(v);
        } else if (key == "voice") {
            Count(w, 2, "voice NAME WAVE (sine, triangle, square or noise)");
            VoiceLine(w[1], w[2]);
        } else if (key == "envelope") {
            Count(w, 4, "envelope ATTACK DECAY SUSTAIN RELEASE");
            Voice& v = Current(key);
            v.envelope.attack = ParseDuration(w[1], "attack", true);
            v.envelope.decay = ParseDuration(w[2], "decay", true);
            v.envelope.sustain = Number(w[3], 0, 1, "sustain");
            v.envelope.release = ParseDuration(w[4], "release", true);
            // The limit on these times is in seconds, so it waits for the tempo; this line number
            // is for that later message.
            m_envelopeLine[v.name] = m_line;
        } else if (key == "volume") {
            Count(w, 1, "volume LEVEL (0 to 1)");
            Current(key).volume = Number(w[1], 0, 1, "volume");
        } else if (key == "vibrato") {
            Count(w, 2, "vibrato RATE_HZ DEPTH_SEMITONES");
            Voice& v = Current(key);
            v.vibratoRate = Number(w[1], 0, 20, "vibrato rate");
            v.vibratoDepth = Number(w[2], 0, 2, "vibrato depth");
        } else if (key == "tremolo") {
            Count(w, 2, "tremolo RATE_HZ DEPTH (0 to 1)");
            Voice& v = Current(key);
            v.tremoloRate = Number(w[1], 0, 40, "tremolo rate");
            v.tremoloDepth = Number(w[2], 0, 1, "tremolo depth");
        } else if (key == "echo") {
            Count(w, 2, "echo DELAY FEEDBACK");
            Voice& v = Current(key);
            v.echoDelay = ParseDuration(w[1], "echo delay", false);
            v.echoFeedback = Number(w[2], 0, 0.9, "echo feedback");
            m_echoLine[v.name] = m_line;
        } else if (key == "lowpass" || key == "highpass") {
            Count(w, 1, key == "lowpass" ? "lowpass HZ" : "highpass HZ");
            Voice& v = Current(key);
            double hz = Number(w[1], 10, 20000, key == "lowpass" ? "lowpass" : "highpass");
            (key == "lowpass" ? v.lowpass : v.highpass) = hz;
            // Remembered with its line because the highest frequency allowed depends on the rate,
            // which may be set further down.
            m_filterLines.push_back({hz, m_line});
        } else if (key == "play") {
            if (w.size() < 3) Fail("expected play VOICE NOTES...");
            Voice* v = FindVoice(w[1]);
            if (!v) Fail("no voice named \"" + std::string(w[1]) + "\" (declare it with a voice line first)");
            // Words returns views into line, so the pointer difference is the voice name's offset.
            // The rest is passed on unsplit because brackets need no spaces around them: "[C4
            // D4]*2" would split in the wrong place.
            size_t at = static_cast<size_t>(w[1].data() - line.data()) + w[1].size();
            PlayLine(*v, line.substr(at));
        } else {
            Fail("unknown word \"" + std::string(key) + "\"");
        }
    }

    void VoiceLine(std::string_view name, std::string_view wave) {
        // name[0] exists because Words never returns an empty word. The casts matter: std::isalpha
        // and std::isalnum are undefined for negative char values.
        if (!(std::isalpha(static_cast<unsigned char>(name[0])))) Fail("a voice name starts with a letter");
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') Fail("a voice name holds letters, digits and _ only");
        if (FindVoice(name)) Fail("there is already a voice named \"" + std::string(name) + "\"");
        if (m_recipe.voices.size() >= static_cast<size_t>(kMaxVoices)) Fail("more than " + std::to_string(kMaxVoices) + " voices");
        Voice v;
        v.name = std::string(name);
        v.line = m_line;
        static const std::map<std::string_view, Wave> waves = {
            {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"noise", Wave::Noise}};
        auto it = waves.find(wave);
        if (it == waves.end()) Fail("unknown wave \"" + std::string(wave) + "\" (sine, triangle, square or noise)");
        v.wave = it->second;
        m_recipe.voices.push_back(std::move(v));
    }

    // One written note, before groups are expanded.
    struct Item {
        bool group = false;
        Note note;
        std::vector<Item> items;
        int repeat = 1;
    };

    // Parses the whole line before placing notes. At depth 0, ParseItems stops early only at a ']'
    // that nothing opened, so leftover text means just that.
    void PlayLine(Voice& v, std::string_view s) {
        size_t i = 0;
        std::vector<Item> items = ParseItems(v, s, i, 0);
        if (i < s.size()) Fail("a ] without its [");
        Expand(v, items);
    }

    // Reads notes and groups up to the end of s or a ']', sharing i with its callers. The ']' is
    // left unread so that the caller can tell a closed group from a line that ran out. The top
    // level is depth 0, so 16 groups may be nested.
    std::vector<Item> ParseItems(Voice& v, std::string_view s, size_t& i, int depth) {
        if (depth > 16) Fail("groups are nested too deep");
        std::vector<Item> out;
        while (true) {
            while (i < s.size() && IsSpace(s[i])) ++i;
            if (i >= s.size() || s[i] == ']') return out;
            if (s[i] == '[') {
                ++i;
                Item g;
                g.group = true;
                g.items = ParseItems(v, s, i, depth + 1);
                if (i >= s.size()) Fail("a [ without its ]");
                ++i;  // ']'
                // The '*' must touch the ']' and the number must touch the '*': in "[C4]* 2" the
                // count is empty and fails.
                if (i < s.size() && s[i] == '*') {
                    size_t start = ++i;
                    while (i < s.size() && !IsSpace(s[i]) && s[i] != '[' && s[i] != ']') ++i;
                    double n = Number(s.substr(start, i - start), 1, 1000, "a group's repeat count");
                    if (n != std::floor(n)) Fail("a group's repeat count is a whole number");
                    g.repeat = static_cast<int>(n);
                }
                out.push_back(std::move(g));
                continue;
            }
            size_t start = i;
            while (i < s.size() && !IsSpace(s[i]) && s[i] != '[' && s[i] != ']') ++i;
            Item n;
            n.note = ParseNote(v, s.substr(start, i - start));
            out.push_back(std::move(n));
        }
    }

    // PITCH[:LENGTH][@VELOCITY], PITCH being a rest ("r" or "-"), "x" (white noise), or tones
    // joined by "+" (a chord), each a note name or "<number>hz", with ">" for a slide.
    Note ParseNote(Voice& v, std::string_view tok) {
        Note n;
        n.line = m_line;
        std::string_view pitch = tok;
        size_t at = pitch.find('@');
        if (at != std::string_view::npos) {
            n.velocity = Number(pitch.substr(at + 1), 0, 1, "velocity");
            pitch = pitch.substr(0, at);
        }
        size_t colon = pitch.find(':');
        if (colon != std::string_view::npos) {
            n.length = ParseDuration(pitch.substr(colon + 1), "note length", false);
            pitch = pitch.substr(0, colon);
            // A note without a length takes the last one written for its voice, even from an
            // earlier play line or a rest. Groups are parsed once and then repeated, so in "[C4
            // D4:2]*2" the second C4 keeps C4's own length, not D4's 2 beats.
            m_lastLength[v.name] = n.length;
        } else {
            auto it = m_lastLength.find(v.name);
            n.length = it == m_lastLength.end() ? Duration{1, 0} : it->second;
        }
        if (pitch.empty()) Fail("\"" + std::string(tok) + "\" has no pitch (a note such as C4, a frequency such as 440hz, x or r)");
        // A rest is a note with no tones. It still has its length, so it moves the cursor in
        // Expand.
        if (pitch == "r" || pitch == "-") return n;
        size_t p = 0;
        // With <=, a trailing '+' yields one more, empty tone, which Frequency rejects; "C4+" is
        // an error instead of passing as "C4".
        while (p <= pitch.size()) {
            size_t plus = pitch.find('+', p);
            if (plus == std::string_view::npos) plus = pitch.size();
            std::string_view part = pitch.substr(p, plus - p);
            Tone t;
            size_t arrow = part.find('>');
            t.from = Frequency(v, part.substr(0, arrow), tok);
            t.to = arrow == std::string_view::npos ? t.from : Frequency(v, part.substr(arrow + 1), tok);
            // A frequency of 0 marks white noise, so a slide with 0 at just one end has no
            // meaning.
            if ((t.from == 0) != (t.to == 0)) Fail("white noise (x) cannot slide");
            n.tones.push_back(t);
            if (n.tones.size() > 8) Fail("a chord holds at most 8 tones");
            p = plus + 1;
        }
        return n;
    }

    // Returns 0 for "x" alone. Any other word that comes out as 0 fails, so callers can rely on 0
    // meaning white noise. tok is the full written note, used only in messages.
    double Frequency(const Voice& v, std::string_view p, std::string_view tok) const {
        if (p == "x") {
            if (v.wave != Wave::Noise) Fail("x (white noise) needs a noise voice; \"" + v.name + "\" is not one");
            return 0;
        }
        double hz = 0;
        if (EndsWith(p, "hz") || EndsWith(p, "Hz")) {
            auto f = ParseNumber(p.substr(0, p.size() - 2));
            if (f) hz = *f;
        } else {
            hz = NoteFrequency(p);
        }
        if (hz == 0) Fail("\"" + std::string(tok) + "\": \"" + std::string(p) + "\" is not a note (C4, F#5, Bb3), a frequency (440hz), x or r");
        // NoteFrequency can give values outside this range: C0 is about 16.35 Hz and is refused
        // here.
        if (hz < 20 || hz > 20000) Fail("\"" + std::string(p) + "\" is outside 20 to 20000 Hz");
        return hz;
    }

    // Lays notes end to end from the voice's cursor, which carries over from one play line to the
    // next. A group is walked again for each repeat, so nested repeats multiply.
    void Expand(Voice& v, const std::vector<Item>& items) {
        for (const Item& it : items) {
            if (!it.group) {
                // Counts notes after expansion, rests included, over all voices: "[C4 D4]*100"
                // counts as 200.
                if (++m_notes > kMaxNotes) Fail("more than " + std::to_string(kMaxNotes) + " notes");
                Note n = it.note;
                n.start = v.cursor;
                // Beats and seconds are summed apart since the tempo may still change. After a 1
                // beat note and a 200ms note the cursor is 1 beat plus 0.2 seconds.
                v.cursor.beats += n.length.beats;
                v.cursor.seconds += n.length.seconds;
                v.notes.push_back(std::move(n));
                continue;
            }
            for (int k = 0; k < it.repeat; ++k) Expand(v, it.items);
        }
    }

    void Finish() {
        Recipe& r = m_recipe;
        // The default peak depends on loop, which may come after any gain line, so it is chosen
        // here.
        if (!m_gainSet) r.gainDb = r.loop ? kLoopGainDb : kCueGainDb;
        if (r.voices.empty()) Fail("the recipe has no voice", 0);
        bool sounds = false;
        for (const Voice& v : r.voices) {
            // A voice with only rests counts as playing nothing.
            bool any = false;
            for (const Note& n : v.notes) any = any || !n.tones.empty();
            if (!any) Fail("voice \"" + v.name + "\" plays no notes", v.line);
            sounds = true;
            // Kept below the true limit of half the rate: at 8000 samples per second, tones must
            // stay under 3600 Hz. Both ends of a slide are tested.
            double nyquist = r.rate * 0.45;
            for (const Note& n : v.notes)
                for (const Tone& t : n.tones)
                    if (std::max(t.from, t.to) >= nyquist)
                        Fail("a tone above " + std::to_string(static_cast<int>(nyquist)) + " Hz does not fit this rate", n.line);
            const Envelope& e = v.envelope;
            // A voice with no envelope line has no entry in m_envelopeLine; operator[] then gives
            // 0 and the message carries no line number.
            for (const Duration* d : {&e.attack, &e.decay, &e.release})
                if (d->At(r.tempo) > kMaxEnvelopeSeconds)
                    Fail("attack, decay and release last at most " + std::to_string(static_cast<int>(kMaxEnvelopeSeconds)) + " seconds",
                         m_envelopeLine[v.name]);
            double work = 0;
            // Estimates rendering work, not playing time. A three-tone chord of 1 second with a
            // 0.5 second release adds 4.5; rests add nothing, having no tones.
            for (const Note& n : v.notes) work += (n.length.At(r.tempo) + e.release.At(r.tempo)) * static_cast<double>(n.tones.size());
            if (work > kMaxRenderSeconds)
                Fail("voice \"" + v.name + "\" asks for more than an hour of tones, counting each chord tone and release", v.line);
            double delay = v.echoDelay.At(r.tempo);
            // Without feedback the delay is not checked.
            if (v.echoFeedback > 0 && delay > 2.0) Fail("an echo delay of more than 2 seconds", m_echoLine[v.name]);
            if (v.echoFeedback > 0 && delay < 0.001) Fail("an echo delay needs at least 1 ms", m_echoLine[v.name]);
        }
        if (!sounds) Fail("the recipe plays no notes", 0);
        for (auto [hz, line] : m_filterLines)
            if (hz >= r.rate * 0.45) Fail("a filter at " + std::to_string(static_cast<int>(hz)) + " Hz does not fit the rate " + std::to_string(r.rate), line);
        double end = r.NotesEnd();
        if (end > kMaxSeconds) Fail("the notes last longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds", 0);
        if (r.lengthSet) {
            double len = r.length.At(r.tempo);
            if (len > kMaxSeconds) Fail("length is longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds", m_lengthLine);
            // At least 16 samples are needed, which is 2 ms at a rate of 8000.
            if (len * r.rate < 16) Fail("length is too short to hold a sound", m_lengthLine);
            if (r.loop)
                for (const Voice& v : r.voices)
                    for (const Note& n : v.notes)
                        if (!n.tones.empty() && n.start.At(r.tempo) >= len - 1e-9)
                            Fail("this note starts after the loop's length (line " + std::to_string(m_lengthLine) + ")", n.line);
        }
    }

    // A view of the caller's text, which must outlive the parser.
    std::string_view m_text;
    Recipe m_recipe;
    // Counts from 1 once Run has begun, and is the line Fail names by default.
    int m_line = 0;
    int m_notes = 0;
    bool m_gainSet = false;
    int m_lengthLine = 0;
    // Setting name to the line that first set it, for Once.
    std::map<std::string, int> m_seen;
    // Keyed by voice name, so voices do not pass their lengths on to each other.
    std::map<std::string, Duration> m_lastLength;
    std::map<std::string, int> m_echoLine;
    std::map<std::string, int> m_envelopeLine;
    std::vector<std::pair<double, int>> m_filterLines;
};

}  // namespace

// Excludes release and echo. At tempo 120, "C4:1 r:3" ends at 0.5 seconds in a plain recipe but at
// 2 seconds in a loop, where the cursor counts the rest as well.
double Recipe::NotesEnd() const {
    double end = 0;
    for (const Voice& v : voices)
        for (const Note& n : v.notes)
            if (!n.tones.empty()) end = std::max(end, n.start.At(tempo) + n.length.At(tempo));
    // Rests count for loops: a tune may end on a rest that belongs to its bar.
    if (loop)
        for (const Voice& v : voices) end = std::max(end, v.cursor.At(tempo));
    return end;
}

// A written length wins, even when it is shorter than the notes.
double Recipe::LoopLength() const { return lengthSet ? length.At(tempo) : NotesEnd(); }

Recipe ParseRecipe(std::string_view text, const std::string& file) { return Parser(text, file).Run(); }

// Returns 0 for anything that is not a letter A to G, an optional '#' or 'b', and one octave
// digit. Lower-case letters work too.
double NoteFrequency(std::string_view name) {
    if (name.size() < 2) return 0;
    // Semitones are counted from C, where an octave begins, so A and B are the highest.
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return 0;
    int semitone = semis[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b' && i + 1 < name.size()) {
        --semitone;
        ++i;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return 0;
    int octave = name[i] - '0';
    // Bb3 is 11 - 1 = 10, so 4 * 12 + 10 = 58, eleven semitones below A4 (69, 440 Hz), or about
    // 233 Hz. An accidental may cross the octave: Cb4 gives 59, the same as B3.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace tools
