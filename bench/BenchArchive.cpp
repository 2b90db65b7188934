// Packing and restoring a 5 MB set of day-file-like members, against plain
// zlib level 1 over the same bytes in memory. The archive pays for its
// 16384-byte blocks and the file traffic; the ratios printed at the end say
// how much (also with --benchmark_report_aggregates_only=true).
#include "RatioReporter.h"
#include "core/archive/Archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds ten generated members of 512 KB each, 5,242,880 bytes in all, and holds them twice: as
// files under src for the archive to pack, and as byte arrays in memory for plain zlib. The
// benchmarks share this one set through fileSet(), so both sides of a ratio handle the same bytes.
// Packing leaves its archive in the set's scratch folder, where the restore benchmark picks it up.
// The zlib benchmarks keep their compressed copies to themselves, and main prints the ratios once
// everything has run.
struct FileSet {
  QTemporaryDir dir;
  QString src, out, archive;
  std::vector<QByteArray> members;
  int64_t bytes = 0;

  FileSet() {
    src = dir.path() + QStringLiteral("/src");
    out = dir.path() + QStringLiteral("/out");
    archive = dir.path() + QStringLiteral("/set.zlk");
    QDir().mkpath(src);
    QDir().mkpath(out);
    // The fixed seed gives one build the same bytes on each run, so results of separate runs can
    // be compared.
    std::mt19937 rng(42);
    static const char* words[] = {"大米 ", "牛奶 ", "鸡蛋 ", "豆腐 ", "早餐", "午餐", "\r\n",
                                  "rice ", "150.0 ", "Zelk0.ini ", "[Option]\r\n"};
    for (int i = 0; i < 4; ++i) {  // text-like: 4 x 512 KB
      QByteArray t;
      while (t.size() < 512 * 1024) t += words[rng() % 11];
      // The last word can run past 512 KB; the cut may split a multi-byte character, which does
      // not matter to a compressor.
      t.truncate(512 * 1024);
      add(QStringLiteral("text%1.ini").arg(i), t);
    }
    for (int i = 0; i < 4; ++i) {  // table-like: fixed records of numbers and names
      QByteArray t;
      while (t.size() < 512 * 1024) {
        // The fields fill 6+20+10+10+10 = 56 bytes and the other 40 stay zero, so each record has
        // a compressible tail. Since 524288 / 96 is not whole, 5462 records are written and the
        // truncation leaves 32 bytes of the last.
        char rec[96] = {};
        std::snprintf(rec, sizeof rec, "%06u%-20s%10.2f%10.2f%10.3f", unsigned(rng() % 30000),
                      words[rng() % 6], (rng() % 100000) / 100.0, (rng() % 5000) / 10.0,
                      (rng() % 1000) / 1000.0);
        t.append(rec, sizeof rec);
      }
      t.truncate(512 * 1024);
      add(QStringLiteral("table%1.dat").arg(i), t);
    }
    for (int i = 0; i < 2; ++i) {  // random: pictures and the like
      QByteArray t(512 * 1024, '\0');
      // Keeps the low byte of each number: data that deflate can hardly shrink.
      for (char& c : t) c = char(rng());
      add(QStringLiteral("blob%1.blb").arg(i), t);
    }
  }

  // The file closes when f goes out of scope, so its data is written out before anything packs it.
  void add(const QString& name, const QByteArray& data) {
    QFile f(src + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    members.push_back(data);
    bytes += data.size();
  }
};

// Built on the first call, which each benchmark makes before its timed loop, and kept while the
// library calls the functions again with other iteration counts.
FileSet& fileSet() {
  static FileSet s;
  return s;
}

void BM_ArchivePack(benchmark::State& state) {
  FileSet& s = fileSet();
  zelk::Archive b;
  b.OnError = [&](zelk::Archive&, int, const QString& t) { state.SkipWithError(qPrintable(t)); };
  for (auto _ : state) {
    // Every member name has a dot, so *.* takes all ten; the archive lies beside src, not in it,
    // and is never packed into itself.
    if (!b.pack({s.src + QStringLiteral("/*.*")}, s.archive)) state.SkipWithError("backup");
  }
  // Counts uncompressed bytes, as the zlib benchmarks do, so that the speeds compare.
  state.SetBytesProcessed(state.iterations() * s.bytes);
  state.counters["archive_bytes"] = double(QFile(s.archive).size());
}

void BM_ArchiveRestore(benchmark::State& state) {
  FileSet& s = fileSet();
  zelk::Archive b;
  b.OnError = [&](zelk::Archive&, int, const QString& t) { state.SkipWithError(qPrintable(t)); };
  // Needed when a filter leaves out the pack benchmark; done before the loop, so it is not timed.
  if (!QFile::exists(s.archive)) b.pack({s.src + QStringLiteral("/*.*")}, s.archive);
  for (auto _ : state) {
    if (!b.unpack(s.archive, s.out)) state.SkipWithError("restore");
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

void BM_ZlibCompress(benchmark::State& state) {
  FileSet& s = fileSet();
  std::vector<Bytef> out;
  int64_t packed = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the size of one pass and not a sum over
    // iterations.
    packed = 0;
    for (const QByteArray& m : s.members) {
      uLongf len = compressBound(uLong(m.size()));
      out.resize(len);
      // len goes in as the room available and comes back as the compressed size.
      compress2(out.data(), &len, reinterpret_cast<const Bytef*>(m.constData()), uLong(m.size()), 1);
      packed += int64_t(len);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
  state.counters["packed_bytes"] = double(packed);
}

void BM_ZlibUncompress(benchmark::State& state) {
  FileSet& s = fileSet();
  std::vector<std::vector<Bytef>> packed;
  for (const QByteArray& m : s.members) {
    uLongf len = compressBound(uLong(m.size()));
    std::vector<Bytef> p(len);
    compress2(p.data(), &len, reinterpret_cast<const Bytef*>(m.constData()), uLong(m.size()), 1);
    // Cut to the real size, because uncompress is later given the vector's size as its input
    // length.
    p.resize(len);
    packed.push_back(std::move(p));
  }
  std::vector<Bytef> out;
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      // A zlib stream does not state its unpacked size, so it comes from the member of the same
      // index; packed must keep the order of members.
      uLongf len = uLongf(s.members[i].size());
      out.resize(len);
      uncompress(out.data(), &len, packed[i].data(), uLong(packed[i].size()));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

// The same, writing each member to a file as a restore must: the part of the
// restore's gap that is file traffic rather than the block format.
void BM_ZlibUncompressToFiles(benchmark::State& state) {
  FileSet& s = fileSet();
  std::vector<std::vector<Bytef>> packed;
  for (const QByteArray& m : s.members) {
    uLongf len = compressBound(uLong(m.size()));
    std::vector<Bytef> p(len);
    compress2(p.data(), &len, reinterpret_cast<const Bytef*>(m.constData()), uLong(m.size()), 1);
    p.resize(len);
    packed.push_back(std::move(p));
  }
  std::vector<Bytef> out;
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      uLongf len = uLongf(s.members[i].size());
      out.resize(len);
      uncompress(out.data(), &len, packed[i].data(), uLong(packed[i].size()));
      QFile f(s.out + QStringLiteral("/plain%1").arg(i));
      // Unbuffered passes the data on without a copy through QFile's own buffer. The file closes
      // at the end of each pass, inside the time measured.
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        f.write(reinterpret_cast<const char*>(out.data()), qint64(len));
    }
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

// Benchmarks run in the order registered, so packing normally leaves the archive that restoring
// reads.
BENCHMARK(BM_ArchivePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompressToFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the functions registered above; renaming one means changing it here too.
  reporter.printSpeedRatio("pack", "BM_ArchivePack", "BM_ZlibCompress");
  reporter.printSpeedRatio("restore", "BM_ArchiveRestore", "BM_ZlibUncompress");
  reporter.printSpeedRatio("restore into files", "BM_ArchiveRestore", "BM_ZlibUncompressToFiles");
  benchmark::Shutdown();
  return 0;
}
