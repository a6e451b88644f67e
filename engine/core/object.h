#pragma once
// Identity of runtime objects and the handles that point at them. A handle reads empty once its
// target has been destroyed, so "a live reference" is simply a handle that reads non-empty.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace eng {

class Object {
public:
    Object();
    // A copy is a new object with a new identity (cloning copies fields, never identity).
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint64_t InstanceId() const { return m_id; }
    const std::shared_ptr<Object*>& Cell() const { return m_cell; }
    // Destroy() was asked for; the object goes away at the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }
    void MarkDestroyPending() { m_destroyPending = true; }

private:
    std::shared_ptr<Object*> m_cell;
    uint64_t m_id;
    bool m_destroyPending = false;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : m_cell(p ? p->Cell() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& o) : Handle(o.Get()) {
        if (!o.Get()) m_cell = o.RawCell();
    }

    T* Get() const {
        if (!m_cell) return nullptr;
        Object* o = *m_cell;
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // Live: set and not destroyed.
    explicit operator bool() const { return Get() != nullptr; }
    bool IsLive() const { return Get() != nullptr; }
    // Set at some time, whether or not the target still exists.
    bool IsSet() const { return m_cell != nullptr; }
    void Reset() { m_cell.reset(); }
    const std::shared_ptr<Object*>& RawCell() const { return m_cell; }

    bool operator==(const Handle& o) const { return m_cell == o.m_cell; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    std::shared_ptr<Object*> m_cell;
};

}  // namespace eng
