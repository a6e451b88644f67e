#pragma once
// The sound output back end. Audio sources keep their own state in game time and tell the output
// what to do; the output only makes it audible. The default output is silent, so tests and headless
// runs behave exactly like runs with a sound device.
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class AudioClip;

// What an output needs to make a source heard.
struct AudioSettings {
    float volume = 1;  // 0 to 1
    bool loop = false;
    bool mute = false;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A source starts its clip from the beginning (also when it was playing already).
    virtual void Play(uint64_t sourceId, const std::shared_ptr<AudioClip>& clip, const AudioSettings& settings) = 0;
    // A source stops; a source that is not playing may be stopped too.
    virtual void Stop(uint64_t sourceId) = 0;
    // Mute, volume or loop of a source changed, whether or not it is playing now.
    virtual void Change(uint64_t sourceId, const std::shared_ptr<AudioClip>& clip, const AudioSettings& settings) = 0;
    // A scene is about to run that may play these clips: they are made ready to start at once
    // (decoded) ahead of the frame that first plays them, and every other clip made ready before
    // is let go once it is silent (music playing on through the change goes on to its end).
    virtual void PrepareScene(const std::vector<std::shared_ptr<AudioClip>>& clips) { (void)clips; }
};

class SilentAudioOutput final : public AudioOutput {
public:
    void Play(uint64_t, const std::shared_ptr<AudioClip>&, const AudioSettings&) override {}
    void Stop(uint64_t) override {}
    void Change(uint64_t, const std::shared_ptr<AudioClip>&, const AudioSettings&) override {}
};

class Audio {
public:
    // Replaces the output; nullptr restores the silent one. The output outlives runs: it stands for
    // the sound device, not for run-long state.
    static void SetOutput(std::unique_ptr<AudioOutput> output);
    static AudioOutput& Output();
};

}  // namespace eng
