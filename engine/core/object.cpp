/*
 * Gives each object its own id and cell; destruction empties the cell.
 */
#include "engine/core/object.h"

namespace eng {

namespace {
uint64_t g_nextId = 1;
}

Object::Object() : m_cell(std::make_shared<Object*>(this)), m_id(g_nextId++) {}
Object::Object(const Object&) : Object() {}
Object::~Object() { *m_cell = nullptr; }

}  // namespace eng
