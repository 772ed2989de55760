// The XWinNMR / TopSpin reader on a generated experiment of 32k points: a
// 1r (with its 1i) and a fid read through detection, parameters and data,
// against reading the same bytes with the platform's file operations alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/specinfo.h"
#include "bench/scratch_tree.h"
#include "winutil/platform/platform.h"

namespace {

// Each of 1r and 1i holds kPoints words, and the fid holds twice as many because real and
// imaginary alternate; TD 65536 and SI 32768 in the parameters below match these counts.
constexpr int kPoints = 32768;

// A TopSpin experiment in the temporary folder, removed at the end.
class Experiment {
 public:
  // The tree creates the folders parents first and deletes every file written through it when this
  // object, a function-local static, is destroyed at exit.
  Experiment() : tree_("quintar-bench-xwinnmr", {"1", "1/pdata", "1/pdata/1"}) {
    tree_.write("1/acqus", parameters({"##$SFO1= 500.132249206", "##$SW_h= 5494.50549450549",
                                 "##$TD= 65536", "##$AQ_mod= 3", "##$BYTORDA= 0", "##$DECIM= 3640",
                                 "##$DSPFVS= 21", "##$GRPDLY= 76", "##$NC= -7", "##$NUCLEUS= <off>"}));
    tree_.write("1/pdata/1/procs", parameters({"##$OFFSET= 9.99032", "##$SI= 32768", "##$BYTORDP= 0",
                                         "##$NC_proc= -8", "##$XDIM= 0"}));
    // Different frequencies give the three data files different contents; the fid is 2 * 32768 * 4
    // = 262144 bytes, and 1r and 1i are 131072 bytes each.
    tree_.write("1/fid", words(2 * kPoints, 0.01));
    tree_.write("1/pdata/1/1r", words(kPoints, 0.02));
    tree_.write("1/pdata/1/1i", words(kPoints, 0.03));
  }
  std::string path(const std::string& rel) const { return tree_.path(rel); }

 private:
  // Each given line is put between the title and JCAMP-DX header and a closing "##END=" line, each
  // line ending in a newline.
  static std::string parameters(const std::vector<std::string>& lines) {
    std::string s = "##TITLE= Parameter file, generated for the benchmark\n##JCAMPDX= 5.0\n";
    for (const auto& l : lines) s += l + "\n";
    return s + "##END=\n";
  }
  // A decaying oscillation as little-endian 32-bit integers.
  static std::string words(int n, double frequency) {
    // Four bytes per word: n = 32768 gives 131072 bytes.
    std::string out(static_cast<std::size_t>(n) * 4, '\0');
    for (int i = 0; i < n; ++i) {
      // The value is cast through int32 before uint32 so that the shifts give two's-complement
      // bytes, lowest first. At i = 0 the value is 1e6, and its envelope falls to about 1e6 / e at
      // i = 8000.
      auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(
          1e6 * std::exp(-i / 8000.0) * std::cos(frequency * i)));
      for (int b = 0; b < 4; ++b) out[4 * static_cast<std::size_t>(i) + b] = static_cast<char>(v >> (8 * b));
    }
    return out;
  }
  ScratchTree tree_;
};

// The files are generated on the first call, outside any timed loop, and all four benchmarks share
// them.
const Experiment& experiment() {
  static const Experiment e;
  return e;
}

// Gives 0 when the file cannot be opened; the size only feeds the throughput figure.
std::uint64_t sizeOf(const std::string& file) {
  plat::File f(plat::openFile(file.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                              plat::Disposition::OpenExisting));
  std::uint64_t size = 0;
  if (f.ok()) plat::fileSize(f.get(), &size);
  return size;
}

// Detection, parameters and data of one file, as the spectrum object loads
// it; `parts` are the files whose words it reads.
void readThroughConvera(benchmark::State& state, const char* rel, std::vector<const char*> parts) {
  std::string file = experiment().path(rel);
  // The buffers are allocated once, outside the loop, so allocation is not timed.
  std::vector<float> real(2 * kPoints), imag(2 * kPoints);
  for (auto _ : state) {
    SPECINFO info;
    // Detection, parameters and data are all repeated on every iteration, as a fresh load would do
    // them.
    int format = NMRCheckFormat(file.c_str());
    if (format != FF_XWINNMR) {
      state.SkipWithError("the generated file was not recognised");
      break;
    }
    info.SetFormat(static_cast<fileformat>(format));
    if (!NMRGetParameters(nullptr, file.c_str(), &info) ||
        !NMRReadSpectrum(file.c_str(), &info, real.data(), imag.data())) {
      state.SkipWithError("the generated file could not be read");
      break;
    }
    benchmark::DoNotOptimize(real.data());
    benchmark::DoNotOptimize(imag.data());
    benchmark::ClobberMemory();
  }
  // The sizes are measured once and multiplied by the iteration count: for 1r, (131072 + 131072)
  // bytes per iteration.
  std::uint64_t bytes = 0;
  for (const char* p : parts) bytes += sizeOf(experiment().path(p));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// The bytes of the same files with one read call each, nothing else.
void readBytesOnly(benchmark::State& state, std::vector<const char*> parts) {
  std::vector<std::string> files;
  for (const char* p : parts) files.push_back(experiment().path(p));
  // 8 * kPoints = 262144 bytes holds the largest file, the fid, in one read; 1r and 1i each fill
  // half of it.
  std::vector<char> buffer(8 * static_cast<std::size_t>(kPoints));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      plat::File f(plat::ops().openFile(file.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                                        plat::Disposition::OpenExisting));
      DWORD got = 0;
      if (!f.ok() ||
          !plat::ops().readFile(f.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
        state.SkipWithError("the generated file could not be read");
        return;
      }
      // This sums the bytes actually read over all iterations, so the total goes straight to
      // SetBytesProcessed without multiplying.
      bytes += got;
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(bytes);
}

void BM_TopSpin1r(benchmark::State& state) {
  readThroughConvera(state, "1/pdata/1/1r", {"1/pdata/1/1r", "1/pdata/1/1i"});
}
void BM_TopSpinFid(benchmark::State& state) { readThroughConvera(state, "1/fid", {"1/fid"}); }
void BM_PlainRead1r(benchmark::State& state) { readBytesOnly(state, {"1/pdata/1/1r", "1/pdata/1/1i"}); }
void BM_PlainReadFid(benchmark::State& state) { readBytesOnly(state, {"1/fid"}); }

// Each reader case is registered next to its plain-read baseline, so they sit together in the
// report.
BENCHMARK(BM_TopSpin1r);
BENCHMARK(BM_PlainRead1r);
BENCHMARK(BM_TopSpinFid);
BENCHMARK(BM_PlainReadFid);

}  // namespace

// Supplies main, which parses the library's command-line flags and runs every registered
// benchmark.
BENCHMARK_MAIN();
