// Calcura's FFT against FFTW in single precision on the same split arrays
// (fftwf_plan_guru_split_dft, in place, planned with FFTW_MEASURE outside the
// timed loop), at 2^10, 2^14, 2^16, 2^18 and 2^20 complex points. After the
// runs a table gives, per size, the best time of each and the ratio
// Calcura / FFTW; --benchmark_repetitions=5 makes them the best of five.
//
// Both transform the same arrays over and over, so the values grow until
// they overflow; x86 processors take infinities and NaNs at full speed (only
// denormals are slow), so the times are those of ordinary data.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "numerics/calcura.h"

namespace {

const int kSizes[] = {1 << 10, 1 << 14, 1 << 16, 1 << 18, 1 << 20};

// Two arrays from FFTW's allocator (aligned for its vector code; Calcura takes
// any alignment), filled with the same numbers for both transforms.
struct SplitArrays {
  explicit SplitArrays(int points)
      : n(points), re(fftwf_alloc_real(points)), im(fftwf_alloc_real(points)) {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < n; ++i) {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      re[i] = float(double(s >> 40) / double(1 << 24) - 0.5);
      im[i] = float(double(s >> 16 & 0xFFFFFF) / double(1 << 24) - 0.5);
    }
  }
  ~SplitArrays() {
    fftwf_free(re);
    fftwf_free(im);
  }
  SplitArrays(const SplitArrays&) = delete;
  SplitArrays& operator=(const SplitArrays&) = delete;
  int n;
  float* re;
  float* im;
};

void BM_CalcuraFFT(benchmark::State& state) {
  SplitArrays a(int(state.range(0)));
  for (auto _ : state) {
    FFT(a.re, a.im, a.n, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * a.n);
}

void BM_FFTW(benchmark::State& state) {
  SplitArrays a(int(state.range(0)));
  fftwf_iodim dim = {a.n, 1, 1};
  // Planning with FFTW_MEASURE overwrites the arrays; refill them afterwards.
  std::vector<float> re(a.re, a.re + a.n), im(a.im, a.im + a.n);
  fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, a.re, a.im, a.re, a.im, FFTW_MEASURE);
  if (!plan) {
    state.SkipWithError("FFTW made no plan");
    return;
  }
  std::copy(re.begin(), re.end(), a.re);
  std::copy(im.begin(), im.end(), a.im);
  for (auto _ : state) {
    fftwf_execute_split_dft(plan, a.re, a.im, a.re, a.im);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * a.n);
  fftwf_destroy_plan(plan);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CalcuraFFT)->Apply(sizes);
BENCHMARK(BM_FFTW)->Apply(sizes);

// The console report, and the best real and CPU times of every benchmark
// (over --benchmark_repetitions) for the table of ratios. On a shared machine
// the CPU time is the steadier of the two.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Times& t = best_[run.benchmark_name()];
      t.real = std::min(t.real, run.GetAdjustedRealTime());
      t.cpu = std::min(t.cpu, run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    std::printf("\nBest times in microseconds, and Calcura / FFTW:\n");
    std::printf("%10s %12s %12s %8s %12s %12s %8s\n", "points", "Calcura", "FFTW", "ratio", "Calcura CPU",
                "FFTW CPU", "ratio");
    for (int n : kSizes) {
      const auto ours = best_.find("BM_CalcuraFFT/" + std::to_string(n));
      const auto theirs = best_.find("BM_FFTW/" + std::to_string(n));
      if (ours == best_.end() || theirs == best_.end()) continue;
      const Times& a = ours->second;
      const Times& b = theirs->second;
      std::printf("%10d %12.2f %12.2f %8.2f %12.2f %12.2f %8.2f\n", n, a.real, b.real, a.real / b.real, a.cpu,
                  b.cpu, a.cpu / b.cpu);
    }
  }

 private:
  struct Times {
    double real = 1e300, cpu = 1e300;
  };
  std::map<std::string, Times> best_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
