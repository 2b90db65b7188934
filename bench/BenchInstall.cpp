// A full installation from the installer's payload (as built into
// ZelkorSetup) into an empty folder of a temporary home: every manifest
// file, the records and the desktop entries, without the progress window's
// pauses. The payload is extracted once; its extraction is measured apart.
#include "setup/Installer.h"
#include "setup/Payload.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// main settles the archive path in g_payload before the benchmarks run, and both of them unpack
// that archive into scratch folders of their own. The extraction benchmark repeats the unpacking
// in its timed loop. The installation benchmark unpacks once before its loop, takes the setup
// settings out of the manifest and then gives a new installer the same scratch files in each
// iteration.
QString g_payload;

QString payloadArchive() { return g_payload; }

void BM_ExtractPayload(benchmark::State& state) {
  for (auto _ : state) {
    // Made inside the loop, so each extraction starts on an empty folder; making and removing the
    // folder count into the time.
    QTemporaryDir scratch;
    QString error;
    auto manifest = setup::ExtractPayload(payloadArchive(), scratch.path(), &error);
    if (!manifest) state.SkipWithError(qPrintable(error));
  }
}
BENCHMARK(BM_ExtractPayload)->Unit(benchmark::kMillisecond);

void BM_FullInstall(benchmark::State& state) {
  QTemporaryDir scratch;
  QString error;
  auto manifest = setup::ExtractPayload(payloadArchive(), scratch.path(), &error);
  if (!manifest) {
    state.SkipWithError(qPrintable(error));
    return;
  }
  setup::SetupIni ini;
  // The settings file is itself a manifest entry. Without such an entry, ini keeps its
  // default-constructed state.
  for (const setup::ManifestEntry& e : *manifest)
    if (e.path == setup::kSetupIniFile) ini = setup::SetupIni::read(setup::PayloadFile(scratch.path(), e));
  int64_t files = 0;
  for (auto _ : state) {
    // The new home and the installer are set up off the clock. An installation never meets the
    // files of the iteration before it.
    state.PauseTiming();
    QTemporaryDir home;
    const setup::DesktopFolders folders{home.path() + QStringLiteral("/Desktop"),
                                        home.path() + QStringLiteral("/.local/share/applications"),
                                        home.path() + QStringLiteral("/.config/menus/applications-merged"),
                                        home.path() + QStringLiteral("/.local/share/desktop-directories")};
    setup::Installer installer(ini, *manifest, scratch.path(), home.path() + QStringLiteral("/Zelkor273/"), folders);
    state.ResumeTiming();
    const setup::InstallResult r = installer.run();
    if (!r.succeeded()) state.SkipWithError("installation failed");
    // Summed over the iterations for the rate of files per second, while the "files" counter below
    // stays the count of one installation.
    files += manifest->size();
  }
  state.counters["files"] = double(manifest->size());
  state.SetItemsProcessed(files);
}
BENCHMARK(BM_FullInstall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Records and desktop files go into a home of the benchmark's own.
  QTemporaryDir home;
  // The environment is changed before the application object and the installers exist, so that
  // whatever they read from it already points into the temporary home.
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
  qputenv("ZELK_REGISTRY", QFile::encodeName(home.path() + QStringLiteral("/registry.ini")));
  QCoreApplication app(argc, argv);
  // applicationDirPath() needs the application object, hence the place after it. ZELK_PAYLOAD wins
  // as soon as it is set, even when empty; an empty path then ends at the check below.
  g_payload = qEnvironmentVariableIsSet("ZELK_PAYLOAD")
                  ? qEnvironmentVariable("ZELK_PAYLOAD")
                  : QCoreApplication::applicationDirPath() + QStringLiteral("/../setup/payload/") +
                        setup::kPayloadArchive;
  if (!QFile::exists(g_payload)) {
    std::fprintf(stderr, "no payload at %s (build ZelkorSetup first)\n", qPrintable(g_payload));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
