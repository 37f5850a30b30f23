// The binding steps in their order, and the decoding of argument texts and bodies.
#include "sdk/remoting/argument_binder.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "sdk/binding/conversions.h"
#include "sdk/binding/nesting_limit.h"
#include "sdk/binding/plain_value.h"
#include "sdk/encoding/json_reader.h"
#include "sdk/encoding/msgpack_reader.h"
#include "sdk/encoding/yaml_reader.h"
#include "sdk/remoting/content_type.h"
#include "sdk/remoting/path_template.h"
#include "sdk/runtime/format_text.h"

namespace Vorn {

namespace {

std::string_view TextOf(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

int FindParameter(const BindingFunctionRecord& function, std::string_view name) {
  for (size_t i = 0; i < function.arguments.size(); ++i) {
    if (function.arguments[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The values being bound, and the tree whose pool values built in place share.
struct ArgumentSlots {
  const BindingFunctionRecord& function;
  std::vector<BindingProperty>& values;
  BindingProperty* pool_owner;

  // The value of parameter `index` for a source that builds it in place rather than replacing
  // it by a decoded tree: an untouched root outside the body becomes a child of the shared pool.
  BindingProperty& InPlace(size_t index) {
    BindingProperty& value = values[index];
    if (pool_owner != nullptr && function.arguments[index].location != ArgumentLocation::Body &&
        value.IsOwner() && value.Pool() == nullptr &&
        value.GetType() == BindingProperty::Type::Empty) {
      BindingPropertyPool* pool = pool_owner->TreePool();
      std::destroy_at(&value);
      std::construct_at(&value, detail::BindingChildTag{}, pool);
    }
    return value;
  }
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// A segment that starts with a digit, read as C notation does (decimal, "0x" hexadecimal,
// leading "0" octal).
bool ReadIndex(BindingResult& result, std::string_view segment, uint32_t& index) {
  unsigned base = 10;
  size_t at = 0;
  if (segment.size() > 2 && segment[0] == '0' && (segment[1] == 'x' || segment[1] == 'X') &&
      DigitValue(segment[2]) < 16) {
    base = 16;
    at = 2;
  } else if (segment[0] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; at < segment.size(); ++at) {
    const int digit = DigitValue(segment[at]);
    if (digit >= static_cast<int>(base)) break;
    // Saturates above 32 bits, where strtoul would report an overflow.
    if (!overflow) value = value * base + static_cast<unsigned>(digit);
    if (value > 0xFFFFFFFFu) overflow = true;
  }
  if (at != segment.size()) {
    result.SetError(FormatText("Index %1 is in an incorrect format", std::string(segment)));
    return false;
  }
  if (overflow || value >= 0x80000000u) {
    result.SetError(FormatText("Index %1 is out of range", std::string(segment)));
    return false;
  }
  index = static_cast<uint32_t>(value);
  return true;
}

// Walks the dotted rest of an argument name into `value` and returns the value it names.
// `created` counts the elements that the request's dotted indexes have created so far.
BindingProperty* WalkDottedName(BindingResult& result, BindingProperty& value,
                                std::string_view rest, const BindingArgumentRecord& parameter,
                                uint32_t& created) {
  BindingProperty* cursor = &value;
  size_t start = 0;
  // Each segment makes the value it walks through a container; the parameter's is level 1.
  for (int level = 1;; ++level) {
    if (level > kMaxNestingDepth) {
      result.SetError(FormatText(
          "Couldn't assign value to '%1' because the input is nested too deeply.", parameter.name));
      return nullptr;
    }
    const size_t dot = rest.find('.', start);
    const std::string_view segment =
        rest.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!segment.empty() && IsDigit(segment[0])) {
      uint32_t index = 0;
      if (!ReadIndex(result, segment, index)) return nullptr;
      const uint32_t size =
          cursor->GetType() == BindingProperty::Type::Collection ? cursor->Size() : 0;
      // One collection, and all that the request's dotted indexes create, stay within the
      // bound: a short query must not allocate gigabytes.
      const uint32_t growth = index >= size ? index + 1 - size : 0;
      if (growth > 0 &&
          (index >= kMaxArgumentIndexGrowth || growth > kMaxArgumentIndexGrowth - created)) {
        result.SetError(FormatText("Index %1 is out of range", std::string(segment)));
        return nullptr;
      }
      created += growth;
      cursor->MakeCollection();
      cursor = &cursor->ElementAt(index);
    } else {
      cursor->MakeStructure();
      cursor = &cursor->MemberAt(segment);
    }
    if (dot == std::string_view::npos) return cursor;
    start = dot + 1;
  }
}

void ApplySource(BindingResult& result, ArgumentSlots& slots, std::string_view name,
                 std::string_view text, ArgumentLocation source, uint32_t& created) {
  const BindingFunctionRecord& function = slots.function;
  const size_t dot = name.find('.');
  const int index = FindParameter(function, name.substr(0, dot));
  if (index < 0) {
    result.SetError(
        FormatText("Unknown argument '%1' for '%2'.", std::string(name), function.name));
    return;
  }
  const BindingArgumentRecord& parameter = function.arguments[static_cast<size_t>(index)];
  if (parameter.location != ArgumentLocation::Any && parameter.location != source) {
    result.SetError(FormatText("Argument '%1' for '%2' was specified in an invalid location.",
                               std::string(name), function.name));
    return;
  }
  // Only a whole object, vector or struct may be decoded from its text (sniffing), which
  // replaces the value by the decoded tree: that one stays a root, to take the tree's pool.
  const BindingTypeCode code = parameter.type.code;
  const bool may_decode = dot == std::string_view::npos &&
                          (code == BindingTypeCode::Object || code == BindingTypeCode::Vector ||
                           code == BindingTypeCode::Struct);
  BindingProperty& value = may_decode ? slots.values[static_cast<size_t>(index)]
                                      : slots.InPlace(static_cast<size_t>(index));
  if (dot == std::string_view::npos) {
    AssignArgumentText(result, value, text, {}, true, parameter, function.name);
    return;
  }
  if (BindingProperty* element =
          WalkDottedName(result, value, name.substr(dot + 1), parameter, created)) {
    AssignArgumentText(result, *element, text, {}, false, parameter, function.name);
  }
}

void ApplyNamedArguments(BindingResult& result, ArgumentSlots& slots,
                         const HostRequestRecord& request, size_t variable_count) {
  const BindingFunctionRecord& function = slots.function;
  if (request.arguments == nullptr) return;
  for (uint32_t i = 0; i < request.argument_count && result.Ok(); ++i) {
    const HostRequestArgument& entry = request.arguments[i];
    int index = -1;
    std::string name;
    if (entry.name != nullptr) {
      name = entry.name;
      index = FindParameter(function, name);
    } else {
      const size_t position = i + variable_count;
      name = FormatText("%1", position);
      if (position < function.arguments.size()) index = static_cast<int>(position);
    }
    if (index < 0) {
      result.SetError(FormatText("Unknown argument '%1' for '%2'.", name, function.name));
      return;
    }
    const char* message_name = entry.name != nullptr
                                   ? entry.name
                                   : function.arguments[static_cast<size_t>(index)].name.c_str();
    BindingProperty& target = slots.InPlace(static_cast<size_t>(index));
    target.Clear();
    BindingPlainResult sink;
    std::memset(&sink, 0, sizeof(sink));
    const BindingPlainValue plain = entry.value;
    if (!FromPlain(&sink, target, plain, message_name)) {
      result.SetError(TextOf(sink.error));
    }
    FreePlainResult(sink);
  }
}

// `message` takes the parameter's name, the function's name and the codec's message.
void DecodeWith(BindingResult& result, BindingProperty& target, BindingResult parsed,
                const char* message, const BindingArgumentRecord& parameter,
                std::string_view function_name) {
  if (!parsed.Ok()) {
    result.SetError(
        FormatText(message, parameter.name, std::string(function_name), parsed.Error()));
    return;
  }
  target = std::move(parsed.Value());
}

// A YAML text ends at its first NUL, wherever it comes from.
std::string_view BeforeFirstNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The body decoded in place of the result (no intermediate tree to move); `extra` tells that
// MessagePack left bytes over.
BindingResult ParseBody(RemotingBodyFormat format, const char* bytes, uint32_t size, bool& extra) {
  switch (format) {
    case RemotingBodyFormat::Json:
      // The reader copies the body (to the stack when small) and stops at its first NUL.
      return ParseJson(std::string_view(bytes, size));
    case RemotingBodyFormat::Yaml:
      return ParseYaml(BeforeFirstNul(std::string_view(bytes, size)));
    case RemotingBodyFormat::MessagePack: {
      uint32_t consumed = 0;
      BindingResult parsed = ParseMessagePack(bytes, size, consumed);
      extra = parsed.Ok() && consumed != size;
      return parsed;
    }
    case RemotingBodyFormat::Unknown:
      break;
  }
  return BindingResult();
}

// The largest value of an integer parameter type, as its conversion takes it; 0 for the other
// types.
uint64_t IntegerLimit(BindingTypeCode code) {
  switch (code) {
    case BindingTypeCode::Int8:
      return static_cast<uint64_t>(kBindingInt8Range.max);
    case BindingTypeCode::Int16:
      return static_cast<uint64_t>(kBindingInt16Range.max);
    case BindingTypeCode::Int32:
      return static_cast<uint64_t>(kBindingInt32Range.max);
    case BindingTypeCode::Int64:
      return static_cast<uint64_t>(kBindingInt64Range.max);
    case BindingTypeCode::UInt8:
      return kBindingUInt8Range.max;
    case BindingTypeCode::UInt16:
      return kBindingUInt16Range.max;
    case BindingTypeCode::UInt32:
      return kBindingUInt32Range.max;
    case BindingTypeCode::UInt64:
      return kBindingUInt64Range.max;
    default:
      return 0;
  }
}

// A short decimal (no sign, no leading zero, which would read as octal) for an integer
// parameter goes in as its number: the conversion then takes it as it would take the text,
// without the text being interned and read again. False for any other text or type.
bool AssignShortInteger(BindingProperty& target, std::string_view text, BindingTypeCode code) {
  constexpr size_t kMaxDigits = 9;
  const uint64_t limit = IntegerLimit(code);
  if (limit == 0 || text.empty() || text.size() > kMaxDigits ||
      (text[0] == '0' && text.size() > 1)) {
    return false;
  }
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > limit) return false;
  target.SetUnsigned(value);
  return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view path) {
  std::vector<std::pair<std::string, std::string>> pieces;
  const size_t question = path.find('?');
  if (question == std::string_view::npos) return pieces;
  std::string_view query = path.substr(question + 1);
  while (true) {
    const size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    if (!piece.empty()) {
      const size_t equals = piece.find('=');
      if (equals == std::string_view::npos) {
        pieces.emplace_back(PercentDecode(piece), std::string());
      } else {
        pieces.emplace_back(PercentDecode(piece.substr(0, equals)),
                            PercentDecode(piece.substr(equals + 1)));
      }
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pieces;
}

void AssignArgumentText(BindingResult& result, BindingProperty& target, std::string_view text,
                        std::string_view content_type, bool whole,
                        const BindingArgumentRecord& parameter, std::string_view function_name) {
  if (!result.Ok()) return;
  const BindingTypeCode code = parameter.type.code;
  if (text.empty()) {
    switch (code) {
      case BindingTypeCode::Bool:
        target.SetBool(true);
        return;
      case BindingTypeCode::Object:
      case BindingTypeCode::Struct:
        target.Clear();
        target.MakeStructure();
        return;
      case BindingTypeCode::Vector:
        target.Clear();
        target.MakeCollection();
        return;
      default:
        result.SetError(FormatText("Expected value for argument '%1'.", parameter.name));
        return;
    }
  }
  const bool sniff = content_type.empty() && whole &&
                     (code == BindingTypeCode::Object || code == BindingTypeCode::Vector ||
                      code == BindingTypeCode::Struct);
  const ArgumentValueFormat format = ClassifyArgumentContentType(content_type);
  // The sniffing tests read a C text up to its NUL; only they need the copy.
  const std::string terminated = sniff ? std::string(text) : std::string();
  if (format == ArgumentValueFormat::MessagePack ||
      (sniff && LooksLikeMessagePack(text.data(), static_cast<uint32_t>(text.size())))) {
    uint32_t consumed = 0;
    DecodeWith(result, target,
               ParseMessagePack(text.data(), static_cast<uint32_t>(text.size()), consumed),
               "Couldn't deserialize MessagePack value for parameter '%1' of '%2': %3", parameter,
               function_name);
  } else if (format == ArgumentValueFormat::Json || (sniff && LooksLikeJson(terminated.c_str()))) {
    DecodeWith(result, target, ParseJson(text),
               "Couldn't deserialize JSON value for parameter '%1' of '%2': %3", parameter,
               function_name);
  } else if (format == ArgumentValueFormat::Yaml || (sniff && LooksLikeYaml(terminated.c_str()))) {
    DecodeWith(result, target, ParseYaml(BeforeFirstNul(text)),
               "Couldn't deserialize YAML value for parameter '%1' of '%2': %3", parameter,
               function_name);
  } else if (format == ArgumentValueFormat::Raw) {
    target.SetBlob(text.data(), text.size());
  } else if (!AssignShortInteger(target, text, code)) {
    target.SetString(text);
  }
}

void DecodeBody(BindingResult& result, BindingProperty& target, const void* body, uint32_t size,
                std::string_view content_type) {
  const RemotingBodyFormat format = ClassifyContentType(content_type);
  if (format == RemotingBodyFormat::Unknown) {
    result.SetError("Unsupported body content type");
    return;
  }
  bool extra = false;
  BindingResult parsed = ParseBody(format, static_cast<const char*>(body), size, extra);
  if (extra) {
    result.SetError("Extra MessgePack data found in body");
    return;
  }
  if (!parsed.Ok()) {
    result.SetError(parsed.Error());
    return;
  }
  target = std::move(parsed.Value());
}

namespace {

// The value of the last header named `name` (a map of the headers would keep that one).
const char* LastHeader(const HostRequestRecord& request, std::string_view name) {
  if (request.headers == nullptr) return nullptr;
  for (uint32_t i = request.header_count; i-- > 0;) {
    if (TextOf(request.headers[i].name) == name) {
      const char* value = request.headers[i].value;
      return value == nullptr ? "" : value;
    }
  }
  return nullptr;
}

}  // namespace

BindingResult BindArguments(const BindingFunctionRecord& function, const HostRequestRecord& request,
                            std::string_view path, std::span<const PathVariable> variables,
                            std::vector<BindingProperty>& arguments, BindingProperty* pool_owner) {
  BindingResult result;
  arguments.resize(function.arguments.size());
  ArgumentSlots slots{function, arguments, pool_owner};
  uint32_t created = 0;  // elements created by dotted indexes, over all the sources

  if (request.headers != nullptr && request.header_count != 0) {
    for (const BindingArgumentRecord& parameter : function.arguments) {
      if (!result.Ok()) break;
      if (parameter.location != ArgumentLocation::Any &&
          parameter.location != ArgumentLocation::Header) {
        continue;
      }
      if (const char* value = LastHeader(request, Lower(parameter.name))) {
        ApplySource(result, slots, parameter.name, value, ArgumentLocation::Header, created);
      }
    }
  }
  for (const PathVariable& variable : variables) {
    if (!result.Ok()) break;
    ApplySource(result, slots, variable.name, variable.text, ArgumentLocation::Path, created);
  }
  if (result.Ok() && path.find('?') != std::string_view::npos) {
    for (const auto& [name, text] : ParseQuery(path)) {
      if (!result.Ok()) break;
      ApplySource(result, slots, name, text, ArgumentLocation::Query, created);
    }
  }
  if (result.Ok()) ApplyNamedArguments(result, slots, request, variables.size());

  if (request.body != nullptr) {
    for (size_t i = 0; i < function.arguments.size(); ++i) {
      if (function.arguments[i].location != ArgumentLocation::Body) continue;
      BindingResult body;
      DecodeBody(body, arguments[i], request.body, request.body_size, TextOf(request.content_type));
      if (!body.Ok()) result.SetError(body.Error());
      break;
    }
  }
  return result;
}

BindingResult BindArguments(const BindingFunctionRecord& function, const HostRequestRecord& request,
                            std::string_view path,
                            const std::map<std::string, std::string>& variables,
                            std::vector<BindingProperty>& arguments) {
  std::vector<PathVariable> list;
  list.reserve(variables.size());
  for (const auto& [name, text] : variables)
    list.push_back(PathVariable{name, text});
  return BindArguments(function, request, path, list, arguments, nullptr);
}

}  // namespace Vorn
