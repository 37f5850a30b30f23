// The MessagePack reader: a 256-entry table from format byte to format class drives one loop
// over a heap stack of open containers; values are written straight into the result tree.
#include "sdk/encoding/msgpack_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "sdk/binding/nesting_limit.h"
#include "sdk/encoding/member_name_cache.h"
#include "sdk/runtime/format_text.h"

namespace Vorn {
namespace detail {
namespace {

// The format families of the MessagePack format. Never-used, ext and fixext bytes share one
// class: this reader has no extension types and refuses them.
enum class MessagePackFormat : uint8_t {
  kPositiveFixint,
  kNegativeFixint,
  kFixmap,
  kFixarray,
  kFixstr,
  kNil,
  kFalse,
  kTrue,
  kBin8,
  kBin16,
  kBin32,
  kFloat32,
  kFloat64,
  kUint8,
  kUint16,
  kUint32,
  kUint64,
  kInt8,
  kInt16,
  kInt32,
  kInt64,
  kStr8,
  kStr16,
  kStr32,
  kArray16,
  kArray32,
  kMap16,
  kMap32,
  // The class ReadValue turns into kInvalidData and ReadKey into kKeyNotString, since
  // ReadStringLength refuses it.
  kUnsupported,
};

constexpr std::array<MessagePackFormat, 256> MakeFormatTable() {
  using F = MessagePackFormat;
  // Value-initialized to the first enumerator, but the loops below cover all 256 bytes: 0x00–0x7F,
  // 0x80–0x8F, 0x90–0x9F, 0xA0–0xBF, 0xC0–0xDF and 0xE0–0xFF. No entry keeps that default.
  std::array<F, 256> table{};
  for (int byte = 0x00; byte <= 0x7F; ++byte)
    table[byte] = F::kPositiveFixint;
  for (int byte = 0x80; byte <= 0x8F; ++byte)
    table[byte] = F::kFixmap;
  for (int byte = 0x90; byte <= 0x9F; ++byte)
    table[byte] = F::kFixarray;
  for (int byte = 0xA0; byte <= 0xBF; ++byte)
    table[byte] = F::kFixstr;
  for (int byte = 0xE0; byte <= 0xFF; ++byte)
    table[byte] = F::kNegativeFixint;
  // Indexed by byte - 0xC0: entry 0 is 0xC0 (nil), entry 4 is 0xC4 (bin 8), entry 12 is 0xCC (uint
  // 8), entry 31 is 0xDF (map 32).
  constexpr F kFrom0xC0[] = {
      F::kNil,         F::kUnsupported, F::kFalse,       F::kTrue,        F::kBin8,
      F::kBin16,       F::kBin32,       F::kUnsupported, F::kUnsupported, F::kUnsupported,
      F::kFloat32,     F::kFloat64,     F::kUint8,       F::kUint16,      F::kUint32,
      F::kUint64,      F::kInt8,        F::kInt16,       F::kInt32,       F::kInt64,
      F::kUnsupported, F::kUnsupported, F::kUnsupported, F::kUnsupported, F::kUnsupported,
      F::kStr8,        F::kStr16,       F::kStr32,       F::kArray16,     F::kArray32,
      F::kMap16,       F::kMap32,
  };
  // A dropped or extra entry would shift every later byte's class; this fails the build unless
  // exactly 32 entries are listed.
  static_assert(sizeof kFrom0xC0 / sizeof kFrom0xC0[0] == 0xE0 - 0xC0);
  for (int byte = 0xC0; byte < 0xE0; ++byte)
    table[byte] = kFrom0xC0[byte - 0xC0];
  return table;
}

// Built at compile time; ReadValue and ReadKey look up one entry per value or key byte.
constexpr std::array<MessagePackFormat, 256> kFormatTable = MakeFormatTable();

// kNone means no failure; Run renders any other code into the result's error.
enum class MessagePackError : uint8_t {
  kNone,
  kInvalidData,
  kKeyNotString,
  kTruncated8,
  kTruncated16,
  kTruncated32,
  kTruncated64,
  kStringTruncated,
  kBlobTruncated,
  kContainerTruncated,
  kNestingTooDeep,
};

// `position` is a byte offset from the start of the input; `length` is used only by the two
// truncated-text messages.
std::string RenderError(MessagePackError code, uint32_t position, uint32_t length) {
  switch (code) {
    case MessagePackError::kNone:
      break;
    case MessagePackError::kInvalidData:
      return FormatText("Invalid MessagePack data at position %1.", position);
    case MessagePackError::kKeyNotString:
      return FormatText("Invalid MessagePack data at position %1. Map keys must be strings.",
                        position);
    case MessagePackError::kTruncated8:
      return FormatText(
          "Invalid MessagePack data. 8-bit integer value at position %1 is truncated.", position);
    case MessagePackError::kTruncated16:
      return FormatText(
          "Invalid MessagePack data. 16-bit integer value at position %1 is truncated.", position);
    case MessagePackError::kTruncated32:
      return FormatText(
          "Invalid MessagePack data. 32-bit integer value at position %1 is truncated.", position);
    case MessagePackError::kTruncated64:
      return FormatText(
          "Invalid MessagePack data. 64-bit integer value at position %1 is truncated.", position);
    case MessagePackError::kStringTruncated:
      return FormatText("Invalid MessagePack data. String of size %1 at position %2 is truncated.",
                        length, position);
    case MessagePackError::kBlobTruncated:
      return FormatText(
          "Invalid MessagePack data. Raw bytes of size %1 at position %2 are truncated.", length,
          position);
    case MessagePackError::kContainerTruncated:
      return FormatText("Invalid MessagePack data. Array or map at position %1 is truncated.",
                        position);
    case MessagePackError::kNestingTooDeep:
      return FormatText("Invalid MessagePack data at position %1. Nesting is too deep.", position);
  }
  // Reached only for kNone, which Run never passes.
  return std::string();
}

template <typename T>
T LoadBigEndian(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::little && sizeof(T) > 1) {
#if defined(__GNUC__) || defined(__clang__)
    if constexpr (sizeof(T) == 2) value = __builtin_bswap16(value);
    if constexpr (sizeof(T) == 4) value = __builtin_bswap32(value);
    if constexpr (sizeof(T) == 8) value = __builtin_bswap64(value);
#else
    // Without the builtins the value is rebuilt from the bytes most significant first, which gives
    // the same result as the swaps.
    T swapped = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      swapped = static_cast<T>((swapped << 8) | bytes[i]);
    value = swapped;
#endif
  }
  return value;
}

// One open container. Counts are 64-bit: a map 32 header declares up to 2 * (2^32 - 1) steps.
struct MessagePackFrame {
  // The array or map being filled: NextTarget appends elements to it or takes members of it.
  BindingProperty* target;
  uint64_t remaining;  // elements, or keys plus values, still to come
  const char* key;     // the latest key of a map: a view into the input, cut at its first NUL
  uint32_t key_length;
  uint32_t start;  // position of the container's format byte
  bool is_map;
  MemberNameCache::Context names;  // where a map's member names are remembered
};

class MessagePackReader {
 public:
  MessagePackReader(const void* data, uint32_t size)
      : begin_(static_cast<const uint8_t*>(data)),
        position_(begin_),
        end_(begin_ + size),
        reserve_budget_(size) {}

  BindingResult Run(uint32_t& consumed);

 private:
  uint32_t Position() const { return static_cast<uint32_t>(position_ - begin_); }
  size_t Remaining() const { return static_cast<size_t>(end_ - position_); }

  // Returns false so callers can `return Fail(...)`. Every caller stops at a false, so the stored
  // failure is the one reading ended on.
  bool Fail(MessagePackError code, uint32_t position, uint32_t length = 0) {
    error_ = code;
    error_position_ = position;
    error_length_ = length;
    return false;
  }

  // Big-endian fixed-width fields, checked before they are read.
  template <typename T, MessagePackError kTruncated>
  bool ReadField(T& value) {
    // The error position is where the field would start, one past its format byte.
    if (Remaining() < sizeof(T)) return Fail(kTruncated, Position());
    value = LoadBigEndian<T>(position_);
    position_ += sizeof(T);
    return true;
  }
  bool Read8(uint8_t& value) { return ReadField<uint8_t, MessagePackError::kTruncated8>(value); }
  bool Read16(uint16_t& value) {
    return ReadField<uint16_t, MessagePackError::kTruncated16>(value);
  }
  bool Read32(uint32_t& value) {
    return ReadField<uint32_t, MessagePackError::kTruncated32>(value);
  }
  bool Read64(uint64_t& value) {
    return ReadField<uint64_t, MessagePackError::kTruncated64>(value);
  }

  // A string or key length of the str formats; false after a failure or for another format.
  bool ReadStringLength(MessagePackFormat format, uint8_t byte, uint32_t& length);
  // Reads one value at position_ into target. For a container only its frame is opened; its
  // contents arrive through later NextTarget calls.
  bool ReadValue(BindingProperty& target);
  bool ReadKey(MessagePackFrame& frame);
  // `steps` counts elements for an array and keys plus values for a map.
  bool OpenContainer(BindingProperty& target, uint64_t steps, bool is_map, uint32_t start);
  // The target of the next value inside the open containers; null when the root is complete
  // or the reader failed.
  BindingProperty* NextTarget();

  const uint8_t* const begin_;
  const uint8_t* position_;
  const uint8_t* const end_;
  std::vector<MessagePackFrame> frames_;
  // Set only while Run parses; NextTarget uses it for member names.
  MemberNameCache* names_ = nullptr;  // Run's, which the result outlives
  // Elements that arrays may still reserve ahead: every element takes at least one input byte,
  // so what all arrays reserve together stays within the input's size.
  uint64_t reserve_budget_;
  MessagePackError error_ = MessagePackError::kNone;
  uint32_t error_position_ = 0;
  uint32_t error_length_ = 0;
};

BindingResult MessagePackReader::Run(uint32_t& consumed) {
  BindingResult result;
  if (position_ != end_) {
    // Scoped to the parse: its destructor releases its records while `result`, and so the tree's
    // pool, still exists.
    MemberNameCache names;
    names_ = &names;
    frames_.reserve(16);
    BindingProperty* target = &result.Value();
    // Each pass fills one value. A scalar root opens no frame, so NextTarget returns null after it
    // and any bytes that follow stay unread.
    while (ReadValue(*target)) {
      target = NextTarget();
      if (target == nullptr) break;
    }
    names_ = nullptr;
  }
  // The bytes read up to the end of the root or to the failure. An empty input reads nothing, sets
  // no error and leaves the value as constructed.
  consumed = Position();
  if (error_ != MessagePackError::kNone) {
    result.SetError(RenderError(error_, error_position_, error_length_));
  }
  return result;
}

BindingProperty* MessagePackReader::NextTarget() {
  while (!frames_.empty()) {
    MessagePackFrame& frame = frames_.back();
    // A finished container is dropped and its parent takes the next step. Completed frames go
    // before the end-of-input check, so an input ending right after a container's last value is
    // not truncated.
    if (frame.remaining == 0) {
      frames_.pop_back();
      continue;
    }
    if (position_ == end_) {
      // The error names the innermost unfinished container's format byte, not the place where the
      // bytes ran out.
      Fail(MessagePackError::kContainerTruncated, frame.start);
      return nullptr;
    }
    if (!frame.is_map) {
      --frame.remaining;
      // Each array step is a new element at the end.
      return &frame.target->Append();
    }
    // Steps alternate key, value from an even count, so an even count left means a key.
    if ((frame.remaining & 1) == 0) {
      // After the key the loop runs again, so a map whose value is missing fails as truncated
      // there.
      if (!ReadKey(frame)) return nullptr;
      --frame.remaining;
      continue;
    }
    --frame.remaining;
    // The key was cut at no NUL yet; MemberAtKey does that and uses the cache. For example, map
    // {"a":1,"a":2} gives one member "a" holding 2.
    BindingProperty& member = names_->MemberAtKey(*frame.target, frame.names,
                                                  std::string_view(frame.key, frame.key_length));
    // A repeated key replaces what the earlier value left, containers included.
    if (member.GetType() != BindingProperty::Type::Empty) member.Clear();
    return &member;
  }
  return nullptr;
}

// A fixstr keeps its length in the low five bits, so 0xA5 gives 5. For a non-str format it returns
// false without calling Fail; ReadKey then records kKeyNotString.
bool MessagePackReader::ReadStringLength(MessagePackFormat format, uint8_t byte, uint32_t& length) {
  switch (format) {
    case MessagePackFormat::kFixstr:
      length = byte & 0x1Fu;
      return true;
    case MessagePackFormat::kStr8: {
      uint8_t value;
      if (!Read8(value)) return false;
      length = value;
      return true;
    }
    case MessagePackFormat::kStr16: {
      uint16_t value;
      if (!Read16(value)) return false;
      length = value;
      return true;
    }
    case MessagePackFormat::kStr32:
      return Read32(length);
    default:
      return false;
  }
}

bool MessagePackReader::ReadKey(MessagePackFrame& frame) {
  // No bound check here: NextTarget reads a key only after seeing position_ != end_.
  const uint8_t byte = *position_++;
  const MessagePackFormat format = kFormatTable[byte];
  uint32_t length;
  if (!ReadStringLength(format, byte, length)) {
    // A truncated length field already stored its own error, which is kept. The position recorded
    // is one past the key's format byte.
    if (error_ == MessagePackError::kNone) Fail(MessagePackError::kKeyNotString, Position());
    return false;
  }
  // Compared with the bytes left after the length field. The error position is where the text
  // would begin.
  if (length > Remaining()) return Fail(MessagePackError::kStringTruncated, Position(), length);
  // The key is not copied: frame.key points into the caller's input for the rest of the parse.
  const char* text = reinterpret_cast<const char*>(position_);
  position_ += length;
  // Member names are C texts: the name ends at the first NUL, which MemberAtKey finds.
  frame.key = text;
  frame.key_length = length;
  return true;
}

bool MessagePackReader::OpenContainer(BindingProperty& target, uint64_t steps, bool is_map,
                                      uint32_t start) {
  if (is_map) {
    target.MakeStructure();
    // The same trust for members: each takes at least two bytes, a key and a value.
    const uint64_t members = steps / 2;
    // Counter-example: a 100-byte input with a map 32 claiming 1000 members has 2000 steps but
    // only about 95 bytes left, so nothing is reserved. Its frame still opens, and NextTarget
    // later fails it as truncated.
    if (steps <= Remaining() && members <= reserve_budget_ &&
        members <= BindingProperty::kMaxCollectionSize) {
      target.ReserveMembers(static_cast<size_t>(members));
      reserve_budget_ -= members;
    }
  } else {
    target.MakeCollection();
    // A count is trusted for room only as far as the bytes left could hold its elements, and
    // only within the budget, so a forged count in a short input costs at most its length.
    if (steps <= Remaining() && steps <= reserve_budget_ &&
        steps <= BindingProperty::kMaxCollectionSize) {
      target.Reserve(static_cast<size_t>(steps));
      reserve_budget_ -= steps;
    }
  }
  // An empty container pushes no frame and is complete at once.
  if (steps != 0) {
    // The root's names use the default context. Inside an array a container keeps the array's
    // shape; inside a map it takes the latest key's context.
    const MemberNameCache::Context names = frames_.empty()
                                               ? MemberNameCache::Context{}
                                               : frames_.back().names.Inner(!frames_.back().is_map);
    // key stays null until the map's first key is read.
    frames_.push_back(MessagePackFrame{&target, steps, nullptr, 0, start, is_map, names});
  }
  return true;
}

bool MessagePackReader::ReadValue(BindingProperty& target) {
  // Unchecked read: Run and NextTarget call this only with at least one byte left.
  const uint8_t byte = *position_++;
  const MessagePackFormat format = kFormatTable[byte];
  switch (format) {
    case MessagePackFormat::kPositiveFixint:
      target.SetSigned(static_cast<int64_t>(byte));
      return true;
    case MessagePackFormat::kNegativeFixint:
      // The byte read as int8_t, so 0xFF gives -1 and 0xE0 gives -32.
      target.SetSigned(static_cast<int64_t>(static_cast<int8_t>(byte)));
      return true;
    case MessagePackFormat::kNil:
      // Nil sets nothing: the target is a fresh element, a cleared member or the root, so it stays
      // Empty.
      return true;
    case MessagePackFormat::kFalse:
      target.SetBool(false);
      return true;
    case MessagePackFormat::kTrue:
      target.SetBool(true);
      return true;
    case MessagePackFormat::kUint8: {
      uint8_t value;
      if (!Read8(value)) return false;
      target.SetUnsigned(static_cast<uint64_t>(value));
      return true;
    }
    case MessagePackFormat::kUint16: {
      uint16_t value;
      if (!Read16(value)) return false;
      target.SetUnsigned(static_cast<uint64_t>(value));
      return true;
    }
    case MessagePackFormat::kUint32: {
      uint32_t value;
      if (!Read32(value)) return false;
      target.SetUnsigned(static_cast<uint64_t>(value));
      return true;
    }
    case MessagePackFormat::kUint64: {
      uint64_t value;
      if (!Read64(value)) return false;
      target.SetUnsigned(value);
      return true;
    }
    case MessagePackFormat::kInt8: {
      uint8_t value;
      if (!Read8(value)) return false;
      // Signed formats reinterpret the field, so int 8 byte 0x80 gives -128; unsigned formats go
      // to SetUnsigned unchanged.
      target.SetSigned(static_cast<int64_t>(static_cast<int8_t>(value)));
      return true;
    }
    case MessagePackFormat::kInt16: {
      uint16_t value;
      if (!Read16(value)) return false;
      target.SetSigned(static_cast<int64_t>(static_cast<int16_t>(value)));
      return true;
    }
    case MessagePackFormat::kInt32: {
      uint32_t value;
      if (!Read32(value)) return false;
      target.SetSigned(static_cast<int64_t>(static_cast<int32_t>(value)));
      return true;
    }
    case MessagePackFormat::kInt64: {
      uint64_t value;
      if (!Read64(value)) return false;
      target.SetSigned(static_cast<int64_t>(value));
      return true;
    }
    case MessagePackFormat::kFloat32: {
      uint32_t bits;
      if (!Read32(bits)) return false;
      float value;
      // The four bytes, already in host order, are reinterpreted as an IEEE float and widened
      // exactly to double.
      std::memcpy(&value, &bits, sizeof value);
      target.SetFloat(static_cast<double>(value));
      return true;
    }
    case MessagePackFormat::kFloat64: {
      uint64_t bits;
      if (!Read64(bits)) return false;
      double value;
      std::memcpy(&value, &bits, sizeof value);
      target.SetFloat(value);
      return true;
    }
    case MessagePackFormat::kFixstr:
    case MessagePackFormat::kStr8:
    case MessagePackFormat::kStr16:
    case MessagePackFormat::kStr32: {
      uint32_t length;
      if (!ReadStringLength(format, byte, length)) return false;
      if (length > Remaining()) {
        return Fail(MessagePackError::kStringTruncated, Position(), length);
      }
      // Unlike keys, string values keep every byte, NULs included.
      target.SetString(reinterpret_cast<const char*>(position_), length);
      position_ += length;
      return true;
    }
    case MessagePackFormat::kBin8:
    case MessagePackFormat::kBin16:
    case MessagePackFormat::kBin32: {
      uint32_t length;
      if (format == MessagePackFormat::kBin8) {
        uint8_t value;
        if (!Read8(value)) return false;
        length = value;
      } else if (format == MessagePackFormat::kBin16) {
        uint16_t value;
        if (!Read16(value)) return false;
        length = value;
      } else if (!Read32(length)) {
        return false;
      }
      if (length > Remaining()) {
        return Fail(MessagePackError::kBlobTruncated, Position(), length);
      }
      target.SetBlob(position_, length);
      position_ += length;
      return true;
    }
    case MessagePackFormat::kUnsupported:
      // The recorded position is one past the refused byte.
      return Fail(MessagePackError::kInvalidData, Position());
    default:
      break;
  }

  // Containers. The root is level 1 and every open frame is an ancestor of this value.
  if (frames_.size() >= static_cast<size_t>(kMaxNestingDepth)) {
    return Fail(MessagePackError::kNestingTooDeep, Position());
  }
  // The format byte's position, which kContainerTruncated later reports.
  const uint32_t start = Position() - 1;
  switch (format) {
    case MessagePackFormat::kFixarray:
      // The count sits in the low four bits: 0x93 opens an array of 3 elements.
      return OpenContainer(target, byte & 0x0Fu, false, start);
    case MessagePackFormat::kFixmap:
      // 0x82 is a map of 2 members, that is 4 steps.
      return OpenContainer(target, 2u * (byte & 0x0Fu), true, start);
    case MessagePackFormat::kArray16: {
      uint16_t count;
      return Read16(count) && OpenContainer(target, count, false, start);
    }
    case MessagePackFormat::kArray32: {
      uint32_t count;
      return Read32(count) && OpenContainer(target, count, false, start);
    }
    case MessagePackFormat::kMap16: {
      uint16_t count;
      // Doubled in 64 bits: a map 32 count of 2^32 - 1 needs 2^33 - 2 steps, which overflows
      // uint32_t.
      return Read16(count) && OpenContainer(target, 2 * static_cast<uint64_t>(count), true, start);
    }
    case MessagePackFormat::kMap32: {
      uint32_t count;
      return Read32(count) && OpenContainer(target, 2 * static_cast<uint64_t>(count), true, start);
    }
    default:
      return Fail(MessagePackError::kInvalidData, Position());
  }
}

}  // namespace
}  // namespace detail

BindingResult ParseMessagePack(const void* data, uint32_t size, uint32_t& consumed) {
  // A null pointer reads as an empty input: an empty result, with consumed set to 0.
  if (data == nullptr) size = 0;
  detail::MessagePackReader reader(data, size);
  return reader.Run(consumed);
}

bool LooksLikeMessagePack(const void* data, uint32_t size) {
  if (data == nullptr || size == 0) return false;
  const uint8_t first = *static_cast<const uint8_t*>(data);
  // True only when the first byte opens a fixmap or fixarray (0x80–0x9F), or an array 16, array
  // 32, map 16 or map 32 (0xDC–0xDF). A document whose root is a scalar returns false.
  return (first >= 0x80 && first <= 0x9F) || (first >= 0xDC && first <= 0xDF);
}

}  // namespace Vorn
