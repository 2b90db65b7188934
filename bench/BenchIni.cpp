// The settings accessors on a large Options.ini: the reads and writes of one
// start (about a hundred reads, a few writes) on files of 2 KB to 50 MB.
// Each accessor call opens, reads and releases the file by its contract;
// what it parses is kept between calls until the file changes.
#include "platform/ini/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QByteArray settingsOfSize(qint64 bytes) {
  QByteArray out = "[ZElkOption]\r\nSaveAlter0=0\r\nDialog0=1\r\n[Option]\r\nWeek=0\r\nSaveDefault=0\r\n";
  for (int n = 0; out.size() < bytes; ++n) {
    if (n % 1000 == 0) out += "[Extra" + QByteArray::number(n / 1000) + "]\r\n";
    out += "Key" + QByteArray::number(n) + "=some value text " + QByteArray::number(n) + "\r\n";
  }
  return out;
}

void BM_StartReadsAndWrites(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Options.ini"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(settingsOfSize(state.range(0) * 1024));
  f.close();
  ini::IniCache cache;
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      benchmark::DoNotOptimize(
          cache.readInt(path, QStringLiteral("ZElkOption"), QStringLiteral("SaveAlter0"), 111));
      if (i % 25 == 0)
        cache.writeInt(path, QStringLiteral("Option"), QStringLiteral("Week"), ++n % 2);
    }
  }
  state.SetLabel(std::to_string(state.range(0)) + " KB");
}
BENCHMARK(BM_StartReadsAndWrites)->Arg(2)->Arg(5 * 1024)->Arg(50 * 1024)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
