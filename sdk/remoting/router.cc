// Route choice and the dispatch steps.
#include "sdk/remoting/router.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "sdk/binding/static_type_hash.h"
#include "sdk/remoting/argument_binder.h"
#include "sdk/remoting/remoting_request.h"
#include "sdk/remoting/remoting_response.h"

namespace Vorn {

namespace {

std::string_view TextOf(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

bool MethodAgrees(const RemotingRoute& route, RemotingMethod method, std::string_view method_name) {
  if (route.method == RemotingMethod::None) return true;
  if (route.method != method) return false;
  return method != RemotingMethod::Other || route.method_name == method_name;
}

// Releases the call token however the call ends.
struct CallTokenGuard {
  BindingFunctionInvoker* invoker;
  uintptr_t token;
  ~CallTokenGuard() {
    if (token != 0) invoker->Release(token);
  }
};

bool IsRequestInformation(const StaticTypeIdentity& type) {
  return type.hash == StaticType::HashCode<HttpBaseTransport::Request>().hash ||
         type.hash == StaticType::HashCode<RemotingRequest>().hash;
}

}  // namespace

std::optional<RemotingRoute> RouteFor(const BindingRegistry* registry,
                                      const BindingFunctionRecord& function) {
  const BindingRemotingDescriptor& remoting = function.remoting;
  if (remoting.invoker == nullptr || remoting.pattern == nullptr) return std::nullopt;
  RemotingRoute route;
  route.function = &function;
  route.registry = registry;
  route.method = MethodFromHost(remoting.method);
  route.method_name = remoting.method_name;
  route.pattern = remoting.pattern.get();
  return route;
}

namespace {

// The route of `routes` that the request goes to, or null (see MatchRoute). Totals are summed
// from decoded lengths, so nothing is decoded for routes that lose. `captures` has room for the
// captures of any route, and holds the chosen route's in its first entries on return.
const RemotingRoute* ChooseRoute(std::span<const RemotingRoute> routes, std::string_view path,
                                 RemotingMethod method, std::string_view method_name,
                                 std::span<std::string_view> captures) {
  const RemotingRoute* chosen = nullptr;
  const RemotingRoute* captured = nullptr;
  size_t best_total = 0;
  for (const RemotingRoute& route : routes) {
    if (route.pattern == nullptr || !MethodAgrees(route, method, method_name)) continue;
    const std::span<std::string_view> own = captures.first(route.pattern->VariableNames().size());
    captured = &route;
    if (!route.pattern->Match(path, own)) continue;
    size_t total = 0;
    for (const std::string_view capture : own)
      total += PercentDecodedSize(capture);
    if (chosen == nullptr || total < best_total) {
      chosen = &route;
      best_total = total;
    }
    if (total == 0) break;
  }
  // A route tried after the chosen one wrote over its captures.
  if (chosen != nullptr && captured != chosen) {
    chosen->pattern->Match(path, captures.first(chosen->pattern->VariableNames().size()));
  }
  return chosen;
}

// Room for `count` items: inline for the few that paths have, on the heap beyond. Only the
// items asked for are initialised; zeroing the whole inline room cost more than using it.
template <typename T, size_t kInline>
class SmallBuffer {
  static_assert(std::is_trivially_destructible_v<T>);

 public:
  explicit SmallBuffer(size_t count) {
    if (count <= kInline) {
      T* items = reinterpret_cast<T*>(storage_);
      for (size_t i = 0; i < count; ++i)
        std::construct_at(items + i);
      view_ = std::span<T>(std::launder(items), count);
    } else {
      heap_.resize(count);
      view_ = std::span<T>(heap_);
    }
  }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;
  std::span<T> Span() const { return view_; }

 private:
  alignas(T) unsigned char storage_[kInline * sizeof(T)];
  std::vector<T> heap_;
  std::span<T> view_;
};

constexpr size_t kInlineVariables = 8;

size_t MostVariables(std::span<const RemotingRoute> routes) {
  size_t most = 0;
  for (const RemotingRoute& route : routes) {
    if (route.pattern != nullptr) most = std::max(most, route.pattern->VariableNames().size());
  }
  return most;
}

}  // namespace

bool MatchRoute(std::span<const RemotingRoute> routes, std::string_view path, RemotingMethod method,
                std::string_view method_name, RemotingRouteMatch& match) {
  match = RemotingRouteMatch();
  SmallBuffer<std::string_view, kInlineVariables> captures(MostVariables(routes));
  match.route = ChooseRoute(routes, path, method, method_name, captures.Span());
  if (match.route == nullptr) return false;
  const PathTemplate& pattern = *match.route->pattern;
  const std::span<std::string_view> own = captures.Span().first(pattern.VariableNames().size());
  for (size_t i = 0; i < own.size(); ++i)
    match.variables[pattern.VariableNames()[i]] = PercentDecode(own[i]);
  return true;
}

namespace {

// The steps below that only some requests take are kept out of line, so that the common path
// of a request stays short in the instruction cache.

// Only request information reads the time, but it is the time dispatch began.
uint64_t StartTime(std::span<const RemotingRoute> routes) {
  for (const RemotingRoute& route : routes) {
    const BindingFunctionInvoker* invoker =
        route.function == nullptr ? nullptr : route.function->remoting.invoker.get();
    if (invoker != nullptr && IsRequestInformation(invoker->RequestType())) {
      return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
  }
  return 0;
}

[[gnu::noinline, gnu::cold]] void Fail(HostResponseRecord& record, RemotingResponse& response,
                                       std::string_view message, int32_t status,
                                       const BindingEnumNameLookup* names) {
  response.SetError(message);
  response.status = status;
  FillResponseRecord(record, response, names);
}

// The text of capture `capture` as the function sees it: kept when decoding would not change
// it, else decoded into `decoded`, made with room for `count` texts when first needed.
[[gnu::noinline]] std::string_view Decoded(std::string_view capture,
                                           std::unique_ptr<std::string[]>& decoded, size_t count,
                                           size_t index) {
  if (decoded == nullptr) decoded = std::make_unique<std::string[]>(count);
  decoded[index] = PercentDecode(capture);
  return decoded[index];
}

[[gnu::noinline]] void CallWithInformation(RemotingResponse& response,
                                           const HostRequestRecord& request,
                                           const RemotingRoute& route, uint64_t started,
                                           std::string_view path, RemotingMethod method,
                                           std::string_view method_name, uintptr_t token) {
  RemotingRequest information;
  information.handle = request.request_handle;
  information.registry = route.registry;
  information.time = started;
  information.path = std::string(path);
  information.method = method;
  information.method_name = std::string(method_name);
  if (request.headers != nullptr) {
    for (uint32_t i = 0; i < request.header_count; ++i) {
      information.headers[std::string(TextOf(request.headers[i].name))] =
          std::string(TextOf(request.headers[i].value));
    }
  }
  route.function->remoting.invoker->Call(response, &information, token, request.request_handle);
}

}  // namespace

void Dispatch(HostResponseRecord& record, const HostRequestRecord& request,
              std::span<const RemotingRoute> routes) {
  const uint64_t started = StartTime(routes);
  ResetResponseRecord(record);
  RemotingResponse response;
  const std::string_view path = TextOf(request.path);
  const RemotingMethod method = MethodFromHost(request.method);
  const std::string_view method_name =
      method == RemotingMethod::Other ? TextOf(request.method_name) : std::string_view();

  SmallBuffer<std::string_view, kInlineVariables> captures(MostVariables(routes));
  const RemotingRoute* chosen = ChooseRoute(routes, path, method, method_name, captures.Span());
  if (chosen == nullptr) {
    Fail(record, response, "Invalid function", 404, nullptr);
    return;
  }
  const RemotingRoute& route = *chosen;
  const BindingFunctionRecord& function = *route.function;
  BindingFunctionInvoker* invoker = function.remoting.invoker.get();

  // The variables as a map from names to decoded captures would hold them: in name order, a
  // repeated name with its last capture. Texts that decoding keeps are not copied.
  const PathTemplate& pattern = *route.pattern;
  const std::span<std::string_view> own = captures.Span().first(pattern.VariableNames().size());
  const std::vector<uint32_t>& order = pattern.DistinctNameOrder();
  SmallBuffer<PathVariable, kInlineVariables> variables(order.size());
  std::unique_ptr<std::string[]> decoded;
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string_view capture = own[order[i]];
    const std::string_view text =
        PercentDecodeKeeps(capture) ? capture : Decoded(capture, decoded, order.size(), i);
    variables.Span()[i] = PathVariable{pattern.VariableNames()[order[i]], text};
  }

  // The arguments keep their texts in the pool of the result's tree, which the result then
  // reuses. They go as soon as the invoker has converted them, so that while the function runs
  // nothing but the result holds that pool.
  std::vector<BindingProperty> arguments;
  const BindingResult bound =
      BindArguments(function, request, path, variables.Span(), arguments, &response.result.Value());
  if (!bound.Ok()) {
    Fail(record, response, bound.Error(), 0, route.registry);
    return;
  }

  CallTokenGuard guard{invoker, invoker->Prepare(response, arguments, request.request_handle)};
  arguments.clear();
  if (response.result.Ok()) {
    if (IsRequestInformation(invoker->RequestType())) {
      CallWithInformation(response, request, route, started, path, method, method_name,
                          guard.token);
    } else {
      invoker->Call(response, nullptr, guard.token, request.request_handle);
    }
  }
  FillResponseRecord(record, response, route.registry);
}

}  // namespace Vorn
