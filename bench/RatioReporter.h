#pragma once
// A console reporter that also keeps the time per iteration of every
// benchmark, so that a program can print at the end how a benchmark compares
// with its reference measured in the same run. With repetitions the median
// stands for a benchmark, whether the single runs are shown or only the
// aggregates (--benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // "BM_Save/600" for a benchmark with arguments.
      const std::string name =
          r.run_name.function_name + (r.run_name.args.empty() ? std::string() : "/" + r.run_name.args);
      const double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
      const double real = r.GetAdjustedRealTime() / unit, cpu = r.GetAdjustedCPUTime() / unit;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "median") {
          median_[name] = real;
          median_[cpuKey(name)] = cpu;
          for (const auto& [counter, value] : r.counters) median_[counterKey(name, counter)] = value.value;
        }
      } else {
        single_[name].push_back(real);
        single_[cpuKey(name)].push_back(cpu);
        for (const auto& [counter, value] : r.counters) single_[counterKey(name, counter)].push_back(value.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration of the benchmark, by the wall clock or by the
  // process's CPU time; negative when it did not run.
  double seconds(const std::string& name, bool cpu = false) const { return timeOf(cpu ? cpuKey(name) : name); }
  // A user counter of the benchmark (its median); negative when missing.
  double counter(const std::string& name, const std::string& counter) const {
    return timeOf(counterKey(name, counter));
  }

  // "<what>: <subject> / <reference> time ratio 1.23x": how many times as
  // long as the reference the subject takes (wall clock).
  void printTimeRatio(const char* what, const std::string& subject, const std::string& reference) const {
    const double s = seconds(subject), r = seconds(reference);
    if (s <= 0 || r <= 0) return;
    std::printf("%s: %s / %s time ratio %.2fx\n", what, subject.c_str(), reference.c_str(), s / r);
  }
  // The same as a speed, the share of the reference's throughput that the
  // subject reaches, by CPU time and by the wall clock.
  void printSpeedRatio(const char* what, const std::string& subject, const std::string& reference) const {
    const double s = seconds(subject, true), r = seconds(reference, true);
    const double sw = seconds(subject), rw = seconds(reference);
    if (s <= 0 || r <= 0 || sw <= 0 || rw <= 0) return;
    std::printf("%s: %s / %s throughput ratio %.2fx by CPU time, %.2fx by the wall clock\n", what, subject.c_str(),
                reference.c_str(), r / s, rw / sw);
  }

  // "<series>: 60 -> 600 grows 9.8x (12.3 ms)": the wall-clock growth of each
  // step of a series whose benchmarks are named "<series>/<arg>".
  void printGrowth(const std::string& series, const std::vector<std::string>& args) const {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      const double a = seconds(series + "/" + args[i]), b = seconds(series + "/" + args[i + 1]);
      if (a <= 0 || b <= 0) continue;
      std::printf("%s: %s -> %s grows %.1fx (%.2f ms -> %.2f ms)\n", series.c_str(), args[i].c_str(),
                  args[i + 1].c_str(), b / a, a * 1e3, b * 1e3);
    }
  }

 private:
  static std::string cpuKey(const std::string& name) { return name + " (cpu)"; }
  static std::string counterKey(const std::string& name, const std::string& counter) {
    return name + " [" + counter + "]";
  }

  double timeOf(const std::string& key) const {
    if (auto it = median_.find(key); it != median_.end()) return it->second;
    auto it = single_.find(key);
    if (it == single_.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

  std::map<std::string, double> median_;
  std::map<std::string, std::vector<double>> single_;
};
