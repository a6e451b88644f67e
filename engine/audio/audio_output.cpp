/*
 * Keeps the current sound output, made on first use; replacing it destroys the old one, so
 * references from Output() must not be kept.
 */
#include "engine/audio/audio_output.h"

namespace eng {

namespace {
std::unique_ptr<AudioOutput>& Current() {
    static std::unique_ptr<AudioOutput> output = std::make_unique<SilentAudioOutput>();
    return output;
}
}  // namespace

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
    Current() = output ? std::move(output) : std::make_unique<SilentAudioOutput>();
}

AudioOutput& Audio::Output() { return *Current(); }

}  // namespace eng
