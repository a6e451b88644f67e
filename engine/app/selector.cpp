/*
 * Turns a selector string into one object of the running scenes, and an object into a screen
 * point. ResolveSelector picks the head by its first character: '@' walks names from a scene root,
 * '!' asks the UI bridge for a bound control, and anything else is taken as a component type name.
 * The head leaves its find in a Cursor and the unread text as a tail, which FollowTail then walks
 * step by step. A failure in either stage comes back as error text with a null object.
 */
#include "engine/app/selector.h"

#include <cctype>
#include <charconv>

#include "engine/app/ui_bridge.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace eng {

namespace {

// Takes only a whole, non-negative number: empty text, "2x" and a value too large for an int all
// give false. `out` may have been written even then, so use it only after true.
bool ParseIndex(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

// Every component of running scenes in scene order (active scene first, then kept objects),
// existing ones whether active or not.
template <class Fn>
void ForEachComponent(Fn&& fn) {
    std::vector<Component*> all;
    for (Scene* s : World::RunningScenes())
        for (auto& r : s->roots()) r->GetComponentsInChildren<Component>(all, true);
    // `fn` returns false to end the walk. Components waiting to be destroyed are passed over, so
    // they take no number in a "#k" count.
    for (Component* c : all)
        if (!c->IsDestroyPending() && !fn(c)) return;
}

// An optional "#k" at `end`; moves `end` past it.
bool ParseHashIndex(std::string_view s, size_t& end, int& k) {
    // Without a '#', `k` keeps the caller's value. For "Door#2.target" with `end` at 4, the digits
    // stop at 6, so `k` becomes 2 and `end` 6, where the tail starts.
    if (end >= s.size() || s[end] != '#') return true;
    size_t kend = end + 1;
    while (kend < s.size() && std::isdigit(static_cast<unsigned char>(s[kend]))) ++kend;
    if (!ParseIndex(s.substr(end + 1, kend - end - 1), k)) return false;
    end = kend;
    return true;
}

// Where the walk stands. `component` is set only when the last step named a component, and
// `object` is then the one it belongs to.
struct Cursor {
    GameObject* object = nullptr;
    Component* component = nullptr;
};

// Splits the tail after the head into its steps: ".Field", ".Field[i]", "/k".
bool FollowTail(std::string_view tail, Cursor& cur, std::string& error) {
    while (!tail.empty()) {
        if (!cur.object) {
            error = "nothing to follow";
            return false;
        }
        char op = tail[0];
        tail.remove_prefix(1);
        // A step runs to the next '.' or '/': "/1.slots[2]" is read as "1" with op '/', then
        // "slots[2]" with op '.'.
        size_t end = 0;
        while (end < tail.size() && tail[end] != '.' && tail[end] != '/') ++end;
        std::string_view part = tail.substr(0, end);
        tail.remove_prefix(end);
        if (op == '/') {
            int k = 0;
            if (!ParseIndex(part, k)) {
                error = "\"/" + std::string(part) + "\" is not a child index";
                return false;
            }
            GameObject* c = cur.object->child(k);
            if (!c) {
                error = cur.object->Path() + " has no child " + std::to_string(k);
                return false;
            }
            cur = {c, nullptr};
            continue;
        }
        // A field, maybe with an index.
        int index = -1;
        std::string field(part);
        if (size_t br = field.find('['); br != std::string::npos) {
            // For "slots[2]" `br` is 5 and the size 8, so one character is parsed and the index is
            // 2. Testing for the closing ']' first keeps that length from going below zero.
            if (field.back() != ']' || !ParseIndex(std::string_view(field).substr(br + 1, field.size() - br - 2), index)) {
                error = "bad index in \"" + field + "\"";
                return false;
            }
            field = field.substr(0, br);
        }
        Component* owner = nullptr;
        const FieldInfo* fi = nullptr;
        // A field counts only if it holds references, so a plain field of the same name on one
        // component does not end the search.
        auto tryComp = [&](Component* c) {
            const TypeInfo* t = c->Type();
            const FieldInfo* f = t ? t->FindField(field) : nullptr;
            if (f && f->holdsReferences) {
                owner = c;
                fi = f;
                return true;
            }
            return false;
        };
        if (cur.component) tryComp(cur.component);
        if (!fi)
            for (auto& c : cur.object->components())
                if (tryComp(c.get())) break;
        if (!fi) {
            error = cur.object->Path() + " has no reference field \"" + field + "\"";
            return false;
        }
        std::vector<Object*> refs;
        fi->refs(*owner, refs);
        // No index means the first element, so single references and lists are read alike; an
        // index past the end and a null element share one error.
        size_t i = index < 0 ? 0 : static_cast<size_t>(index);
        if (i >= refs.size() || !refs[i]) {
            error = "field \"" + std::string(part) + "\" of " + cur.object->Path() + " is empty";
            return false;
        }
        if (auto* go = dynamic_cast<GameObject*>(refs[i])) cur = {go, nullptr};
        else if (auto* c = dynamic_cast<Component*>(refs[i])) cur = {&c->gameObject(), c};
        else {
            error = "field \"" + field + "\" refers to nothing in a scene";
            return false;
        }
    }
    return true;
}

GameObject* FindPath(std::string_view path) {
    for (Scene* s : World::RunningScenes()) {
        std::string_view rest = path;
        size_t slash = rest.find('/');
        std::string_view first = rest.substr(0, slash);
        for (auto& r : s->roots()) {
            if (r->name != first) continue;
            GameObject* cur = r.get();
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            while (cur && !rest.empty()) {
                size_t sl = rest.find('/');
                std::string_view seg = rest.substr(0, sl);
                rest = sl == std::string_view::npos ? std::string_view{} : rest.substr(sl + 1);
                GameObject* next = nullptr;
                for (auto& c : cur->children())
                    if (c->name == seg) {
                        next = c.get();
                        break;
                    }
                int k = 0;
                // A child's name wins over its position: a child called "1" is taken before the
                // child at index 1.
                if (!next && ParseIndex(seg, k)) next = cur->child(k);
                cur = next;
            }
            if (cur) return cur;
        }
    }
    return nullptr;
}

}  // namespace

SelectorResult ResolveSelector(const std::string& selector) {
    SelectorResult r;
    if (selector.empty()) {
        r.error = "empty selector";
        return r;
    }
    Cursor cur;
    std::string_view s = selector;
    std::string_view tail;
    if (s[0] == '@') {
        // The path runs to the first '.' that starts a field.
        size_t dot = s.find('.', 1);
        std::string_view path = s.substr(1, dot == std::string_view::npos ? std::string_view::npos : dot - 1);
        tail = dot == std::string_view::npos ? std::string_view{} : s.substr(dot);
        cur.object = FindPath(path);
        if (!cur.object) {
            r.error = "no object at " + std::string(path);
            return r;
        }
    } else if (s[0] == '!') {
        size_t end = 1;
        while (end < s.size() && s[end] != '.' && s[end] != '/' && s[end] != '#' && s[end] != '=') ++end;
        std::string method(s.substr(1, end - 1));
        std::optional<std::string> arg;
        int k = 0;
        if (end < s.size() && s[end] == '=') {
            // The argument runs to the next '#' or the end, so it may contain dots and slashes:
            // "!Open=a.b/c#1.target" gives "a.b/c", index 1 and tail ".target". After an argument,
            // a tail therefore needs a "#k" before it.
            size_t aend = s.find_first_of("#", end + 1);
            arg = std::string(s.substr(end + 1, aend == std::string_view::npos ? std::string_view::npos : aend - end - 1));
            end = aend == std::string_view::npos ? s.size() : aend;
        }
        if (!ParseHashIndex(s, end, k)) {
            r.error = "bad index in " + selector;
            return r;
        }
        tail = s.substr(end);
        cur.object = FindBoundSelectable(method, arg, k);
        if (!cur.object) {
            r.error = "no button or toggle bound to " + method + (arg ? "=" + *arg : "");
            return r;
        }
    } else {
        size_t end = 0;
        while (end < s.size() && s[end] != '.' && s[end] != '/' && s[end] != '#') ++end;
        std::string type(s.substr(0, end));
        int k = 0;
        if (!ParseHashIndex(s, end, k)) {
            r.error = "bad index in " + selector;
            return r;
        }
        tail = s.substr(end);
        const TypeInfo* ti = Registry::Find(type);
        if (!ti) {
            r.error = "no component type " + type;
            return r;
        }
        int seen = 0;
        ForEachComponent([&](Component* c) {
            const TypeInfo* t = c->Type();
            if (t && t->IsA(*ti)) {
                // Matches count from zero, so "#2" passes over two and stops at the third. With
                // too few matches `cur` stays empty, which is reported below.
                if (seen++ == k) {
                    cur = {&c->gameObject(), c};
                    return false;
                }
            }
            return true;
        });
        if (!cur.object) {
            r.error = "no " + type + (k ? " #" + std::to_string(k) : std::string()) + " in the running scenes";
            return r;
        }
    }
    // The object is handed out only once the whole tail has resolved; a found head alone leaves it
    // null.
    if (!FollowTail(tail, cur, r.error)) return r;
    r.object = cur.object;
    return r;
}

// The UI bridge is asked first, and the main camera projects the world position only when that
// gives no point. A null object, or no main camera by then, gives nothing.
std::optional<Vec2> ScreenPointOf(GameObject* go) {
    if (!go) return std::nullopt;
    if (auto p = UiScreenPoint(go)) return p;
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    Vec3 s = cam->WorldToScreenPoint(go->transform().position());
    return Vec2{s.x, s.y};
}

}  // namespace eng
