// The spectrum writers NMRSaveJCAMP (DIFDUP) and NMRSaveASCII (one value
// per line) on a spectrum of 1M points, against the plain way of writing the
// same numbers: snprintf("%.9g") of each value and fwrite of the lines.
// Reports points/s and the bytes written.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/specinfo.h"
#include "winutil/platform/platform.h"

namespace {

constexpr long kPoints = 1L << 20;

// A spectrum with the look of real data: a baseline with noise in all 24
// bits of the mantissa, and a few Lorentzian lines.
const std::vector<float>& spectrum() {
  static const std::vector<float> values = [] {
    std::vector<float> v(kPoints);
    std::uint32_t seed = 12345;
    for (long i = 0; i < kPoints; ++i) {
      seed = seed * 1664525u + 1013904223u;
      double noise = ((seed >> 8) / 16777216.0 - 0.5) * 20.0;
      double lines = 0;
      for (double centre : {100000.0, 300000.0, 300400.0, 700000.0})
        lines += 1.0e6 / (1.0 + std::pow((static_cast<double>(i) - centre) / 40.0, 2));
      v[static_cast<std::size_t>(i)] = static_cast<float>(noise + lines);
    }
    return v;
  }();
  return values;
}

std::string outputPath(const char* name) {
  char folder[MAX_PATH] = "";
  plat::ops().tempFolder(folder, sizeof folder);
  return std::string(folder) + name;
}

std::uint64_t sizeOf(const std::string& path) {
  plat::File f(plat::openFile(path.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                              plat::Disposition::OpenExisting));
  std::uint64_t size = 0;
  if (f.ok()) plat::fileSize(f.get(), &size);
  return size;
}

void describe(SPECINFO& info) {
  info.SetDimension(1);
  info.SetSI(kPoints, 1);
  info.SetTD(kPoints, 1);
  info.SetSF(500.13f, 1);
  info.SetF1F2(5000.0f, -5000.0f, 1);
  info.SetNucleus(1, 1);
  info.SetAQMode(193, 1);
  info.SetDataFormat(DF_SPECTRUM);
}

void finish(benchmark::State& state, const std::string& path) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
  state.counters["bytes"] = static_cast<double>(sizeOf(path));
  plat::ops().deleteFile(path.c_str());
}

void BM_SaveJCAMP(benchmark::State& state) {
  std::vector<float> re = spectrum();
  SPECINFO info;
  describe(info);
  const std::string path = outputPath("quintar_bench.dx");
  for (auto _ : state)
    if (NMRSaveJCAMP(path.c_str(), &info, re.data(), nullptr) != 1) state.SkipWithError("save failed");
  finish(state, path);
}
BENCHMARK(BM_SaveJCAMP)->Unit(benchmark::kMillisecond);

void BM_SaveASCII(benchmark::State& state) {
  std::vector<float> re = spectrum();
  SPECINFO info;
  describe(info);
  const std::string path = outputPath("quintar_bench.txt");
  for (auto _ : state)
    if (NMRSaveASCII(path.c_str(), &info, re.data(), nullptr) != 1) state.SkipWithError("save failed");
  finish(state, path);
}
BENCHMARK(BM_SaveASCII)->Unit(benchmark::kMillisecond);

// The same numbers written the plain way, one "%.9g" line each.
void BM_SnprintfFwrite(benchmark::State& state) {
  const std::vector<float>& re = spectrum();
  const std::string path = outputPath("quintar_bench_plain.txt");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot create the file");
      break;
    }
    char line[40];
    for (float v : re) {
      int n = std::snprintf(line, sizeof line, "%.9g\r\n", static_cast<double>(v));
      std::fwrite(line, 1, static_cast<std::size_t>(n), f);
    }
    std::fclose(f);
  }
  finish(state, path);
}
BENCHMARK(BM_SnprintfFwrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
