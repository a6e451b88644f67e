#pragma once
// An audio source: plays one clip, once or looping. Its state (playing, elapsed time) is kept in
// game time from the frame clock, so isPlaying() reads the same with or without a sound device and
// at any frame rate; the output back end only makes it heard.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/component.h"

namespace eng {

class AudioSource : public Component {
public:
    AudioSource() = default;
    // A copy has the same settings and is not playing.
    AudioSource(const AudioSource& o);

    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0 to 1
    bool loop = false;
    // Read by scene files as the starting state; at run time change it through SetMute.
    bool mute = false;
    // Starts the clip each time the source becomes enabled and active.
    bool playOnAwake = true;

    // Plays the clip from its start, also when it is playing already. A source whose object is
    // inactive does not play (a warning line).
    void Play();
    void Stop();
    // True after Play until Stop, while the clip loops or its length has not yet gone by.
    bool isPlaying() const;
    // Seconds into the clip (within the current round of a looping clip); 0 when not playing.
    float time() const;
    // A change of mute writes a `sound` trace record; setting the same value again does nothing.
    void SetMute(bool m);
    void SetVolume(float v);
    void SetLoop(bool l);
    AudioSettings settings() const;

    void OnEnable() override;
    // Its clip, when it plays on awake and its object is active in the scene being loaded.
    void SoundsPlayedAtStart(std::vector<std::shared_ptr<AudioClip>>& clips) const override;
    void OnDisable() override;

private:
    // Stops without a trace record (the object went inactive, a copy, a reset).
    void Halt();
    void Record(const char* action) const;

    bool m_playing = false;
    double m_startTime = 0;
};

}  // namespace eng
