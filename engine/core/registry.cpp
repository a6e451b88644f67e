/*
 * Keeps the tables that describe component types, records and enumerations, and the helpers that
 * turn JSON into checked field values. Declarations fill the tables through Slot, RecordTable and
 * EnumTable; lookups then climb from a type through its base pointers. The readers take a
 * LoadContext whose path tells where a value stands: Fail throws with that path, Warn notes it and
 * goes on. References to objects are queued as fixups, because they are resolved by path later.
 */
#include "engine/core/registry.h"

#include <map>
#include <sstream>

#include "engine/core/log.h"

namespace eng {

namespace {
// Each TypeInfo is held by unique_ptr so its address stays fixed when the map grows; order and the
// base pointers depend on that. The vector also gives a stable order of creation, which the
// unordered map lacks.
struct Tables {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> types;
    std::vector<TypeInfo*> order;
    std::unordered_map<std::type_index, RecordInfo> records;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums;
};
Tables& T() {
    // Built on first use, so static initializers in any file can declare types whatever order they
    // run in.
    static Tables t;
    return t;
}
}  // namespace

// The name counts only when the entry is created. A type first met as someone's base gets an entry
// with an empty name; its own Declare later fills that same entry, so base pointers taken earlier
// stay valid.
TypeInfo& Registry::Slot(std::type_index type, const std::string& name) {
    auto& t = T();
    auto it = t.types.find(type);
    if (it == t.types.end()) {
        auto info = std::make_unique<TypeInfo>();
        info->type = type;
        info->name = name;
        TypeInfo* raw = info.get();
        t.types.emplace(type, std::move(info));
        t.order.push_back(raw);
        return *raw;
    }
    return *it->second;
}

const TypeInfo* Registry::Find(std::string_view name) {
    // If two types share a name, the one created first is found.
    for (auto* i : T().order)
        if (i->name == name) return i;
    return nullptr;
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto it = T().types.find(type);
    return it == T().types.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::All() {
    std::vector<const TypeInfo*> out;
    for (auto* i : T().order)
        if (!i->name.empty()) out.push_back(i);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // The search starts at the type itself, so a field declared again in a derived type hides the
    // one in its base. FindMethod does the same.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    // Inserting at the front turns the climb round: for C derived from B derived from A, the
    // fields come out as A's, B's, C's.
    for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
    std::vector<const FieldInfo*> out;
    for (auto* t : chain)
        for (auto& f : t->fields) out.push_back(&f);
    return out;
}

// Creates an empty record when the type has none; FindRecord only looks and returns null.
RecordInfo& RecordTable(std::type_index t) { return T().records[t]; }

const RecordInfo* FindRecord(std::type_index t) {
    auto it = T().records.find(t);
    return it == T().records.end() ? nullptr : &it->second;
}

std::vector<std::pair<std::string, int>>& EnumTable(std::type_index t) { return T().enums[t]; }

bool CallMethod(Component& c, std::string_view method, const Arg& arg) {
    const TypeInfo* t = c.Type();
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    if (!m) return false;
    // An exception from the method passes through to the caller; false means only that no method
    // was found.
    m->call(c, arg);
    return true;
}

// ---- field codec helpers ----

std::string LoadContext::JsonPath() const {
    std::string s = "$";
    for (auto& p : path) {
        // Index parts bring their own bracket and take no dot: items, [2], name becomes
        // $.items[2].name.
        if (!p.empty() && p[0] == '[') s += p;
        else s += "." + p;
    }
    return s;
}

void LoadContext::Fail(const std::string& message) const {
    throw LoadError(file + ": " + JsonPath() + ": " + message);
}

void LoadContext::Warn(const std::string& message) { warnings.push_back(JsonPath() + ": " + message); }

namespace detail {

float ReadNumber(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    double d = j.get<double>();
    // Checked as a double, before narrowing: 1e39 is a fine double but does not fit a float.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        ctx.Fail("expected a finite number");
    return static_cast<float>(d);
}

long long ReadInteger(const Json& j, LoadContext& ctx, long long lo, long long hi) {
    if (!j.is_number()) ctx.Fail("expected a whole number");
    long long v;
    // A float without a fraction counts as whole: 3.0 is read as 3, while 3.5 fails.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d) || std::floor(d) != d) ctx.Fail("expected a whole number");
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) ctx.Fail("number out of range");
        v = static_cast<long long>(d);
    } else if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        // Compared while still unsigned, since 18446744073709551615 cast to long long would become
        // -1 and could pass the final check.
        if (u > static_cast<unsigned long long>(hi)) ctx.Fail("number out of range");
        v = static_cast<long long>(u);
    } else {
        v = j.get<long long>();
    }
    if (v < lo || v > hi) ctx.Fail("number out of range");
    return v;
}

std::string ReadString(const Json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a string");
    return j.get<std::string>();
}

void ReadFloats(const Json& j, LoadContext& ctx, float* out, size_t minN, size_t maxN) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) {
        ctx.Fail(minN == maxN ? "expected an array of " + std::to_string(minN) + " numbers"
                              : "expected an array of " + std::to_string(minN) + " to " + std::to_string(maxN) +
                                    " numbers");
    }
    // out needs room for maxN values. Elements that the array leaves out keep what the caller put
    // there.
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.PushIndex(i);
        out[i] = ReadNumber(j[i], ctx);
        ctx.PopPath();
    }
}

Color ReadColor(const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        // Alpha starts at 255, so the six-digit form is opaque: "#FF8000" gives 255, 128, 0, 255.
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < s.size() / 2; ++i) {
            try {
                size_t used = 0;
                v[i] = static_cast<unsigned>(std::stoul(s.substr(i * 2, 2), &used, 16));
                // stoul stops quietly at a bad character: "1G" yields 1 with one character used.
                // The throw sends that case through the same message as text with no digits.
                if (used != 2) throw std::invalid_argument("hex");
            } catch (...) {
                ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            }
        }
        return {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    }
    // The preset alpha of 1 stands when the array has only three numbers.
    float f[4] = {1, 1, 1, 1};
    ReadFloats(j, ctx, f, 3, 4);
    return {f[0], f[1], f[2], f[3]};
}

void ReadObjectRef(const Json& j, LoadContext& ctx, std::function<void(GameObject*)> assign, const std::string&) {
    // For null or an empty string assign is not called, so the field keeps the value it had.
    if (j.is_null()) return;
    std::string p = ReadString(j, ctx);
    if (p.empty()) return;
    // The path is stored as text now, because ctx.path will have moved on by the time the fixup
    // runs. The context itself is held by pointer and must outlive its fixups.
    std::string where = ctx.JsonPath();
    LoadContext* c = &ctx;
    ctx.fixups.push_back([c, p, where, assign = std::move(assign)] {
        GameObject* go = c->resolveObject ? c->resolveObject(p) : nullptr;
        if (!go) c->warnings.push_back(where + ": no object at \"" + p + "\"");
        // Also called with null when nothing was found, so a failed lookup clears the field as
        // well as leaving a warning.
        assign(go);
    });
}

}  // namespace detail

}  // namespace eng
