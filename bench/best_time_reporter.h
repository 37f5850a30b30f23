// The console output as usual, plus the best CPU time per iteration of every row, from which a
// program prints its ratios once all rows have run. When rows are repeated, the console shows
// only their aggregates (mean, median, spread) and the best repetition stands for the row: on a
// shared machine other work only ever adds time, so the fastest repetition is the one least
// disturbed, for the SDK rows and their anchors alike.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class BestTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      const bool repeated = run.run_type == Run::RT_Iteration && run.repetitions > 1;
      if (!repeated) shown.push_back(run);
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      auto [it, inserted] = best_.emplace(std::move(name), seconds);
      if (!inserted) it->second = std::min(it->second, seconds);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

 protected:
  // Row name (with its arguments, "/mixed:1") to its best seconds per iteration.
  const std::map<std::string, double>& best() const { return best_; }

 private:
  std::map<std::string, double> best_;
};

}  // namespace bench
