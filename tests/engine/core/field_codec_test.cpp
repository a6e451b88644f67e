/*
 * Reads single fields from JSON text through the registry and checks the value, the load error or
 * the warning that comes out. SetUp builds the objects Root/Shelf/Sponge, a loader that knows one
 * picture, and the LoadContext that the reads share. Read looks up the field's description, lets
 * it parse the value into the component, and then runs the fixups that settle references. Input of
 * the wrong kind throws a LoadError, while a reference that leads nowhere or an unknown key leaves
 * only a warning in the context.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "core_fixture.h"

namespace eng::test {
namespace {

// The gap between 0 and 5 shows that a number in the JSON is taken as the enumerator's value and
// not as its position in the list.
enum class Mood { Calm = 0, Busy = 5 };

struct Tool {
    float speed = 0;
    std::string label;
};

struct Picture : Asset {};

// One field of every kind a scene file can set.
class Fields : public Component {
public:
    int count = 0;
    uint8_t small = 0;
    size_t index = 0;
    float speed = 0;
    bool on = false;
    std::string text;
    Vec2 v2;
    Vec3 v3;
    Color color;
    Mood mood = Mood::Calm;
    Handle<GameObject> target;
    Handle<Recorder> recorder;
    std::shared_ptr<Picture> picture;
    std::vector<int> ints;
    std::array<float, 3> triple{};
    Tool tool;
    std::vector<Tool> tools;
};

// Fills the registry during static initialisation, before the tests look up "Fields" by name. The
// JSON names are the strings given here, so a member without a line cannot be read.
const bool kRegistered = [] {
    Registry::DeclareEnum<Mood>({{"Calm", 0}, {"Busy", 5}});
    Registry::DeclareRecord<Tool>("Tool").Field("speed", &Tool::speed).Field("label", &Tool::label);
    Registry::Declare<Fields>("Fields")
        .Field("count", &Fields::count)
        .Field("small", &Fields::small)
        .Field("index", &Fields::index)
        .Field("speed", &Fields::speed)
        .Field("on", &Fields::on)
        .Field("text", &Fields::text)
        .Field("v2", &Fields::v2)
        .Field("v3", &Fields::v3)
        .Field("color", &Fields::color)
        .Field("mood", &Fields::mood)
        .Field("target", &Fields::target)
        .Field("recorder", &Fields::recorder)
        .Field("picture", &Fields::picture)
        .Field("ints", &Fields::ints)
        .Field("triple", &Fields::triple)
        .Field("tool", &Fields::tool)
        .Field("tools", &Fields::tools);
    return true;
}();

class FieldCodecTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Knows one path and gives null for others, which is how the tests get a missing asset. It
        // does not set assetPath on the picture, yet a test expects the path there, so loading has
        // to fill it in.
        Assets::RegisterLoader<Picture>([](const std::string& path) -> std::shared_ptr<Asset> {
            return path == "art/sponge" ? std::make_shared<Picture>() : nullptr;
        });
        root = World::Create("Root");
        GameObject* shelf = World::Create("Shelf", root);
        World::Create("Sponge", shelf)->AddComponent<Recorder>("sponge");
        fields = root->AddComponent<Fields>();
        ctx.file = "scenes/test.json";
        ctx.resolveObject = [this](const std::string& path) { return SceneManager::activeScene()->Find(path); };
    }
    // Reads one field as a scene file would, then resolves the references.
    void Read(const std::string& field, const std::string& json) {
        const FieldInfo* f = Registry::Find("Fields")->FindField(field);
        // A failed assertion leaves only Read, not the test that called it; ErrorOf would then
        // return "" with the failure already recorded.
        ASSERT_NE(f, nullptr) << field;
        f->read(*fields, Json::parse(json), ctx);
        // References may be settled after the value is read, so handles can be relied on only once
        // these have run. The list is emptied so that the next Read does not run them again.
        for (auto& fix : ctx.fixups) fix();
        ctx.fixups.clear();
    }
    // The message of the load error that reading gives, or "" when it reads.
    std::string ErrorOf(const std::string& field, const std::string& json) {
        // Only a LoadError becomes text; another exception, such as one from parsing malformed
        // JSON, passes through and fails the test.
        try {
            Read(field, json);
        } catch (const LoadError& e) {
            return e.what();
        }
        return "";
    }
    GameObject* root = nullptr;
    Fields* fields = nullptr;
    LoadContext ctx;
};

TEST_F(FieldCodecTest, ReadsEveryKindOfField) {
    struct Case {
        const char* field;
        const char* json;
        std::function<bool(const Fields&)> holds;
    };
    // The cases include the edges of what is accepted. 3.0 counts as a whole number, 255 is the
    // top of uint8_t, and 123456789012 needs more than 32 bits. A colour may lack its # and its
    // alpha, which is then 1; the 80 in #FF000080 is hexadecimal for 128, hence 128/255. Short
    // input leaves the rest at its default: [4, 5] gives z = 0, and a tool without a speed keeps
    // 0.
    const Case cases[] = {
        {"count", "-12", [](const Fields& f) { return f.count == -12; }},
        {"count", "3.0", [](const Fields& f) { return f.count == 3; }},
        {"small", "255", [](const Fields& f) { return f.small == 255; }},
        {"index", "123456789012", [](const Fields& f) { return f.index == 123456789012u; }},
        {"speed", "0.5", [](const Fields& f) { return f.speed == 0.5f; }},
        {"speed", "2", [](const Fields& f) { return f.speed == 2.0f; }},
        {"on", "true", [](const Fields& f) { return f.on; }},
        {"text", "\"DirtCleaner\"", [](const Fields& f) { return f.text == "DirtCleaner"; }},
        {"v2", "[1, -2]", [](const Fields& f) { return f.v2 == Vec2{1, -2}; }},
        {"v3", "[1, 2, 3]", [](const Fields& f) { return f.v3 == Vec3{1, 2, 3}; }},
        {"v3", "[4, 5]", [](const Fields& f) { return f.v3 == Vec3{4, 5, 0}; }},
        {"color", "\"#FF000080\"", [](const Fields& f) { return f.color == Color{1, 0, 0, 128 / 255.0f}; }},
        {"color", "\"00FF00\"", [](const Fields& f) { return f.color == Color{0, 1, 0, 1}; }},
        {"color", "[0.5, 0.25, 1]", [](const Fields& f) { return f.color == Color{0.5f, 0.25f, 1, 1}; }},
        {"mood", "\"Busy\"", [](const Fields& f) { return f.mood == Mood::Busy; }},
        {"mood", "5", [](const Fields& f) { return f.mood == Mood::Busy; }},
        {"target", "\"Root/Shelf/Sponge\"", [](const Fields& f) { return f.target && f.target->name == "Sponge"; }},
        {"target", "null", [](const Fields& f) { return !f.target.IsSet(); }},
        {"recorder", "\"Root/Shelf/Sponge\"", [](const Fields& f) { return f.recorder && f.recorder->label == "sponge"; }},
        {"picture", "\"art/sponge\"", [](const Fields& f) { return f.picture && f.picture->assetPath == "art/sponge"; }},
        {"picture", "null", [](const Fields& f) { return !f.picture; }},
        {"ints", "[3, 1, 2]", [](const Fields& f) { return f.ints == std::vector<int>{3, 1, 2}; }},
        {"ints", "[]", [](const Fields& f) { return f.ints.empty(); }},
        {"triple", "[1, 2]", [](const Fields& f) { return f.triple == std::array<float, 3>{1, 2, 0}; }},
        {"tool", "{\"speed\": 1.5, \"label\": \"mop\"}",
         [](const Fields& f) { return f.tool.speed == 1.5f && f.tool.label == "mop"; }},
        {"tools", "[{\"label\": \"a\"}, {\"speed\": 2}]",
         [](const Fields& f) { return f.tools.size() == 2 && f.tools[0].label == "a" && f.tools[1].speed == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.json);
        // A fresh component for each case keeps a value read earlier from deciding a later one;
        // the final 0 in triple, for instance, must be the default.
        fields = root->AddComponent<Fields>();
        Read(c.field, c.json);
        EXPECT_TRUE(c.holds(*fields));
    }
    // Valid input, null references included, must not produce warnings either.
    EXPECT_TRUE(ctx.warnings.empty());
}

TEST_F(FieldCodecTest, WrongKindIsALoadErrorNamingTheFileAndTheJsonPath) {
    struct Case {
        const char* field;
        const char* json;
        const char* message;
    };
    // A kind and a range fail differently: 1.5 is not a whole number, while 256 and -1 are whole
    // but do not fit uint8_t. The path leads to the innermost wrong value, such as $.v3[1] or
    // $.tools[1].label, but a wrong length is reported for the array itself. "#12345" has too few
    // digits, and "#GG0000" has the right length but no hexadecimal digits at the start.
    const Case cases[] = {
        {"count", "\"3\"", "$.count: expected a whole number"},
        {"count", "1.5", "$.count: expected a whole number"},
        {"count", "true", "$.count: expected a whole number"},
        {"small", "256", "$.small: number out of range"},
        {"small", "-1", "$.small: number out of range"},
        {"index", "-1", "$.index: number out of range"},
        {"speed", "\"fast\"", "$.speed: expected a number"},
        {"on", "1", "$.on: expected true or false"},
        {"text", "5", "$.text: expected a string"},
        {"v2", "[1]", "$.v2: expected an array of 2 numbers"},
        {"v3", "[1, \"a\", 3]", "$.v3[1]: expected a number"},
        {"v3", "[1, 2, 3, 4]", "$.v3: expected an array of 2 to 3 numbers"},
        {"color", "\"#12345\"", "$.color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"color", "\"#GG0000\"", "$.color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {"mood", "\"Sleepy\"", "$.mood: unknown name \"Sleepy\""},
        {"target", "5", "$.target: expected a string"},
        {"picture", "[]", "$.picture: expected a string"},
        {"ints", "5", "$.ints: expected an array"},
        {"ints", "[1, \"x\"]", "$.ints[1]: expected a whole number"},
        {"triple", "[1, 2, 3, 4]", "$.triple: expected at most 3 elements"},
        {"tool", "[]", "$.tool: expected an object"},
        {"tool", "{\"speed\": \"x\"}", "$.tool.speed: expected a number"},
        {"tools", "[{}, {\"label\": 4}]", "$.tools[1].label: expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << c.json);
        // Makes each message start at $ again, whatever path the failed read before it left in the
        // shared context.
        ctx.path.clear();
        EXPECT_EQ(ErrorOf(c.field, c.json), std::string("scenes/test.json: ") + c.message);
    }
    // The path continues the one of the entry being read.
    ctx.path = {"objects", "[0]", "components", "[2]"};
    // Names are joined with a dot and bracketed indices without one, so "objects" and "[0]" become
    // $.objects[0].
    EXPECT_EQ(ErrorOf("count", "\"x\""), "scenes/test.json: $.objects[0].components[2].count: expected a whole number");
}

TEST_F(FieldCodecTest, MissingTargetsLoadAsEmptyWithAWarningNamingThePath) {
    Read("target", "\"Root/Nowhere\"");
    // Shelf exists but has no Recorder, so here the object is found and the component is not; in
    // the read before, the object itself is missing.
    Read("recorder", "\"Root/Shelf\"");
    Read("picture", "\"art/none\"");
    // An unknown key inside a record is a warning too, and does not stop the load.
    Read("tool", "{\"colour\": 1}");
    EXPECT_FALSE(fields->target.IsSet());
    EXPECT_FALSE(fields->recorder);
    EXPECT_FALSE(fields->picture);
    // Asserted rather than expected because the lines below index the warnings, which come in the
    // order of the four reads.
    ASSERT_EQ(ctx.warnings.size(), 4u);
    EXPECT_NE(ctx.warnings[0].find("$.target"), std::string::npos);
    EXPECT_NE(ctx.warnings[0].find("Root/Nowhere"), std::string::npos);
    EXPECT_NE(ctx.warnings[1].find("Root/Shelf"), std::string::npos);
    EXPECT_NE(ctx.warnings[2].find("art/none"), std::string::npos);
    EXPECT_NE(ctx.warnings[3].find("colour"), std::string::npos);
}

TEST_F(FieldCodecTest, FieldsOfTheBaseTypeAreFoundThroughTheDerivedType) {
    // MoreFields registers no fields of its own, so "speed" can only be found through Base.
    class MoreFields : public Fields {};
    Registry::Declare<MoreFields>("MoreFields").Base<Fields>();
    const TypeInfo* t = Registry::Find("MoreFields");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->FindField("speed"), nullptr);
    EXPECT_EQ(t->FindField("nothing"), nullptr);
    EXPECT_TRUE(t->IsA(*Registry::Find("Fields")));
    // Fields has no registered base, so its own list is complete and must be as long as what the
    // derived type inherits.
    EXPECT_EQ(t->AllFields().size(), Registry::Find("Fields")->fields.size());
    // Looking up by C++ type must give the very same TypeInfo as looking up by name.
    EXPECT_EQ(Registry::Find(std::type_index(typeid(MoreFields))), t);
}

}  // namespace
}  // namespace eng::test
