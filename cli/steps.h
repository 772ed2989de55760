// The processing steps of quintar process and quintar plot: transforms,
// phase, broadening, noise and scaling of a loaded data set, applied in the
// order of the command line through the spectrum object's methods (so the
// tool does what the display's commands do).
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

class Spectrum;

namespace cli {

struct Step {
  enum Kind {
    FT,          // --ft: the Fourier transform of an FID
    IFT,         // --ift: back from a spectrum to its FID
    REALFT,      // --realft: the inverse real transform of a spectrum
    MAGNITUDE,   // --magnitude
    HILBERT,     // --hilbert: real data replaced by their Hilbert transform
    COMPLEX,     // --complex: an imaginary part made from the real part
    ZEROFILL,    // --zerofill N: the FID extended to N points
    DERIVATIVE,  // --derivative: the first derivative of the real part
    DC,          // --dc: the DC offset of an FID removed
    BROADEN,     // --broaden WIDTH_HZ[:MIX%]
    NOISE,       // --noise SIGMA (percent of the largest intensity)
    SCALE,       // --scale F
    PHASE,       // --phase PH0[:PH1] (degrees)
    AUTOPHASE,   // --autophase
  };
  Kind kind;
  std::string text;  // as given: "--phase 30:-10"
  double a = 0, b = 0;
};

// The step options of one command.
class StepOptions {
 public:
  // Registers the step options and --pivot on `command`.
  void addTo(CLI::App* command);
  // After parsing: the steps in the order given, with their values checked.
  // False after the reason was printed on standard error.
  bool steps(const CLI::App* command, std::vector<Step>* out) const;
  // The pivot of --phase in ppm; false when --pivot was not given.
  bool pivot(double* ppm) const;

 private:
  struct Registered {
    CLI::Option* option;
    Step::Kind kind;
  };
  std::vector<Registered> options_;
  std::string pivot_;
};

// The names of the steps given, joined by blanks ("--ft --autophase").
std::string describe(const std::vector<Step>& steps);

// Applies `steps` in order to the data set loaded into `spectrum` (read from
// `subject`, which names it in the messages). A step that does not apply to
// the data as they are then, or that fails, stops the work: the reason is
// printed on standard error (after the library's own message, where it has
// shown one) and the result is false. `pivotPpm` is the pivot of --phase
// when `hasPivot`, else the centre of the spectrum.
bool applySteps(Spectrum& spectrum, const std::vector<Step>& steps, const std::string& subject,
                bool hasPivot, double pivotPpm);

}  // namespace cli
