// What the reader tests share: long repeated inputs, the reference counts of a tree's texts,
// and a small stack to read inputs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "sdk/binding/property_pool.h"

namespace Vorn::Testing {

// `part` written `times` times.
std::string Repeat(std::string_view part, size_t times);

// Each text of `counts` is interned in `pool` with exactly its number of references.
void ExpectReferences(const BindingPropertyPool& pool,
                      std::initializer_list<std::pair<const char*, uint32_t>> counts);

// Runs `work` to its end on a thread whose whole stack is 1 MiB, so that a reader recursing per
// nesting level would overflow it. Where threads cannot be given a stack size, `work` runs on
// the calling thread (the main thread of a Windows program has 1 MiB).
void RunOnSmallStack(const std::function<void()>& work);

}  // namespace Vorn::Testing
