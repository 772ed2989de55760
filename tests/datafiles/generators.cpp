/*
 * Builds the bytes and text of small test data files from lists of parameters, values and header
 * lines. Numbers become four-byte words through word and bitsOf. record and binaryParameters pack
 * parameters into fixed 28-byte records, while textParameters, asciiExport, keyValues, simpson and
 * quintarLines join lines into text. The without, with, dropLine and replaceLine helpers return
 * edited copies, so a test can derive a broken variant from a valid set. writeGroup and
 * writeSpinsight pass the finished bytes to qtest::writeBytes, joining folder and name with '/'
 * when the folder holds one and '\' otherwise.
 */
#include "datafiles/generators.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/files.h"

namespace gen {
namespace {

// Byte i takes bits 8i to 8i+7, lowest first, and big puts it at index 3-i instead of i;
// 0x01020304 gives 04 03 02 01 little-endian and 01 02 03 04 big-endian.
std::string word(std::uint32_t v, bool big) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) {
    auto byte = static_cast<char>((v >> (8 * i)) & 0xFF);
    out[big ? 3 - i : i] = byte;
  }
  return out;
}

// memcpy takes the float's bit pattern without converting its value, so 1.0f gives 0x3F800000.
std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Output longer than the 127 characters the buffer holds is cut by snprintf, and the string ends
// at its terminator.
std::string format(const char* fmt, double v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

std::string floatsLE(const std::vector<float>& values) {
  std::string out;
  for (float v : values) out += word(bitsOf(v), false);
  return out;
}

std::string intsLE(const std::vector<std::int32_t>& values) {
  std::string out;
  for (std::int32_t v : values) out += word(static_cast<std::uint32_t>(v), false);
  return out;
}

std::string floatsBE(const std::vector<float>& values) {
  std::string out;
  for (float v : values) out += word(bitsOf(v), true);
  return out;
}

std::string intsBE(const std::vector<std::int32_t>& values) {
  std::string out;
  for (std::int32_t v : values) out += word(static_cast<std::uint32_t>(v), true);
  return out;
}

// Keeps the order of the others and drops every entry with that name, not only the first.
Pars without(Pars pars, const std::string& name) {
  Pars out;
  for (auto& p : pars)
    if (p.name != name) out.push_back(p);
  return out;
}

// Only the first entry with that name changes, and it keeps its stored type; a new entry is 'i'
// when the value is whole and 'd' otherwise, so 8000 gives 'i' and 400.13 gives 'd'.
Pars with(Pars pars, const std::string& name, double value) {
  for (auto& p : pars)
    if (p.name == name) {
      p.value = value;
      return pars;
    }
  char type = value == std::floor(value) ? 'i' : 'd';
  pars.push_back({name, type, value, {}});
  return pars;
}

// The name is cut to 19 bytes so byte 19 stays a zero terminator; every type other than 'i' and
// 'f', 't' included, takes the eight-byte double branch.
std::string record(const Par& p) {
  std::string r(28, '\0');
  std::memcpy(&r[0], p.name.data(), p.name.size() < 19 ? p.name.size() : 19);
  if (p.type == 'i') {
    // The cast to int32 truncates toward zero, so a value of 2.7 is stored as 2.
    r.replace(20, 4, word(static_cast<std::uint32_t>(static_cast<std::int32_t>(p.value)), false));
  } else if (p.type == 'f') {
    r.replace(20, 4, word(bitsOf(static_cast<float>(p.value)), false));
  } else {
    // The double's 64 bits are split into the low word at byte 20 and the high word at byte 24,
    // each little-endian, which together give its eight bytes in little-endian order.
    std::uint64_t u;
    std::memcpy(&u, &p.value, 8);
    r.replace(20, 4, word(static_cast<std::uint32_t>(u), false));
    r.replace(24, 4, word(static_cast<std::uint32_t>(u >> 32), false));
  }
  return r;
}

std::string binaryParameters(const Pars& pars) {
  // The header record is written before the parameters, so a test that drops a parameter still
  // gets this record.
  std::string out = record({"A000", 'i', 0, {}});
  for (const auto& p : pars) out += record(p);
  return out;
}

std::string textParameters(const Pars& pars) {
  std::string out = "##TITLE= Parameter file\r\n##JCAMPDX= 5.0\r\n";
  for (const auto& p : pars) {
    out += "##$" + p.name + "= ";
    if (p.type == 'i') {
      // "%.0f" rounds, while the binary record truncates, so 2.7 reads back as 3 here and 2 there.
      out += format("%.0f", p.value);
    } else if (p.type == 't') {
      out += "<" + p.text + ">";
    } else {
      out += format("%.10g", p.value);
    }
    out += "\r\n";
  }
  return out + "##END=\r\n";
}

Pars acquisition(int aqMod, double sfo1, double swh, int td) {
  return {{"AQ_mod", 'i', static_cast<double>(aqMod), {}},
          {"SFO1", 'd', sfo1, {}},
          {"SW_h", 'd', swh, {}},
          {"TD", 'i', static_cast<double>(td), {}}};
}

// The float offset is widened into the double value field; record narrows it back to float for
// type 'f'.
Pars processing(float offset, int si, int xdim) {
  return {{"OFFSET", 'f', offset, {}},
          {"SI", 'i', static_cast<double>(si), {}},
          {"XDIM", 'i', static_cast<double>(xdim), {}}};
}

void writeGroup(const std::string& folder, const std::string& base,
                const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& f : files) {
    // The separator is chosen per file from the folder alone, so every file of the group uses the
    // same one.
    std::string sep = folder.find('/') != std::string::npos ? "/" : "\\";
    qtest::writeBytes(folder + sep + base + f.first, f.second);
  }
}

std::vector<std::string> asciiSpectrumHeader(long n, double f1, double f2, double sf, bool complex,
                                             int aqmod) {
  char buf[128];
  std::vector<std::string> h;
  h.push_back("WinNMR ASCII export");
  std::snprintf(buf, sizeof buf, "Point Count: %ld", n);
  h.push_back(buf);
  h.push_back(complex ? "Real + Imaginary Data" : "Real Data");
  h.push_back("Starting Point: 0");
  std::snprintf(buf, sizeof buf, "Ending Point: %ld", n - 1);
  h.push_back(buf);
  h.push_back("First Point: " + format("%.6f", f1));
  h.push_back("Last Point: " + format("%.6f", f2));
  // The span is divided by n, not n-1: f1 4000, f2 -4000 and n 8192 give 0.9765625.
  h.push_back("Hz/Pt: " + format("%.9g", (f1 - f2) / static_cast<double>(n)));
  h.push_back("First Point [ppm]: " + format("%.9g", f1 / sf));
  h.push_back("Last Point [ppm]: " + format("%.9g", f2 / sf));
  std::snprintf(buf, sizeof buf, "AQmod: %d", aqmod);
  h.push_back(buf);
  h.push_back("SF: " + format("%.6f", sf));
  return h;
}

std::vector<std::string> asciiFidHeader(long n, double dwellMs, double sf, int aqmod) {
  char buf[128];
  std::vector<std::string> h;
  h.push_back("WinNMR ASCII export");
  std::snprintf(buf, sizeof buf, "Point Count: %ld", n);
  h.push_back(buf);
  h.push_back("Processed FID Data");
  h.push_back("Starting Point: 0");
  std::snprintf(buf, sizeof buf, "Ending Point: %ld", n - 1);
  h.push_back(buf);
  h.push_back("First Point: 0");
  // The FID length is written as 2 n dwell: n 4 and dwell 0.05 ms give 0.4.
  h.push_back("Last Point: " + format("%.9g", 2.0 * static_cast<double>(n) * dwellMs));
  h.push_back("Dwell: " + format("%.9g", dwellMs));
  std::snprintf(buf, sizeof buf, "AQmod: %d", aqmod);
  h.push_back(buf);
  h.push_back("SF: " + format("%.6f", sf));
  return h;
}

std::vector<std::string> dropLine(std::vector<std::string> lines, const std::string& label,
                                  bool all) {
  // erase returns the next element, so the iterator advances only when nothing was erased; without
  // `all` the loop stops after the first removal.
  for (auto it = lines.begin(); it != lines.end();) {
    if (it->find(label) != std::string::npos) {
      it = lines.erase(it);
      if (!all) break;
    } else {
      ++it;
    }
  }
  return lines;
}

std::vector<std::string> replaceLine(std::vector<std::string> lines, const std::string& label,
                                     const std::string& line) {
  // Only the first line holding the label is replaced; with no match the lines come back
  // unchanged.
  for (auto& l : lines)
    if (l.find(label) != std::string::npos) {
      l = line;
      break;
    }
  return lines;
}

std::string asciiExport(const std::vector<std::string>& header, const std::vector<float>& real,
                        const std::vector<float>& imag, const std::string& separator,
                        const std::string& eol) {
  std::string out;
  for (const auto& l : header) out += l + eol;
  for (float v : real) out += format("%.9g", v) + eol;
  // The separator line is written only with imaginary values, so a real-only export has no
  // separator at all.
  if (!imag.empty()) {
    out += separator + eol;
    for (float v : imag) out += format("%.9g", v) + eol;
  }
  return out;
}

std::string keyValues(const KeyValues& lines) {
  std::string out;
  for (const auto& kv : lines) out += kv.first + "=" + kv.second + "\n";
  return out;
}

KeyValues without(KeyValues lines, const std::string& key) {
  KeyValues out;
  for (auto& kv : lines)
    if (kv.first != key) out.push_back(kv);
  return out;
}

KeyValues with(KeyValues lines, const std::string& key, const std::string& value) {
  for (auto& kv : lines)
    if (kv.first == key) {
      kv.second = value;
      return lines;
    }
  lines.emplace_back(key, value);
  return lines;
}

KeyValues spinsightAcq(double sf, double swKHz) {
  return {{"ch1", "1"}, {"sf1", format("%.9g", sf)}, {"sw", format("%.9g", swKHz)}};
}

KeyValues spinsightProc(int size, int domain, int datatype, double rmp, double rmv, int units) {
  return {{"datatype", std::to_string(datatype)},
          {"domain1", std::to_string(domain)},
          {"current_size1", std::to_string(size)},
          {"rmp1", format("%.9g", rmp)},
          {"rmv1", format("%.9g", rmv)},
          {"rmvunits1", std::to_string(units)}};
}

void writeSpinsight(const std::string& folder, const KeyValues& acq, const KeyValues& proc,
                    const std::string& data) {
  std::string sep = folder.find('/') != std::string::npos ? "/" : "\\";
  qtest::writeBytes(folder + sep + "acq", keyValues(acq));
  qtest::writeBytes(folder + sep + "proc", keyValues(proc));
  qtest::writeBytes(folder + sep + "data", data);
}

namespace topspin {

std::string par(const Pars& entries) {
  std::string s = "##TITLE= Parameter file, written by the test\n##JCAMPDX= 5.0\n";
  // Lines end with LF only, unlike the CR LF of textParameters.
  for (const auto& e : entries) s += "##$" + e.first + "= " + e.second + "\n";
  return s + "##END=\n";
}

// Unlike gen::with, every entry of `base` with a matching name is replaced, not only the first;
// changes are applied in order, so a later change of the same name wins.
Pars with(Pars base, const Pars& changes) {
  for (const auto& c : changes) {
    bool found = false;
    for (auto& b : base)
      if (b.first == c.first) {
        b.second = c.second;
        found = true;
      }
    if (!found) base.push_back(c);
  }
  return base;
}

}  // namespace topspin

std::string simpson(const std::vector<std::string>& header, const std::vector<float>& real,
                    const std::vector<float>& imag) {
  std::string out = "SIMP\n";
  for (const auto& l : header) out += l + "\n";
  out += "DATA\n";
  // imag is read at the indices of real, so when it is not empty it must hold at least as many
  // values as real.
  for (std::size_t i = 0; i < real.size(); ++i) {
    out += format("%.9g", real[i]);
    if (!imag.empty()) out += " " + format("%.9g", imag[i]);
    out += "\n";
  }
  return out + "END\n";
}

std::string quintar(unsigned si, double sf, double inc, double f1, double f2,
                    const std::vector<float>& values) {
  // SI is written in decimal by std::to_string, and the four doubles with "%f", always six
  // decimals: 400.13 becomes "400.130000".
  return quintarLines({std::to_string(si), format("%f", sf), format("%f", inc), format("%f", f1),
                       format("%f", f2)},
                      values);
}

std::string quintarLines(const std::vector<std::string>& header, const std::vector<float>& values) {
  std::string out;
  for (const auto& l : header) out += l + "\n";
  for (float v : values) out += format("%f", v) + "\n";
  return out;
}

// Each value is round(1000 seed sin(0.37 i + seed)) / 8, a multiple of 1/8 within 125 times the
// seed's size; i 0 and seed 1 give round(841.47) / 8 = 105.125.
std::vector<float> ramp(long n, float seed) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i)
    v[static_cast<std::size_t>(i)] =
        std::round(1000.0f * seed * std::sin(0.37f * static_cast<float>(i) + seed)) / 8.0f;
  return v;
}

}  // namespace gen
