/*
 * Turns JSON values into typed C++ fields, with the FieldCodec specialization for each field type
 * picked at compile time; lists, arrays and records recurse into the codecs of what they contain.
 * Reading has two phases: plain values and assets are stored at once, while object references are
 * scheduled through the LoadContext and filled in when the tree exists. A field being read must
 * therefore stay at its address until the fixups have run. Remap later redirects references
 * through a table from old objects to new ones, and Refs lists the objects a field points to.
 */
#pragma once
// How each kind of field is read from a scene file, remapped when a subtree is cloned, and
// followed by the automation selectors. Supported: numbers, bools, strings, vectors, colours,
// enums (by name or number), object and component references (paths from the scene root),
// asset references (content paths), records, and arrays and lists of all of these.
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/trace.h"

namespace eng {

class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State of one load of a scene or prefab file.
struct LoadContext {
    std::string file;
    // The place in the file being read, as a stack of field names and index pieces. Each push
    // needs its own pop; an exception thrown between them skips the pop and leaves the stack as it
    // stood at the failing value.
    std::vector<std::string> path;
    // Resolves "A/B/C" (a path from the root of what is being loaded) to an object.
    std::function<GameObject*(const std::string&)> resolveObject;
    // Run once the whole tree exists (references are resolved then).
    std::vector<std::function<void()>> fixups;
    std::vector<std::string> warnings;

    void PushPath(const std::string& p) { path.push_back(p); }
    // Index 2 is stored as "[2]", which tells it apart from a field name.
    void PushIndex(size_t i) { path.push_back("[" + std::to_string(i) + "]"); }
    void PopPath() { path.pop_back(); }
    std::string JsonPath() const;
    [[noreturn]] void Fail(const std::string& message) const;
    void Warn(const std::string& message);
};

using RemapTable = std::unordered_map<const Object*, Object*>;

// Takes the exact type first, then converts between int and float, and otherwise returns a default
// value without any error. An int 3 asked for as float gives 3.0, a float 2.9 asked for as int
// gives 2, and a string asked for as int gives 0.
template <class T>
T ArgAs(const Arg& a) {
    if (auto* v = std::get_if<T>(&a)) return *v;
    if constexpr (std::is_same_v<T, float>) {
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    } else if constexpr (std::is_same_v<T, int>) {
        if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
    }
    return T{};
}

// Records: plain structs described field by field.
struct RecordField {
    std::string name;
    // The record's type is erased here: the pointer must be to the same struct type the field was
    // registered for, as the functions cast it back unchecked.
    std::function<void(void*, const Json&, LoadContext&)> read;
    std::function<void(void*, const RemapTable&)> remap;
};
struct RecordInfo {
    std::string name;
    std::vector<RecordField> fields;
};
RecordInfo& RecordTable(std::type_index t);
const RecordInfo* FindRecord(std::type_index t);
std::vector<std::pair<std::string, int>>& EnumTable(std::type_index t);

// Declared without a body, so a field type that no specialization below accepts, such as a raw
// pointer, fails to compile instead of failing during a load.
template <class T, class = void>
struct FieldCodec;

template <class T>
class RecordBuilder {
public:
    // Keeps a reference, so the RecordInfo must outlive the builder. The stored functions capture
    // the name and member pointer but not the builder, which may be a temporary.
    explicit RecordBuilder(RecordInfo& r) : m_r(r) {}
    template <class F>
    RecordBuilder& Field(const std::string& name, F T::*member) {
        m_r.fields.push_back({name,
                              [member, name](void* rec, const Json& j, LoadContext& ctx) {
                                  // The name is on the path while the value is read, so a message
                                  // about a nested value can say which field it is in.
                                  ctx.PushPath(name);
                                  FieldCodec<F>::Read(j, static_cast<T*>(rec)->*member, ctx);
                                  ctx.PopPath();
                              },
                              [member](void* rec, const RemapTable& t) {
                                  FieldCodec<F>::Remap(static_cast<T*>(rec)->*member, t);
                              }});
        return *this;
    }

private:
    RecordInfo& m_r;
};

namespace detail {
float ReadNumber(const Json& j, LoadContext& ctx);
long long ReadInteger(const Json& j, LoadContext& ctx, long long lo, long long hi);
std::string ReadString(const Json& j, LoadContext& ctx);
void ReadFloats(const Json& j, LoadContext& ctx, float* out, size_t minN, size_t maxN);
Color ReadColor(const Json& j, LoadContext& ctx);
// Schedules `assign` with the object named by j (a path string, or null for none).
void ReadObjectRef(const Json& j, LoadContext& ctx, std::function<void(GameObject*)> assign,
                   const std::string& wanted);
}  // namespace detail

// Defaults for types that hold no object references: remapping does nothing and no references are
// listed. A codec whose type can hold them does not inherit this and supplies all three members
// itself.
struct CodecBase {
    static constexpr bool kHoldsReferences = false;
    template <class T>
    static void Remap(T&, const RemapTable&) {}
    template <class T>
    static void Refs(const T&, std::vector<Object*>&) {}
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> : CodecBase {
    static std::string Name() { return std::is_floating_point_v<T> ? "number" : "integer"; }
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if constexpr (std::is_floating_point_v<T>) {
            v = static_cast<T>(detail::ReadNumber(j, ctx));
        } else {
            // The top of a 64-bit unsigned type does not fit the reader's bound, which would turn
            // into -1 and refuse every value; such fields read up to the largest signed value.
            constexpr auto top = static_cast<unsigned long long>(std::numeric_limits<T>::max());
            constexpr auto hi = top > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                                    ? std::numeric_limits<long long>::max()
                                    : static_cast<long long>(top);
            // The limits of T bound the reader, so the cast cannot wrap. An unsigned 8-bit field
            // passes 0 and 255, which puts both -1 and 256 outside the range.
            v = static_cast<T>(detail::ReadInteger(j, ctx, static_cast<long long>(std::numeric_limits<T>::min()), hi));
        }
    }
};

template <>
struct FieldCodec<bool> : CodecBase {
    static std::string Name() { return "bool"; }
    static void Read(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.Fail("expected true or false");
        v = j.get<bool>();
    }
};

template <>
struct FieldCodec<std::string> : CodecBase {
    static std::string Name() { return "string"; }
    static void Read(const Json& j, std::string& v, LoadContext& ctx) { v = detail::ReadString(j, ctx); }
};

template <>
struct FieldCodec<Vec2> : CodecBase {
    static std::string Name() { return "vector2"; }
    // Writes through the address of x as an array of two floats, so x and y must stay adjacent
    // floats in Vec2.
    static void Read(const Json& j, Vec2& v, LoadContext& ctx) { detail::ReadFloats(j, ctx, &v.x, 2, 2); }
};

template <>
struct FieldCodec<Vec3> : CodecBase {
    static std::string Name() { return "vector3"; }
    static void Read(const Json& j, Vec3& v, LoadContext& ctx) {
        // Two numbers are enough, and the zeroed array then supplies z: [4, 5] becomes (4, 5, 0).
        float f[3] = {0, 0, 0};
        detail::ReadFloats(j, ctx, f, 2, 3);
        v = {f[0], f[1], f[2]};
    }
};

template <>
struct FieldCodec<Color> : CodecBase {
    static std::string Name() { return "colour"; }
    static void Read(const Json& j, Color& v, LoadContext& ctx) { v = detail::ReadColor(j, ctx); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : CodecBase {
    static std::string Name() { return "enum"; }
    static void Read(const Json& j, E& v, LoadContext& ctx) {
        if (j.is_string()) {
            auto s = j.get<std::string>();
            // Names must match exactly, including case, and the first matching entry wins. Fail
            // does not return, so an unknown name cannot fall through to the number branch.
            for (auto& [n, val] : EnumTable(std::type_index(typeid(E))))
                if (n == s) {
                    v = static_cast<E>(val);
                    return;
                }
            ctx.Fail("unknown name \"" + s + "\"");
        }
        // A number is checked against the range of int but not against the enum's table, so a
        // value with no registered name is accepted.
        v = static_cast<E>(detail::ReadInteger(j, ctx, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
};

template <class T>
struct FieldCodec<Handle<T>> {
    static constexpr bool kHoldsReferences = true;
    static std::string Name() { return std::is_same_v<T, GameObject> ? "object" : "component"; }
    static void Read(const Json& j, Handle<T>& h, LoadContext& ctx) {
        // Cleared first, so a reference that is null leaves an empty handle and not the field's
        // previous target.
        h = Handle<T>();
        // The scheduled function writes through this pointer after Read has returned. The field
        // must not move or be destroyed before then, and the context, captured by reference, must
        // live as long.
        Handle<T>* dst = &h;
        std::string wanted = std::is_same_v<T, GameObject> ? "" : typeid(T).name();
        // The path is copied as text now because the context's own path will have moved on by the
        // time the function runs.
        detail::ReadObjectRef(j, ctx, [dst, &ctx, path = ctx.JsonPath()](GameObject* go) {
            if (!go) return;
            if constexpr (std::is_same_v<T, GameObject>) {
                *dst = Handle<T>(go);
            } else {
                // An object without the needed component gives a warning and an empty handle, and
                // the load goes on.
                T* c = go->GetComponent<T>();
                if (!c) ctx.warnings.push_back(path + ": " + go->Path() + " has no component of the type this field needs");
                *dst = Handle<T>(c);
            }
        }, wanted);
    }
    // A target missing from the table is left alone, so a reference from a cloned subtree to
    // something outside it still points to the same object. The cast is unchecked: a table entry
    // must map an object to one of the same type.
    static void Remap(Handle<T>& h, const RemapTable& t) {
        if (T* p = h.Get()) {
            auto it = t.find(p);
            if (it != t.end()) h = Handle<T>(static_cast<T*>(it->second));
        }
    }
    // An empty handle adds a null entry, so readers of the list must expect nulls.
    static void Refs(const Handle<T>& h, std::vector<Object*>& out) { out.push_back(h.Get()); }
};

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> : CodecBase {
    static std::string Name() { return "asset"; }
    static void Read(const Json& j, std::shared_ptr<T>& v, LoadContext& ctx) {
        // Null and an empty path both mean no asset and give no warning. A path that cannot be
        // loaded, or that loads as another kind of asset, leaves the field null with a warning.
        v.reset();
        if (j.is_null()) return;
        std::string p = detail::ReadString(j, ctx);
        if (p.empty()) return;
        v = Assets::Load<T>(p);
        if (!v) ctx.Warn("no such asset: " + p);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool kHoldsReferences = FieldCodec<T>::kHoldsReferences;
    static std::string Name() { return "list of " + FieldCodec<T>::Name(); }
    static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array");
        v.clear();
        // Sized once before any element is read: growing the list later would move its elements
        // and break the addresses that scheduled references write to. Clearing first makes each
        // element start from its default and not from an old value.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.PushIndex(i);
            FieldCodec<T>::Read(j[i], v[i], ctx);
            ctx.PopPath();
        }
    }
    static void Remap(std::vector<T>& v, const RemapTable& t) {
        for (auto& e : v) FieldCodec<T>::Remap(e, t);
    }
    static void Refs(const std::vector<T>& v, std::vector<Object*>& out) {
        for (auto& e : v) FieldCodec<T>::Refs(e, out);
    }
};

template <class T, size_t N>
struct FieldCodec<std::array<T, N>> {
    static constexpr bool kHoldsReferences = FieldCodec<T>::kHoldsReferences;
    static std::string Name() { return "array of " + FieldCodec<T>::Name(); }
    static void Read(const Json& j, std::array<T, N>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array");
        // A shorter list is accepted, and the elements after it keep the values they had: reading
        // [1, 2] into four elements changes the first two. A longer one is an error, as the size
        // is fixed.
        if (j.size() > N) ctx.Fail("expected at most " + std::to_string(N) + " elements");
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.PushIndex(i);
            FieldCodec<T>::Read(j[i], v[i], ctx);
            ctx.PopPath();
        }
    }
    static void Remap(std::array<T, N>& v, const RemapTable& t) {
        for (auto& e : v) FieldCodec<T>::Remap(e, t);
    }
    static void Refs(const std::array<T, N>& v, std::vector<Object*>& out) {
        for (auto& e : v) FieldCodec<T>::Refs(e, out);
    }
};

namespace detail {
// Marks the templates that have codecs of their own, so they do not also match the record codec
// below. A new container codec needs an entry here too. Every shared_ptr is marked, so one to a
// type not derived from Asset has no codec and does not compile.
template <class T> struct IsWrapped : std::false_type {};
template <class T> struct IsWrapped<Handle<T>> : std::true_type {};
template <class T> struct IsWrapped<std::vector<T>> : std::true_type {};
template <class T, size_t N> struct IsWrapped<std::array<T, N>> : std::true_type {};
template <class T> struct IsWrapped<std::shared_ptr<T>> : std::true_type {};
template <class T>
constexpr bool kIsRecord = std::is_class_v<T> && !IsWrapped<T>::value && !std::is_same_v<T, std::string> &&
                           !std::is_same_v<T, Vec2> && !std::is_same_v<T, Vec3> && !std::is_same_v<T, Color>;
}  // namespace detail

// Any other class type is a record, described at run time with Registry::DeclareRecord.
template <class T>
struct FieldCodec<T, std::enable_if_t<detail::kIsRecord<T>>> {
    // A record may hold references (a list of bindings, say), so clones always remap it.
    static constexpr bool kHoldsReferences = true;
    static std::string Name() {
        auto* r = FindRecord(std::type_index(typeid(T)));
        return r ? r->name : "record";
    }
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        auto* r = FindRecord(std::type_index(typeid(T)));
        // The type is looked up at run time, so a struct nobody described compiles and is refused
        // only when a file tries to set it.
        if (!r) ctx.Fail("this kind of field cannot be set from a scene file");
        if (!j.is_object()) ctx.Fail("expected an object");
        // The keys in the file drive the reading: a field the file leaves out keeps its current
        // value, and an unknown key is skipped with a warning.
        for (auto& [k, val] : j.items()) {
            const RecordField* f = nullptr;
            // The search runs to the end, so if two fields were registered under one name, the
            // later one is used.
            for (auto& rf : r->fields)
                if (rf.name == k) f = &rf;
            if (!f) {
                ctx.Warn("unknown field \"" + k + "\" of " + r->name);
                continue;
            }
            f->read(&v, val, ctx);
        }
    }
    // Every described field is asked, and those without references do nothing. A type with no
    // description is left as it is, without an error.
    static void Remap(T& v, const RemapTable& t) {
        if (auto* r = FindRecord(std::type_index(typeid(T))))
            for (auto& f : r->fields) f.remap(&v, t);
    }
    // References inside a record are not listed, so a caller that needs them cannot rely on Refs;
    // Remap does reach them.
    static void Refs(const T&, std::vector<Object*>&) {}
};

}  // namespace eng
