// Whole requests through the route entries' callback: registration (GET resource handlers,
// names, paths), route choice on tables of routes, method 8, the 404 and 400 rules, request
// information, and failures that must reach the host as responses.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/binding/type_builder.h"
#include "sdk/remoting/function_registration.h"
#include "sdk/remoting/request_handler.h"
#include "sdk/remoting/router.h"
#include "sdk/runtime/allocation.h"
#include "tests/remoting/request_builder.h"

namespace Vorn {
namespace {

using Testing::RequestBuilder;
using Testing::ResponseHolder;

// Registered in the fixture with both fields, so a handler that returns it comes back as a JSON
// object; the expected text lists "count" before "state".
struct Status {
  std::string state;
  int32_t count = 0;
};

// Never passed to BeginType, so a function returning it still runs, but its result can't be
// converted and the request fails with status 400.
struct Unregistered {
  int32_t x = 0;
};

// Its const member function is bound as a GET handler on source_, and every call yields state
// "active" and count 3.
class StatusSource {
 public:
  Status Current() const { return Status{"active", 3}; }
};

// Every test starts from one registry that holds all the routes below; Send turns a function name
// into its record and handler context, then drives the same callback the host calls.
class DispatchTest : public ::testing::Test {
 protected:
  // Pair answers only POST and takes p from the path and n from the query or a positional
  // argument; Purge answers only the method name PURGE; Tail captures across slashes; ByName has
  // no path at all.
  DispatchTest() {
    registry_.BeginType<Status>("Status")
        .AddField("state", &Status::state)
        .AddField("count", &Status::count);
    // With no name given, the function is named from its method and path, here
    // "GetQevLoyaltyV1StatusNotification", which is the name Send looks it up by; the tag list is
    // copied into the record's tags.
    RegisterGetHandler(registry_, "/qev-loyalty/v1/status-notification", &source_,
                       &StatusSource::Current, {"plugin-tag"});
    // calls_ counts only calls that get into the body, so the tables can show that a failed
    // binding never runs it. The stored path loses the trailing slash, so "/pair/x" matches and
    // "/pair/x/y" does not.
    RegisterFunction(registry_, "Pair",
                     [this](std::string p, int32_t n) {
                       ++calls_;
                       return p + ":" + std::to_string(n);
                     })
        .SetArgument(0, "p", ArgumentLocation::Path)
        .SetArgument(1, "n")
        .SetPath("/pair/{p}/")
        .SetMethod(RemotingMethod::Post);
    // Only RemotingMethod::Other carrying exactly "PURGE" reaches this function; another name, an
    // empty name or the out-of-range code 9 gets 404.
    RegisterFunction(registry_, "Purge", [] { return std::string("purged"); })
        .SetPath("/cache")
        .SetMethodName("PURGE");
    // Broken sets no method, so even the out-of-range code 9 reaches it; the failure then comes
    // from writing its result, with status 400.
    RegisterFunction(registry_, "Broken", [] { return Unregistered{}; }).SetPath("/broken");
    // The thrown message becomes the response's error text with status 0, so the exception ends as
    // a response instead of leaving the callback.
    RegisterFunction(registry_, "Throws", []() -> int32_t {
      throw std::runtime_error("boom");
    }).SetPath("/throws");
    // The trailing RemotingRequest parameter is filled by the dispatcher and is not a bound
    // argument, so the record lists only n. The result joins the path, the enum method name,
    // method_name, the handle, header x-h, n and whether the registry pointer is set.
    RegisterFunction(registry_, "Info",
                     [](int32_t n, const RemotingRequest& request) {
                       return request.path + "|" + MethodName(request.method) + "|" +
                              request.method_name + "|" + std::to_string(request.handle) + "|" +
                              request.headers.at("x-h") + "|" + std::to_string(n) +
                              (request.registry != nullptr ? "|registry" : "");
                     })
        .SetArgument(0, "n")
        .SetPath("/info/{n}");
    // Takes the transport's base request type instead and returns its path, showing that this form
    // of injected request is filled too.
    RegisterFunction(registry_, "BaseInfo", [](const HttpBaseTransport::Request& request) {
      return request.path;
    }).SetPath("/base-info");
    // The {+rest} capture spans slashes and is percent-decoded, and the function returns its
    // length: "/tail/a/b%2Fc" gives "a/b/c", so 5.
    RegisterFunction(registry_, "Tail", [](std::string rest) { return rest.size(); })
        .SetArgument(0, "rest")
        .SetPath("/tail/{+rest}");
    // Registered without SetPath; the table reaches it by sending the name "ByName" as the path,
    // with DELETE.
    RegisterFunction(registry_, "ByName", [] { return true; });
  }

  // ASSERT_NE only returns from Send, so for an unknown name the caller's checks still run against
  // an untouched response.
  void Send(const char* function, RequestBuilder& request, ResponseHolder& response) {
    const BindingFunctionRecord* record = registry_.FindFunction(function);
    ASSERT_NE(record, nullptr) << function;
    const RemotingHandlerContext* context = handlers_.ContextFor(registry_, *record);
    // The raw response record and the request record built around the context are handed over as
    // the host would pass them.
    RemotingRequestCallback(&response.record,
                            &request.Record(const_cast<RemotingHandlerContext*>(context)));
  }

  // Sends `request` to `function`: the result's JSON is `json`, or else the request fails with
  // `error`; either way the request leaves the SDK heap as it found it.
  void ExpectOutcome(const char* function, RequestBuilder& request, const char* json,
                     const char* error) {
    // The live block count is allocations minus frees, taken before the response exists so that
    // the count after its scope covers everything the request created.
    const uint64_t live_before = ReadAllocationStats().allocations - ReadAllocationStats().frees;
    {
      // The inner scope destroys the ResponseHolder, and with it the response record, before the
      // second count is taken.
      ResponseHolder response;
      Send(function, request, response);
      if (json != nullptr) {
        EXPECT_FALSE(response.Failed()) << response.Error();
        EXPECT_EQ(response.Json(), json);
      } else {
        EXPECT_TRUE(response.Failed());
        EXPECT_EQ(response.Error(), error);
      }
    }
    EXPECT_EQ(ReadAllocationStats().allocations - ReadAllocationStats().frees, live_before);
  }

  // Declared before registry_, so it is destroyed after it; the GET handler holds a pointer to it.
  StatusSource source_;
  int calls_ = 0;
  BindingRegistry registry_;
  RemotingHandlerTable handlers_;
};

TEST_F(DispatchTest, GetResourceHandler) {
  const BindingFunctionRecord* record = registry_.FindFunction("GetQevLoyaltyV1StatusNotification");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->remoting.path, "/qev-loyalty/v1/status-notification");
  // 2 is GET's host code, as RemotingMethodTest's table shows.
  EXPECT_EQ(record->remoting.method, 2u);
  EXPECT_EQ(record->tags, std::vector<std::string>{"plugin-tag"});
  EXPECT_TRUE(record->arguments.empty());
  EXPECT_EQ(record->returns.code, BindingTypeCode::Struct);
  // No arguments and a void request type mean the handler takes nothing from the request.
  EXPECT_EQ(record->remoting.invoker->RequestType().hash, StaticType::HashCode<void>().hash);

  const uint64_t live_before = ReadAllocationStats().allocations - ReadAllocationStats().frees;
  {
    RequestBuilder request(RemotingMethod::Get, "/qev-loyalty/v1/status-notification");
    ResponseHolder response;
    Send("GetQevLoyaltyV1StatusNotification", request, response);
    EXPECT_FALSE(response.Failed()) << response.Error();
    // A successful call leaves the status at 0 rather than 200.
    EXPECT_EQ(response.Status(), 0);
    EXPECT_EQ(response.Json(), R"({"count":3,"state":"active"})");
    // The handler sets no content type, and the record then holds the empty text, not null.
    EXPECT_STREQ(response.record.content_type, "");
  }
  EXPECT_EQ(ReadAllocationStats().allocations - ReadAllocationStats().frees, live_before);
}

TEST_F(DispatchTest, ResponsesOfWholeRequests) {
  struct Row {
    const char* function;
    RemotingMethod method;
    const char* method_name;
    const char* path;
    const char* error;  // null: success with `json`
    const char* json;
    int32_t status;
  };
  // Each row is one request. A route miss (wrong method, an extra trailing slash, a query after a
  // literal path, an extra segment) gives 404 "Invalid function". Once a route matches, binding
  // failures and exceptions give status 0 with their message. A query after a templated path is
  // split into arguments, hence "Unknown argument 'm'".
  const Row kRows[] = {
      {"GetQevLoyaltyV1StatusNotification", RemotingMethod::Post, "",
       "/qev-loyalty/v1/status-notification", "Invalid function", nullptr, 404},
      {"GetQevLoyaltyV1StatusNotification", RemotingMethod::Get, "",
       "/qev-loyalty/v1/status-notification/", "Invalid function", nullptr, 404},
      {"GetQevLoyaltyV1StatusNotification", RemotingMethod::Get, "",
       "/qev-loyalty/v1/status-notification?x=1", "Invalid function", nullptr, 404},
      {"Pair", RemotingMethod::Post, "", "/pair/a%20b", nullptr, nullptr, 0},  // n missing
      {"Pair", RemotingMethod::Post, "", "/pair/x/y", "Invalid function", nullptr, 404},
      {"Pair", RemotingMethod::Get, "", "/pair/x", "Invalid function", nullptr, 404},
      {"Pair", RemotingMethod::Post, "", "/pair/x?m=1", "Unknown argument 'm' for 'Pair'.", nullptr,
       0},
      {"Purge", RemotingMethod::Other, "PURGE", "/cache", nullptr, R"("purged")", 0},
      {"Purge", RemotingMethod::Other, "PATCH", "/cache", "Invalid function", nullptr, 404},
      {"Purge", RemotingMethod::Other, "", "/cache", "Invalid function", nullptr, 404},
      {"Purge", static_cast<RemotingMethod>(9), "PURGE", "/cache", "Invalid function", nullptr,
       404},
      {"Broken", static_cast<RemotingMethod>(9), "", "/broken", "", nullptr, 400},
      {"Throws", RemotingMethod::Get, "", "/throws", "boom", nullptr, 0},
      {"ByName", RemotingMethod::Delete, "", "ByName", nullptr, "true", 0},
      {"Tail", RemotingMethod::Get, "", "/tail/a/b%2Fc", nullptr, "5", 0},
      {"Tail", RemotingMethod::Get, "", "/tail/a?x", "Unknown argument 'x' for 'Tail'.", nullptr,
       0},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.function) + " " + row.path);
    RequestBuilder request(row.method, row.path);
    request.MethodName(row.method_name);
    ResponseHolder response;
    Send(row.function, request, response);
    EXPECT_EQ(response.Status(), row.status);
    if (row.json != nullptr) {
      EXPECT_FALSE(response.Failed()) << response.Error();
      EXPECT_EQ(response.Json(), row.json);
    } else if (row.error != nullptr) {
      EXPECT_TRUE(response.Failed());
      // An empty expected text checks only that the call failed; Broken's message is checked in
      // its own test.
      if (row.error[0] != '\0') {
        EXPECT_EQ(response.Error(), row.error);
      }
    } else {
      EXPECT_TRUE(response.Failed());
      EXPECT_EQ(response.Error(), "A value for 'n' is required.") << "from the conversion";
    }
    // Every response, including 404s and failures, comes back with ReleaseResponseRecord as its
    // release function; the field is read into a local before the comparison.
    const HostResponseReleaseFn release = response.record.release;
    EXPECT_EQ(release, &ReleaseResponseRecord);
  }
  // Every Pair row fails before the call, and Pair is the only function that counts its calls.
  EXPECT_EQ(calls_, 0) << "no failed binding reaches the function";
}

// Arguments from the path, the query and headers reach the function whichever way they are
// stored (texts and dotted elements in the result's pool, a sniffed JSON text in its own tree),
// and every request leaves the SDK heap as it found it.
TEST_F(DispatchTest, ArgumentsFromEverySource) {
  // The result text is a|h|state+count followed by ",id" for each id. So s.state "up", s.count 2
  // and ids [6,7] give "...|hv|up2,6,7".
  RegisterFunction(registry_, "Mix",
                   [](std::string a, std::vector<int32_t> ids, Status s, std::string h) {
                     std::string text = a + "|" + h + "|" + s.state + std::to_string(s.count);
                     for (const int32_t id : ids)
                       text += "," + std::to_string(id);
                     return text;
                   })
      .SetArgument(0, "a", ArgumentLocation::Path)
      .SetArgument(1, "ids")
      .SetArgument(2, "s")
      .SetArgument(3, "h", ArgumentLocation::Header)
      .SetPath("/mix/{a}/{a}");
  struct Row {
    const char* path;
    const char* header;  // value of header "h", null: none
    const char* json;    // null: fails with `error`
    const char* error;
  };
  // Dotted keys build values piece by piece. ids.1=7 before ids.0=6 still gives [6,7] by index,
  // and s.count and s.state fill the struct. A JSON text is read as JSON, and a non-numeric index
  // such as ids.x makes ids a non-collection. An unknown key is refused by name, and a missing
  // header fails as required.
  const Row kRows[] = {
      // A repeated name takes the last capture, which runs into the query.
      {"/mix/first/x%20y?ids=[]&s={}", "hv", R"("x y?ids=[]&s={}|hv|0")", nullptr},
      {"/mix/p/q?ids.1=7&ids.0=6&s.count=2&s.state=up", "hv",
       R"("q?ids.1=7&ids.0=6&s.count=2&s.state=up|hv|up2,6,7")", nullptr},
      {R"(/mix/p/q?s={"state":"on","count":4}&ids=[1])", "hv",
       R"("q?s={\"state\":\"on\",\"count\":4}&ids=[1]|hv|on4,1")", nullptr},
      {"/mix/p/q?ids.x=1&s={}", "hv", nullptr,
       "Couldn't assign value to 'ids' of type vector because the input not a collection."},
      {"/mix/p/q?zz=1", "hv", nullptr, "Unknown argument 'zz' for 'Mix'."},
      {"/mix/p/q?ids=[]&s={}", nullptr, nullptr, "A value for 'h' is required."},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.path);
    RequestBuilder request(RemotingMethod::Get, row.path);
    if (row.header != nullptr) request.Header("h", row.header);
    ExpectOutcome("Mix", request, row.json, row.error);
  }
}

// The function runs and returns, so this failure comes only from converting its Unregistered
// result.
TEST_F(DispatchTest, UnwritableResultGivesItsMessageAndStatus400) {
  RequestBuilder request(RemotingMethod::Get, "/broken");
  ResponseHolder response;
  Send("Broken", request, response);
  EXPECT_TRUE(response.Failed());
  EXPECT_EQ(response.Status(), 400);
  EXPECT_EQ(response.Error(),
            "Couldn't convert native value because it's an unregistered structure.");
}

// A nameless argument goes to the first argument not bound from the path, here n after p. The
// unsigned 7 is accepted for the int32 n, and calls_ shows that Pair ran once.
TEST_F(DispatchTest, PositionalArgumentAfterPathVariable) {
  BindingProperty seven;
  seven.SetUnsigned(uint64_t{7});
  RequestBuilder request(RemotingMethod::Post, "/pair/x");
  request.Argument(nullptr, seven);
  ResponseHolder response;
  Send("Pair", request, response);
  EXPECT_FALSE(response.Failed()) << response.Error();
  EXPECT_EQ(response.Json(), R"("x:7")");
  EXPECT_EQ(calls_, 1);
}

// Native arguments that fit in the call token travel in it, whatever their values (0 among
// them); larger sets are held on the heap. Both reach the function unchanged. Integer texts:
// short plain decimals take a quicker way in than the others (signs, octal and hexadecimal
// forms, long or out-of-range texts, stray characters); both end in the same values and messages.
TEST_F(DispatchTest, SmallAndLargeNativeArguments) {
  // Covers the narrow types at the ends of their ranges: -128 and 127 for int8, -32768 and 32767
  // for int16, and 128 refused for a as out of range.
  RegisterFunction(registry_, "Small",
                   [](int8_t a, bool b, int16_t c) {
                     return std::to_string(a) + (b ? "+" : "-") + std::to_string(c);
                   })
      .SetArgument(0, "a", ArgumentLocation::Path)
      .SetArgument(1, "b", ArgumentLocation::Path)
      .SetArgument(2, "c", ArgumentLocation::Path)
      .SetPath("/small/{a}/{b}/{c}");
  // The product is formed in int64, so -7 and 2147483647 give -7000000 + 2147483647 = 2140483647
  // without int32 overflow.
  RegisterFunction(registry_, "Wide",
                   [](int32_t a, int32_t b) { return int64_t{a} * 1000000 + int64_t{b}; })
      .SetArgument(0, "a", ArgumentLocation::Path)
      .SetArgument(1, "b", ArgumentLocation::Path)
      .SetPath("/wide/{a}/{b}");
  // 9000000000 - (-1) - 1 = 9000000000, a value that needs more than 32 bits in each position.
  RegisterFunction(registry_, "Large", [](int64_t a, int64_t b, int64_t c) { return a - b - c; })
      .SetArgument(0, "a", ArgumentLocation::Path)
      .SetArgument(1, "b", ArgumentLocation::Path)
      .SetArgument(2, "c", ArgumentLocation::Path)
      .SetPath("/large/{a}/{b}/{c}");
  // Several text forms reach the same values. "010" reads as octal 8 and "0x1F" as 31. "%2B5"
  // decodes to "+5" and "%205" to " 5", and both give 5. 18446744073709551615 is the largest
  // uint64 and is accepted.
  RegisterFunction(registry_, "Ints",
                   [](int8_t a, uint8_t b, int32_t c, uint64_t d) {
                     return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                            "," + std::to_string(d);
                   })
      .SetArgument(0, "a", ArgumentLocation::Path)
      .SetArgument(1, "b", ArgumentLocation::Path)
      .SetArgument(2, "c", ArgumentLocation::Path)
      .SetArgument(3, "d", ArgumentLocation::Path)
      .SetPath("/ints/{a}/{b}/{c}/{d}");
  struct Row {
    const char* function;
    const char* path;
    const char* json;  // null: fails with `error`
    const char* error;
  };
  // Failure messages name the value text, the argument and its type. "9%00" decodes to "9"
  // followed by a NUL byte and is refused as an incorrect format; the message shows only "9".
  const Row kRows[] = {
      {"Small", "/small/0/false/0", R"("0-0")", nullptr},
      {"Small", "/small/-128/true/-32768", R"("-128+-32768")", nullptr},
      {"Small", "/small/127/true/32767", R"("127+32767")", nullptr},
      {"Small", "/small/128/true/0", nullptr, "Value 128 for 'a' of type int8 is out of range"},
      {"Wide", "/wide/0/0", "0", nullptr},
      {"Wide", "/wide/-7/2147483647", "2140483647", nullptr},
      {"Large", "/large/9000000000/-1/1", "9000000000", nullptr},
      {"Ints", "/ints/127/255/999999999/999999999", R"("127,255,999999999,999999999")", nullptr},
      {"Ints", "/ints/0/00/1000000000/18446744073709551615",
       R"("0,0,1000000000,18446744073709551615")", nullptr},
      {"Ints", "/ints/010/0x1F/-999999999/%2B5", R"("8,31,-999999999,5")", nullptr},
      {"Ints", "/ints/%205/1/2/3", R"("5,1,2,3")", nullptr},
      {"Ints", "/ints/0/256/0/0", nullptr, "Value 256 for 'b' of type uint8 is out of range"},
      {"Ints", "/ints/0/0/2147483648/0", nullptr,
       "Value 2147483648 for 'c' of type int32 is out of range"},
      {"Ints", "/ints/0/0/0/-1", nullptr, "Value -1 for 'd' of type uint64 is out of range"},
      {"Ints", "/ints/1a/0/0/0", nullptr,
       "Value 1a for 'a' of type int8 is in an incorrect format"},
      {"Ints", "/ints/0/0/9%00/0", nullptr,
       "Value 9 for 'c' of type int32 is in an incorrect format"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.path);
    RequestBuilder request(RemotingMethod::Get, row.path);
    ExpectOutcome(row.function, request, row.json, row.error);
  }
}

// Other has no enum name, so the second field is empty while method_name gives "SYNC". Of the two
// x-h headers, the later one is seen. Handle 42 and a non-null registry pointer are passed
// through.
TEST_F(DispatchTest, RequestInformation) {
  RequestBuilder request(RemotingMethod::Other, "/info/5");
  request.MethodName("SYNC").Handle(42).Header("x-h", "first").Header("x-h", "last");
  ResponseHolder response;
  Send("Info", request, response);
  EXPECT_FALSE(response.Failed()) << response.Error();
  EXPECT_EQ(response.Json(), R"("/info/5||SYNC|42|last|5|registry")");

  RequestBuilder base(RemotingMethod::Get, "/base-info");
  ResponseHolder base_response;
  Send("BaseInfo", base, base_response);
  EXPECT_EQ(base_response.Json(), R"("/base-info")");
  // The injected request parameter is not counted among Info's arguments.
  EXPECT_TRUE(registry_.FindFunction("Info")->arguments.size() == 1);
}

// {+rest} captures all 1 << 20 = 1048576 bytes of 'z'. The same long segment followed by "/x"
// matches no Pair route and gives 404.
TEST_F(DispatchTest, OneMebibytePath) {
  const std::string tail(1 << 20, 'z');
  RequestBuilder request(RemotingMethod::Get, "/tail/" + tail);
  ResponseHolder response;
  Send("Tail", request, response);
  EXPECT_EQ(response.Json(), "1048576");

  RequestBuilder refused(RemotingMethod::Post, "/pair/" + tail + "/x");
  ResponseHolder refused_response;
  Send("Pair", refused, refused_response);
  EXPECT_EQ(refused_response.Error(), "Invalid function");
  EXPECT_EQ(refused_response.Status(), 404);
}

// With no handler context the callback still fills a 404 "Invalid function" response, and a null
// response pointer is accepted.
TEST(RequestCallbackTest, WithoutHandlerContextIsAnInvalidFunction) {
  RequestBuilder request(RemotingMethod::Get, "/x");
  ResponseHolder response;
  RemotingRequestCallback(&response.record, &request.Record(nullptr));
  EXPECT_EQ(response.Error(), "Invalid function");
  EXPECT_EQ(response.Status(), 404);
  EXPECT_STREQ(response.record.content_type, "") << "never null";
  RemotingRequestCallback(nullptr, &request.Record(nullptr));  // nothing to fill
}

// A name is the method word with only its first letter upper case, then each path word
// capitalized. '-', '_', '!', '+', '.' and '/' split words. "{id}" becomes "ById" and "{+rest}"
// becomes "ByRest". Other adds no word, and an empty path adds nothing.
TEST(FunctionNamesTest, FromMethodAndPath) {
  struct Row {
    RemotingMethod method;
    const char* path;
    const char* name;
  };
  constexpr Row kRows[] = {
      {RemotingMethod::Get, "/qev-loyalty/v1/status-notification",
       "GetQevLoyaltyV1StatusNotification"},
      {RemotingMethod::Get, "/items/{id}", "GetItemsById"},
      {RemotingMethod::Options, "/a_b!c+d.e", "OptionsABCDE"},
      {RemotingMethod::Delete, "/v1/{+rest}", "DeleteV1ByRest"},
      {RemotingMethod::Other, "/x", "X"},
      {RemotingMethod::Put, "", "Put"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FunctionNameFor(row.method, row.path), row.name);
  }
}

// One trailing slash is dropped from a stored path unless the path is "/" itself, so "//" keeps
// "/" and "/a//" keeps "/a/". A second registration under an existing name reports
// AlreadyRegistered and changes nothing: the record keeps "/first", PUT (7), no tags and the
// single int32 argument of the first lambda.
TEST(FunctionBuilderTest, PathsAndRepeatedRegistration) {
  struct Row {
    const char* path;
    const char* stored;
  };
  constexpr Row kRows[] = {
      {"/items/", "/items"}, {"/", "/"}, {"//", "/"}, {"/a//", "/a/"}, {"", ""}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.path);
    BindingRegistry registry;
    const BindingFunctionRecord* record =
        RegisterFunction(registry, "F", [] {}).SetPath(row.path).Record();
    EXPECT_EQ(record->remoting.path, row.stored);
  }
  BindingRegistry registry;
  RegisterFunction(registry, "F", [](int32_t) {}).SetPath("/first").SetMethod(RemotingMethod::Put);
  RemotingFunctionBuilder again = RegisterFunction(registry, "F", [](std::string, bool) {});
  EXPECT_TRUE(again.AlreadyRegistered());
  again.SetPath("/second").SetMethod(RemotingMethod::Get).AddTags({"t"});
  const BindingFunctionRecord* record = registry.FindFunction("F");
  EXPECT_EQ(record->remoting.path, "/first");
  EXPECT_EQ(record->remoting.method, 7u);
  EXPECT_TRUE(record->tags.empty());
  EXPECT_EQ(record->arguments.size(), 1u);
  EXPECT_EQ(record->arguments[0].type.code, BindingTypeCode::Int32);
}

// Route choice over tables of several routes.
TEST(RouteChoiceTest, ShortestCapturesWinAndTiesKeepTheEarlier) {
  struct RouteRow {
    const char* path;
    RemotingMethod method;
    const char* method_name;
  };
  struct Row {
    std::vector<RouteRow> routes;
    RemotingMethod method;
    const char* method_name;
    const char* path;
    int chosen;  // -1: none
    const char* captured;
  };
  // A route left at method {} accepts a GET, so the POST-only route loses to it. An Other route
  // needs exactly the same method name, and a None request matches no GET route. A literal route
  // captures nothing and beats {id}. Captures are percent-decoded, so %2F gives "a/b" within one
  // segment.
  const Row kRows[] = {
      {{{"/items/{id}", {}, ""}, {"/items/{+rest}", {}, ""}},
       RemotingMethod::Get,
       "",
       "/items/7",
       0,
       "7"},
      {{{"/items/{+rest}", {}, ""}, {"/items/{id}", {}, ""}},
       RemotingMethod::Get,
       "",
       "/items/7",
       0,
       "7"},
      {{{"/items/all", {}, ""}, {"/items/{id}", {}, ""}},
       RemotingMethod::Get,
       "",
       "/items/all",
       0,
       ""},
      {{{"/items/{id}", {}, ""}, {"/items/all", {}, ""}},
       RemotingMethod::Get,
       "",
       "/items/all",
       1,
       ""},
      {{{"/a/{x}", {}, ""}}, RemotingMethod::Get, "", "/a/b/c", -1, ""},
      {{{"/a/{+x}", {}, ""}}, RemotingMethod::Get, "", "/a/b/c", 0, "b/c"},
      {{{"/a/{+x}", {}, ""}, {"/a/{x}/{y}", {}, ""}}, RemotingMethod::Get, "", "/a/bb/c", 1, "bbc"},
      {{{"/x/{a}", {}, ""}, {"/x/", {}, ""}}, RemotingMethod::Get, "", "/x/", 0, ""},
      {{{"/v1.0/{x}", {}, ""}}, RemotingMethod::Get, "", "/v1x0/y", -1, ""},
      {{{"/p", RemotingMethod::Post, ""}, {"/p", {}, ""}}, RemotingMethod::Get, "", "/p", 1, ""},
      {{{"/p", RemotingMethod::Other, "PURGE"}}, RemotingMethod::Other, "PURGE", "/p", 0, ""},
      {{{"/p", RemotingMethod::Other, "PURGE"}}, RemotingMethod::Other, "purge", "/p", -1, ""},
      {{{"/p", RemotingMethod::Get, ""}}, RemotingMethod::None, "", "/p", -1, ""},
      {{{"/items/{id}", {}, ""}}, RemotingMethod::Get, "", "/items/a%2Fb", 0, "a/b"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.path);
    // Each PathTemplate is held by a unique_ptr so its address survives the vector growing; every
    // route entry keeps a raw pointer to it.
    std::vector<std::unique_ptr<PathTemplate>> patterns;
    std::vector<RemotingRoute> routes;
    for (const RouteRow& route : row.routes) {
      patterns.push_back(std::make_unique<PathTemplate>(route.path));
      RemotingRoute entry;
      entry.method = route.method;
      entry.method_name = route.method_name;
      entry.pattern = patterns.back().get();
      routes.push_back(entry);
    }
    RemotingRouteMatch match;
    const bool matched = MatchRoute(routes, row.path, row.method, row.method_name, match);
    ASSERT_EQ(matched, row.chosen >= 0);
    if (!matched) continue;
    // routes is complete before MatchRoute runs, so match.route can be compared with the element
    // addresses.
    EXPECT_EQ(match.route, &routes[static_cast<size_t>(row.chosen)]);
    std::string captured;
    for (const auto& [name, text] : match.variables)
      captured += text;
    EXPECT_EQ(captured, row.captured);
  }
}

}  // namespace
}  // namespace Vorn
