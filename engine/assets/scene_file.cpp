/*
 * Builds object trees from parsed JSON with a stack of pending entries instead of recursion, so a
 * caller can pause between objects. Queueing first counts the tree, for the limits and the
 * progress; each BuildNext() then takes an entry, expands its repeat or makes its object, attaches
 * it, applies its keys and stacks its children. All steps share one LoadContext with the current
 * JSON path, the warnings and the reference fix-ups. Stacked work holds plain pointers to JSON
 * entries and parent objects, so both must stay alive until the work is done. Finish() comes last,
 * since it runs the fix-ups and hands over the warnings.
 */
#include "engine/assets/scene_file.h"

#include <algorithm>
#include <unordered_set>

#include "engine/assets/prefab.h"
#include "engine/core/asset.h"
#include "engine/core/world.h"

namespace eng {

Json ParseContentJson(const std::string& file, std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // The library's message starts with its own code in brackets; the rest names line and column.
        std::string what = e.what();
        // A message "[x] bad" has its bracket closed at 2, so 4 characters go and "bad" is left. A
        // message of another form is kept whole.
        if (size_t close = what.find("] "); !what.empty() && what[0] == '[' && close != std::string::npos)
            what.erase(0, close + 2);
        throw LoadError(file + ": not valid JSON: " + what);
    }
}

namespace {

const std::vector<std::string_view> kObjectKeys = {"name",   "tag",      "layer",     "active",   "position",
                                                   "rotation", "scale",  "rect",      "components", "children",
                                                   "prefab", "overrides", "repeat"};

// Looked up once and then kept. The result is used without a check, so Transform must be
// registered before the first call.
const TypeInfo& TransformType() {
    static const TypeInfo* t = Registry::Find(std::type_index(typeid(Transform)));
    return *t;
}

// Reads v at key `key` of `obj` with the path pushed, when the key is there.
template <class F>
void AtKey(LoadContext& ctx, const Json& obj, const char* key, F&& read) {
    // A key that is absent changes nothing, so the object keeps its default or, in a prefab copy,
    // the template's value.
    auto it = obj.find(key);
    if (it == obj.end()) return;
    ctx.PushPath(key);
    read(*it);
    ctx.PopPath();
}

Vec3 ReadVec3(const Json& j, LoadContext& ctx, float defaultZ) {
    // The third number may be left out, and z then stays at defaultZ: [2, 3] read as a position
    // has z 0, read as a scale z 1.
    float f[3] = {0, 0, defaultZ};
    detail::ReadFloats(j, ctx, f, 2, 3);
    return {f[0], f[1], f[2]};
}

Vec2 ReadVec2(const Json& j, LoadContext& ctx) {
    Vec2 v;
    // Both numbers are written through &v.x, so y must directly follow x in Vec2.
    detail::ReadFloats(j, ctx, &v.x, 2, 2);
    return v;
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would be found at the same place without end.
void ReplaceAll(std::string& s, std::string_view from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

struct Repeat {
    int count = 1;
    Vec3 step{};
};

// Takes either a bare count, which leaves the step at zero and so puts all copies in one place, or
// an object whose "count" is required and whose "step" is optional.
Repeat ReadRepeat(const Json& j, LoadContext& ctx) {
    Repeat r;
    const char* kindMessage = "expected a count, or an object with \"count\" and \"step\"";
    if (j.is_number()) {
        r.count = static_cast<int>(detail::ReadInteger(j, ctx, 1, kMaxRepeat));
    } else if (j.is_object()) {
        auto c = j.find("count");
        if (c == j.end()) ctx.Fail(kindMessage);
        ctx.PushPath("count");
        r.count = static_cast<int>(detail::ReadInteger(*c, ctx, 1, kMaxRepeat));
        ctx.PopPath();
        AtKey(ctx, j, "step", [&](const Json& s) { r.step = ReadVec3(s, ctx, 0); });
        for (auto& [k, v] : j.items())
            if (k != "count" && k != "step") ctx.Warn("unknown key \"" + k + "\" of a repeat");
    } else {
        ctx.Fail(kindMessage);
    }
    return r;
}

}  // namespace

ObjectTreeReader::ObjectTreeReader(std::string file, std::function<void(std::unique_ptr<GameObject>)> addRoot,
                                   std::function<GameObject*(const std::string&)> resolve)
    : m_addRoot(std::move(addRoot)) {
    m_ctx.file = std::move(file);
    m_ctx.resolveObject = std::move(resolve);
}

// Counts the objects an entry describes, a prefab entry as one plus its listed children. An entry
// with two plain children and a repeat of 3 gives (1 + 2) * 3 = 9. With withRepeat false the
// entry's own repeat is left out, giving 3, while repeats among its children still count. An entry
// that is not an object counts as one, and Build() reports it when its turn comes.
long long ObjectTreeReader::CountTree(const Json& entry, int depth, bool withRepeat) {
    if (depth > kMaxObjectDepth) m_ctx.Fail("objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (!entry.is_object()) return 1;
    long long n = 1;
    if (auto ch = entry.find("children"); ch != entry.end() && ch->is_array())
        for (auto& c : *ch) {
            n += CountTree(c, depth + 1, true);
            // Stopping here also keeps the product below small: each child's count is at most
            // 100000, so n is at most 200000 before a repeat multiplies it by up to 1000.
            if (n > kMaxObjectsPerFile) break;
        }
    if (withRepeat) {
        if (auto r = entry.find("repeat"); r != entry.end()) {
            // A count of the wrong kind or out of range raises no error here; it is left as one or
            // clamped, and ReadRepeat() judges it when the entry is built.
            const Json* c = r->is_object() && r->contains("count") ? &(*r)["count"] : &*r;
            if (c->is_number_integer() || c->is_number_unsigned())
                n *= std::clamp<long long>(c->get<long long>(), 1, kMaxRepeat);
        }
    }
    if (n > kMaxObjectsPerFile) m_ctx.Fail("the file describes more than " + std::to_string(kMaxObjectsPerFile) + " objects");
    return n;
}

void ObjectTreeReader::Queue(const Json& entry, std::vector<std::string> path) {
    m_ctx.path = path;
    // The cast fits, as CountTree() throws above the file limit. The total is checked after each
    // entry, so limits hold over the whole array and not just for one entry.
    m_total += static_cast<int>(CountTree(entry, 1, true));
    if (m_total > kMaxObjectsPerFile) m_ctx.Fail("the file describes more than " + std::to_string(kMaxObjectsPerFile) + " objects");
    m_work.push_back({&entry, nullptr, std::move(path), -1});
}

void ObjectTreeReader::QueueArray(const Json& objects, const std::string& jsonPath) {
    m_ctx.path = {jsonPath};
    if (!objects.is_array()) m_ctx.Fail("expected an array of objects");
    // Work is taken from the back, so the entries go in reversed to be built in file order.
    for (size_t i = objects.size(); i-- > 0;) Queue(objects[i], {jsonPath, "[" + std::to_string(i) + "]"});
}

void ObjectTreeReader::QueueObject(const Json& object) {
    m_ctx.path.clear();
    // The prefab loader keeps a single root, so each further copy would replace the one before it.
    if (object.is_object() && object.contains("repeat")) {
        m_ctx.PushPath("repeat");
        m_ctx.Fail("the root object of a prefab cannot repeat");
    }
    Queue(object, {});
}

void ObjectTreeReader::BuildNext() {
    // Expanding a repeat builds nothing itself, so go on until one object is made.
    const int before = m_built;
    while (!m_work.empty() && m_built == before) {
        // The work is moved out and removed before Build() runs, because Build() pushes onto the
        // same vector and could move its elements in memory. An entry whose prefab is missing also
        // raises m_built, so it ends the step as well.
        Work w = std::move(m_work.back());
        m_work.pop_back();
        Build(w);
    }
}

void ObjectTreeReader::Build(const Work& w) {
    m_ctx.path = w.path;
    const Json& e = *w.entry;
    if (!e.is_object()) m_ctx.Fail("expected an object");
    // A copy of -1 means the repeat has not been looked at yet. The expanded work carries an index
    // from 0 up, so the same entry passes this test the second time and is built.
    if (w.copy < 0) {
        if (auto r = e.find("repeat"); r != e.end()) {
            m_ctx.PushPath("repeat");
            Repeat repeat = ReadRepeat(*r, m_ctx);
            m_ctx.PopPath();
            // Pushed from the last to the first, so a count of 3 stacks 2, 1, 0 and copy 0 is
            // built first. Every copy reads the same JSON entry and later stacks children of its
            // own.
            for (int k = repeat.count; k-- > 0;) m_work.push_back({w.entry, w.parent, w.path, k});
            return;
        }
    }
    for (auto& [k, v] : e.items())
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), k) == kObjectKeys.end()) m_ctx.Warn("unknown key \"" + k + "\"");

    bool isPrefab = false;
    std::unique_ptr<GameObject> owned = CreateObject(e, isPrefab);
    if (!owned) {
        // A missing prefab leaves nothing here, nor any of the entry's own children.
        m_built += static_cast<int>(CountTree(e, 1, false));
        return;
    }
    // The plain pointer is taken before ownership moves to the parent or to addRoot; the body
    // below and the stacked children still need it.
    GameObject* go = owned.get();
    // Attached first: a rect transform's position depends on its parent's rectangle.
    if (w.parent) w.parent->AdoptChild(std::move(owned));
    else m_addRoot(std::move(owned));
    ApplyBody(*go, e, w.copy, isPrefab);
    // m_built counts entries and is measured against m_total; m_made also counts the objects
    // inside prefab copies and is measured against the file limit.
    ++m_built;
    if (++m_made > kMaxObjectsPerFile)
        m_ctx.Fail("the file makes more than " + std::to_string(kMaxObjectsPerFile) + " objects");

    // The children go on top of the work already waiting, so a whole subtree is built before its
    // next sibling: A with children a and b, followed by B, gives A, a, b, B. In a prefab entry
    // they are added to the objects the prefab brought along.
    if (auto ch = e.find("children"); ch != e.end()) {
        m_ctx.PushPath("children");
        if (!ch->is_array()) m_ctx.Fail("expected an array of objects");
        for (size_t i = ch->size(); i-- > 0;) {
            std::vector<std::string> path = w.path;
            path.push_back("children");
            path.push_back("[" + std::to_string(i) + "]");
            m_work.push_back({&(*ch)[i], go, std::move(path), -1});
        }
        m_ctx.PopPath();
    }
}

// Makes the bare object, or a detached copy of the prefab. A null result means the prefab is not
// to be had; that is a warning, and the caller skips the entry.
std::unique_ptr<GameObject> ObjectTreeReader::CreateObject(const Json& e, bool& isPrefab) {
    auto p = e.find("prefab");
    if (p == e.end()) {
        if (e.contains("overrides")) m_ctx.Warn("\"overrides\" only apply to an entry with a \"prefab\"");
        // The kind of transform is fixed when the object is made, so the mere presence of "rect"
        // decides it here, before the value is read.
        const bool rect = e.contains("rect");
        return std::make_unique<GameObject>("GameObject", rect);
    }
    isPrefab = true;
    m_ctx.PushPath("prefab");
    std::string path = detail::ReadString(*p, m_ctx);
    std::shared_ptr<Prefab> prefab = path.empty() ? nullptr : Assets::Load<Prefab>(path);
    if (!prefab) m_ctx.Warn(path.empty() ? "no prefab named" : "no prefab could be loaded from \"" + path + "\"");
    if (prefab) {
        // Counted before the copy is made, so a prefab that is too large stops the load without
        // being cloned. With 99990 objects made, a prefab of 11 gives 99990 + 10 + 1 = 100001 and
        // fails, while one of 10 just fits.
        m_made += prefab->objectCount() - 1;  // the copy's root is counted as the entry's object
        if (m_made + 1 > kMaxObjectsPerFile)
            m_ctx.Fail("the file makes more than " + std::to_string(kMaxObjectsPerFile) +
                       " objects with the objects of its prefabs");
    }
    m_ctx.PopPath();
    return prefab ? prefab->CloneDetached() : nullptr;
}

// Applies the keys in the order written here, whatever their order in the file.
void ObjectTreeReader::ApplyBody(GameObject& go, const Json& e, int copy, bool isPrefab) {
    LoadContext& ctx = m_ctx;
    AtKey(ctx, e, "name", [&](const Json& j) {
        go.name = detail::ReadString(j, ctx);
        // Copies are numbered from 1 in names: "Box {i}" becomes "Box 1" for copy 0. Entries
        // without a repeat have copy -1 and keep the text as it is, and so do the children of a
        // repeated entry.
        if (copy >= 0) ReplaceAll(go.name, "{i}", std::to_string(copy + 1));
    });
    AtKey(ctx, e, "tag", [&](const Json& j) { go.tag = detail::ReadString(j, ctx); });
    AtKey(ctx, e, "layer", [&](const Json& j) { go.layer = static_cast<int>(detail::ReadInteger(j, ctx, 0, 31)); });
    AtKey(ctx, e, "active", [&](const Json& j) {
        if (!j.is_boolean()) ctx.Fail("expected true or false");
        go.SetActive(j.get<bool>());
    });
    ReadTransform(go, e, copy);
    AtKey(ctx, e, "components", [&](const Json& j) { ReadComponents(go, j); });
    // Comes last, when the entry's own components are in place, but before its "children" are
    // built, so the paths lead only to objects the prefab itself brought.
    if (isPrefab) AtKey(ctx, e, "overrides", [&](const Json& j) { ReadOverrides(go, j); });
}

// The order matters: anchors, pivot and size first, then position, rotation and scale, then
// anchoredPosition, which wins over position, and at the end the repeat's step, which is added to
// whatever place came out.
void ObjectTreeReader::ReadTransform(GameObject& go, const Json& e, int copy) {
    LoadContext& ctx = m_ctx;
    Transform& t = go.transform();
    RectTransform* rt = go.rectTransform();
    auto rect = e.find("rect");
    if (rect != e.end()) {
        ctx.PushPath("rect");
        if (rt) ReadRect(*rt, *rect);
        else ctx.Warn("ignored: this prefab's root has a plain transform, not a rect transform");
        ctx.PopPath();
    }
    AtKey(ctx, e, "position", [&](const Json& j) { t.SetLocalPosition(ReadVec3(j, ctx, 0)); });
    AtKey(ctx, e, "rotation", [&](const Json& j) {
        if (j.is_number()) {
            t.SetLocalEulerAngles({0, 0, detail::ReadNumber(j, ctx)});
        } else if (j.is_array()) {
            float f[3];
            detail::ReadFloats(j, ctx, f, 3, 3);
            t.SetLocalEulerAngles({f[0], f[1], f[2]});
        } else {
            ctx.Fail("expected a number (degrees about z) or an array of 3 numbers");
        }
    });
    AtKey(ctx, e, "scale", [&](const Json& j) {
        if (j.is_number()) {
            float s = detail::ReadNumber(j, ctx);
            t.SetLocalScale({s, s, s});
        } else {
            t.SetLocalScale(ReadVec3(j, ctx, 1));
        }
    });
    if (rt && rect != e.end() && rect->is_object()) {
        ctx.PushPath("rect");
        AtKey(ctx, *rect, "anchoredPosition", [&](const Json& j) {
            // With only two numbers given, z stays as it is now, so a z set by "position"
            // survives.
            Vec3 p = ReadVec3(j, ctx, rt->anchoredPosition3D().z);
            rt->SetAnchoredPosition3D(p);
        });
        ctx.PopPath();
    }
    // Copy 0 stays where the entry puts it and the others move on by whole steps: position [1, 0]
    // with step [2, 0] puts three copies at x 1, 3 and 5. A rect transform is moved by its
    // anchored position instead.
    if (copy > 0) {
        auto r = e.find("repeat");
        if (r != e.end() && r->is_object() && r->contains("step")) {
            ctx.PushPath("repeat");
            ctx.PushPath("step");
            Vec3 step = ReadVec3((*r)["step"], ctx, 0) * static_cast<float>(copy);
            ctx.PopPath();
            ctx.PopPath();
            if (rt) rt->SetAnchoredPosition3D(rt->anchoredPosition3D() + step);
            else t.SetLocalPosition(t.localPosition() + step);
        }
    }
}

void ObjectTreeReader::ReadRect(RectTransform& rt, const Json& rect) {
    LoadContext& ctx = m_ctx;
    if (!rect.is_object()) ctx.Fail("expected an object with anchorMin, anchorMax, pivot, size and anchoredPosition");
    AtKey(ctx, rect, "anchorMin", [&](const Json& j) { rt.SetAnchorMin(ReadVec2(j, ctx)); });
    AtKey(ctx, rect, "anchorMax", [&](const Json& j) { rt.SetAnchorMax(ReadVec2(j, ctx)); });
    AtKey(ctx, rect, "pivot", [&](const Json& j) { rt.SetPivot(ReadVec2(j, ctx)); });
    AtKey(ctx, rect, "size", [&](const Json& j) { rt.SetSizeDelta(ReadVec2(j, ctx)); });
    // anchoredPosition is applied after "position", which it overrides.
    for (auto& [k, v] : rect.items())
        if (k != "anchorMin" && k != "anchorMax" && k != "pivot" && k != "size" && k != "anchoredPosition")
            ctx.Warn("unknown key \"" + k + "\" of a rect");
}

// Each entry adds a new component, on a prefab copy too; changing one that the prefab already has
// is the work of "overrides". An entry whose type is unknown or not allowed is skipped with a
// warning, and the rest of the list is still read.
void ObjectTreeReader::ReadComponents(GameObject& go, const Json& list) {
    LoadContext& ctx = m_ctx;
    if (!list.is_array()) ctx.Fail("expected an array of components");
    for (size_t i = 0; i < list.size(); ++i) {
        ctx.PushIndex(i);
        const Json& c = list[i];
        if (!c.is_object()) ctx.Fail("expected an object with a \"type\"");
        auto typeIt = c.find("type");
        if (typeIt == c.end()) ctx.Fail("a component needs a \"type\"");
        ctx.PushPath("type");
        std::string typeName = detail::ReadString(*typeIt, ctx);
        ctx.PopPath();
        const TypeInfo* type = Registry::Find(typeName);
        if (!type) {
            ctx.Warn("unknown component type \"" + typeName + "\"");
        } else if (type->IsA(TransformType())) {
            ctx.Warn(typeName + " is set by the object's position, rotation, scale and rect, not as a component");
        } else if (!type->create) {
            ctx.Warn("component type \"" + typeName + "\" cannot be created on its own");
        } else {
            std::unique_ptr<Component> made = type->create();
            Component& comp = *made;
            // The fields are read while the component still stands alone, so the object receives
            // it with its values set, and a read that throws adds nothing.
            ReadFields(comp, *type, c, true);
            go.AddComponent(std::move(made));
        }
        ctx.PopPath();
    }
}

// allowType is true for entries of a "components" list, where "type" names the component and is
// not a field. In overrides the type is the key outside, so "type" is looked up like any other
// field there.
void ObjectTreeReader::ReadFields(Component& comp, const TypeInfo& type, const Json& fields, bool allowType) {
    LoadContext& ctx = m_ctx;
    for (auto& [key, value] : fields.items()) {
        if (allowType && key == "type") continue;
        // Handled before the field lookup, so a registered field named "enabled" would not be
        // reached.
        if (key == "enabled") {
            ctx.PushPath(key);
            if (!value.is_boolean()) ctx.Fail("expected true or false");
            comp.SetEnabled(value.get<bool>());
            ctx.PopPath();
            continue;
        }
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            ctx.PushPath(key);
            ctx.Warn("unknown field \"" + key + "\" of " + type.name);
            ctx.PopPath();
            continue;
        }
        f->read(comp, value, ctx);
    }
}

// Reads three levels: child path, component type, fields. {"Lid": {"T": {"a": 1}}} sets field a on
// the T of the child "Lid". A path or component that is not found is a warning, and the other
// overrides still apply.
void ObjectTreeReader::ReadOverrides(GameObject& root, const Json& overrides) {
    LoadContext& ctx = m_ctx;
    if (!overrides.is_object())
        ctx.Fail("expected an object of child paths (\"\" for the prefab's root) to component types to fields");
    for (auto& [childPath, byType] : overrides.items()) {
        ctx.PushPath("[\"" + childPath + "\"]");
        if (!byType.is_object()) ctx.Fail("expected an object of component types to fields");
        GameObject* target = childPath.empty() ? &root : root.Find(childPath);
        if (!target) {
            ctx.Warn("the prefab has no object \"" + childPath + "\"");
            ctx.PopPath();
            continue;
        }
        for (auto& [typeName, fields] : byType.items()) {
            ctx.PushPath(typeName);
            if (!fields.is_object()) ctx.Fail("expected an object of fields");
            const TypeInfo* type = Registry::Find(typeName);
            // The first component that is of the named type or derives from it is taken. Its
            // fields are then looked up in its own type, so an override that names a base type can
            // also set fields of the derived one. Transforms are passed over, as they are set by
            // the entry's position, rotation, scale and rect.
            Component* comp = nullptr;
            if (type)
                for (auto& c : target->components())
                    if (const TypeInfo* ct = c->Type(); ct && ct->IsA(*type) && !ct->IsA(TransformType())) {
                        comp = c.get();
                        break;
                    }
            if (!type) ctx.Warn("unknown component type \"" + typeName + "\"");
            else if (!comp) ctx.Warn(target->Path() + " has no " + typeName + " to override");
            else ReadFields(*comp, *comp->Type(), fields, false);
            ctx.PopPath();
        }
        ctx.PopPath();
    }
}

std::vector<std::string> ObjectTreeReader::Finish() {
    // Fix-ups may add warnings while they run, so they are taken out first.
    auto fixups = std::move(m_ctx.fixups);
    m_ctx.fixups.clear();
    // The fix-ups look objects up through the resolve function given to the constructor, so the
    // built tree must still be alive at this point.
    for (auto& f : fixups) f();
    // The copies of a repeated entry would each say the same; every line is given once.
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (auto& w : m_ctx.warnings) {
        std::string line = m_ctx.file + ": " + w;
        // Copies of a repeat share one JSON path without a copy number, which is why their lines
        // come out equal. The first of them keeps its place, so the warnings stay in the order
        // they arose.
        if (seen.insert(line).second) out.push_back(std::move(line));
    }
    m_ctx.warnings.clear();
    return out;
}

}  // namespace eng
