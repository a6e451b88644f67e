#pragma once
// A `dump` trace record: what a script can check about one object.
#include <string>

#include "engine/core/trace.h"

namespace eng {

Json DumpSelector(const std::string& selector);

}  // namespace eng
