// How the SDK includes RapidJSON: first, before any RapidJSON header of a source file.
//
// Its templates go into a namespace of the SDK's own, so that settings chosen here never meet
// another copy of them in the same process (a host's, or a benchmark's anchor), and its SIMD
// scanning of strings and white space is on where the target has SSE2. Those scans read whole
// aligned 16-byte blocks, which never cross a page but may pass the end of a text, so builds
// under AddressSanitizer keep the byte-by-byte scans.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QEV_RAPIDJSON_SCALAR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEV_RAPIDJSON_SCALAR 1
#endif
#endif

#if defined(__SSE2__) && !defined(QEV_RAPIDJSON_SCALAR) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif

#define RAPIDJSON_NAMESPACE Vorn::rapidjson
#define RAPIDJSON_NAMESPACE_BEGIN \
  namespace Vorn {                \
  namespace rapidjson {
#define RAPIDJSON_NAMESPACE_END \
  }                             \
  }
