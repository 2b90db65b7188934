// Start-up time of the program: from starting the built ZELK (in the
// application folder beside this benchmark, Zelkor/ZELK) until its main
// window is shown on the built-in data. The program prints "shown <ms>"
// and closes when ZELK_EXIT_AFTER_SHOW=1; each run is one process start
// on the offscreen platform with a private guard folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string programPath() {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./bench/BenchStartup");
  dir = dir.substr(0, dir.rfind('/'));   // build/bench
  dir = dir.substr(0, dir.rfind('/'));   // build
  return dir + "/Zelkor/ZELK";
}

// Starts the program and gives the seconds until it reported its shown
// window, or a negative value when it did not.
double startOnce(const std::string& program, const std::string& runtimeDir) {
  int out[2];
  if (::pipe(out) != 0) return -1;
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
  double seconds = -1;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
    seen.append(buffer, size_t(n));
    if (seconds < 0 && seen.find("shown ") != std::string::npos)
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return seconds;
}

void BM_StartToMainWindowShown(benchmark::State& state) {
  const std::string program = programPath();
  char runtime[] = "/tmp/zelk-bench-XXXXXX";
  if (!::mkdtemp(runtime)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    const double seconds = startOnce(program, runtime);
    if (seconds < 0) {
      state.SkipWithError("ZELK did not show its window");
      break;
    }
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(runtime);
}

}  // namespace

BENCHMARK(BM_StartToMainWindowShown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
