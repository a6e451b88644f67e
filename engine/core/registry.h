#pragma once
// The registry of component types. Each type declares its name, its base, the fields that scene
// files may set, and the methods that can be called by name (messages, button handlers, delayed
// calls, tween completions). Scene loading, cloning, the content checker and the automation
// selectors all work from this one description.
//
//   static const bool registered = [] {
//       Registry::Declare<ItemController>("ItemController")
//           .Base<InstrumentBaseController>()
//           .Field("ReferenceItem", &ItemController::ReferenceItem)
//           .Method("OnHintClick", &ItemController::OnHintClick);
//       return true;
//   }();
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/field_codec.h"
#include "engine/core/game_object.h"

namespace eng {

struct FieldInfo {
    std::string name;
    std::string typeName;  // for messages and the content checker
    std::function<void(Component&, const Json&, LoadContext&)> read;
    std::function<void(Component&, const RemapTable&)> remap;
    // The objects this field refers to, one entry per element (nullptr for empty ones); empty for
    // fields that hold no object or component references.
    std::function<void(Component&, std::vector<Object*>&)> refs;
    bool holdsReferences = false;
};

enum class ArgKind { None, String, Int, Float, Bool, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
    // For routine methods: makes the routine without starting it, so its starter gets the handle.
    std::function<Routine(Component&, const Arg&)> routine;
};

// What a component's content must hold; the content checker reports each unmet requirement.
using RequirementCheck = std::function<void(Component&, std::vector<std::string>& problems)>;

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<RequirementCheck> requirements;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
    // Own fields after those of the bases.
    std::vector<const FieldInfo*> AllFields() const;
};

template <class T>
class TypeBuilder;

class Registry {
public:
    template <class T>
    static TypeBuilder<T> Declare(const std::string& name);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();
    static TypeInfo& Slot(std::type_index type, const std::string& name);

    // Plain records (structs inside fields, such as a list of tween descriptions).
    template <class T>
    static RecordBuilder<T> DeclareRecord(const std::string& name);
    // Enumerations read from names or numbers.
    template <class E>
    static void DeclareEnum(std::vector<std::pair<std::string, int>> names) {
        EnumTable(std::type_index(typeid(E))) = std::move(names);
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.base = Registry::Find(std::type_index(typeid(B)));
        if (!m_info.base) m_info.base = &Registry::Slot(std::type_index(typeid(B)), "");
        return *this;
    }

    template <class C, class F>
    TypeBuilder& Field(const std::string& name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.typeName = FieldCodec<F>::Name();
        f.read = [member, name](Component& c, const Json& j, LoadContext& ctx) {
            ctx.PushPath(name);
            FieldCodec<F>::Read(j, static_cast<C&>(static_cast<T&>(c)).*member, ctx);
            ctx.PopPath();
        };
        f.remap = [member](Component& c, const RemapTable& t) {
            FieldCodec<F>::Remap(static_cast<C&>(static_cast<T&>(c)).*member, t);
        };
        f.refs = [member](Component& c, std::vector<Object*>& out) {
            FieldCodec<F>::Refs(static_cast<C&>(static_cast<T&>(c)).*member, out);
        };
        f.holdsReferences = FieldCodec<F>::kHoldsReferences;
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)()) {
        return Add(name, ArgKind::None, [m](Component& c, const Arg&) { (As<C>(c).*m)(); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)(std::string)) {
        return Add(name, ArgKind::String, [m](Component& c, const Arg& a) { (As<C>(c).*m)(ArgAs<std::string>(a)); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)(const std::string&)) {
        return Add(name, ArgKind::String, [m](Component& c, const Arg& a) { (As<C>(c).*m)(ArgAs<std::string>(a)); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)(int)) {
        return Add(name, ArgKind::Int, [m](Component& c, const Arg& a) { (As<C>(c).*m)(ArgAs<int>(a)); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)(float)) {
        return Add(name, ArgKind::Float, [m](Component& c, const Arg& a) { (As<C>(c).*m)(ArgAs<float>(a)); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)(bool)) {
        return Add(name, ArgKind::Bool, [m](Component& c, const Arg& a) { (As<C>(c).*m)(ArgAs<bool>(a)); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, void (C::*m)(GameObject*)) {
        return Add(name, ArgKind::Object, [m](Component& c, const Arg& a) {
            auto h = ArgAs<Handle<GameObject>>(a);
            (As<C>(c).*m)(h.Get());
        });
    }
    // A routine method: calling it by name starts the routine on the component.
    template <class C>
    TypeBuilder& Method(const std::string& name, Routine (C::*m)()) {
        return AddRoutine(name, ArgKind::None, [m](Component& c, const Arg&) { return (As<C>(c).*m)(); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, Routine (C::*m)(std::string)) {
        return AddRoutine(name, ArgKind::String,
                          [m](Component& c, const Arg& a) { return (As<C>(c).*m)(ArgAs<std::string>(a)); });
    }
    template <class C>
    TypeBuilder& Method(const std::string& name, Routine (C::*m)(GameObject*)) {
        return AddRoutine(name, ArgKind::Object, [m](Component& c, const Arg& a) {
            return (As<C>(c).*m)(ArgAs<Handle<GameObject>>(a).Get());
        });
    }

    TypeBuilder& Requires(RequirementCheck check) {
        m_info.requirements.push_back(std::move(check));
        return *this;
    }

private:
    template <class C>
    static C& As(Component& c) {
        return static_cast<C&>(static_cast<T&>(c));
    }
    TypeBuilder& Add(const std::string& name, ArgKind k, std::function<void(Component&, const Arg&)> fn) {
        m_info.methods.push_back({name, k, std::move(fn), {}});
        return *this;
    }
    TypeBuilder& AddRoutine(const std::string& name, ArgKind k, std::function<Routine(Component&, const Arg&)> make) {
        auto call = [make](Component& c, const Arg& a) { c.StartRoutine(make(c, a)); };
        m_info.methods.push_back({name, k, std::move(call), std::move(make)});
        return *this;
    }
    TypeInfo& m_info;
};

template <class T>
TypeBuilder<T> Registry::Declare(const std::string& name) {
    TypeInfo& info = Slot(std::type_index(typeid(T)), name);
    info.name = name;
    info.type = std::type_index(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::make_unique<T>(); };
    }
    if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>) {
        info.clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
    }
    return TypeBuilder<T>(info);
}

template <class T>
RecordBuilder<T> Registry::DeclareRecord(const std::string& name) {
    RecordInfo& r = RecordTable(std::type_index(typeid(T)));
    r.name = name;
    r.fields.clear();
    return RecordBuilder<T>(r);
}

// Calls a registered method by name on one component. False when its type has no such method.
bool CallMethod(Component& c, std::string_view method, const Arg& arg = {});

}  // namespace eng
