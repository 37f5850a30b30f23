// ParseJson: RapidJSON's event reader with a handler that writes every value straight into its
// final place in the tree, merging repeated members; LooksLikeJson.
#include "sdk/encoding/json_reader.h"

// First: it configures the RapidJSON headers below.
#include "sdk/encoding/rapidjson_setup.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "sdk/binding/nesting_limit.h"
#include "sdk/encoding/member_name_cache.h"
#include "sdk/runtime/format_text.h"

namespace Vorn {
namespace detail {
namespace {

// Why a handler event stopped the reader: one of RapidJSON's codes, or the nesting limit.
struct ReadFailure {
  rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
  bool too_deep = false;
  size_t offset = 0;
};

bool IsNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The length of a decoded text up to its first NUL: an escaped NUL ends strings and names. Only
// a document that spells "\u0000" somewhere can decode one.
size_t TextLength(const char* text, rapidjson::SizeType length, bool may_hold_nul) {
  if (!may_hold_nul) return length;
  const void* nul = std::memchr(text, '\0', length);
  return nul == nullptr ? length : static_cast<size_t>(static_cast<const char*>(nul) - text);
}

// The reader's handler. Open containers are only grown while they are innermost, so the
// references on the stack stay valid for the whole read.
class JsonValueBuilder {
 public:
  // `may_hold_nul`: whether the text spells "\u0000" anywhere.
  JsonValueBuilder(BindingProperty& root, const rapidjson::InsituStringStream& stream,
                   bool may_hold_nul)
      : current_(&root), stream_(stream), may_hold_nul_(may_hold_nul) {
    open_.reserve(16);
  }

  // Set when a handler event stopped the reader; code kParseErrorNone otherwise.
  const ReadFailure& Failure() const { return failure_; }

  // null keeps what the target holds: Empty for a new element or member, or the value of a
  // repeated member.
  bool Null() {
    Target();
    return true;
  }
  bool Bool(bool value) {
    Target().SetBool(value);
    return true;
  }
  bool Int(int value) {
    Target().SetSigned(static_cast<int64_t>(value));
    return true;
  }
  bool Uint(unsigned value) {
    Target().SetUnsigned(static_cast<uint64_t>(value));
    return true;
  }
  bool Int64(int64_t value) {
    Target().SetSigned(value);
    return true;
  }
  bool Uint64(uint64_t value) {
    Target().SetUnsigned(value);
    return true;
  }
  bool Double(double value) {
    // The reader's conversion overflows to infinity on some numbers beyond the double range
    // ("2e308") instead of refusing them; they get the error it gives the others.
    if (!std::isfinite(value)) {
      return Fail(ReadFailure{rapidjson::kParseErrorNumberTooBig, false, NumberStart()});
    }
    Target().SetFloat(value);
    return true;
  }
  // Only sent with the numbers-as-strings flag, which is not used.
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    Target().SetString(text, TextLength(text, length, may_hold_nul_));
    return true;
  }
  bool StartObject() {
    if (!Enter()) return false;
    BindingProperty& target = Target();
    target.MakeStructure();
    Push(target, false);
    return true;
  }
  bool Key(const char* name, rapidjson::SizeType length, bool) {
    Level& level = open_.back();
    current_ = &names_.MemberAt(*level.container, level.names,
                                std::string_view(name, TextLength(name, length, may_hold_nul_)));
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    Pop();
    return true;
  }
  bool StartArray() {
    if (!Enter()) return false;
    BindingProperty& target = Target();
    target.MakeCollection();
    Push(target, true);
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    Pop();
    return true;
  }

 private:
  // The value the next event fills: a new element inside an array, else what a key (or the
  // start) chose.
  BindingProperty& Target() {
    if (collection_ != nullptr) current_ = &collection_->Append();
    return *current_;
  }
  // The reader recurses per level, so the level beyond the limit is refused before it opens.
  bool Enter() {
    if (open_.size() < static_cast<size_t>(kMaxNestingDepth)) return true;
    // The bracket was just taken.
    return Fail(ReadFailure{rapidjson::kParseErrorTermination, true,
                            static_cast<size_t>(stream_.src_ - stream_.head_) - 1});
  }
  bool Fail(const ReadFailure& failure) {
    failure_ = failure;
    return false;
  }
  // The offset of the number just read: the stream stands right after it, and what precedes a
  // number ('[', ',', ':', white space or the start) is no number character.
  size_t NumberStart() const {
    const char* at = stream_.src_;
    while (at > stream_.head_ && IsNumberCharacter(at[-1]))
      --at;
    return static_cast<size_t>(at - stream_.head_);
  }
  void Push(BindingProperty& container, bool is_collection) {
    const MemberNameCache::Context names = open_.empty()
                                               ? MemberNameCache::Context{}
                                               : open_.back().names.Inner(collection_ != nullptr);
    open_.push_back(Level{&container, names});
    collection_ = is_collection ? &container : nullptr;
  }
  void Pop() {
    open_.pop_back();
    collection_ =
        !open_.empty() && open_.back().container->GetType() == BindingProperty::Type::Collection
            ? open_.back().container
            : nullptr;
  }

  struct Level {
    BindingProperty* container;
    MemberNameCache::Context names;  // where its member names are remembered
  };

  BindingProperty* current_;
  BindingProperty* collection_ = nullptr;  // the innermost open container when it is an array
  std::vector<Level> open_;
  MemberNameCache names_;
  const rapidjson::InsituStringStream& stream_;
  const bool may_hold_nul_;
  ReadFailure failure_;
};

// RapidJSON's English texts, but for the one that the SDK words its own way.
const char* ParseErrorText(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return "The document root must not follow by other values.";
    default:
      return rapidjson::GetParseError_En(code);
  }
}

// Reads a text up to its NUL, which the reader may change: strings are decoded where they stand
// (in place) instead of being copied out character by character. `may_hold_nul`: whether the
// text spells "\u0000" anywhere (only then can it decode a NUL).
BindingResult ParseInPlace(char* text, bool may_hold_nul) {
  BindingResult result;
  rapidjson::InsituStringStream stream(text);
  rapidjson::ParseResult outcome;
  ReadFailure failure;
  {
    // Gone before the result may be cleared: it holds records of the tree's pool.
    JsonValueBuilder builder(result.Value(), stream, may_hold_nul);
    rapidjson::Reader reader;
    outcome = reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
    failure = builder.Failure();
  }
  if (!outcome.IsError() || outcome.Code() == rapidjson::kParseErrorDocumentEmpty) return result;

  const char* message = ParseErrorText(outcome.Code());
  size_t offset = outcome.Offset();
  if (outcome.Code() == rapidjson::kParseErrorTermination &&
      failure.code != rapidjson::kParseErrorNone) {
    message = failure.too_deep ? "Nesting is too deep." : ParseErrorText(failure.code);
    offset = failure.offset;
  }
  result.SetError(FormatText("Error: %s at offset %u.", message, static_cast<unsigned>(offset)));
  return result;
}

// Copies `text` to `copy`, and tells whether it spells "\u0000" anywhere (only then can it
// decode a NUL). The text is searched a piece at a time right after that piece is copied, while
// the copy still sits in the cache: one pass over the text, not two.
bool CopySpellingEscapedNul(std::string_view text, char* copy) {
  constexpr size_t kPiece = 16 * 1024;
  constexpr std::string_view kEscapedNul = "\\u0000";
  bool found = false;
  for (size_t at = 0; at < text.size(); at += kPiece) {
    const size_t length = std::min(kPiece, text.size() - at);
    std::memcpy(copy + at, text.data() + at, length);
    if (found) continue;
    // From a little before the piece, for a spelling that straddles two pieces.
    const size_t from = at < kEscapedNul.size() ? 0 : at - (kEscapedNul.size() - 1);
    found = std::string_view(copy + from, at + length - from).find(kEscapedNul) !=
            std::string_view::npos;
  }
  return found;
}

// Reads `text` up to its first NUL from a copy that ends with one: the reader stops at a NUL as
// at the end of the text, with the same result and offset.
BindingResult ParseCopy(std::string_view text) {
  // Request bodies are small: their copy takes no heap block.
  constexpr size_t kOnStack = 1024;
  char on_stack[kOnStack];
  std::unique_ptr<char[]> on_heap;
  char* copy = on_stack;
  if (text.size() >= kOnStack) {
    on_heap.reset(new char[text.size() + 1]);
    copy = on_heap.get();
  }
  const bool may_hold_nul = CopySpellingEscapedNul(text, copy);
  copy[text.size()] = '\0';
  return ParseInPlace(copy, may_hold_nul);
}

}  // namespace
}  // namespace detail

BindingResult ParseJson(const char* text) {
  return detail::ParseCopy(text == nullptr ? std::string_view() : std::string_view(text));
}

BindingResult ParseJson(const std::string& text) {
  return ParseJson(std::string_view(text));
}

// The document is the text up to its first NUL.
BindingResult ParseJson(std::string_view text) {
  return detail::ParseCopy(text);
}

bool LooksLikeJson(const char* text) {
  if (text == nullptr) return false;
  while (*text == ' ')
    ++text;
  return *text == '{' || *text == '[';
}

}  // namespace Vorn
