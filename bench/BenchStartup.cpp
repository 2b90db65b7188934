// Start-up time of the program: from starting the built ZELK (in the
// application folder beside this benchmark, Zelkor/ZELK) until its main
// window is shown on the built-in data. The program prints "shown <ms>"
// and closes when ZELK_EXIT_AFTER_SHOW=1; each run is one process start
// on the offscreen platform with a private guard folder.
//
// The reference is MinimalQtWindow, built beside this benchmark: a
// QMainWindow with a QTableView, shown and closed the same way. Both are
// timed as whole processes (start to exit), with the time to the shown
// window and the peak memory (wait4) as counters; the ratios are printed at
// the end. Ten repetitions unless --benchmark_repetitions says otherwise.
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string buildDir() {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./bench/BenchStartup");
  dir = dir.substr(0, dir.rfind('/'));  // build/bench
  return dir.substr(0, dir.rfind('/'));  // build
}

struct Start {
  bool shown = false;
  double toShown = 0;  // seconds
  double whole = 0;    // seconds, start to exit
  double peakMiB = 0;
};

// Starts the program and waits for it to end.
Start startOnce(const std::string& program, const std::string& runtimeDir) {
  Start s;
  int out[2];
  if (::pipe(out) != 0) return s;
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("ZELK_EXIT_AFTER_SHOW", "1", 1);
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string seen;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, size_t(n));
    if (!s.shown && seen.find("shown ") != std::string::npos) {
      s.shown = true;
      s.toShown = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
  }
  ::close(out[0]);
  int status = 0;
  rusage usage = {};
  ::wait4(pid, &status, 0, &usage);
  s.whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  s.peakMiB = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return s;
}

void measureStarts(benchmark::State& state, const std::string& program) {
  char runtime[] = "/tmp/zelk-bench-XXXXXX";
  if (!::mkdtemp(runtime)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  double shown = 0, peak = 0;
  for (auto _ : state) {
    const Start s = startOnce(program, runtime);
    if (!s.shown) {
      state.SkipWithError((program + " did not show its window").c_str());
      break;
    }
    state.SetIterationTime(s.whole);
    shown += s.toShown;
    peak = std::max(peak, s.peakMiB);
  }
  if (state.iterations() > 0) {
    state.counters["shown_ms"] = 1000.0 * shown / double(state.iterations());
    state.counters["peak_MiB"] = peak;
  }
  std::filesystem::remove_all(runtime);
}

void BM_StartToMainWindowShown(benchmark::State& state) { measureStarts(state, buildDir() + "/Zelkor/ZELK"); }
void BM_MinimalQtWindow(benchmark::State& state) { measureStarts(state, buildDir() + "/bench/MinimalQtWindow"); }

}  // namespace

BENCHMARK(BM_StartToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MinimalQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  // Defaults that the command line may override: ten starts, their summary.
  std::vector<char*> args(argv, argv + argc);
  auto given = [&](const char* flag) {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
  };
  char repetitions[] = "--benchmark_repetitions=10";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (!given("--benchmark_repetitions")) args.push_back(repetitions);
  if (!given("--benchmark_report_aggregates_only") && !given("--benchmark_display_aggregates_only"))
    args.push_back(aggregates);
  int count = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printTimeRatio("start-up, whole process", "BM_StartToMainWindowShown", "BM_MinimalQtWindow");
  const double zelk = reporter.counter("BM_StartToMainWindowShown", "peak_MiB");
  const double minimal = reporter.counter("BM_MinimalQtWindow", "peak_MiB");
  if (zelk > 0 && minimal > 0)
    std::printf("start-up, peak memory: %.1f MiB / %.1f MiB = %.2fx\n", zelk, minimal, zelk / minimal);
  const double zShown = reporter.counter("BM_StartToMainWindowShown", "shown_ms");
  const double mShown = reporter.counter("BM_MinimalQtWindow", "shown_ms");
  if (zShown > 0 && mShown > 0)
    std::printf("start-up, to the window shown: %.0f ms / %.0f ms = %.2fx\n", zShown, mShown, zShown / mShown);
  benchmark::Shutdown();
  return 0;
}
