// binding_bench's main: runs the rows and ends with how many times faster each SDK row is than
// the same work in each other library, from the fastest repetition of each.
#include <cstdio>
#include <string>

#include "bench/best_time_reporter.h"

namespace {

// Rows are named BM_<work>_<library>[/<arguments>]; the SDK's library is "Binding", with
// variants such as "BindingReservedPages".
class RatioReporter final : public bench::BestTimeReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-58s %-10s %s\n", "sdk row", "library", "library time / sdk time");
    for (const auto& [name, seconds] : best()) {
      const size_t library = name.find("_Binding");
      if (library == std::string::npos) continue;
      const size_t arguments = name.find('/', library);
      const std::string work = name.substr(0, library);
      const std::string tail = arguments == std::string::npos ? "" : name.substr(arguments);
      for (const char* other : {"Nlohmann", "RapidJson"}) {
        const auto found = best().find(work + "_" + other + tail);
        if (found == best().end()) continue;
        std::printf("%-58s %-10s %.2fx\n", name.c_str(), other, found->second / seconds);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
