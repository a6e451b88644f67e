#pragma once
// Sound recipes: small text files that describe a cue or a loop as voices playing notes. The format
// is described in content/README.md ("Sounds"). Parsing checks everything the renderer relies on,
// so a recipe that parses always renders; a bad line throws RecipeError "<file>:<line>: <why>".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Wave { Sine, Triangle, Square, Noise };

// A length written in a recipe: beats at the recipe's tempo plus seconds.
struct Duration {
    double beats = 0;
    double seconds = 0;
    double At(double tempo) const { return beats * 60.0 / tempo + seconds; }
};

struct Tone {
    double from = 0;  // Hz at the start of the note; 0 with `noise` means white noise
    double to = 0;    // Hz at the end of the note (a slide when it differs from `from`)
};

struct Note {
    std::vector<Tone> tones;  // several for a chord, none for a rest
    Duration start;
    Duration length;
    double velocity = 1;
    int line = 0;
};

struct Envelope {
    Duration attack{0, 0.005};
    Duration decay{0, 0.1};
    double sustain = 0.7;
    Duration release{0, 0.08};
};

struct Voice {
    std::string name;
    Wave wave = Wave::Sine;
    Envelope envelope;
    double volume = 0.8;
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
    double tremoloRate = 0, tremoloDepth = 0;  // Hz, share of the level taken away at the low point
    Duration echoDelay;
    double echoFeedback = 0;
    double lowpass = 0, highpass = 0;  // Hz; 0 for none
    std::vector<Note> notes;
    Duration cursor;  // where the next note of a `play` line starts
    int line = 0;
};

struct Recipe {
    std::string file;
    double tempo = 120;
    double gainDb = -10;  // the finished sound's peak, in dB below full scale
    bool loop = false;
    Duration length;  // 0: as long as the notes make it
    bool lengthSet = false;
    int rate = 44100;
    uint32_t seed = 1;
    std::vector<Voice> voices;

    // Seconds from the start to the end of the last note (without release or echo tails).
    double NotesEnd() const;
    // The sound's length in seconds: the `length` line, or for a loop the end of its notes.
    // Cues are as long as their tails make them (see Render).
    double LoopLength() const;
};

// Default peaks when a recipe gives no `gain`: loops (music, tool sounds that run for a while) sit
// lower than short cues.
constexpr double kCueGainDb = -10;
constexpr double kLoopGainDb = -14;

// Limits beyond which a recipe is refused: nothing the game plays comes near them.
constexpr double kMaxSeconds = 60;
constexpr int kMaxVoices = 16;
constexpr int kMaxNotes = 20000;
constexpr double kMaxEnvelopeSeconds = 10;
// Seconds of tone a voice may render, each chord tone and each release counted.
constexpr double kMaxRenderSeconds = 3600;

// `file` names the recipe in messages.
Recipe ParseRecipe(std::string_view text, const std::string& file);

// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3", or 0 when it is not one.
double NoteFrequency(std::string_view name);

}  // namespace tools
