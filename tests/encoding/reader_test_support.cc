/*
 * Support code shared by the reader tests: Repeat builds long inputs by concatenation,
 * ExpectReferences checks interned texts and their reference counts in a pool, and RunOnSmallStack
 * runs work on a thread with a 1 MiB stack where pthreads exist.
 */
#include "tests/encoding/reader_test_support.h"

#include <gtest/gtest.h>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#define QEV_TEST_HAS_PTHREAD 1
#endif

namespace Vorn::Testing {

std::string Repeat(std::string_view part, size_t times) {
  std::string text;
  // One reservation up front means multi-mebibyte inputs are not regrown while appending.
  text.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i)
    text.append(part);
  return text;
}

void ExpectReferences(const BindingPropertyPool& pool,
                      std::initializer_list<std::pair<const char*, uint32_t>> counts) {
  for (const auto& [text, references] : counts) {
    SCOPED_TRACE(text);
    const BindingInternedString* record = pool.Find(text);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->references, references);
  }
}

void RunOnSmallStack(const std::function<void()>& work) {
#if QEV_TEST_HAS_PTHREAD
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
  pthread_t thread;
  // The lambda captures nothing, so it converts to the plain function pointer pthread_create
  // takes; work reaches it through argument.
  auto entry = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const int created =
      pthread_create(&thread, &attributes, entry, const_cast<std::function<void()>*>(&work));
  // Created threads do not depend on the attributes object, so it can be destroyed once creation
  // has been tried.
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  // Joining keeps the caller waiting until work ends, so the locals that work refers to stay
  // alive.
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
#else
  work();
#endif
}

}  // namespace Vorn::Testing
