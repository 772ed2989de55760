// The processing steps of quintar process and quintar plot.
//
// Decisions of these steps:
// - Steps run in the order of the command line, each through the spectrum
//   object's method of the same work: --ft and --ift the Fourier transform
//   (Transform 1, whose direction the data decide; the step names say which
//   one the user expects, and the other data are refused), --realft
//   Transform 2, --hilbert Transform 4, --complex Transform 8, --magnitude,
//   --derivative (first derivative), --dc (DCCalcOffset over the last quarter
//   of the FID, then DCOffsetCorrect, as the display's DC dialog proposes),
//   --broaden (Convolute: WIDTH is the full width at half height in Hz of
//   both the Gaussian and the Lorentzian share, MIX the Lorentzian share in
//   percent, 100 when not given), --noise (AddNoise), --scale (ScaleSpec),
//   --phase (Phase) and --autophase (AutoPhase).
// - --zerofill N is the zero filling of the display without its dialog: SI
//   becomes N (not below TD), TD stays, every point from TD on is 0.
// - --autophase on a spectrum that an --ft of the same command made from an
//   FID first removes the part of the digital filter's group delay that the
//   transform leaves (GroupDelayPhase), once; data read as a spectrum are
//   phased as they are. The angles applied are printed on standard error as
//   the --phase that repeats them after --ft.
// - --pivot PPM places the pivot of every --phase at PPM (needs a
//   spectrometer frequency); without it the pivot is the centre.
// - A step that does not suit the data as they are at that moment is refused
//   with the reason, before anything is changed by it: a transform of the
//   wrong direction, phase or magnitude of real data or of an FID, a step on
//   two-dimensional data (all but --scale and --noise, which act on every
//   point), a Hilbert transform of complex data. A transform that changes
//   nothing though it reports success is a failure too.
// - Values are whole numbers of their kind: a finite real, a whole N of 1 to
//   2^28 for --zerofill, a positive WIDTH, a MIX of 0 to 100, a SIGMA of 0 or
//   more.

#include "cli/steps.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "spectrum/spectrum.h"

namespace cli {
namespace {

struct StepName {
  const char* option;
  Step::Kind kind;
  const char* value;  // the value's name, or null for a step without one
  const char* help;
};

const StepName kSteps[] = {
    {"--ft", Step::FT, nullptr, "Fourier transform of an FID into a spectrum"},
    {"--ift", Step::IFT, nullptr, "Inverse Fourier transform of a spectrum into its FID"},
    {"--realft", Step::REALFT, nullptr, "Inverse real Fourier transform of a spectrum"},
    {"--magnitude", Step::MAGNITUDE, nullptr, "Magnitude of a complex spectrum"},
    {"--hilbert", Step::HILBERT, nullptr, "Real data replaced by their Hilbert transform"},
    {"--complex", Step::COMPLEX, nullptr, "An imaginary part made from the real part (Hilbert)"},
    {"--zerofill", Step::ZEROFILL, "N", "Zero filling of an FID to N points"},
    {"--derivative", Step::DERIVATIVE, nullptr, "First derivative of the real part"},
    {"--dc", Step::DC, nullptr, "Removes the DC offset of an FID (mean of its last quarter)"},
    {"--broaden", Step::BROADEN, "WIDTH_HZ[:MIX%]",
     "Line broadening: full width at half height in Hz, Lorentzian share in percent (default 100)"},
    {"--noise", Step::NOISE, "SIGMA", "Adds noise of SIGMA percent of the largest intensity"},
    {"--scale", Step::SCALE, "F", "Multiplies every point by F"},
    {"--phase", Step::PHASE, "PH0[:PH1]",
     "Zero- and first-order phase in degrees (PH1 across the spectrum width)"},
    {"--autophase", Step::AUTOPHASE, nullptr, "Automatic zero- and first-order phase correction"},
};

const StepName& nameOf(Step::Kind kind) {
  for (const StepName& s : kSteps)
    if (s.kind == kind) return s;
  return kSteps[0];
}

bool toReal(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (*end != 0 || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// "A" or "A:B"; *b keeps its value when only A is given.
bool toPair(const std::string& text, double* a, double* b) {
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) return toReal(text, a);
  return toReal(text.substr(0, colon), a) && toReal(text.substr(colon + 1), b);
}

// Checks and converts the value of one step; the reason when it is refused.
std::string convert(Step& s, const std::string& value) {
  const std::string bad = "'" + value + "' ";
  switch (s.kind) {
    case Step::ZEROFILL: {
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != 0 || errno == ERANGE || n < 1 || n > (1LL << 28))
        return bad + "is not a number of points from 1 to 268435456";
      s.a = static_cast<double>(n);
      return {};
    }
    case Step::BROADEN:
      s.b = 100;
      if (!toPair(value, &s.a, &s.b)) return bad + "is not WIDTH_HZ or WIDTH_HZ:MIX%";
      if (!(s.a > 0)) return bad + "needs a width above 0 Hz";
      if (s.b < 0 || s.b > 100) return bad + "needs a Lorentzian share from 0 to 100 percent";
      return {};
    case Step::NOISE:
      if (!toReal(value, &s.a) || s.a < 0) return bad + "is not a noise level of 0 percent or more";
      return {};
    case Step::SCALE:
      if (!toReal(value, &s.a) || std::fabs(s.a) > 3.4e38) return bad + "is not a factor";
      return {};
    case Step::PHASE:
      s.b = 0;
      if (!toPair(value, &s.a, &s.b) || std::fabs(s.a) > 1e6 || std::fabs(s.b) > 1e6)
        return bad + "is not PH0 or PH0:PH1 in degrees";
      return {};
    default:
      return {};
  }
}

bool refuse(const std::string& subject, const Step& s, const std::string& why) {
  std::fprintf(stderr, "quintar: %s: %s: %s\n", subject.c_str(), s.text.c_str(), why.c_str());
  return false;
}

// Why `s` does not suit the data as they are; empty when it does.
std::string unsuitable(Spectrum& spectrum, const Step& s) {
  const bool fid = spectrum.GetSpecFlag(SPF_FID) != 0;
  const bool complex = spectrum.GetSpecFlag(SPF_COMPLEX) != 0;
  if (spectrum.GetDimension() != 1 && s.kind != Step::SCALE && s.kind != Step::NOISE)
    return "works on one-dimensional data; these have two dimensions";
  if (!spectrum.GetSpecFlag(SPF_PRESENT) || spectrum.GetSI() <= 0) return "the data hold no points";
  const char* kSpectrum = "needs a spectrum; the data are an FID (--ft transforms it)";
  const char* kComplex = "needs complex data; the data have no imaginary part (--complex makes one)";
  switch (s.kind) {
    case Step::FT:
      if (!fid) return "needs an FID; the data are a spectrum (--ift transforms it back)";
      if (!complex) return "needs a complex FID; the data have no imaginary part";
      return {};
    case Step::IFT:
    case Step::REALFT:
    case Step::MAGNITUDE:
    case Step::PHASE:
    case Step::AUTOPHASE:
      if (fid) return kSpectrum;
      if (!complex) return kComplex;
      return {};
    case Step::HILBERT:
      if (complex) return "needs real data; the data have an imaginary part";
      return {};
    case Step::ZEROFILL:
      if (!fid || !complex) return "needs a complex FID";
      if (s.a < static_cast<double>(spectrum.GetTD()))
        return "cannot be below the FID's " + std::to_string(spectrum.GetTD()) + " points";
      return {};
    case Step::DC:
      if (!fid) return "needs an FID; the data are a spectrum";
      return {};
    default:
      return {};
  }
}

// The point of the spectrum that lies at `ppm`.
bool pointOf(Spectrum& spectrum, double ppm, double* point) {
  const double sf = spectrum.GetSF(), f1 = spectrum.GetF1(), f2 = spectrum.GetF2();
  const double si = static_cast<double>(spectrum.GetSI());
  if (!(sf > 0) || !(f1 != f2)) return false;
  *point = (f1 - ppm * sf) * si / (f1 - f2);
  return std::isfinite(*point);
}

}  // namespace

void StepOptions::addTo(CLI::App* command) {
  for (const StepName& s : kSteps) {
    CLI::Option* o = s.value ? command->add_option(s.option, s.help)
                                   ->type_name(s.value)
                                   ->expected(1)
                                   ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                             : command->add_flag(s.option, s.help)->multi_option_policy(
                                   CLI::MultiOptionPolicy::TakeAll);
    o->group("Processing steps (applied in the order given)");
    options_.push_back({o, s.kind});
  }
  command->add_option("--pivot", pivot_, "The pivot of --phase in ppm (default: the centre)")
      ->type_name("PPM")
      ->group("Processing steps (applied in the order given)");
}

bool StepOptions::steps(const CLI::App* command, std::vector<Step>* out) const {
  out->clear();
  std::vector<std::size_t> used(options_.size(), 0);
  for (const CLI::Option* given : command->parse_order()) {
    for (std::size_t k = 0; k < options_.size(); ++k) {
      if (options_[k].option != given) continue;
      Step s{options_[k].kind, nameOf(options_[k].kind).option};
      if (nameOf(s.kind).value) {
        const std::vector<std::string>& values = given->results();
        const std::string value = used[k] < values.size() ? values[used[k]] : std::string();
        ++used[k];
        s.text += " " + value;
        std::string why = convert(s, value);
        if (!why.empty()) {
          std::fprintf(stderr, "quintar: %s: %s\n", s.text.c_str(), why.c_str());
          return false;
        }
      }
      out->push_back(s);
    }
  }
  if (!pivot_.empty()) {
    double ppm = 0;
    if (!toReal(pivot_, &ppm)) {
      std::fprintf(stderr, "quintar: --pivot %s: not a position in ppm\n", pivot_.c_str());
      return false;
    }
  }
  return true;
}

bool StepOptions::pivot(double* ppm) const { return !pivot_.empty() && toReal(pivot_, ppm); }

std::string describe(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& s : steps) out += (out.empty() ? "" : " ") + s.text;
  return out;
}

bool applySteps(Spectrum& spectrum, const std::vector<Step>& steps, const std::string& subject,
                bool hasPivot, double pivotPpm) {
  // Whether the spectrum comes from an --ft of this command whose group
  // delay is still in it.
  bool delayLeft = false;
  for (const Step& s : steps) {
    const std::string why = unsuitable(spectrum, s);
    if (!why.empty()) return refuse(subject, s, why);
    bool done = false;
    switch (s.kind) {
      case Step::FT:
        done = spectrum.Transform(1) == 1 && !spectrum.GetSpecFlag(SPF_FID);
        delayLeft = done;
        break;
      case Step::IFT:
        done = spectrum.Transform(1) == 1 && spectrum.GetSpecFlag(SPF_FID);
        delayLeft = false;
        break;
      case Step::REALFT:
        done = spectrum.Transform(2) == 1 && spectrum.GetSpecFlag(SPF_FID);
        delayLeft = false;
        break;
      case Step::HILBERT:
        done = spectrum.Transform(4) == 1;
        break;
      case Step::COMPLEX:
        done = spectrum.Transform(8) == 1 && spectrum.GetSpecFlag(SPF_COMPLEX);
        break;
      case Step::MAGNITUDE:
        done = spectrum.Magnitude() == 1;
        break;
      case Step::ZEROFILL: {
        const long td = spectrum.GetTD(), n = static_cast<long>(s.a);
        done = spectrum.SetSI(1, n) == 0 && spectrum.GetSI() == n;
        if (done) {
          spectrum.SetTD(td);
          for (long i = td; i < n; ++i) {
            spectrum.SetRealInt(i, 0.0f);
            spectrum.SetImagInt(i, 0.0f);
          }
          spectrum.SetSpecFlag(SPF_STALE, 1);
        }
        break;
      }
      case Step::DERIVATIVE:
        done = spectrum.Derivative(1) == 1;
        break;
      case Step::DC: {
        const long td = spectrum.GetTD();
        const long from = td - td / 4;
        done = spectrum.DCOffsetCorrect(spectrum.DCCalcOffset(1, from), spectrum.DCCalcOffset(2, from)) == 1;
        break;
      }
      case Step::BROADEN: {
        CONVPAR par{};
        par.mix = static_cast<float>(s.b);
        par.gb = static_cast<float>(s.a);
        par.lb = static_cast<float>(s.a);
        done = spectrum.Convolute(&par) == 1;
        break;
      }
      case Step::NOISE:
        done = spectrum.AddNoise(static_cast<float>(s.a)) == 1;
        break;
      case Step::SCALE:
        done = spectrum.ScaleSpec(static_cast<float>(s.a)) == 1;
        break;
      case Step::PHASE: {
        double pivot = static_cast<double>(spectrum.GetSI()) / 2;
        if (hasPivot && !pointOf(spectrum, pivotPpm, &pivot))
          return refuse(subject, s, "--pivot needs a spectrum with a spectrometer frequency and a width");
        done = spectrum.Phase(static_cast<float>(s.a), static_cast<float>(s.b), static_cast<float>(pivot)) == 1;
        break;
      }
      case Step::AUTOPHASE: {
        float delay = 0, ph0 = 0, ph1 = 0;
        if (delayLeft && !spectrum.GroupDelayPhase(&delay)) break;
        delayLeft = false;
        const int method = spectrum.AutoPhase(Spectrum::AUTOPHASE_ANY, &ph0, &ph1);
        if (method == 0) return refuse(subject, s, "found nothing to judge a phase by (too few points, or a flat line)");
        std::fprintf(stderr, "quintar: %s: %s: --phase %.2f:%.2f about the centre (%s)\n", subject.c_str(),
                     s.text.c_str(), static_cast<double>(ph0), static_cast<double>(ph1 + delay),
                     method == Spectrum::AUTOPHASE_ENTROPY ? "minimum entropy" : "peak phases");
        done = true;
        break;
      }
    }
    if (!done) return refuse(subject, s, "failed");
  }
  return true;
}

}  // namespace cli
