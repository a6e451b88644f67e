#pragma once
// What the content loading tests share: a component with a field of every kind, a throw-away
// content folder, the captured log, and a sandbox that starts a fresh run over the fixtures.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace eng {
class GameObject;
class Prefab;
}

namespace assets_test {

enum class Mood { Calm, Happy, Cross };

struct BaseKinds : eng::Component {
    float baseValue = 0;
};

struct FieldKinds : BaseKinds {
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    eng::Vec2 offset;
    eng::Vec3 axis;
    eng::Color tint;
    eng::Color shade;
    Mood mood = Mood::Calm;
    Mood moodByNumber = Mood::Calm;
    eng::Handle<eng::GameObject> target;
    eng::Handle<FieldKinds> peer;
    std::vector<eng::Handle<eng::GameObject>> items;
    std::shared_ptr<eng::Sprite> sprite;
    std::vector<std::shared_ptr<eng::Sprite>> frames;
    std::shared_ptr<eng::AudioClip> clip;
    std::shared_ptr<eng::Prefab> prefab;
};

// The checked-in content fixtures (scenes, prefabs, a picture, a sound).
std::filesystem::path FixtureRoot();

// A content folder of its own under the temporary folder, removed at the end.
class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;
    const std::filesystem::path& root() const { return m_root; }
    void Write(const std::string& relative, std::string_view bytes) const;
    // A picture filled with one colour.
    void WritePng(const std::string& relative, int width, int height, eng::Color32 colour) const;

private:
    std::filesystem::path m_root;
};

// Every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return m_lines; }
    // Lines holding every one of the pieces.
    int Count(std::initializer_list<std::string_view> pieces) const;
    void Clear() { m_lines.clear(); }
    std::string Joined() const;

private:
    std::vector<std::string> m_lines;
};

// A fresh run with the content module installed and the given roots (the fixtures by default)
// ahead of the built-in ones; ends the run and forgets the roots when it goes.
class Sandbox {
public:
    explicit Sandbox(std::vector<std::filesystem::path> roots = {FixtureRoot()});
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
};

}  // namespace assets_test
