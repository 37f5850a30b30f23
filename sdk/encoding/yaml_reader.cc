// The YAML reader: one loop over libyaml's events writes each node straight into its place in
// the result tree, tracking the open nodes, the path to each, and the anchors seen so far.
#include "sdk/encoding/yaml_reader.h"

#include <yaml.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "sdk/binding/conversions.h"
#include "sdk/binding/nesting_limit.h"
#include "sdk/encoding/member_name_cache.h"
#include "sdk/runtime/format_text.h"
#include "sdk/runtime/number_reader.h"

namespace Vorn {
namespace detail {
namespace {

// The values, and the text bytes (string values and member names), that alias copies may
// create in one document: a few aliases of aliases ("billion laughs"), or many aliases of one
// long text, would otherwise expand a small input into gigabytes.
constexpr uint64_t kMaxAliasExpansion = 1000000;
constexpr uint64_t kMaxAliasTextBytes = uint64_t{64} << 20;

constexpr BindingSignedRange kYamlSignedRange{"int64_t", INT64_MIN, INT64_MAX};
constexpr BindingUnsignedRange kYamlUnsignedRange{"uint64_t", UINT64_MAX};

// Doubles at or above these (in magnitude, for the negative one) have no 64-bit integer.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

std::string_view CutAtNul(const char* text, size_t length) {
  const void* nul = std::memchr(text, 0, length);
  return std::string_view(
      text, nul == nullptr ? length : static_cast<size_t>(static_cast<const char*>(nul) - text));
}

// The word lists of plain scalars, compared as whole texts, case as written.
enum class YamlWord : uint8_t { kNone, kNull, kTrue, kFalse };

YamlWord ClassifyWord(std::string_view text) {
  auto any = [&text](std::string_view a, std::string_view b, std::string_view c) {
    return text == a || text == b || text == c;
  };
  switch (text.size()) {
    case 0:
      return YamlWord::kNull;
    case 1:
      switch (text[0]) {
        case '~':
          return YamlWord::kNull;
        case 'y':
        case 'Y':
          return YamlWord::kTrue;
        case 'n':
        case 'N':
          return YamlWord::kFalse;
        default:
          return YamlWord::kNone;
      }
    case 2:
      if (any("on", "On", "ON")) return YamlWord::kTrue;
      if (any("no", "No", "NO")) return YamlWord::kFalse;
      return YamlWord::kNone;
    case 3:
      if (any("yes", "Yes", "YES")) return YamlWord::kTrue;
      if (any("off", "Off", "OFF")) return YamlWord::kFalse;
      return YamlWord::kNone;
    case 4:
      if (any("null", "Null", "NULL")) return YamlWord::kNull;
      if (any("true", "True", "TRUE")) return YamlWord::kTrue;
      return YamlWord::kNone;
    case 5:
      return any("false", "False", "FALSE") ? YamlWord::kFalse : YamlWord::kNone;
    default:
      return YamlWord::kNone;
  }
}

// Whether a null or boolean word could start at this character.
bool MayStartWord(char c) {
  switch (c) {
    case '~':
    case 'y':
    case 'Y':
    case 'n':
    case 'N':
    case 'o':
    case 'O':
    case 't':
    case 'T':
    case 'f':
    case 'F':
      return true;
    default:
      return false;
  }
}

// Whether a number could start at this character (its white space, a sign, a
// digit, '.', or the first letter of "inf" and "nan"); saves the call for most texts.
bool MayStartNumber(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case '+':
    case '-':
    case '.':
    case 'i':
    case 'I':
    case 'n':
    case 'N':
      return true;
    default:
      return c >= '0' && c <= '9';
  }
}

// A plain number: the whole (non-empty) text reads as a number, finite or NaN.
bool ReadPlainNumber(std::string_view text, double& value) {
  if (text.empty() || !MayStartNumber(text[0])) return false;
  const NumberRead<double> read = ReadDouble(text);
  value = read.value;
  return read.length == text.size() && !std::isinf(value);
}

// A decimal of at most 19 digits that make at most 2^53, at most 22 of them after the point:
// the digits and the power of ten are exact doubles, so one division rounds as strtod does.
struct ShortDecimal {
  uint64_t digits = 0;
  size_t fraction = 0;  // digits after the point
  bool negative = false;
};

// The one division rounds once only where doubles are computed as doubles: x87 arithmetic
// (32-bit x86 without SSE2) rounds to its wider format first, and there a fraction takes the
// full reading.
constexpr bool kDivisionRoundsOnce = FLT_EVAL_METHOD == 0;

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// False for anything else (exponents, hex, words, more digits), which takes the full reading.
bool ReadShortDecimal(std::string_view text, ShortDecimal& number) {
  constexpr uint64_t kMaxExact = uint64_t{1} << 53;
  const char* at = text.data();
  const char* const end = at + text.size();
  number.negative = *at == '-';
  if (number.negative || *at == '+') ++at;
  // Unsigned arithmetic: more than 19 digits may wrap, and are refused below.
  uint64_t digits = 0;
  const char* const whole = at;
  while (at != end && static_cast<unsigned char>(*at - '0') < 10) {
    digits = digits * 10 + static_cast<unsigned char>(*at - '0');
    ++at;
  }
  size_t count = static_cast<size_t>(at - whole);
  size_t fraction = 0;
  if (at != end && *at == '.') {
    const char* const after_point = ++at;
    while (at != end && static_cast<unsigned char>(*at - '0') < 10) {
      digits = digits * 10 + static_cast<unsigned char>(*at - '0');
      ++at;
    }
    fraction = static_cast<size_t>(at - after_point);
    count += fraction;
  }
  if (at != end || count == 0 || count > 19 || digits > kMaxExact ||
      fraction >= std::size(kPowersOfTen) || (fraction != 0 && !kDivisionRoundsOnce)) {
    return false;
  }
  number.digits = digits;
  number.fraction = fraction;
  return true;
}

// Integral values that fit a 64-bit integer take its kind; the rest stay Float (judged on the
// double, so "18446744073709551615" rounds to 2^64 and stays Float).
void SetPlainNumber(BindingProperty& target, double value) {
  if (std::isnan(value) || value != std::trunc(value)) {
    target.SetFloat(value);
  } else if (value < 0.0) {
    if (value >= -kTwoTo63) {
      target.SetSigned(static_cast<int64_t>(value));
    } else {
      target.SetFloat(value);
    }
  } else if (value < kTwoTo64) {
    target.SetUnsigned(static_cast<uint64_t>(value));
  } else {
    target.SetFloat(value);
  }
}

// Whole numbers need no double: up to 2^53 it would hold them exactly, and "-0" is 0.
void SetShortDecimal(BindingProperty& target, const ShortDecimal& number) {
  if (number.fraction != 0) {
    const double magnitude = static_cast<double>(number.digits) / kPowersOfTen[number.fraction];
    SetPlainNumber(target, number.negative ? -magnitude : magnitude);
  } else if (number.negative && number.digits != 0) {
    target.SetSigned(-static_cast<int64_t>(number.digits));
  } else {
    target.SetUnsigned(number.digits);
  }
}

enum class YamlError : uint8_t {
  kNone,
  kMultiDocument,
  kCyclicAlias,
  kUndefinedAlias,
  kDuplicateAnchor,
  kInvalidMappingKey,
  kUnexpectedSequence,
  kUnexpectedMapping,
  kUnsupportedTag,
  kBoolFormat,
  kNestingTooDeep,
  kDuplicateKey,
  kAliasExpansion,
};

// `line` and `column` are 1-based.
std::string RenderError(YamlError code, const std::string& text, uint64_t line, uint64_t column) {
  switch (code) {
    case YamlError::kNone:
      break;
    case YamlError::kMultiDocument:
      return "Multi-document YAML is not supported.";
    case YamlError::kCyclicAlias:
      return FormatText("Cannot deserialize cyclic aliases. Alias \"%1\". At line: %2 col: %3",
                        text, line, column);
    case YamlError::kUndefinedAlias:
      return FormatText("Undefined alias encountered: \"%1\". At line: %2 col: %3", text, line,
                        column);
    case YamlError::kDuplicateAnchor:
      return FormatText("Duplicate occurrence of anchor \"%1\". At line: %2 col: %3", text, line,
                        column);
    case YamlError::kInvalidMappingKey:
      return FormatText(
          "Invalid mapping key. Only string scalar keys are allowed. At line: %1 col: %2", line,
          column);
    case YamlError::kUnexpectedSequence:
      return FormatText("Unexpected start of sequence. At line: %1 col: %2", line, column);
    case YamlError::kUnexpectedMapping:
      return FormatText("Unexpected start of mapping. At line: %1 col: %2", line, column);
    case YamlError::kUnsupportedTag:
      return FormatText("Unsupported YAML tag '%1'.", text);
    case YamlError::kBoolFormat:
      return FormatText("Value %1 for 'yaml' of type bool is in an incorrect format", text);
    case YamlError::kNestingTooDeep:
      return FormatText("Nesting is too deep. At line: %1 col: %2", line, column);
    case YamlError::kDuplicateKey:
      return FormatText("Duplicate mapping key \"%1\". At line: %2 col: %3", text, line, column);
    case YamlError::kAliasExpansion:
      return FormatText("Alias expansion is too large. At line: %1 col: %2", line, column);
  }
  return std::string();
}

// How an open node is reached from its parent.
struct YamlPathStep {
  uint32_t kind;  // 0 element index, 1 member name, 2 root
  uint32_t index;
  const BindingProperty* root;
  std::string name;  // the member name (cut at its first NUL), unless `shared_name` holds it
  const BindingProperty* shared_name;  // a key text held beside the tree, or null

  std::string_view Name() const {
    return shared_name != nullptr ? shared_name->GetStringView() : std::string_view(name);
  }
};

// One step of an anchored node's path. Anchors below a common open node share its steps, so
// many anchors deep in a document cost one step each, not a copy of the whole path.
struct YamlPathNode {
  const YamlPathNode* parent;
  YamlPathStep step;
};

// What an anchor names: the text of an anchored key, or the node at the end of a path.
struct YamlAnchor {
  bool open = false;  // the node is still being built: an alias to it would be cyclic
  // An anchored key's text, a String of the result's tree (so copies share its record).
  const BindingProperty* key = nullptr;
  const YamlPathNode* path = nullptr;
  uint32_t height = 0;  // container levels inside the node, itself included
  uint64_t values = 1;  // values a copy of it creates
  uint64_t bytes = 0;   // text bytes a copy of it creates
};

struct YamlOpenNode {
  BindingProperty* target;
  YamlAnchor* anchor;        // the node's own anchor, or null
  const YamlPathNode* path;  // the shared form of the path to this node, once an anchor needed it
  uint32_t deepest;          // deepest container level reached inside, 0 for none yet
  uint64_t values_before;    // values created before this node
  uint64_t bytes_before;     // text bytes created before this node
  MemberNameCache::Context names;  // where a mapping's keys are remembered
};

// Owns libyaml's parser for one call, its current event, and one event kept from before.
class YamlParser {
 public:
  explicit YamlParser(std::string_view text) {
    std::memset(slots_, 0, sizeof slots_);
    if (yaml_parser_initialize(&parser_) == 0) throw std::bad_alloc();
    yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    // libyaml wants a pointer even for no bytes.
    static const unsigned char kNoBytes[1] = {0};
    const unsigned char* bytes =
        text.empty() ? kNoBytes : reinterpret_cast<const unsigned char*>(text.data());
    yaml_parser_set_input_string(&parser_, bytes, text.size());
  }
  ~YamlParser() {
    yaml_event_delete(&slots_[0]);
    yaml_event_delete(&slots_[1]);
    yaml_parser_delete(&parser_);
  }
  YamlParser(const YamlParser&) = delete;
  YamlParser& operator=(const YamlParser&) = delete;

  // The next event; false when libyaml failed (its error flag is then set).
  bool Next() { return yaml_parser_parse(&parser_, event_) != 0; }
  // Frees what the current event holds. Many events hold nothing (the ends of collections, their
  // starts without anchor or tag, a key's event once kept), and the next parse clears the event.
  void DeleteEvent() {
    switch (event_->type) {
      case YAML_SEQUENCE_START_EVENT:
        if (event_->data.sequence_start.anchor == nullptr &&
            event_->data.sequence_start.tag == nullptr) {
          return;
        }
        break;
      case YAML_MAPPING_START_EVENT:
        if (event_->data.mapping_start.anchor == nullptr &&
            event_->data.mapping_start.tag == nullptr) {
          return;
        }
        break;
      case YAML_SCALAR_EVENT:
      case YAML_ALIAS_EVENT:
      case YAML_DOCUMENT_START_EVENT:
        break;
      default:
        return;
    }
    yaml_event_delete(event_);
  }
  const yaml_event_t& Event() const { return *event_; }
  // Keeps the current event, whose texts then stay valid until the next Keep, and deletes the
  // one kept before. The slots swap: copying an event stalls on its own freshly written bytes.
  const yaml_event_t& Keep() {
    yaml_event_delete(kept_);
    std::swap(event_, kept_);
    return *kept_;
  }
  const yaml_parser_t& Parser() const { return parser_; }

 private:
  yaml_parser_t parser_;
  yaml_event_t slots_[2];
  yaml_event_t* event_ = &slots_[0];
  yaml_event_t* kept_ = &slots_[1];
};

class YamlReader {
 public:
  YamlReader() = default;
  YamlReader(const YamlReader&) = delete;
  YamlReader& operator=(const YamlReader&) = delete;

  BindingResult Run(std::string_view text);

 private:
  // A scalar event handled may be kept by the parser, when it holds the pending key.
  void Handle(const yaml_event_t& event);
  void OnScalar(const yaml_event_t& event);
  void OnAlias(const yaml_event_t& event);
  void OnStart(const yaml_event_t& event, bool is_sequence);
  void OnEnd();
  // Key position: the text of the current scalar event, up to its first NUL, becomes the pending
  // key, and the parser keeps the event until the next key, so that the text needs no copy. Whether
  // the mapping has it already is found when its value inserts it (one lookup), or by CheckKey for
  // a key that must fail before other work.
  void TakeKey();
  // As TakeKey, for a key text held in the result's tree.
  void TakeSharedKey(const BindingProperty& shared, const yaml_mark_t& mark);
  bool CheckKey(const BindingProperty& mapping, std::string_view key, const yaml_mark_t& mark);
  void ConvertScalar(BindingProperty& target, const yaml_event_t& event);
  void ConvertTagged(BindingProperty& target, const char* tag, std::string_view text);

  // The node the event fills: a new element of an open sequence, the member of the pending
  // key, or else the top open node itself. Null when nothing is open (after the root) or the
  // pending key repeats one of the mapping's. A new node is opened only when `open` asks: a
  // scalar without an anchor is filled and done within its event, needing no path.
  BindingProperty* FindTarget(bool open);
  void Push(BindingProperty* target);
  void Pop();
  // Records an anchor (failing on a repeated name); null after a failure.
  YamlAnchor* Record(const char* name, const yaml_mark_t& mark);
  const YamlPathNode* SharedPath();
  const BindingProperty& Follow(const YamlPathNode* path);

  bool Fail(YamlError code, const yaml_mark_t& mark, std::string text = std::string()) {
    error_ = code;
    error_text_ = std::move(text);
    error_line_ = static_cast<uint64_t>(mark.line) + 1;
    error_column_ = static_cast<uint64_t>(mark.column) + 1;
    return false;
  }
  bool Running() const { return error_ == YamlError::kNone && result_.Ok(); }

  BindingResult result_;
  std::vector<YamlOpenNode> open_;
  // Kept in step with open_; entries beyond open_.size() keep their names' storage for reuse.
  std::vector<YamlPathStep> path_;
  std::deque<YamlPathNode> path_nodes_;
  size_t shared_depth_ = 0;  // open_[0 .. shared_depth_) have their shared path
  std::map<std::string, YamlAnchor, std::less<>> anchors_;
  std::deque<BindingProperty> key_texts_;  // children of the result's tree
  MemberNameCache names_;                  // records of the result's tree
  YamlParser* parser_ = nullptr;
  std::string_view pending_key_;  // the member name: in the parser's kept event or in the tree
  const BindingProperty* pending_shared_ = nullptr;  // the pending key, held in key_texts_
  yaml_mark_t pending_mark_{};                       // where the pending key starts
  bool has_key_ = false;
  bool seen_document_ = false;
  uint64_t values_ = 0;           // values in the tree so far, copies included
  uint64_t expansion_ = 0;        // values that alias copies created
  uint64_t bytes_ = 0;            // text bytes in the tree so far, copies included
  uint64_t expansion_bytes_ = 0;  // text bytes that alias copies created
  BindingProperty scratch_;       // the text handed to the number conversions
  std::vector<const YamlPathNode*> walk_;
  YamlError error_ = YamlError::kNone;
  std::string error_text_;
  uint64_t error_line_ = 0;
  uint64_t error_column_ = 0;
};

BindingResult YamlReader::Run(std::string_view text) {
  open_.reserve(16);
  path_.reserve(16);
  Push(&result_.Value());
  path_[0].kind = 2;
  path_[0].root = &result_.Value();

  YamlParser parser(text);
  parser_ = &parser;
  bool parsed = parser.Next();
  while (parsed && parser.Event().type != YAML_STREAM_END_EVENT) {
    Handle(parser.Event());
    parser.DeleteEvent();
    if (!Running()) break;
    parsed = parser.Next();
  }
  // libyaml failed after a key: the repeated key, if it is one, is the first failure.
  if (!parsed && has_key_ && Running()) {
    const BindingProperty& mapping = *open_.back().target;
    if (pending_shared_ != nullptr) {
      CheckKey(mapping, pending_shared_->GetStringView(), pending_mark_);
    } else {
      CheckKey(mapping, pending_key_, pending_mark_);
    }
  }
  // Before the tree is cleared or leaves.
  key_texts_.clear();
  names_.Drop();
  if (error_ != YamlError::kNone) {
    result_.SetError(RenderError(error_, error_text_, error_line_, error_column_));
  } else if (result_.Ok() && parser.Parser().error != YAML_NO_ERROR) {
    const yaml_parser_t& state = parser.Parser();
    result_.SetError(FormatText("YAML parser error: %1. At line: %2 col: %3", state.problem,
                                static_cast<uint64_t>(state.problem_mark.line),
                                static_cast<uint64_t>(state.problem_mark.column)));
  }
  return std::move(result_);
}

void YamlReader::Handle(const yaml_event_t& event) {
  switch (event.type) {
    case YAML_DOCUMENT_START_EVENT:
      if (seen_document_) {
        Fail(YamlError::kMultiDocument, event.start_mark);
      } else {
        seen_document_ = true;
      }
      return;
    case YAML_SCALAR_EVENT:
      OnScalar(event);
      return;
    case YAML_ALIAS_EVENT:
      OnAlias(event);
      return;
    case YAML_SEQUENCE_START_EVENT:
      OnStart(event, true);
      return;
    case YAML_MAPPING_START_EVENT:
      OnStart(event, false);
      return;
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      OnEnd();
      return;
    default:  // stream start, document end
      return;
  }
}

BindingProperty* YamlReader::FindTarget(bool open) {
  if (open_.empty()) return nullptr;
  BindingProperty* top = open_.back().target;
  const BindingProperty::Type type = top->GetType();
  if (type == BindingProperty::Type::Collection) {
    BindingProperty& element = top->Append();
    if (open) {
      Push(&element);
      YamlPathStep& step = path_[open_.size() - 1];
      step.kind = 0;
      step.index = top->Size() - 1;
    }
    return &element;
  }
  if (type != BindingProperty::Type::Structure || !has_key_) return top;
  has_key_ = false;
  // YAML forbids a repeated key: inserting a name the mapping has leaves its count as it was.
  const uint32_t members = top->Size();
  if (pending_shared_ != nullptr) {
    // Shares the record of the held key text: no hashing, no copy of a long key.
    BindingProperty& member = top->MemberNamedBy(*pending_shared_);
    if (top->Size() == members) {
      Fail(YamlError::kDuplicateKey, pending_mark_, std::string(pending_shared_->GetStringView()));
      return nullptr;
    }
    bytes_ += pending_shared_->Size();
    if (open) {
      Push(&member);
      YamlPathStep& step = path_[open_.size() - 1];
      step.kind = 1;
      step.shared_name = pending_shared_;
    }
    pending_shared_ = nullptr;
    return &member;
  }
  const std::string_view name = pending_key_;
  BindingProperty& member = names_.MemberAt(*top, open_.back().names, name);
  if (top->Size() == members) {
    Fail(YamlError::kDuplicateKey, pending_mark_, std::string(name));
    return nullptr;
  }
  bytes_ += name.size();
  if (open) {
    // The step keeps a copy of the name, in storage that the step at this depth reuses.
    Push(&member);
    YamlPathStep& step = path_[open_.size() - 1];
    step.kind = 1;
    step.shared_name = nullptr;
    step.name.assign(name.data(), name.size());
  }
  return &member;
}

void YamlReader::Push(BindingProperty* target) {
  const size_t depth = open_.size();
  const MemberNameCache::Context names =
      open_.empty() ? MemberNameCache::Context{}
                    : open_.back().names.Inner(open_.back().target->GetType() ==
                                               BindingProperty::Type::Collection);
  open_.push_back(YamlOpenNode{target, nullptr, nullptr, 0, values_, bytes_, names});
  if (path_.size() <= depth) path_.emplace_back();
  shared_depth_ = std::min(shared_depth_, depth);
}

void YamlReader::Pop() {
  const uint32_t deepest = open_.back().deepest;
  open_.pop_back();
  shared_depth_ = std::min(shared_depth_, open_.size());
  if (!open_.empty()) open_.back().deepest = std::max(open_.back().deepest, deepest);
}

const YamlPathNode* YamlReader::SharedPath() {
  for (size_t i = shared_depth_; i < open_.size(); ++i) {
    path_nodes_.push_back(YamlPathNode{i == 0 ? nullptr : open_[i - 1].path, path_[i]});
    open_[i].path = &path_nodes_.back();
  }
  shared_depth_ = open_.size();
  return open_.back().path;
}

const BindingProperty& YamlReader::Follow(const YamlPathNode* path) {
  walk_.clear();
  for (const YamlPathNode* node = path; node != nullptr; node = node->parent)
    walk_.push_back(node);
  const BindingProperty* value = &BindingProperty::Empty();
  for (auto it = walk_.rbegin(); it != walk_.rend(); ++it) {
    const YamlPathStep& step = (*it)->step;
    switch (step.kind) {
      case 2:
        value = step.root;
        break;
      case 0:
        value = &value->ElementAt(step.index);
        break;
      default:
        value = &value->MemberAt(step.Name());
        break;
    }
  }
  return *value;
}

YamlAnchor* YamlReader::Record(const char* name, const yaml_mark_t& mark) {
  auto [it, inserted] = anchors_.try_emplace(std::string(name));
  if (!inserted) {
    Fail(YamlError::kDuplicateAnchor, mark, it->first);
    return nullptr;
  }
  return &it->second;
}

void YamlReader::TakeKey() {
  const yaml_event_t& key = parser_->Keep();
  const auto& scalar = key.data.scalar;
  const char* text = reinterpret_cast<const char*>(scalar.value);
  // libyaml refuses NUL in its input, so only a double-quoted escape can put one in a text.
  pending_key_ = scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE
                     ? CutAtNul(text, scalar.length)
                     : std::string_view(text, scalar.length);
  pending_shared_ = nullptr;
  pending_mark_ = key.start_mark;
  has_key_ = true;
}

void YamlReader::TakeSharedKey(const BindingProperty& shared, const yaml_mark_t& mark) {
  // A held text names the member only when it has no NUL to cut at.
  const std::string_view key = shared.GetStringView();
  const std::string_view name = CutAtNul(key.data(), key.size());
  if (name.size() == key.size()) {
    pending_shared_ = &shared;
  } else {
    pending_key_ = name;
    pending_shared_ = nullptr;
  }
  pending_mark_ = mark;
  has_key_ = true;
}

bool YamlReader::CheckKey(const BindingProperty& mapping, std::string_view key,
                          const yaml_mark_t& mark) {
  const std::string_view name = CutAtNul(key.data(), key.size());
  if (&mapping.MemberAt(name) != &BindingProperty::Empty()) {
    return Fail(YamlError::kDuplicateKey, mark, std::string(name));
  }
  return true;
}

void YamlReader::OnScalar(const yaml_event_t& event) {
  const auto& scalar = event.data.scalar;
  const char* tag = reinterpret_cast<const char*>(scalar.tag);
  const char* anchor = reinterpret_cast<const char*>(scalar.anchor);
  BindingProperty* target = FindTarget(anchor != nullptr);
  if (target == nullptr) return;
  const std::string_view text(reinterpret_cast<const char*>(scalar.value), scalar.length);

  if (target->GetType() == BindingProperty::Type::Structure) {
    if (tag != nullptr && std::strcmp(tag, YAML_STR_TAG) != 0) {
      Fail(YamlError::kInvalidMappingKey, event.start_mark);
      return;
    }
    if (anchor == nullptr) {
      TakeKey();
      return;
    }
    // The anchored text is held in the tree, so that its aliases share its record.
    BindingProperty& held =
        key_texts_.emplace_back(detail::BindingChildTag{}, result_.Value().TreePool());
    held.SetString(text);
    // Checked at once: a repeated key fails before its anchor is recorded.
    if (!CheckKey(*target, text, event.start_mark)) return;
    TakeSharedKey(held, event.start_mark);
    YamlAnchor* record = Record(anchor, event.start_mark);
    if (record == nullptr) return;
    record->key = &held;
    record->bytes = text.size();
    return;
  }

  ConvertScalar(*target, event);
  if (!Running()) return;
  ++values_;
  const uint64_t bytes = target->GetType() == BindingProperty::Type::String ? target->Size() : 0;
  bytes_ += bytes;
  if (anchor != nullptr) {
    YamlAnchor* record = Record(anchor, event.start_mark);
    if (record == nullptr) return;
    record->path = SharedPath();
    record->bytes = bytes;
  }
  // Open now: an anchored value, or the root filled in place.
  if (target == open_.back().target) Pop();
}

void YamlReader::ConvertScalar(BindingProperty& target, const yaml_event_t& event) {
  const auto& scalar = event.data.scalar;
  const char* value = reinterpret_cast<const char*>(scalar.value);
  const std::string_view text(value, scalar.length);
  if (scalar.tag != nullptr) {
    ConvertTagged(target, reinterpret_cast<const char*>(scalar.tag), text);
    return;
  }
  if (scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE ||
      scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE) {
    target.SetString(text);
    return;
  }
  // Most plain scalars are plainly a short decimal or plainly a text, told by the first
  // character: no word and no number starts with any other.
  if (!text.empty()) {
    const char first = text[0];
    ShortDecimal number;
    if ((first >= '0' && first <= '9') || first == '-' || first == '+' || first == '.') {
      if (ReadShortDecimal(text, number)) {
        SetShortDecimal(target, number);
        return;
      }
    } else if (first != '\0' && !MayStartNumber(first) && !MayStartWord(first)) {
      target.SetString(text);
      return;
    }
  }
  const std::string_view plain = CutAtNul(value, scalar.length);
  const YamlWord word = ClassifyWord(plain);
  double number;
  if (word == YamlWord::kNull) {
    target.Clear();
  } else if (word == YamlWord::kNone && ReadPlainNumber(plain, number)) {
    SetPlainNumber(target, number);
  } else if (word != YamlWord::kNone) {
    target.SetBool(word == YamlWord::kTrue);
  } else {
    target.SetString(text);
  }
}

void YamlReader::ConvertTagged(BindingProperty& target, const char* tag, std::string_view text) {
  if (std::strcmp(tag, YAML_STR_TAG) == 0) {
    target.SetString(text);
    return;
  }
  const std::string_view number = CutAtNul(text.data(), text.size());
  if (std::strcmp(tag, YAML_INT_TAG) == 0) {
    scratch_.SetString(number);
    if (!text.empty() && text[0] == '-') {
      if (auto value = AssignSigned(result_, scratch_, "yaml", kYamlSignedRange)) {
        target.SetSigned(*value);
      }
    } else if (auto value = AssignUnsigned(result_, scratch_, "yaml", kYamlUnsignedRange)) {
      target.SetUnsigned(*value);
    }
    return;
  }
  if (std::strcmp(tag, YAML_FLOAT_TAG) == 0) {
    scratch_.SetString(number);
    if (auto value = AssignFloat(result_, scratch_, "yaml", kBindingDoubleRange)) {
      target.SetFloat(*value);
    }
    return;
  }
  if (std::strcmp(tag, YAML_BOOL_TAG) == 0) {
    const YamlWord word = ClassifyWord(number);
    if (word == YamlWord::kTrue || word == YamlWord::kFalse) {
      target.SetBool(word == YamlWord::kTrue);
    } else {
      Fail(YamlError::kBoolFormat, yaml_mark_t{}, std::string(number));
    }
    return;
  }
  Fail(YamlError::kUnsupportedTag, yaml_mark_t{}, std::string(tag));
}

void YamlReader::OnAlias(const yaml_event_t& event) {
  BindingProperty* target = FindTarget(true);
  if (target == nullptr) return;
  const char* name = reinterpret_cast<const char*>(event.data.alias.anchor);
  const auto found = anchors_.find(std::string_view(name));
  if (found != anchors_.end() && found->second.open) {
    Fail(YamlError::kCyclicAlias, event.start_mark, name);
    return;
  }
  if (found == anchors_.end()) {
    Fail(YamlError::kUndefinedAlias, event.start_mark, name);
    return;
  }
  const YamlAnchor& anchor = found->second;

  // In key position the alias stands for a key text; the mapping stays the top open node.
  if (target->GetType() == BindingProperty::Type::Structure) {
    if (anchor.key == nullptr) {
      Fail(YamlError::kInvalidMappingKey, event.start_mark);
      return;
    }
    const std::string_view text = anchor.key->GetStringView();
    const uint64_t name_bytes = CutAtNul(text.data(), text.size()).size();
    if (name_bytes > kMaxAliasTextBytes - expansion_bytes_) {
      Fail(YamlError::kAliasExpansion, event.start_mark);
      return;
    }
    TakeSharedKey(*anchor.key, event.start_mark);
    expansion_bytes_ += name_bytes;
    return;
  }

  const size_t level = open_.size();
  if (anchor.height > 0 && level + anchor.height - 1 > static_cast<size_t>(kMaxNestingDepth)) {
    Fail(YamlError::kNestingTooDeep, event.start_mark);
    return;
  }
  if (anchor.values > kMaxAliasExpansion - expansion_ ||
      anchor.bytes > kMaxAliasTextBytes - expansion_bytes_) {
    Fail(YamlError::kAliasExpansion, event.start_mark);
    return;
  }
  // The target is a new node and the anchored one is complete, so neither holds the other.
  if (anchor.key != nullptr) {
    target->CopyFromDisjoint(*anchor.key);
  } else {
    target->CopyFromDisjoint(Follow(anchor.path));
    if (anchor.height > 0) open_.back().deepest = static_cast<uint32_t>(level + anchor.height - 1);
  }
  values_ += anchor.values;
  expansion_ += anchor.values;
  bytes_ += anchor.bytes;
  expansion_bytes_ += anchor.bytes;
  Pop();
}

void YamlReader::OnStart(const yaml_event_t& event, bool is_sequence) {
  BindingProperty* target = FindTarget(true);
  if (target == nullptr) return;
  if (target->GetType() == BindingProperty::Type::Structure) {
    Fail(is_sequence ? YamlError::kUnexpectedSequence : YamlError::kUnexpectedMapping,
         event.start_mark);
    return;
  }
  const size_t level = open_.size();
  if (level > static_cast<size_t>(kMaxNestingDepth)) {
    Fail(YamlError::kNestingTooDeep, event.start_mark);
    return;
  }
  if (is_sequence) {
    target->MakeCollection();
  } else {
    target->MakeStructure();
  }
  YamlOpenNode& node = open_.back();
  node.deepest = static_cast<uint32_t>(level);
  node.values_before = values_;
  node.bytes_before = bytes_;
  ++values_;
  const yaml_char_t* anchor =
      is_sequence ? event.data.sequence_start.anchor : event.data.mapping_start.anchor;
  if (anchor != nullptr) {
    YamlAnchor* record = Record(reinterpret_cast<const char*>(anchor), event.start_mark);
    if (record == nullptr) return;
    record->path = SharedPath();
    record->open = true;
    open_.back().anchor = record;
  }
}

void YamlReader::OnEnd() {
  if (open_.empty()) return;
  const YamlOpenNode& node = open_.back();
  if (node.anchor != nullptr) {
    node.anchor->open = false;
    node.anchor->height = node.deepest - static_cast<uint32_t>(open_.size()) + 1;
    node.anchor->values = values_ - node.values_before;
    node.anchor->bytes = bytes_ - node.bytes_before;
  }
  Pop();
}

}  // namespace
}  // namespace detail

BindingResult ParseYaml(std::string_view text) {
  detail::YamlReader reader;
  return reader.Run(text);
}

BindingResult ParseYaml(const std::string& text) {
  return ParseYaml(std::string_view(text));
}

BindingResult ParseYaml(const char* text) {
  return ParseYaml(text == nullptr ? std::string_view() : std::string_view(text));
}

bool LooksLikeYaml(const char* text) {
  if (text == nullptr) return false;
  while (*text == ' ')
    ++text;
  return std::strncmp(text, "---", 3) == 0;
}

}  // namespace Vorn
