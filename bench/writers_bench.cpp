// The writers of the three output kinds on a spectrum of 1M complex points,
// each against writing the same bytes plainly:
// - WinNMR group and TopSpin tree against fopen / fwrite / fclose of the
//   very files the writer produced (taken once from a save), so the
//   baseline does no conversion, no side files and no renames;
// - Quintar ".dat" against snprintf("%f") and fwrite of the same numbers,
//   one line per value.
// The files are replaced on every iteration, as a user saving again does.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/specinfo.h"
#include "winutil/platform/platform.h"

namespace {

constexpr long kPoints = 1L << 20;

// A folder in the temporary folder, removed (with what the benches wrote) at
// the end.
class Folder {
 public:
  Folder() {
    char temp[MAX_PATH] = "";
    plat::ops().tempFolder(temp, sizeof temp);
    auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    root_ = std::string(temp) + "quintar-bench-writers-" + std::to_string(tick % 1000000007);
    sep_ = root_.find('/') != std::string::npos ? '/' : '\\';
    plat::ops().createDirectory(root_.c_str());
  }
  ~Folder() { remove(root_); }
  std::string path(const std::string& rel) const {
    std::string r = rel;
    for (char& c : r)
      if (c == '/') c = sep_;
    return root_ + sep_ + r;
  }

 private:
  void remove(const std::string& folder) const {
    plat::FindData found;
    HANDLE h = plat::ops().findFirst((folder + sep_ + "*").c_str(), &found);
    std::vector<std::string> dirs;
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string name = found.name;
        if (name == "." || name == "..") continue;
        std::string full = folder + sep_ + name;
        if (found.attributes & plat::kAttrDirectory) {
          dirs.push_back(full);
        } else {
          plat::ops().deleteFile(full.c_str());
        }
      } while (plat::ops().findNext(h, &found));
      plat::ops().findClose(h);
    }
    for (const std::string& d : dirs) remove(d);
    plat::ops().removeDirectory(folder.c_str());
  }

  std::string root_;
  char sep_;
};

const Folder& folder() {
  static const Folder f;
  return f;
}

// A processed spectrum: Lorentzian lines on a noisy baseline, with the
// fractions real data have.
struct Data {
  Data() : re(kPoints), im(kPoints) {
    std::uint32_t seed = 12345;
    for (long i = 0; i < kPoints; ++i) {
      double x = static_cast<double>(i);
      double v = 0, w = 0;
      for (double centre : {100000.0, 350000.0, 351000.0, 700000.0, 900000.0}) {
        double d = (x - centre) / 40.0;
        v += 2e5 / (1 + d * d);
        w += 2e5 * d / (1 + d * d);
      }
      seed = seed * 1664525u + 1013904223u;
      double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 40.0;
      re[static_cast<std::size_t>(i)] = static_cast<float>(v + noise);
      im[static_cast<std::size_t>(i)] = static_cast<float>(w - noise);
    }
    info.SetDimension(1);
    info.SetSI(kPoints, 1);
    info.SetTD(kPoints, 1);
    info.SetSF(500.13f, 1);
    info.SetF1F2(6000.0f, -1000.0f, 1);
    info.SetAQMode(193, 1);
    info.SetDataFormat(DF_SPECTRUM);
  }
  std::vector<float> re, im;
  SPECINFO info;
};

Data& data() {
  static Data d;
  return d;
}

std::string readAll(const std::string& path) {
  std::string out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

void save(benchmark::State& state, unsigned kind, const char* output,
          const std::vector<const char*>& files) {
  std::string path = folder().path(output);
  Data& d = data();
  for (auto _ : state) {
    if (!NMRSaveSpectrum(path.c_str(), kind, &d.info, d.re.data(), d.im.data())) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  std::int64_t bytes = 0;
  for (const char* f : files) bytes += static_cast<std::int64_t>(readAll(folder().path(f)).size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// The bytes of the files a save wrote, written again with the C library.
void writePlain(benchmark::State& state, unsigned kind, const char* output,
                const std::vector<const char*>& files) {
  Data& d = data();
  std::string path = folder().path(output);
  if (!NMRSaveSpectrum(path.c_str(), kind, &d.info, d.re.data(), d.im.data())) {
    state.SkipWithError("the save failed");
    return;
  }
  std::vector<std::pair<std::string, std::string>> contents;
  std::int64_t bytes = 0;
  for (const char* f : files) {
    contents.emplace_back(folder().path(f), readAll(folder().path(f)));
    bytes += static_cast<std::int64_t>(contents.back().second.size());
  }
  for (auto _ : state) {
    for (const auto& c : contents) {
      std::FILE* f = std::fopen(c.first.c_str(), "wb");
      if (!f || std::fwrite(c.second.data(), 1, c.second.size(), f) != c.second.size()) {
        state.SkipWithError("the plain write failed");
        if (f) std::fclose(f);
        return;
      }
      std::fclose(f);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

const std::vector<const char*> kWinNMRFiles = {"group.aqs", "group.fqs", "group.dis", "group.1r",
                                               "group.1i"};
const std::vector<const char*> kTopSpinFiles = {"1/acqus",         "1/acqu",         "1/pdata/1/procs",
                                                "1/pdata/1/proc",  "1/pdata/1/outd", "1/pdata/1/1r",
                                                "1/pdata/1/1i"};

void BM_WinNMRGroup(benchmark::State& state) { save(state, OF_WINNMR, "group.1r", kWinNMRFiles); }
void BM_WinNMRPlainFwrite(benchmark::State& state) {
  writePlain(state, OF_WINNMR, "group.1r", kWinNMRFiles);
}
void BM_TopSpinTree(benchmark::State& state) { save(state, OF_TOPSPIN, "001001", kTopSpinFiles); }
void BM_TopSpinPlainFwrite(benchmark::State& state) {
  writePlain(state, OF_TOPSPIN, "001001", kTopSpinFiles);
}
void BM_QuintarFile(benchmark::State& state) { save(state, OF_QUINTAR, "text.dat", {"text.dat"}); }

// The header and one "%f" line per value, formatted with snprintf and
// written with fwrite in blocks of 64 KiB.
void BM_QuintarPlainSnprintf(benchmark::State& state) {
  Data& d = data();
  std::string path = folder().path("plain.dat");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      state.SkipWithError("the plain write failed");
      return;
    }
    std::string block;
    block.reserve(65536 + 64);
    char line[64];
    int n = std::snprintf(line, sizeof line, "%u\n", static_cast<unsigned>(kPoints));
    block.append(line, static_cast<std::size_t>(n));
    for (float v : {d.info.GetSF(1), d.info.GetInc(1), d.info.GetF1(1), d.info.GetF2(1)}) {
      n = std::snprintf(line, sizeof line, "%f\n", static_cast<double>(v));
      block.append(line, static_cast<std::size_t>(n));
    }
    for (float v : d.re) {
      n = std::snprintf(line, sizeof line, "%f\n", static_cast<double>(v));
      block.append(line, static_cast<std::size_t>(n));
      if (block.size() >= 65536) {
        std::fwrite(block.data(), 1, block.size(), f);
        bytes += static_cast<std::int64_t>(block.size());
        block.clear();
      }
    }
    std::fwrite(block.data(), 1, block.size(), f);
    bytes += static_cast<std::int64_t>(block.size());
    std::fclose(f);
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_WinNMRGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WinNMRPlainFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopSpinTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopSpinPlainFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuintarFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuintarPlainSnprintf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
