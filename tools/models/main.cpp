// wr_models SOURCE_DIR CONTENT_DIR: makes the 3D washrooms from their text descriptions in
// SOURCE_DIR (models.json, furniture.json, washrooms.json) into CONTENT_DIR:
//   3D_Levels/meshes/<name>.mesh.json     every model, one mesh with a colour per vertex
//   3D_Levels/Stages/<c>.json             the stage of washroom c, laid out as the 3D flow expects
//   3D_Levels/<c>/<j>/<v>.json            variant v of replaceable collection j of washroom c
//   3D_Levels/previews.json               what the preview renderer draws, in the order of
//                                         "Renders Sprite", and the tool icons
// Colliders and camera points are worked out here from where the camera stands when each thing
// is dragged, so a held object is over its target on screen exactly when its ray finds it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/models/shapes.h"

namespace {

namespace fs = std::filesystem;
using tools::Json;
using tools::V3;

// State of one whole run, passed to the functions that build or write. Furniture and Stage copy
// `colors` before setting slots, so one washroom's or variant's colours never reach the next mesh.
struct Context {
    fs::path out;
    tools::ColorSource colors;
    Json models, furniture;
    int triangles = 0;
    // Finished models by name. A map keeps its elements in place when others are added, so the
    // references Model returns stay valid while further models are built.
    std::map<std::string, tools::MeshData> built;
};

// Turns both a failed read and a parse error into an exception that names the file; main prints it
// and ends with status 1.
Json ReadJson(const fs::path& p) {
    std::string error;
    auto text = tools::ReadSourceFile(p, &error);
    if (!text) throw std::runtime_error(error);
    try {
        return Json::parse(*text);
    } catch (const std::exception& e) {
        throw std::runtime_error(p.string() + ": " + e.what());
    }
}

// `rel` is relative to the output folder and includes the extension. A failed write throws, which
// stops the run, but files written before it stay.
void Write(const Context& ctx, const std::string& rel, const Json& j) {
    std::string error;
    if (!tools::WriteFileIfChanged(ctx.out / rel, j.dump(1), &error)) throw std::runtime_error(error);
}

// `where` is the JSON path shown when the value is not an array of three. An element that is not a
// number throws the JSON library's own error, without that path.
V3 Get(const Json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3) throw std::runtime_error(where + ": expected [x, y, z]");
    return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}
V3 Add(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Sub(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Scale(V3 a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Length(V3 a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
// Rounds to thousandths, so 1.23456 becomes 1.235 and tiny floating-point differences stay out of
// the written files. Values read back from a component, as for the bin's box, are already rounded.
Json J(V3 v) {
    auto r = [](double x) { return std::round(x * 1000) / 1000; };
    return Json::array({r(v[0]), r(v[1]), r(v[2])});
}

// Builds (once) the mesh of a model of models.json and returns its content path.
const tools::MeshData& Model(Context& ctx, const std::string& name) {
    // A model used by several washrooms is built, written and counted in the triangle total only
    // the first time.
    auto it = ctx.built.find(name);
    if (it != ctx.built.end()) return it->second;
    if (!ctx.models.contains(name)) throw std::runtime_error("models.json: there is no model \"" + name + "\"");
    tools::MeshData mesh;
    tools::BuildParts(ctx.models[name]["parts"], ctx.colors, 0, "models.json: $." + name + ".parts", mesh);
    Write(ctx, "3D_Levels/meshes/" + name + ".mesh.json", mesh.ToJson());
    ctx.triangles += mesh.triangleCount();
    return ctx.built.emplace(name, std::move(mesh)).first->second;
}
// The path used inside scenes has no extension, while the file itself is written with ".mesh.json"
// added. Renaming the folder means changing this and each Write of a mesh.
std::string MeshPath(const std::string& name) { return "3D_Levels/meshes/" + name; }

Json Obj(const std::string& name, V3 pos = {0, 0, 0}) {
    Json o;
    o["name"] = name;
    o["position"] = J(pos);
    return o;
}
// Pushing to a missing key creates the array, so an object that never gets a component or child
// has no such key at all.
void AddComponent(Json& o, Json c) { o["components"].push_back(std::move(c)); }
void AddChild(Json& o, Json c) { o["children"].push_back(std::move(c)); }
// Only names the mesh; it does not build it. Model, or a direct Write for meshes made per
// washroom, has to produce the file.
Json MeshComp(const std::string& mesh, std::vector<double> color = {1, 1, 1, 1}, const char* type = "MeshRenderer") {
    return {{"type", type}, {"mesh", MeshPath(mesh)}, {"materialColor", color}};
}
// The centre is relative to the object that carries the box. Boxes start disabled unless asked
// otherwise; the drain point's is the one built enabled.
Json Box(V3 center, V3 size, bool enabled = false) {
    return {{"type", "BoxCollider"}, {"center", J(center)}, {"size", J(size)}, {"enabled", enabled}};
}
// A box around a mesh's bounds, a little larger so small things are easy to pick.
Json BoundsBox(const tools::MeshData& m, bool enabled = false, double grow = 0.4) {
    // `grow` is the total added to each axis, half on each side: a mesh 1 wide with a grow of 1.0
    // gets a box 2 wide, 0.5 beyond either edge.
    const V3 lo = m.min(), hi = m.max();
    const V3 size{hi[0] - lo[0] + grow, hi[1] - lo[1] + grow, hi[2] - lo[2] + grow};
    return Box(Scale(Add(lo, hi), 0.5), size, enabled);
}

// The box, around `target`, that an object dragged at `depth` in front of a camera at `eye`
// (looking along +z) finds with its forward ray whenever it covers the target on screen: it
// reaches sideways from the target to the line the held object's ray takes, but stays at the
// target's depth, so it never stands in front of other things the player picks.
Json SightBox(V3 eye, double depth, V3 target, double radius) {
    // Scales the line from eye to target so that it ends `depth` in front of the eye. With the eye
    // at the origin, depth 16 and a target at x 5, z 20, k is 0.8 and the held object is at x 4.
    // The target must not share the eye's z, or this divides by zero.
    const double k = depth / (target[2] - eye[2]);
    const V3 held = Add(eye, Scale(Sub(target, eye), k));
    V3 lo, hi;
    // Only x and y stretch towards the held point. In the example above, with radius 2.2, x runs
    // from 4 - 2.2 = 1.8 to 5 + 2.2 = 7.2.
    for (int i = 0; i < 2; ++i) {
        lo[i] = std::min(target[i], held[i]) - radius;
        hi[i] = std::max(target[i], held[i]) + radius;
    }
    lo[2] = target[2] - radius;
    hi[2] = target[2] + radius;
    const V3 c = Scale(Add(lo, hi), 0.5);
    // The centre is returned relative to `target`: 4.5 - 5 = -0.5 in x for the same example. A
    // caller whose object does not have its origin at the target must shift the centre itself.
    return Box(Sub(c, target), Sub(hi, lo));
}

// The drain pipe's height in view: low enough that its nozzle is clear of the corner buttons on
// every screen shape.
constexpr double kPipeHeight = 1.5;

// One entry of washrooms.json. `index` is its position in that array and goes into mesh names,
// prefab paths and error messages, so reordering the array renames the output.
struct Washroom {
    int index;
    Json d;
    double floor;
};

// Builds one variant of a replaceable collection: writes its mesh and returns the prefab that
// places it in the room. The caller writes the prefab to its own file.
Json Furniture(Context& ctx, const Washroom& w, int j, int v, const Json& collection) {
    const std::string where = "washrooms.json: $[" + std::to_string(w.index) + "].furniture[" + std::to_string(j) + "]";
    const std::string kind = collection.at("kind").get<std::string>();
    if (!ctx.furniture.contains(kind)) throw std::runtime_error(where + ".kind: no furniture kind \"" + kind + "\"");
    // A collection may give its own three variants; otherwise its kind's are used.
    const Json& variants = collection.contains("variants") ? collection["variants"] : ctx.furniture[kind].at("variants");
    if (!variants.is_array() || variants.size() != 3) throw std::runtime_error(where + ": three variants are needed");
    const Json& variant = variants.at(static_cast<size_t>(v));
    tools::ColorSource colors = ctx.colors;
    // Kept in named locals because items() only refers to the object it walks; value() returns a
    // temporary, which would be gone by the time the loop runs.
    const Json own = variant.value("colors", Json::object());
    const Json defaults = ctx.furniture[kind].value("slots", Json::object());
    // The variant's colours go in first and overwrite. The kind's defaults follow with emplace,
    // which skips a slot that is already set, so swapping the two loops would not let defaults win
    // but changing emplace to assignment would.
    for (auto& [slot, value] : own.items()) colors.slots[slot] = value.get<std::string>();
    for (auto& [slot, value] : defaults.items()) colors.slots.emplace(slot, value.get<std::string>());
    tools::MeshData mesh;
    tools::BuildParts(ctx.furniture[kind]["parts"], colors, variant.value("style", 0), "furniture.json: $." + kind + ".parts", mesh);
    // For example "w2_0_1" is washroom 2, collection 0, variant 1. These meshes bypass Model and
    // its cache, because the same kind comes out differently with each variant's colours and
    // style.
    const std::string name = "w" + std::to_string(w.index) + "_" + std::to_string(j) + "_" + std::to_string(v);
    Write(ctx, "3D_Levels/meshes/" + name + ".mesh.json", mesh.ToJson());
    ctx.triangles += mesh.triangleCount();
    // `at` is [x, z]; the height comes from the washroom's floor.
    const Json at = collection.at("at");
    Json o = Obj(kind + " " + std::to_string(v), {at[0].get<double>(), w.floor, at[1].get<double>()});
    o["rotation"] = Json::array({0, collection.value("yaw", 0.0), 0});
    AddComponent(o, MeshComp(name));
    return o;
}

// Returns the whole object tree of a washroom and writes the meshes and furniture prefabs it
// refers to. The children of Room are numbered in the comments below, so new ones must not be
// inserted between them. Furniture and camera points hang under the stage instead, beside Room.
Json Stage(Context& ctx, const Washroom& w) {
    const Json& d = w.d;
    const std::string where = "washrooms.json: $[" + std::to_string(w.index) + "]";
    const V3 origin{0, 0, 0};
    const V3 view = Get(d.at("workingView"), where + ".workingView");
    const double depth = d.at("depth").get<double>();
    const double floor = w.floor;
    // Takes [x, z] and puts the point `lift` above the floor: with the floor at -6 and a lift of
    // 3.1, y is -2.9.
    auto onFloor = [&](const Json& xz, double lift = 0) {
        return V3{xz[0].get<double>(), floor + lift, xz[1].get<double>()};
    };

    Json room = Obj("Room");
    // 0: the usable objects.
    Json useable = Obj("Useable");
    {
        const Json& p = d.at("pipe");
        const V3 place{p.at("x").get<double>(), kPipeHeight, p.at("z").get<double>()};
        Model(ctx, "pipe");
        // Starts 12 units above the spot that Pipe Place marks further down. Both are computed
        // from the same x, kPipeHeight and z, and must stay so for the pipe to have the right
        // place to go to.
        Json pipe = Obj("Drain Pipe", Add(place, {0, 12, 0}));
        AddComponent(pipe, MeshComp("pipe"));
        AddComponent(pipe, Box({0, 2.5, 0}, {1.6, 5, 1.6}));
        AddComponent(pipe, {{"type", "DranagePipe"}});
        Json flow = Obj("Flow");
        Json stream = Obj("Stream", {2.6, -0.6, 0});
        stream["active"] = false;
        Model(ctx, "stream");
        AddComponent(stream, MeshComp("stream", {1, 1, 1, 0.85}));
        AddChild(flow, stream);
        // Shares its position with the stream, so move both together. The three path points lead
        // from there in towards the pipe's axis, the last one turned 40 degrees about z.
        AddChild(flow, Obj("Path 1", {2.6, -0.6, 0}));
        AddChild(flow, Obj("Path 2", {1.4, -0.3, 0}));
        Json end = Obj("Path 3", {0.3, 0, 0});
        end["rotation"] = Json::array({0, 0, 40});
        AddChild(flow, end);
        AddChild(pipe, flow);
        Json hint = Obj("Hint", {1.6, 2.2, 0});
        hint["active"] = false;
        Model(ctx, "arrow");
        AddComponent(hint, MeshComp("arrow"));
        AddChild(pipe, hint);
        Json hintTarget = Obj("Hint Target", {1.6, 0.4, 0});
        AddChild(pipe, hintTarget);
        AddChild(useable, pipe);
    }
    {
        const Json& b = d.at("bin");
        const V3 place = onFloor(b.at("place"));
        const V3 from = Get(b.at("from"), where + ".bin.from");
        Model(ctx, "bin");
        Json bin = Obj("Bin", from);
        AddComponent(bin, MeshComp("bin"));
        // Computed for the bin standing at Bin Place, not at `from` where it starts: a camera at
        // the origin, an object held 16 ahead, and a target 1.4 above the bin's base.
        AddComponent(bin, SightBox(origin, 16, Add(place, {0, 1.4, 0}), 2.2));
        // SightBox measured the centre from the point 1.4 above the base, while the component
        // needs it from the bin's origin, so the 1.4 is added back.
        bin["components"].back()["center"] = J(Add(Get(bin["components"].back()["center"], "center"), {0, 1.4, 0}));
        Json lid = Obj("Lid", {-1.25, 2.9, 0});
        Model(ctx, "bin_lid");
        AddComponent(lid, MeshComp("bin_lid"));
        AddChild(bin, lid);
        const int trashCount = static_cast<int>(d.at("trash").size());
        // One slot per piece of trash, three to a row, with integer division picking the row. For
        // i = 4 that is x = -0.6 + 0.6 * 1 = 0 and y = 1.6 + 0.4 * 1 = 2.0. Names count from 1
        // here, but from 0 in the bucket.
        for (int i = 0; i < trashCount; ++i) AddChild(bin, Obj("Slot " + std::to_string(i + 1), {-0.6 + 0.6 * (i % 3), 1.6 + 0.4 * (i / 3), 0}));
        Json ind = Obj("Indicator", {0, 5, 0});
        ind["active"] = false;
        Model(ctx, "arrow");
        AddComponent(ind, MeshComp("arrow"));
        AddChild(bin, ind);
        AddChild(useable, bin);
        AddChild(useable, Obj("Bin Place", place));
    }
    const V3 eye = Get(d.at("eye"), where + ".eye");
    // `handAt` is an offset from the eye, so moving the eye takes the hand's working place with
    // it.
    const V3 handWork = Add(eye, Get(d.at("handAt"), where + ".handAt"));
    // Out of every view: behind the camera's place at the start.
    const V3 handAway{eye[0], eye[1] - 4, -24};
    {
        Model(ctx, "hand");
        Json hand = Obj("Hand", handAway);
        AddChild(hand, Obj("Grip", {0, 0.2, -0.2}));
        Json mesh = Obj("Hand Mesh");
        AddComponent(mesh, MeshComp("hand", {1, 1, 1, 1}, "SkinnedMeshRenderer"));
        // Changes the component added just before, through back(), so nothing may be added to
        // `mesh` in between.
        mesh["components"].back()["blendShapeWeights"] = Json::array({100});
        AddChild(hand, mesh);
        AddChild(useable, hand);
        AddChild(useable, Obj("Hand Place", handWork));
        AddChild(useable, Obj("Hand Away", handAway));
    }
    // This local hides the namespace of the same name only where it stands alone; a name before ::
    // is looked up among namespaces and types, so tools::MeshData still works below.
    const Json& tools = d.at("tools");
    // The loop over the dirt spots runs to a fixed six and indexes this array, so the count has to
    // be checked here.
    if (!tools.is_array() || tools.size() != 6) throw std::runtime_error(where + ".tools: six tools are needed");
    for (size_t k = 0; k < tools.size(); ++k) {
        const std::string model = tools[k].at("model").get<std::string>();
        const tools::MeshData& m = Model(ctx, model);
        // The tools wait out of view with the hand. Six children precede them in Useable (pipe,
        // bin, its place, hand, its two places), which makes tool k child 6 + k.
        Json tool = Obj("Tool " + std::to_string(k) + " " + model, handAway);
        tool["tag"] = tools[k].value("tag", "Untagged");
        AddComponent(tool, MeshComp(model));
        AddComponent(tool, BoundsBox(m, false, 0.8));
        AddComponent(tool, {{"type", "CleaningObjects"}});
        // Only these two tags get particles, off until something starts them. Simulating in world
        // space leaves particles behind where they were emitted as the tool moves.
        if (tool["tag"] == "Brush" || tool["tag"] == "Shower") {
            Json fx = Obj("Effect", tool["tag"] == "Shower" ? V3{0, -1.2, 0} : V3{0, -0.8, 0});
            AddComponent(fx, {{"type", "ParticleSystem"},
                              {"playOnAwake", false},
                              {"loop", false},
                              {"simulateInWorldSpace", true}});
            AddChild(tool, fx);
        }
        AddChild(useable, tool);
    }
    AddChild(room, useable);

    // 1: places in view.
    {
        const Json& p = d.at("pipe");
        const V3 place{p.at("x").get<double>(), kPipeHeight, p.at("z").get<double>()};
        Json places = Obj("Places");
        Json pipePlace = Obj("Pipe Place", place);
        const double drainY = p.at("drainY").get<double>();
        // Turns the drain's height into one relative to Pipe Place: with drainY at -6 the local y
        // is -7.5, and 1.5 - 7.5 gives -6 again. This holds because Room and Places sit at the
        // origin.
        Json drain = Obj("Drain Point", {0, drainY - kPipeHeight, 0});
        AddComponent(drain, Box({0, -0.3, 0}, {2.2, 0.8, 2.2}, true));
        AddChild(pipePlace, drain);
        AddChild(places, pipePlace);
        AddChild(room, places);
    }
    // 2 and 3: floating objects and their places.
    {
        // Both groups are filled in the same loop, so child i of one belongs to child i of the
        // other. Skipping an entry in only one of them would break the pairing.
        Json floating = Obj("Floating Objects");
        Json refs = Obj("Reference Places");
        const Json& list = d.at("floating");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string model = list[i].at("model").get<std::string>();
            const tools::MeshData& m = Model(ctx, model);
            // The flood built below is 3.4 high, so these objects' origins lie 0.3 under its
            // surface.
            Json o = Obj("Floating " + model, onFloor(list[i].at("at"), 3.1));
            AddComponent(o, MeshComp(model));
            AddComponent(o, BoundsBox(m, false, 1.0));
            AddComponent(o, {{"type", "ObjectsMovement"}});
            Json marker = Obj("Marker", {0, m.max()[1] + 1.0, 0});
            marker["active"] = false;
            Model(ctx, "star");
            AddComponent(marker, MeshComp("star"));
            AddChild(o, marker);
            AddChild(floating, o);
            const V3 place = Get(list[i].at("place"), where + ".floating.place");
            Json ref = Obj("Place of " + model, place);
            AddComponent(ref, MeshComp(model, {1, 1, 1, 0}));
            // Uses the washroom's working view and depth, unlike the bin and bucket, which assume
            // a camera at the origin. The reference object stands at `place` itself, so its box
            // needs no shift.
            AddComponent(ref, SightBox(view, depth, place, 1.6));
            AddChild(refs, ref);
        }
        AddChild(room, floating);
        AddChild(room, refs);
    }
    // 4 to 7: clothes, the bucket, its place away, trash.
    {
        // Clothes and trash keep the stage's axes: their forward ray is what finds the bucket and the
        // bin.
        auto pieces = [&](const char* name, const char* key, const char* prefix, const char* component) {
            Json group = Obj(name);
            for (const Json& c : d.at(key)) {
                const std::string model = c.at("model").get<std::string>();
                const tools::MeshData& m = Model(ctx, model);
                Json o = Obj(prefix + model, onFloor(c.at("at"), 0.05));
                AddComponent(o, MeshComp(model));
                AddComponent(o, BoundsBox(m, false, 1.0));
                AddComponent(o, {{"type", component}});
                AddChild(group, o);
            }
            return group;
        };
        Json clothes = pieces("Clothes", "clothes", "Cloth ", "ClothesMovement");
        AddChild(room, clothes);
        const V3 bucketAt = onFloor(d.at("bucket"));
        Model(ctx, "bucket");
        Json bucket = Obj("Bucket", bucketAt);
        AddComponent(bucket, MeshComp("bucket"));
        // The same box and shift as for the bin, here with a target 1.2 above the bucket's base.
        AddComponent(bucket, SightBox(origin, 16, Add(bucketAt, {0, 1.2, 0}), 2.0));
        bucket["components"].back()["center"] = J(Add(Get(bucket["components"].back()["center"], "center"), {0, 1.2, 0}));
        const int n = static_cast<int>(d.at("clothes").size());
        // Three slots to a row, one per cloth: i = 5 gives x = -0.5 + 0.5 * 2 = 0.5 and y = 1.8 +
        // 0.3 * 1 = 2.1.
        for (int i = 0; i < n; ++i) AddChild(bucket, Obj("Slot " + std::to_string(i), {-0.5 + 0.5 * (i % 3), 1.8 + 0.3 * (i / 3), 0}));
        Json ind = Obj("Indicator", {0, 4.2, 0});
        ind["active"] = false;
        // The arrow mesh was already built for the pipe's hint, so no Model call is needed here.
        AddComponent(ind, MeshComp("arrow"));
        AddChild(bucket, ind);
        AddChild(room, bucket);
        AddChild(room, Obj("Bucket Away", Get(d.at("bucketAway"), where + ".bucketAway")));
        Json trash = pieces("Trash", "trash", "Trash ", "TrashObjects");
        AddChild(room, trash);
    }
    // 8 + k: dirt spots, with camera points beside them.
    Json points = Obj("Camera Points");
    const Json& spots = d.at("spots");
    for (size_t k = 0; k < 6; ++k) {
        const bool paint = tools[k].value("tag", "") == "Paint Splash";
        // A paint tool works on the spots of the tool before it and takes its camera points from
        // them. It therefore cannot be the first tool: k - 1 would wrap round and spots.at would
        // throw.
        const size_t group = paint ? k - 1 : k;
        Json toolPoints = Obj("Points of tool " + std::to_string(k));
        for (size_t s = 0; s < spots.at(group).size(); ++s) {
            const Json& spot = spots.at(group)[s];
            const V3 at = Get(spot.at("at"), where + ".spots");
            // The camera point lies 2 units from the eye towards the spot. With the eye at the
            // origin and a spot at (0, 0, 20) it is (0, 0, 2). A spot exactly at the eye would
            // divide by zero.
            const V3 cam = Add(eye, Scale(Sub(at, eye), 2.0 / Length(Sub(at, eye))));
            Json point = Obj("Point " + std::to_string(s), cam);
            point["rotation"] = J(tools::LookRotation(Sub(at, cam)));
            AddChild(toolPoints, point);
        }
        AddChild(points, toolPoints);
        // A paint tool adds camera points but no group of spots, so Camera Points has one child
        // per tool while Room gets fewer groups.
        if (paint) continue;
        Json groupObj = Obj("Spots of tool " + std::to_string(k));
        for (size_t s = 0; s < spots.at(k).size(); ++s) {
            const Json& spot = spots.at(k)[s];
            const V3 at = Get(spot.at("at"), where + ".spots");
            const std::string model = spot.at("model").get<std::string>();
            Model(ctx, model);
            Json o = Obj("Spot " + model, at);
            AddComponent(o, MeshComp(model));
            // Where the tool is when the finger is over the spot: 14 units along the view. The box
            // reaches from the spot up to there, so the tool's downward ray finds it.
            const V3 cam = Add(eye, Scale(Sub(at, eye), 2.0 / Length(Sub(at, eye))));
            // Continues the example: 14 units on from (0, 0, 2) is (0, 0, 16). The camera point is
            // computed by the same formula as in the loop above, and the two must stay alike.
            const V3 tool = Add(cam, Scale(Sub(at, cam), 14 / Length(Sub(at, cam))));
            const double r = spot.value("size", 1.5);
            V3 lo, hi;
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(at[i], tool[i]) - r;
                hi[i] = std::max(at[i], tool[i]) + r;
            }
            // Replaces the vertical range from the loop: the box goes 6 below the lower of spot
            // and tool and ends 0.6 above the tool. In the example y runs from -6 to 0.6, and z,
            // with the default size, from 14.5 to 21.5.
            lo[1] = std::min(at[1], tool[1]) - 6;
            hi[1] = tool[1] + 0.6;
            AddComponent(o, Box(Sub(Scale(Add(lo, hi), 0.5), at), Sub(hi, lo)));
            // Spots that a paint tool will share also get a sphere around the tool's position,
            // disabled at first. The test on k + 1 keeps the lookup inside the six tools.
            if (k + 1 < 6 && tools[k + 1].value("tag", "") == "Paint Splash")
                o["components"].push_back({{"type", "SphereCollider"}, {"center", J(Sub(tool, at))}, {"radius", 2.6}, {"enabled", false}});
            Json foam = Obj("Foam");
            Model(ctx, "foam");
            AddComponent(foam, MeshComp("foam", {1, 1, 1, 0}));
            AddChild(o, foam);
            groupObj["children"].push_back(o);
        }
        // A tool without spots still gets its group, with an empty child list instead of a missing
        // key, so the groups after it keep their positions.
        if (!groupObj.contains("children")) groupObj["children"] = Json::array();
        AddChild(room, groupObj);
    }

    // Every stage root has one name, so scripts find their objects the same way in every washroom.
    Json stage = Obj("Stage");
    AddChild(stage, room);
    {
        // The flood: its base on the floor, so shrinking it lowers the surface.
        const Json& r = d.at("room");
        const double cx = (r.at("x")[0].get<double>() + r.at("x")[1].get<double>()) / 2;
        const double cz = (r.at("z")[0].get<double>() + r.at("z")[1].get<double>()) / 2;
        Json water = Obj("Flood Water", {cx, floor, cz});
        Json mesh = Obj("Water", {0, 0, 0});
        Json surface = Obj("Surface");
        const std::string name = "w" + std::to_string(w.index) + "_water";
        tools::MeshData m;
        // The water stops 0.3 short of each wall, so its sides do not lie in the same plane as the
        // walls. A room from x -10 to 10 gets water 19.4 wide.
        const double sx = r.at("x")[1].get<double>() - r.at("x")[0].get<double>() - 0.6;
        const double sz = r.at("z")[1].get<double>() - r.at("z")[0].get<double>() - 0.6;
        tools::BuildParts(Json::array({{{"shape", "box"}, {"size", {sx, 3.4, sz}}, {"round", 0.3}, {"at", {0, 1.7, 0}}, {"color", "Sea"}}}),
                          ctx.colors, 0, "water", m);
        Write(ctx, "3D_Levels/meshes/" + name + ".mesh.json", m.ToJson());
        ctx.triangles += m.triangleCount();
        AddComponent(surface, MeshComp(name, {1, 1, 1, 0.2}));
        AddChild(mesh, surface);
        AddChild(water, mesh);
        AddChild(stage, water);
    }
    AddChild(stage, points);
    {
        Json cam = Obj("Tool Camera");
        // The camera starts disabled, so merely loading the stage does not bring it into use.
        AddComponent(cam, {{"type", "Camera"}, {"orthographic", false}, {"fieldOfView", 60}, {"enabled", false}});
        AddComponent(cam, {{"type", "ToolCamera"}});
        AddChild(stage, cam);
    }
    {
        Json furniture = Obj("Furniture");
        const Json& list = d.at("furniture");
        for (size_t j = 0; j < list.size(); ++j) {
            // All three variants are written to files, but the stage refers only to variant 0, as
            // a prefab path without ".json". The others can be swapped in by the same path
            // pattern.
            for (int v = 0; v < 3; ++v)
                Write(ctx, "3D_Levels/" + std::to_string(w.index) + "/" + std::to_string(j) + "/" + std::to_string(v) + ".json",
                      Furniture(ctx, w, static_cast<int>(j), v, list[j]));
            furniture["children"].push_back({{"prefab", "3D_Levels/" + std::to_string(w.index) + "/" + std::to_string(j) + "/0"}});
        }
        AddChild(stage, furniture);
    }
    {
        // The room itself: floor, walls and their trim, and the drain's grate in front.
        const std::string name = "w" + std::to_string(w.index) + "_room";
        tools::MeshData m;
        tools::ColorSource colors = ctx.colors;
        // The washroom's colours go into the copy made above; the parts below ask for $floor,
        // $wall, $side and $trim.
        for (auto& [slot, value] : d.at("colors").items()) colors.slots[slot] = value.get<std::string>();
        const Json& r = d.at("room");
        const double x0 = r.at("x")[0].get<double>(), x1 = r.at("x")[1].get<double>();
        const double z0 = r.at("z")[0].get<double>(), z1 = r.at("z")[1].get<double>();
        const double h = r.at("height").get<double>();
        const double cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, w2 = x1 - x0, d2 = z1 - z0;
        // The walls stand outside the room's bounds, with their inner faces on them, and the front
        // is open. The floor runs in z from the smaller of z0 - 1 and 6 to z1 + 1: for z0 = 12 and
        // z1 = 30 it is 25 deep, centred at 18.5, so from 6 to 31.
        Json parts = Json::array({
            // The floor reaches towards the camera, so no gap shows under the room's front.
            {{"shape", "box"}, {"size", {w2 + 2, 1, z1 + 1 - std::min(z0 - 1, 6.0)}}, {"round", 0.4},
             {"at", {cx, floor - 0.5, (z1 + 1 + std::min(z0 - 1, 6.0)) / 2}}, {"color", "$floor"}},
            {{"shape", "box"}, {"size", {w2 + 2, h, 1}}, {"round", 0.4}, {"at", {cx, floor + h / 2, z1 + 0.5}}, {"color", "$wall"}},
            {{"shape", "box"}, {"size", {1, h, d2 + 2}}, {"round", 0.4}, {"at", {x0 - 0.5, floor + h / 2, cz}}, {"color", "$side"}},
            {{"shape", "box"}, {"size", {1, h, d2 + 2}}, {"round", 0.4}, {"at", {x1 + 0.5, floor + h / 2, cz}}, {"color", "$side"}},
            {{"shape", "box"}, {"size", {w2, 0.8, 0.6}}, {"round", 0.3}, {"at", {cx, floor + 0.4, z1 - 0.3}}, {"color", "$trim"}},
            {{"shape", "box"}, {"size", {w2, 0.5, 0.3}}, {"round", 0.2}, {"at", {cx, floor + h * 0.45, z1 - 0.15}}, {"color", "$trim"}},
            {{"shape", "box"}, {"size", {0.6, 0.8, d2}}, {"round", 0.3}, {"at", {x0 + 0.3, floor + 0.4, cz}}, {"color", "$trim"}},
            {{"shape", "box"}, {"size", {0.6, 0.8, d2}}, {"round", 0.3}, {"at", {x1 - 0.3, floor + 0.4, cz}}, {"color", "$trim"}},
        });
        // Optional extra parts, given in stage coordinates like the rest of the shell and built
        // with the same colour slots.
        const Json decor = d.value("decor", Json::array());
        for (const Json& extra : decor) parts.push_back(extra);
        const Json& p = d.at("pipe");
        const double px = p.at("x").get<double>(), pz = p.at("z").get<double>(), dy = p.at("drainY").get<double>();
        // Both cylinders take x, z and drainY from the same pipe entry as Drain Point, which keeps
        // the visible drain under its collider.
        parts.push_back({{"shape", "cylinder"}, {"radius", 1.5}, {"height", 40}, {"round", 0.2}, {"at", {px, dy - 40.8, pz}}, {"color", "Mist"}});
        parts.push_back({{"shape", "cylinder"}, {"radius", 1.1}, {"height", 0.3}, {"round", 0.1}, {"at", {px, dy - 0.85, pz}}, {"color", "Ink"}});
        tools::BuildParts(parts, colors, 0, where + " room", m);
        Write(ctx, "3D_Levels/meshes/" + name + ".mesh.json", m.ToJson());
        ctx.triangles += m.triangleCount();
        Json shell = Obj("Room Shell");
        AddComponent(shell, MeshComp(name));
        AddChild(stage, shell);
    }
    return stage;
}

}  // namespace

// Returns 2 for wrong usage, 1 when an exception stopped the run and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wr_models SOURCE_DIR CONTENT_DIR\n");
        return 2;
    }
    try {
        Context ctx;
        ctx.out = argv[2];
        const fs::path src = argv[1];
        const Json palette = ReadJson(src / "palette.json");
        // The palette has to be complete before the first Stage call, because meshes are coloured
        // from ctx.colors or from copies of it.
        for (auto& [name, hex] : palette.items()) ctx.colors.palette[name] = ctx.colors.Resolve(hex, "palette.json: $." + name);
        ctx.models = ReadJson(src / "models.json");
        ctx.furniture = ReadJson(src / "furniture.json");
        const Json washrooms = ReadJson(src / "washrooms.json");
        Json previews = Json::array();
        for (size_t c = 0; c < washrooms.size(); ++c) {
            Washroom w{static_cast<int>(c), washrooms[c], washrooms[c].at("floor").get<double>()};
            Write(ctx, "3D_Levels/Stages/" + std::to_string(c) + ".json", Stage(ctx, w));
            // The order is washroom, collection, variant, and previews.json keeps it. If washroom
            // 0 has 4 collections, variant 2 of washroom 1's first collection is entry 4 * 3 + 2 =
            // 14.
            for (size_t j = 0; j < washrooms[c].at("furniture").size(); ++j)
                for (int v = 0; v < 3; ++v)
                    previews.push_back("3D_Levels/" + std::to_string(c) + "/" + std::to_string(j) + "/" + std::to_string(v));
        }
        Json icons = Json::array();
        // Icons come from the first washroom's tools alone, so washrooms.json must hold at least
        // one entry, and a model used only in a later washroom gets no icon.
        for (const Json& t : washrooms[0].at("tools")) icons.push_back(MeshPath(t.at("model").get<std::string>()));
        Write(ctx, "3D_Levels/previews.json", {{"sprites", previews}, {"icons", icons}});
        std::printf("wr_models: %zu previews, %d triangles in all meshes\n", previews.size(), ctx.triangles);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
