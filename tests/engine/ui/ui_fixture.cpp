/*
 * Sets up and takes down the shared UI test environment, and builds the canvases, cameras, images
 * and buttons that the tests press. Scripted input reaches the engine through a frame hook, and
 * error lines reach the test through a log sink. Both refer to the fixture object, so they must be
 * removed before it goes away.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace eng {

namespace {
// Runs during static initialisation, so the names are known before a test binds a handler.
// DerivedRecorder lists no methods of its own and gets them through its base.
const bool registered = [] {
    Registry::Declare<Recorder>("Recorder")
        .Method("OnPlay", &Recorder::OnPlay)
        .Method("OnLoadScene", &Recorder::OnLoadScene)
        .Method("OnPick", &Recorder::OnPick)
        .Method("OnVolume", &Recorder::OnVolume)
        .Method("OnSwitch", &Recorder::OnSwitch)
        .Method("OnTarget", &Recorder::OnTarget);
    Registry::Declare<DerivedRecorder>("DerivedRecorder").Base<Recorder>();
    return true;
}();
}  // namespace

void UiTest::SetUp() {
    FrameLoop::StartRun(1);
    m_screenWidth = Screen::width();
    m_screenHeight = Screen::height();
    Input::SetScreenSize(1920, 1080);
    Ui::Install();
    FrameLoop::SetHook(Phase::Input, [this] {
        // Polled before Input begins its frame, so that a scripted press already counts in the
        // next Step.
        input.Poll();
        Input::BeginFrame();
    });
    SetLogSink([this](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    // These lists are static and outlive the fixture, so entries of an earlier test would
    // otherwise be counted.
    Recorder::calls.clear();
    Recorder::selectedInUpdate.clear();
}

void UiTest::TearDown() {
    FrameLoop::SetHook(Phase::Input, {});
    FrameLoop::SetHook(Phase::UI, {});
    SetLogSink({});
    FrameLoop::EndRun();
    Input::SetScreenSize(m_screenWidth, m_screenHeight);
}

bool UiTest::Logged(const std::string& part) const {
    for (auto& e : errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

std::vector<std::string> UiTest::LoadFields(Component& c, const Json& fields) {
    LoadContext ctx;
    ctx.file = "inline scene";
    ctx.resolveObject = [](const std::string& path) { return SceneManager::activeScene()->Find(path); };
    const TypeInfo* type = c.Type();
    EXPECT_NE(type, nullptr);
    // EXPECT_NE records a failure but does not stop, so the null case has to leave here.
    if (!type) return {};
    for (auto& [key, value] : fields.items()) {
        const FieldInfo* f = type->FindField(key);
        EXPECT_NE(f, nullptr) << key;
        if (f) f->read(c, value, ctx);
    }
    // Run only after all fields are read, since a read may put off part of its work.
    for (auto& fix : ctx.fixups) fix();
    return ctx.warnings;
}

Canvas* UiTest::MakeCanvas(const std::string& name, RenderMode mode, Camera* camera) {
    GameObject* go = World::Create(name, nullptr, true);
    auto* c = go->AddComponent<Canvas>();
    c->renderMode = mode;
    c->renderCamera = camera;
    // Lays the canvas out at once, after mode and camera are set, instead of waiting for a frame.
    c->UpdateLayout();
    return c;
}

Camera* UiTest::MakeCamera(const std::string& name, bool orthographic, Vec3 position, Vec3 euler) {
    GameObject* go = World::Create(name);
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(euler);
    auto* cam = go->AddComponent<Camera>();
    cam->orthographic = orthographic;
    return cam;
}

Image* UiTest::MakeImage(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    GameObject* go = World::Create(name, parent, true);
    RectTransform* rt = go->rectTransform();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    return go->AddComponent<Image>();
}

Button* UiTest::MakeButton(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    return MakeImage(name, parent, centre, size)->gameObject().AddComponent<Button>();
}

}  // namespace eng
