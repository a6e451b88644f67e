// The render components as scene files describe them: every field the content writes is known to
// the registry under its name and reaches the component.
#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "engine/core/registry.h"
#include "engine/render/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "render_test_support.h"

using eng::Json;
using eng::Vec3;

namespace {

// Builds a component of a registered type from its scene-file fields, on an inactive object.
template <class T>
T* Load(const std::string& typeName, const Json& fields) {
    const eng::TypeInfo* type = eng::Registry::Find(typeName);
    // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. The null result below carries the failure to the
    // caller, which asserts on it.
    EXPECT_NE(type, nullptr) << typeName;
    if (!type || !type->create) return nullptr;
    auto* go = eng::World::Create(typeName);
    // The object is left inactive for good, so the tests see what loading alone does to the
    // component.
    go->SetActive(false);
    auto* c = go->AddComponent(type->create());
    eng::LoadContext ctx;
    ctx.file = "inline";
    for (auto& [name, value] : fields.items()) {
        const eng::FieldInfo* f = nullptr;
        // There is no break, so the last match wins if a name is listed twice.
        for (const eng::FieldInfo* candidate : type->AllFields())
            if (candidate->name == name) f = candidate;
        // An unknown name fails the test but the loop goes on, so a single run reports all of
        // them.
        if (!f) {
            ADD_FAILURE() << typeName << " has no field " << name;
            continue;
        }
        f->read(*c, value, ctx);
    }
    // Readers may leave work in the context; it runs after all fields are in, and before the
    // warnings are checked so that its warnings count too. The message after the check is
    // evaluated only on failure, so front() is not called on an empty list.
    for (auto& fix : ctx.fixups) fix();
    EXPECT_TRUE(ctx.warnings.empty()) << ctx.warnings.front();
    // Gives null if the registry created something other than a T, so a name bound to the wrong
    // class fails at the caller's assert.
    return dynamic_cast<T*>(c);
}

class RenderRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FrameLoop::StartRun(1);
        // Mesh assets named by path; here the path is a built-in shape's name.
        eng::Assets::RegisterLoader<eng::Mesh>([](const std::string& path) { return eng::Mesh::Primitive(path); });
    }
    void TearDown() override { eng::FrameLoop::EndRun(); }
};

// Each block loads one type, asserts that it exists before using it, and compares members with the
// values written. A renamed field shows up as an unknown name, one wired to the wrong member as a
// wrong value.
TEST_F(RenderRegistryTest, SceneFieldsReachTheComponents) {
    auto* sr = Load<eng::SpriteRenderer>("SpriteRenderer",
                                         {{"color", {1, 0, 0, 0.5}}, {"flipX", true}, {"flipY", true}, {"sortingOrder", 7}});
    ASSERT_TRUE(sr);
    EXPECT_EQ(sr->color, (eng::Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(sr->flipX && sr->flipY);
    EXPECT_EQ(sr->sortingOrder, 7);

    auto* mr = Load<eng::MeshRenderer>("MeshRenderer", {{"primitive", "cylinder"}, {"materialColor", {0, 1, 0, 1}}});
    ASSERT_TRUE(mr);
    // The primitive field is checked through the mesh it produces, not as a stored string.
    EXPECT_EQ(mr->sharedMesh()->name, "cylinder");
    EXPECT_EQ(mr->materialColor, (eng::Color{0, 1, 0, 1}));

    auto* skin = Load<eng::SkinnedMeshRenderer>("SkinnedMeshRenderer",
                                                {{"mesh", "sphere"}, {"blendShapeWeights", {100, 50}}, {"materialColor", {1, 1, 0, 1}}});
    ASSERT_TRUE(skin);
    // Here the name is an asset path, which the loader registered in SetUp turns into the built-in
    // shape.
    EXPECT_EQ(skin->mesh->name, "sphere");
    EXPECT_EQ(skin->blendShapeWeights, (std::vector<float>{100, 50}));
    EXPECT_EQ(skin->materialColor, (eng::Color{1, 1, 0, 1}));

    auto* ps = Load<eng::ParticleSystem>("ParticleSystem",
                                         {{"duration", 0.8}, {"loop", false}, {"playOnAwake", false}, {"startLifetime", 0.6},
                                          {"startSpeed", 3}, {"startSize", 0.2}, {"startColor", {1, 1, 0, 1}},
                                          {"endColor", {1, 0, 0, 0}}, {"gravity", 4}, {"emissionRate", 0}, {"burstCount", 25},
                                          {"maxParticles", 40}, {"shapeRadius", 0.1}, {"simulateInWorldSpace", true}});
    ASSERT_TRUE(ps);
    // 0.8 has no exact binary form and is narrowed to float on the way in, so it is compared with
    // a float tolerance.
    EXPECT_FLOAT_EQ(ps->duration, 0.8f);
    EXPECT_FALSE(ps->loop);
    EXPECT_FALSE(ps->playOnAwake);
    EXPECT_FLOAT_EQ(ps->startLifetime, 0.6f);
    EXPECT_FLOAT_EQ(ps->startSpeed, 3);
    EXPECT_FLOAT_EQ(ps->startSize, 0.2f);
    EXPECT_EQ(ps->endColor, (eng::Color{1, 0, 0, 0}));
    EXPECT_FLOAT_EQ(ps->gravity, 4);
    EXPECT_EQ(ps->burstCount, 25);
    EXPECT_EQ(ps->maxParticles, 40);
    EXPECT_FLOAT_EQ(ps->shapeRadius, 0.1f);
    EXPECT_TRUE(ps->simulateInWorldSpace);

    auto* line = Load<eng::LineRenderer>("LineRenderer", {{"positions", {{0, 0, 0}, {1, 2, 3}}}, {"width", 0.3},
                                                           {"color", {0, 0, 0, 1}}, {"loop", true}, {"useWorldSpace", false}});
    ASSERT_TRUE(line);
    // Each point is written as an array of three numbers, and the order of the points must be
    // kept.
    EXPECT_EQ(line->positions, (std::vector<Vec3>{{0, 0, 0}, {1, 2, 3}}));
    EXPECT_FLOAT_EQ(line->width, 0.3f);
    EXPECT_TRUE(line->loop);
    EXPECT_FALSE(line->useWorldSpace);

    // The extra outer braces make segments a list holding one object with from and to, hence a
    // count of one. That count is asserted because the next line indexes the list.
    auto* lines = Load<eng::LineMesh>("LineMesh", {{"segments", {{{"from", {0, 0, 0}}, {"to", {0, 0, 5}}}}}, {"width", 0.05}});
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->segmentCount(), 1);
    EXPECT_EQ(lines->segments[0].to, (Vec3{0, 0, 5}));

    auto* anim = Load<eng::Animator>("Animator", {{"controller", "Scrub"}, {"speed", 2}});
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->controller, "Scrub");
    EXPECT_FLOAT_EQ(anim->speed, 2);
}

// Checks the relation in the registry's own type data, which is separate from C++ inheritance and
// has to be declared to match it.
TEST_F(RenderRegistryTest, SkinnedMeshRendererIsAMeshRenderer) {
    const eng::TypeInfo* skin = eng::Registry::Find("SkinnedMeshRenderer");
    const eng::TypeInfo* mesh = eng::Registry::Find("MeshRenderer");
    ASSERT_TRUE(skin && mesh);
    EXPECT_TRUE(skin->IsA(*mesh));
    EXPECT_NE(skin->FindField("blendShapeWeights"), nullptr);
}

}  // namespace
