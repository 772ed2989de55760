// quintar process on a generated TopSpin FID of 64k complex points: the
// whole command (parsed and run in-process as the tool runs it: load, --ft,
// a Quintar file written), the load and the transform through the steps'
// code alone, and the load alone for comparison. A fourth case adds the
// automatic phase to the transform.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/steps.h"
#include "cli/ui_console.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/platform.h"

namespace {

constexpr int kPoints = 65536;  // complex points of the FID

// A TopSpin experiment in the temporary folder, removed at the end: a 1H FID
// of a few lines behind a digital filter (GRPDLY 67.986).
class Experiment {
 public:
  Experiment() {
    char temp[MAX_PATH] = "";
    plat::ops().tempFolder(temp, sizeof temp);
    auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    root_ = std::string(temp) + "quintar-bench-process-" + std::to_string(tick % 1000000007);
    sep_ = root_.find('/') != std::string::npos ? "/" : "\\";
    for (const char* d : {"", "1", "1/pdata", "1/pdata/1"}) plat::ops().createDirectory(path(d).c_str());
    write("1/acqus", "##TITLE= Parameter file, generated for the benchmark\n##$SFO1= 500.13\n"
                     "##$SW_h= 9014.42307692308\n##$TD= 131072\n##$AQ_mod= 3\n##$BYTORDA= 0\n"
                     "##$DECIM= 2218\n##$DSPFVS= 20\n##$GRPDLY= 67.986\n##$NUCLEUS= <off>\n##END=\n");
    write("1/pdata/1/procs", "##TITLE= generated\n##$OFFSET= 15.1875\n##$SI= 65536\n##$BYTORDP= 0\n##END=\n");
    write("1/fid", fid());
  }
  ~Experiment() {
    for (const char* f : {"1/acqus", "1/pdata/1/procs", "1/fid", "out.dat"})
      plat::ops().deleteFile(path(f).c_str());
    for (const char* d : {"1/pdata/1", "1/pdata", "1", ""}) plat::ops().removeDirectory(path(d).c_str());
  }
  std::string path(const std::string& rel) const {
    std::string r = rel;
    for (char& c : r)
      if (c == '/') c = sep_[0];
    return r.empty() ? root_ : root_ + sep_ + r;
  }

 private:
  // Decaying lines at a few frequencies, delayed by the group delay, as
  // little-endian 32-bit integers, real and imaginary interleaved.
  static std::string fid() {
    const double kDelay = 67.986, kPi = 3.14159265358979323846;
    const double cycles[] = {0.031, -0.12, 0.2, 0.3171};  // per point
    std::string out(static_cast<std::size_t>(kPoints) * 8, '\0');
    for (int j = 0; j < kPoints; ++j) {
      const double t = j - kDelay;
      double re = 0, im = 0;
      if (t >= 0) {
        for (double c : cycles) {
          re += 2e7 * std::exp(-t / 6000.0) * std::cos(2 * kPi * c * t);
          im += 2e7 * std::exp(-t / 6000.0) * std::sin(2 * kPi * c * t);
        }
      }
      for (int part = 0; part < 2; ++part) {
        auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(part ? im : re));
        for (int b = 0; b < 4; ++b) out[8 * static_cast<std::size_t>(j) + 4 * part + b] = static_cast<char>(v >> (8 * b));
      }
    }
    return out;
  }
  void write(const std::string& rel, const std::string& bytes) const {
    plat::File f(plat::openFile(path(rel).c_str(), plat::Access::Write, plat::Share::Exclusive,
                                plat::Disposition::CreateAlways));
    DWORD put = 0;
    if (f.ok()) plat::writeFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put);
  }

  std::string root_;
  std::string sep_;
};

const Experiment& experiment() {
  static const Experiment e;
  return e;
}

// The command as the tool runs it; its list of the files written goes to
// standard output, which the benchmark leaves alone.
void BM_ProcessFtToFile(benchmark::State& state) {
  const std::string fid = experiment().path("1/fid"), out = experiment().path("out.dat");
  for (auto _ : state) {
    CLI::App app;
    int status = 1;
    cli::addProcessCommand(app, status);
    std::vector<std::string> args{"quintar", "process", fid, "--ft", "-o", out};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    app.parse(static_cast<int>(argv.size()), argv.data());
    if (status != 0) {
      state.SkipWithError("quintar process failed");
      break;
    }
  }
}

// Load and steps through the code of the command, nothing written.
void loadAndSteps(benchmark::State& state, const std::vector<cli::Step>& steps) {
  const std::string fid = experiment().path("1/fid");
  cli::useConsole("");
  for (auto _ : state) {
    Spectrum s;
    if (!s.RetrieveNMRSpectrum(nullptr, fid.c_str(), nullptr, nullptr, SPR_ALLKINDS) ||
        !cli::applySteps(s, steps, fid, false, 0)) {
      state.SkipWithError("the generated FID could not be processed");
      break;
    }
    benchmark::DoNotOptimize(s.GetRealInt(0));
  }
}

void BM_LoadAndFt(benchmark::State& state) { loadAndSteps(state, {{cli::Step::FT, "--ft"}}); }
// The transform, then the group delay and the automatic phase as --autophase
// applies them (without its line on standard error).
void BM_LoadFtAutophase(benchmark::State& state) {
  const std::string fid = experiment().path("1/fid");
  cli::useConsole("");
  for (auto _ : state) {
    Spectrum s;
    if (!s.RetrieveNMRSpectrum(nullptr, fid.c_str(), nullptr, nullptr, SPR_ALLKINDS) ||
        !cli::applySteps(s, {{cli::Step::FT, "--ft"}}, fid, false, 0) || !s.GroupDelayPhase() ||
        !s.AutoPhase()) {
      state.SkipWithError("the generated FID could not be phased");
      break;
    }
    benchmark::DoNotOptimize(s.GetRealInt(0));
  }
}
void BM_LoadOnly(benchmark::State& state) { loadAndSteps(state, {}); }

BENCHMARK(BM_ProcessFtToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndFt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFtAutophase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
