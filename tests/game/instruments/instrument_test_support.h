#pragma once
// What the instrument and piece tests share: a stage-like scene built in code, whose camera shows
// one world unit per screen pixel (so reach boundaries and the bin's screen place read in exact
// numbers), the run-long sound controller with the instruments' loops, the indication registry,
// and helpers to press, drag and release at world points through the scripted pointer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/picture.h"
#include "engine/render/sprite.h"
#include "engine/tween/tween.h"
#include "game/shell/sound_controller.h"
#include "game/stage/game_manager.h"
#include "game/stage/indication_references.h"
#include "tests/game/stage/stage_test_support.h"

namespace instrtest {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

// Counts the raises of one completion event while it lives.
class EventCounter {
public:
    explicit EventCounter(eng::StaticEvent<>& e) : m_event(e) {
        m_event.Add(this, [this] { ++count; });
    }
    ~EventCounter() { m_event.Remove(this); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    int count = 0;

private:
    eng::StaticEvent<>& m_event;
};

inline bool Near(Vec3 a, Vec3 b, float eps = 1e-3f) { return eng::Distance(a, b) <= eps; }
inline bool Near(eng::Color a, eng::Color b, float eps = 1e-4f) {
    return std::abs(a.r - b.r) <= eps && std::abs(a.g - b.g) <= eps && std::abs(a.b - b.b) <= eps &&
           std::abs(a.a - b.a) <= eps;
}

inline std::shared_ptr<eng::Sprite> MakeSprite() { return eng::Sprite::Create(std::make_shared<eng::Picture>(4, 4)); }

// The sound controller's sources that the stage support leaves out: the cues of tools and the bin,
// and the instruments' loops.
inline void AddInstrumentSounds() {
    using SC = game::SoundController;
    SC* sound = SC::Live();
    ASSERT_NE(sound, nullptr);
    const std::vector<std::tuple<const char*, SC::Source SC::*, bool>> sources = {
        {"ToolCompletionSound", &SC::ToolCompletionSound, false},
        {"DustBinSound", &SC::DustBinSound, false},
        {"DirtCleanerSound", &SC::DirtCleanerSound, true},
        {"WaterCleanerSound", &SC::WaterCleanerSound, true},
        {"WebCleanerSound", &SC::WebCleanerSound, true},
        {"SpraySound", &SC::SpraySound, true},
        {"HarpicCleaner", &SC::HarpicCleaner, true},
        {"FlushSound", &SC::FlushSound, true},
        {"WaterSuction", &SC::WaterSuction, true},
        {"ClouthSound", &SC::ClouthSound, false}};
    for (auto& [name, field, loop] : sources) {
        auto* source = eng::World::Create(name, &sound->gameObject())->AddComponent<eng::AudioSource>();
        source->playOnAwake = false;
        source->loop = loop;
        source->clip = eng::AudioClip::Make(0.5f, name);
        sound->*field = source;
    }
}

class InstrumentTest : public stagetest::StageTest {
public:
    void SetUp() override {
        StageTest::SetUp();
        MakeRunLongObjects();
        AddInstrumentSounds();
        EnterEmptyScene("InstrumentTest");
        BuildScene();
    }

    void BuildScene() {
        GameObject* camObject = eng::World::Create("Main Camera");
        camObject->tag = "MainCamera";
        camObject->transform().SetPosition({0, 0, -10});
        camera = camObject->AddComponent<eng::Camera>();
        camera->orthographicSize = 540;  // one world unit per pixel of the 1920 x 1080 screen
        canvasObject = eng::World::Create("Canvas", nullptr, true);
        canvas = canvasObject->AddComponent<eng::Canvas>();
        canvas->renderMode = eng::RenderMode::ScreenSpaceCamera;
        canvas->renderCamera = camera;
        canvas->planeDistance = 10;
        canvas->UpdateLayout();
        eng::World::Create("InputHandler")->AddComponent<game::InputHandler>();

        GameObject* registryObject = eng::World::Create("Indications");
        registry = registryObject->AddComponent<game::IndicationReferences>();
        const std::vector<std::pair<const char*, eng::Handle<GameObject> game::IndicationReferences::*>> fields = {
            {"WebCleanerIndication", &game::IndicationReferences::WebCleanerIndication},
            {"DirtCleanerIndication", &game::IndicationReferences::DirtCleanerIndication},
            {"WaterCleanerIndication", &game::IndicationReferences::WaterCleanerIndication},
            {"SprayIndication", &game::IndicationReferences::SprayIndication},
            {"StainRemoverIndication", &game::IndicationReferences::StainRemoverIndication},
            {"WallDirtIndication", &game::IndicationReferences::WallDirtIndication}};
        for (auto& [name, field] : fields) {
            GameObject* indication = eng::World::Create(name, registryObject);
            indication->SetActive(false);
            registry->*field = indication;
        }
    }

    // A UI element at a world point, with an image when asked (never a raycast target, so it does
    // not stand in the way of a press).
    GameObject* Ui(const std::string& name, GameObject* parent, Vec3 at, Vec2 size = {100, 100}, bool image = false) {
        GameObject* go = eng::World::Create(name, parent ? parent : canvasObject, true);
        go->rectTransform()->SetSizeDelta(size);
        go->transform().SetPosition(at);
        if (image) go->AddComponent<eng::Image>()->raycastTarget = false;
        return go;
    }
    // A target at `at` with its markers at world points m0 and m1 (child 0 and child 1).
    GameObject* Target(const std::string& name, Vec3 at, Vec3 m0, Vec3 m1, bool image = true) {
        GameObject* t = Ui(name, nullptr, at, {100, 100}, image);
        Ui(name + "Marker0", t, m0, {4, 4});
        Ui(name + "Marker1", t, m1, {4, 4});
        return t;
    }
    // A draggable element (an image with a button, tagged "Selectable") carrying controller T,
    // made switched off so that `fill` sets its fields before it is enabled, as a scene file does.
    template <class T>
    T* Draggable(const std::string& name, Vec3 at, const std::function<void(T&)>& fill, Vec2 size = {80, 80},
                 bool active = true) {
        GameObject* go = Ui(name, nullptr, at, size);
        go->SetActive(false);
        go->tag = std::string(game::kSelectableTag);
        go->AddComponent<eng::Image>();
        go->AddComponent<eng::Button>();
        T* c = go->AddComponent<T>();
        if (fill) fill(*c);
        go->SetActive(active);
        return c;
    }
    // Three one-shot effects for CompletionParticlesUI.
    std::vector<eng::Handle<eng::ParticleSystem>> Bursts(const std::string& prefix = "Burst") {
        std::vector<eng::Handle<eng::ParticleSystem>> out;
        for (int i = 0; i < 3; ++i) out.emplace_back(Effect(prefix + std::to_string(i), false));
        return out;
    }
    eng::ParticleSystem* Effect(const std::string& name, bool loop) {
        GameObject* go = eng::World::Create(name);
        go->SetActive(false);
        auto* ps = go->AddComponent<eng::ParticleSystem>();
        ps->playOnAwake = false;
        ps->loop = loop;
        ps->duration = 0.5f;
        ps->startLifetime = 0.2f;
        go->SetActive(true);
        return ps;
    }
    // The effect of a list that is playing, or -1; two playing at once is a failure.
    static int PlayingOf(const std::vector<eng::Handle<eng::ParticleSystem>>& effects) {
        int playing = -1;
        for (size_t i = 0; i < effects.size(); ++i) {
            if (!effects[i] || !effects[i]->isPlaying()) continue;
            EXPECT_EQ(playing, -1) << "two effects play";
            playing = static_cast<int>(i);
        }
        return playing;
    }

    Vec2 Screen(Vec3 world) const {
        Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The pointer goes down on a world point (one frame).
    void PressAt(Vec3 world) {
        input.Press(Screen(world));
        Step();
    }
    void Press(GameObject* go) { PressAt(go->transform().position()); }
    // The held pointer moves to a world point (one frame).
    void DragTo(Vec3 world) {
        input.MoveTo(Screen(world));
        Step();
    }
    // The held pointer moves to a screen point (one frame). With the camera of this scene, screen
    // points at quarters of the screen's width and height convert to world points exactly.
    void DragToScreen(Vec2 screen) {
        input.MoveTo(screen);
        Step();
    }
    void Release() {
        input.Release();
        Step();
    }
    // Calls an instrument in by its name, waits the 1.5 s of its entrance and picks it up.
    void CallInAndPickUp(const std::string& name, GameObject* instrument) {
        game::GameManager::NewTool.Raise(name);
        StepSeconds(1.5);
        Press(instrument);
        ASSERT_EQ(Held(), instrument);
    }

    int SoundPlays(const std::string& source) const {
        int n = 0;
        for (auto& s : SoundsPlayed()) n += s == source;
        return n;
    }
    int SoundRecords(const std::string& source, const std::string& action) const {
        int n = 0;
        for (auto& r : Records("sound")) n += r.value("source", "") == source && r.value("action", "") == action;
        return n;
    }
    int LogLines(const std::string& text) const {
        int n = 0;
        for (auto& r : Records("log")) n += r.value("text", "") == text;
        return n;
    }
    // Problems the registry's requirements find in a component's content.
    static std::vector<std::string> Problems(eng::Component& c) {
        std::vector<std::string> problems;
        for (const eng::TypeInfo* t = c.Type(); t; t = t->base)
            for (const auto& check : t->requirements) check(c, problems);
        return problems;
    }
    static bool Mentions(const std::vector<std::string>& problems, const std::string& part) {
        for (auto& p : problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    }
    // The content check of a case: no problem when `expected` is empty, else one that mentions it.
    static void ExpectProblem(const std::vector<std::string>& problems, const std::string& expected) {
        if (expected.empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
        } else {
            EXPECT_TRUE(Mentions(problems, expected)) << (problems.empty() ? "none" : problems.front());
        }
    }
    static GameObject* Held() { return game::InputHandler::SelectedReference->Get(); }

    eng::Camera* camera = nullptr;
    eng::Canvas* canvas = nullptr;
    GameObject* canvasObject = nullptr;
    game::IndicationReferences* registry = nullptr;
};

}  // namespace instrtest
