// quintar contour on the COSY of caryophyllene (1024 x 1024, from
// ../shared/testdata; every case is skipped without it): the whole command
// as the tool runs it, into PostScript and HPGL with 12 levels each way;
// the parts on their own: the matrix read, and the contouring of its 24
// levels with the segments only counted. Reports the plot file's bytes/s;
// the command's summary lines go to standard output.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench/scratch_tree.h"
#include "cli/commands.h"
#include "cli/contour.h"
#include "cli/ui_console.h"
#include "datafiles/convera.h"
#include "numerics/calcura.h"

namespace {

std::string cosy() {
  std::string p = std::string(QUINTAR_TESTDATA) + "/bruker/npm-nmredata-data-test-caryophyllene/13/pdata/1/2rr";
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return {};
  std::fclose(f);
  return p;
}

std::size_t sizeOf(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  long n = std::ftell(f);
  std::fclose(f);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void command(benchmark::State& state, const char* format) {
  const std::string in = cosy();
  if (in.empty()) {
    state.SkipWithError("the COSY of ../shared/testdata is not there");
    return;
  }
  ScratchTree tree("quintar-bench-contour", {});
  const std::string out = tree.path(std::string("cosy.") + format);
  tree.remember(std::string("cosy.") + format);
  std::size_t bytes = 0;
  for (auto _ : state) {
    CLI::App app;
    int status = 1;
    cli::addContourCommand(app, status);
    std::vector<std::string> args{"quintar", "contour", in, "--levels", "12", "--format", format, "-o", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    app.parse(static_cast<int>(argv.size()), argv.data());  // its summary goes to standard output
    if (status != 0) {
      state.SkipWithError("quintar contour failed");
      return;
    }
    bytes += sizeOf(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ContourCommandPostScript(benchmark::State& state) { command(state, "ps"); }
void BM_ContourCommandHpgl(benchmark::State& state) { command(state, "hpgl"); }

struct Matrix {
  SPECINFO info;
  std::vector<float> values;
  bool read(const std::string& path) {
    info.SetFormat(FF_XWINNMR);
    if (NMRGetParXWinNMR(path.c_str(), &info) != 0) return false;
    values.assign(static_cast<std::size_t>(info.GetSI(1) * info.GetSI(2)), 0.0f);
    return NMRReadXWinNMRMatrix(path.c_str(), &info, values.data(), info.GetSI(1) * info.GetSI(2)) == 0;
  }
};

void BM_ReadMatrix(benchmark::State& state) {
  const std::string in = cosy();
  if (in.empty()) {
    state.SkipWithError("the COSY of ../shared/testdata is not there");
    return;
  }
  for (auto _ : state) {
    Matrix m;
    if (!m.read(in)) {
      state.SkipWithError("the COSY could not be read");
      return;
    }
    benchmark::DoNotOptimize(m.values.data());
  }
}

long g_segments = 0;
int count(int, float, float, float, float, float, int) {
  ++g_segments;
  return 0;
}

// Conrec over the whole matrix with the command's 24 levels.
void BM_ConrecOnly(benchmark::State& state) {
  const std::string in = cosy();
  Matrix m;
  if (in.empty() || !m.read(in)) {
    state.SkipWithError("the COSY of ../shared/testdata is not there");
    return;
  }
  const int n = static_cast<int>(m.info.GetSI(1));
  float largest = 0;
  for (float v : m.values) largest = v > largest ? v : -v > largest ? -v : largest;
  std::vector<float> positive = cli::GeometricLevels(largest / 10000, largest, 12), levels;
  for (auto it = positive.rbegin(); it != positive.rend(); ++it) levels.push_back(-*it);
  levels.insert(levels.end(), positive.begin(), positive.end());
  std::vector<float> axis(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = static_cast<float>(i);
  for (auto _ : state) {
    g_segments = 0;
    Conrec(m.values.data(), n, n, axis.data(), axis.data(), static_cast<int>(levels.size()), levels.data(), 0,
           count, 0);
    benchmark::DoNotOptimize(g_segments);
  }
  state.counters["segments"] = static_cast<double>(g_segments);
}

BENCHMARK(BM_ContourCommandPostScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourCommandHpgl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConrecOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
