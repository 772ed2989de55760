// The quintar tool as a user meets it: run as a program beside the test
// program, its output, error output and exit status.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "oracle.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/files.h"
#include "text.h"
#include "tool_posix.h"

namespace {

using plottest::count;

// `quintar` beside the test program; a.dat and b.dat two small spectra.
class QuintarCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = tooltest::toolPath();
    if (tool_.empty()) GTEST_SKIP() << "quintar is not built beside the tests";
    a_ = dir_.file("a.dat");
    b_ = dir_.file("b.dat");
    // 4 points at 4 .. 1 ppm (100 MHz): A reaches 10, B 20.
    qtest::writeBytes(a_, "4\n100\n100\n400\n0\n0\n10\n2\n1\n");
    qtest::writeBytes(b_, "4\n100\n100\n400\n0\n5\n20\n3\n1\n");
  }

  // Runs quintar with `arguments`; the exit status, with the output in
  // out_ and the error output in err_.
  int run(const std::vector<std::string>& arguments) {
    tooltest::Run r = tooltest::runTool(tool_, arguments, dir_.path());
    out_ = r.out;
    err_ = r.err;
    return r.status;
  }

  qtest::TempDir dir_;
  std::string tool_, a_, b_, out_, err_;
};

TEST_F(QuintarCommand, SeveralSpectraShareOnePageAndTheAbsoluteScale) {
  std::string out = dir_.file("two.ps");
  ASSERT_EQ(0, run({"plot", a_, b_, "-o", out, "--format", "ps", "--set", "absolute=1", "--set",
                    "F1=4", "--set", "F2=0", "--set", "CX=8"}))
      << err_;
  std::string ps = qtest::readBytes(out);
  EXPECT_EQ(1u, count(ps, "showpage"));
  EXPECT_EQ(1u, count(ps, "%!PS-Adobe-3.0"));
  EXPECT_EQ(2u, count(ps, "/Helvetica findfont"));
  // B on A's scale (1.2 cm per unit): its first point 5 is at 11 cm.
  EXPECT_NE(std::string::npos, ps.find("newpath\r\n1.00000 5.00000 moveto\r\n"));
  EXPECT_NE(std::string::npos, ps.find("newpath\r\n1.00000 11.00000 moveto\r\n"));
  EXPECT_TRUE(plottest::ghostscriptAccepts(out));

  // Without the absolute mode each plot takes its own scale (0.6 for B).
  std::string own = dir_.file("own.ps");
  ASSERT_EQ(0, run({"plot", a_, b_, "-o", own, "--format", "ps", "--set", "F1=4", "--set", "F2=0"}));
  EXPECT_NE(std::string::npos, qtest::readBytes(own).find(" 8.00000 moveto\r\n"));
}

TEST_F(QuintarCommand, LayoutFileSettingsAndFormat) {
  std::string layout = dir_.file("layout.ini");
  qtest::writeBytes(layout, "[SINGLE]\r\nF1=4\r\nF2=0\r\noutputformat=1\r\npen=3\r\nlegend=shift\r\n");
  std::string out = dir_.file("plot.ps");
  ASSERT_EQ(0, run({"plot", a_, "-o", out, "--layout", layout, "--set", "Legend=[ppm] (CDCl3)"})) << err_;
  std::string ps = qtest::readBytes(out);
  EXPECT_NE(std::string::npos, ps.find("0 1 0 setrgbcolor\r\n")) << "pen 3 from the layout file";
  // The window 4 .. 0 ppm from the file: 4 points 5.5 cm apart from x = 1.
  EXPECT_NE(std::string::npos, ps.find("newpath\r\n1.00000 5.00000 moveto\r\n6.50000 "));
  EXPECT_NE(std::string::npos, ps.find("([ppm] \\(CDCl3\\)) ct\r\n"));
  EXPECT_TRUE(plottest::ghostscriptAccepts(out));

  // --format wins over the layout.
  std::string hpgl = dir_.file("plot.plt");
  ASSERT_EQ(0, run({"plot", a_, "-o", hpgl, "--layout", layout, "--format", "hpgl"})) << err_;
  std::string text = qtest::readBytes(hpgl);
  EXPECT_EQ(0u, text.find("IN;IP0,0,402,402;SC,0.0,1.0,0.0,1.0;RO0;VS10;SP3;LT;PU;PA")) << text;
  EXPECT_TRUE(plottest::hp2xxAccepts(hpgl));
  // A pen of 40 is pen 12 (hp2xx knows only 8 pens: no reader here).
  ASSERT_EQ(0, run({"plot", a_, "-o", hpgl, "--format", "hpgl", "--set", "pen=40", "--set", "append=0"}))
      << err_;
  EXPECT_EQ(0u, qtest::readBytes(hpgl).find("IN;IP0,0,402,402;SC,0.0,1.0,0.0,1.0;RO0;VS10;SP12;LT;PU;PA"));
}

TEST_F(QuintarCommand, RefusedRequestsLeaveNoFile) {
  std::string out = dir_.file("none.ps");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {"unknown key", {"--set", "colour=2"}, "--set colour: not a layout key"},
      {"no equals sign", {"--set", "CX"}, "expected key=value"},
      {"integer that is not one", {"--set", "skippoints=2.5"}, "not a whole number"},
      {"real that is not one", {"--set", "CX=wide"}, "not a number"},
      {"real beyond a float", {"--set", "CY=1e40"}, "not a number"},
      {"legend too long", {"--set", "legend=" + std::string(40, 'x')}, "longer than 39 characters"},
      {"spectrum as a setting", {"--set", "lastpath=x.dat"}, "given by SPECTRUM"},
      {"missing layout file", {"--layout", dir_.file("none.ini")}, "no such layout file"},
      {"window beside the spectrum", {"--set", "F1=300", "--set", "F2=200"},
       "The spectrum is outside the specified plot limits! (message 78)"},
      {"equal limits", {"--set", "F1=3", "--set", "F2=3"}, "Plot limits F1,F2 are invalid! (message 55)"},
      {"spectrum with units s", {"--set", "units=2"},
       "Axis units are not compatible with spectrum type (message 51)"},
      {"divisor 0", {"--set", "divisor=0", "--set", "updatef1f2=1"}, "(message 55)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"plot", a_, "-o", out, "--format", "ps"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(1, run(arguments));
    EXPECT_NE(std::string::npos, err_.find(c.message)) << err_;
    EXPECT_FALSE(qtest::fileExists(out));
  }
}

TEST_F(QuintarCommand, LoadingFailurePrintsTheLoadersMessageOnly) {
  std::string out = dir_.file("plot.plt");
  EXPECT_EQ(1, run({"plot", dir_.file("missing.dat"), "-o", out}));
  EXPECT_NE(std::string::npos, err_.find("Cannot open the specified NMR data file!")) << err_;
  EXPECT_EQ(std::string::npos, err_.find("Some unspecified error occured!")) << err_;
  EXPECT_EQ(std::string::npos, err_.find("(message")) << err_;
  EXPECT_FALSE(qtest::fileExists(out));

  // A 56 of the job itself is still printed.
  EXPECT_EQ(1, run({"plot", a_, "-o", dir_.file("none/plot.ps")}));
  EXPECT_EQ("quintar: " + a_ + ": Some unspecified error occured! (message 56)\n", err_);

  // The first spectrum's plot stays when the second fails.
  EXPECT_EQ(1, run({"plot", a_, dir_.file("missing.dat"), "-o", out}));
  EXPECT_TRUE(plottest::hp2xxAccepts(out));
  EXPECT_EQ(1u, count(qtest::readBytes(out), "IN;"));
}


TEST_F(QuintarCommand, PlotTellsOfAnEnlargedTickIncrement) {
  // 4 ppm in steps of 0.0001 would be 40001 ticks.
  std::string out = dir_.file("fine.ps");
  ASSERT_EQ(0, run({"plot", a_, "-o", out, "--format", "ps", "--set", "F1=4", "--set", "F2=0",
                    "--set", "tickincrement=0.0001"}))
      << err_;
  EXPECT_EQ("quintar: " + a_ +
                ": the tick increment 0.0001 would need more than 10000 ticks; the axis was drawn "
                "with the tick increment enlarged to 0.0005, a label every 0.0025\n",
            err_);
  EXPECT_NE(std::string::npos, qtest::readBytes(out).find("(4) ct\r\n"));
  EXPECT_TRUE(plottest::ghostscriptAccepts(out));

  ASSERT_EQ(0, run({"plot", a_, "-o", out, "--format", "ps", "--set", "F1=4", "--set", "F2=0",
                    "--set", "tickincrement=1", "--set", "append=0"}));
  EXPECT_EQ("", err_);
}

TEST_F(QuintarCommand, LogoAndTextNeedAPostScriptPlot) {
  std::string ps = dir_.file("plot.ps"), hpgl = dir_.file("plot.plt"), note = dir_.file("note.txt");
  std::string other = dir_.file("other.ps");
  ASSERT_EQ(0, run({"plot", a_, "-o", ps, "--format", "ps"})) << err_;
  ASSERT_EQ(0, run({"plot", a_, "-o", hpgl, "--format", "hpgl"})) << err_;
  qtest::writeBytes(note, "Menthol\n");
  qtest::writeBytes(other, "%!PS\n0 0 moveto\n");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const std::string* page;
    const char* message;  // null: done
  } cases[] = {
      {"logo on a PostScript plot", {"logo", ps}, &ps, nullptr},
      {"text on a PostScript plot", {"text", ps, note}, &ps, nullptr},
      {"logo on an HPGL plot", {"logo", hpgl}, &hpgl, "Some unspecified error occured! (message 56)"},
      {"text on an HPGL plot", {"text", hpgl, note}, &hpgl, "Some unspecified error occured! (message 56)"},
      {"a page without showpage", {"logo", other}, &other,
       "The postscript file does not end with showpage! (message 118)"},
      {"a missing text file", {"text", ps, dir_.file("none.txt")}, &ps,
       "Some unspecified error occured! (message 56)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = qtest::readBytes(*c.page);
    if (!c.message) {
      EXPECT_EQ(0, run(c.arguments)) << err_;
      EXPECT_EQ("", err_);
      EXPECT_NE(before, qtest::readBytes(*c.page));
      EXPECT_TRUE(plottest::ghostscriptAccepts(*c.page));
    } else {
      EXPECT_EQ(1, run(c.arguments));
      EXPECT_EQ("quintar: " + c.arguments[1] + ": " + c.message + "\n", err_);
      EXPECT_EQ(before, qtest::readBytes(*c.page));
    }
  }
}

TEST_F(QuintarCommand, TextOfSizeZeroKeepsThePageValid) {
  std::string ps = dir_.file("plot.ps"), note = dir_.file("note.txt");
  ASSERT_EQ(0, run({"plot", a_, "-o", ps, "--format", "ps"})) << err_;
  qtest::writeBytes(note, "Menthol\n");
  ASSERT_EQ(0, run({"text", ps, note, "--size", "0"})) << err_;
  EXPECT_EQ("quintar: " + ps + ": text of size 0 does not show; no text was written\n", err_);
  EXPECT_EQ(std::string::npos, qtest::readBytes(ps).find("Courier"));
  EXPECT_TRUE(plottest::ghostscriptAccepts(ps));
}

TEST_F(QuintarCommand, TopSpinFolderStandsForItsDataFile) {
  // Folders laid out as TopSpin writes them; the files hold nothing
  // readable, so only the file taken counts here.
  struct Case {
    const char* name;
    std::vector<std::string> files;  // made inside the folder
    const char* taken;               // relative to the folder; null: none
  } cases[] = {
      {"lowest numbered processed spectrum", {"acqus", "fid", "pdata/10/1r", "pdata/2/1r"}, "pdata/2/1r"},
      {"processed spectrum without a 1r", {"fid", "pdata/1/procs", "pdata/3/1r"}, "pdata/3/1r"},
      {"2D spectrum", {"ser", "pdata/1/2rr"}, "pdata/1/2rr"},
      {"rr", {"acqus", "pdata/1/rr"}, "pdata/1/rr"},
      {"no processed spectrum: the fid", {"acqus", "fid", "pdata/1/procs"}, "fid"},
      {"no processed spectrum: the ser", {"acqus", "ser"}, "ser"},
      {"only numbered folders count", {"fid", "pdata/old/1r"}, "fid"},
      {"processed-data folder", {"procs", "1i", "1r"}, "1r"},
      {"processed-data folder of a 2D spectrum", {"proc2s", "2rr"}, "2rr"},
      {"names in other case", {"ACQUS", "PDATA/1/1R"}, "PDATA/1/1R"},
      {"acquisition parameters only", {"acqus"}, nullptr},
      {"processing parameters only", {"procs"}, nullptr},
      {"no TopSpin files", {"notes.txt"}, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = dir_.file("set" + std::to_string(++n));
    for (const std::string& f : c.files) {
      std::string path = folder + "/" + f;
      for (std::size_t at = path.find('/', folder.size()); at != std::string::npos;
           at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
      qtest::writeBytes(path, "x");
    }
    EXPECT_EQ(1, run({"info", folder}));
    if (c.taken) {
      EXPECT_EQ(0u, err_.find("quintar: using " + folder + "/" + c.taken + "\n")) << err_;
    } else {
      EXPECT_EQ("quintar: " + folder +
                    ": a folder without a TopSpin data file (pdata/N/1r, 2rr or rr; fid or ser)\n",
                err_);
    }
    EXPECT_EQ("", out_);
  }
}

TEST_F(QuintarCommand, RealTopSpinFolders) {
  std::string root = qtest::testdataDir();
  if (root.empty()) GTEST_SKIP() << "real data sets not found (../shared/testdata)";
  const std::string menthol = root + "/bruker/npm-nmredata-data-test-menthol/10";
  const std::string aspirin = root + "/bruker/npm-bruker-data-test-1.0.0/aspirin-1h/1";
  const std::string caryophyllene = root + "/bruker/npm-nmredata-data-test-caryophyllene/13";

  // The experiment folder plots as its processed spectrum does.
  std::string folderPlot = dir_.file("folder.ps"), filePlot = dir_.file("file.ps");
  ASSERT_EQ(0, run({"plot", menthol, "-o", folderPlot, "--format", "ps", "--set", "updatef1f2=1"}))
      << err_;
  EXPECT_EQ("quintar: using " + menthol + "/pdata/1/1r\n", err_);
  ASSERT_EQ(0, run({"plot", menthol + "/pdata/1/1r", "-o", filePlot, "--format", "ps", "--set",
                    "updatef1f2=1"}));
  EXPECT_EQ(qtest::readBytes(filePlot), qtest::readBytes(folderPlot));

  // A processed-data folder, with a trailing separator.
  ASSERT_EQ(0, run({"info", menthol + "/pdata/1/"})) << err_;
  EXPECT_EQ("quintar: using " + menthol + "/pdata/1/1r\n", err_);
  EXPECT_NE(std::string::npos, out_.find("dimension 1 SI: 32768\n"));

  // An experiment without a processed spectrum: its fid.
  ASSERT_EQ(0, run({"dump", aspirin})) << err_;
  EXPECT_EQ("quintar: using " + aspirin + "/fid\n", err_);
  EXPECT_EQ(0u, out_.find("# " + aspirin + "/fid: XWinNMR/TopSpin, fid 1d\n"));

  // A 2D experiment: its 2rr, whatever the reader makes of it.
  run({"info", caryophyllene});
  EXPECT_EQ(0u, err_.find("quintar: using " + caryophyllene + "/pdata/1/2rr\n")) << err_;

  // Several folders in one call; the folder of the experiments holds none.
  EXPECT_EQ(1, run({"info", menthol, root + "/bruker", aspirin}));
  EXPECT_NE(std::string::npos, err_.find("quintar: " + root + "/bruker: a folder without"));
  EXPECT_EQ(2u, count(out_, "format: 6 XWinNMR/TopSpin\n"));
}

// ---- convert ----------------------------------------------------------------------------

// The values of `path` as the spectrum object loads them; empty when it
// does not load.
struct Loaded {
  bool ok = false;
  bool fid = false;
  int dimensions = 0;
  std::vector<float> re, im;
  float sf = 0, f1 = 0, f2 = 0;
};

Loaded loadSpectrum(const std::string& path) {
  Loaded l;
  qtest::UiCapture ui;
  ui.values.assign(4, "400");  // the frequency prompt of files that lack it
  Spectrum s;
  if (!s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS)) return l;
  l.ok = true;
  l.fid = s.GetSpecFlag(SPF_FID) != 0;
  l.dimensions = s.GetDimension();
  for (long i = 0; i < s.GetSI(); ++i) l.re.push_back(s.GetRealInt(i));
  if (s.GetSpecFlag(SPF_COMPLEX))
    for (long i = 0; i < s.GetSI(); ++i) l.im.push_back(s.GetImagInt(i));
  l.sf = s.GetSF();
  l.f1 = s.GetF1();
  l.f2 = s.GetF2();
  return l;
}

double largestOf(const Loaded& l) {
  double largest = 0;
  for (float v : l.re) largest = std::fmax(largest, std::fabs(v));
  for (float v : l.im) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

// Equal within the precision of the kind that stored them: floats and the
// ASCII export exactly, integers (TopSpin, one scale for both parts) and
// scaled integers (JCAMP-DX) to 2^-24 of the data's largest magnitude.
::testing::AssertionResult sameValues(const std::vector<float>& a, const std::vector<float>& b,
                                      double largest) {
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " points against " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(static_cast<double>(a[i]) - b[i]) > largest * 6e-8)
      return ::testing::AssertionFailure() << "point " << i << ": " << a[i] << " against " << b[i];
  return ::testing::AssertionSuccess();
}

TEST_F(QuintarCommand, ConvertNamesEveryFileItWrote) {
  const std::string folder = dir_.path();
  struct Case {
    std::vector<std::string> arguments;  // after "convert a.dat"
    std::vector<std::string> written;    // below the folder, in name order
  } cases[] = {
      {{"-o", folder + "/w.1r"}, {"w.1i", "w.1r", "w.aqs", "w.dis", "w.fqs"}},
      {{"-o", folder + "/002003", "--to", "topspin"},
       {"2/acqu", "2/acqus", "2/pdata/3/1i", "2/pdata/3/1r", "2/pdata/3/outd", "2/pdata/3/proc",
        "2/pdata/3/procs"}},
      {{"-o", folder + "/q.dat"}, {"q.dat"}},
      {{"-o", folder + "/j.dx"}, {"j.dx"}},
      {{"-o", folder + "/j2.JDX"}, {"j2.JDX"}},
      {{"-o", folder + "/x.xy"}, {"x.xy"}},
      {{"-o", folder + "/x.txt", "--to", "ASCII"}, {"x.txt"}},
  };
  const Loaded source = loadSpectrum(a_);
  ASSERT_TRUE(source.ok);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::vector<std::string> arguments{"convert", a_};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ASSERT_EQ(0, run(arguments)) << err_;
    std::string expected;
    for (const std::string& w : c.written) expected += folder + "/" + w + "\n";
    EXPECT_EQ(expected, out_);
    EXPECT_EQ("", err_);
    const std::string data = folder + "/" + (c.written.size() == 1 ? c.written[0] : c.written[1]);
    const Loaded back = loadSpectrum(data == folder + "/2/acqus" ? folder + "/2/pdata/3/1r" : data);
    ASSERT_TRUE(back.ok) << data;
    EXPECT_TRUE(sameValues(source.re, back.re, largestOf(source)));
  }
  // Written again: the same files, named again.
  ASSERT_EQ(0, run({"convert", a_, "-o", folder + "/q.dat"}));
  EXPECT_EQ(folder + "/q.dat\n", out_);
}

TEST_F(QuintarCommand, ConvertRefusals) {
  const std::string folder = dir_.path();
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;  // the start of the error output
  } cases[] = {
      {"a name of no kind", {"convert", a_, "-o", folder + "/out.bin"}, "quintar: "},
      {"a TopSpin name without --to", {"convert", a_, "-o", folder + "/001001"}, "quintar: "},
      {"an unknown kind", {"convert", a_, "-o", folder + "/q.dat", "--to", "csv"}, "quintar: --to csv"},
      {"a missing input", {"convert", folder + "/none.dat", "-o", folder + "/q.dat"}, ""},
      {"a missing output folder", {"convert", a_, "-o", folder + "/none/q.dat"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(1, run(c.arguments));
    EXPECT_EQ(0u, err_.find(c.message)) << err_;
    EXPECT_EQ("", out_);
  }
  EXPECT_FALSE(qtest::fileExists(folder + "/q.dat"));
  EXPECT_FALSE(qtest::fileExists(folder + "/out.bin"));
}

// Every data set of the real data that loads, written in every kind by the
// tool and read back: the same values. Only a JCAMP-DX FID and 2D data in
// the one-dimensional exports are refused, each with its message.
TEST_F(QuintarCommand, EveryReadableDataSetConvertsToEveryKind) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  const struct {
    const char* kind;
    const char* name;  // the output name in a folder of its own
    const char* data;  // the data file that is read back; {} the name itself
  } kinds[] = {{"winnmr", "out.1r", nullptr},
               {"topspin", "001001", "1/pdata/1/1r"},
               {"quintar", "out.dat", nullptr},
               {"jcamp", "out.dx", nullptr},
               {"ascii", "out.xy", nullptr}};
  int converted = 0, refused = 0, n = 0;
  for (const std::string& input : qtest::filesUnder(root)) {
    {
      qtest::UiCapture quiet;
      if (NMRCheckFormat(input.c_str()) <= 0) continue;
    }
    const Loaded source = loadSpectrum(input);
    if (!source.ok) continue;
    SCOPED_TRACE(input);
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.kind);
      const std::string folder = dir_.file("c" + std::to_string(++n));
      mkdir(folder.c_str(), 0755);
      const int status = run({"convert", input, "-o", folder + "/" + k.name, "--to", k.kind, "--sf", "400"});
      const bool oneD = std::string(k.kind) == "jcamp" || std::string(k.kind) == "ascii";
      if ((std::string(k.kind) == "jcamp" && source.fid) || (oneD && source.dimensions > 1)) {
        EXPECT_EQ(1, status);
        EXPECT_NE(std::string::npos, err_.find("be written")) << err_;
        ++refused;
        continue;
      }
      ASSERT_EQ(0, status) << err_;
      std::string data = folder + "/" + k.name;
      if (k.data) data = folder + "/" + k.data;
      if (source.fid && std::string(k.kind) == "winnmr") data = folder + "/out.fid";
      if (source.fid && std::string(k.kind) == "topspin") data = folder + "/1/fid";
      const Loaded back = loadSpectrum(data);
      ASSERT_TRUE(back.ok) << data;
      // A Quintar file holds the real values of a spectrum: an FID's
      // imaginary part and its kind do not come back. A JCAMP-DX file holds
      // the real part of a spectrum.
      const bool quintar = std::string(k.kind) == "quintar";
      const bool realOnly = quintar || std::string(k.kind) == "jcamp";
      if (!quintar) {
        EXPECT_EQ(source.fid, back.fid);
      }
      EXPECT_FLOAT_EQ(source.sf, back.sf);
      const double largest = largestOf(source);
      if (source.dimensions > 1) {
        // The first row, dimension 1 alone, as every writer stores it.
        ASSERT_LE(back.re.size(), source.re.size());
        const std::vector<float> row(source.re.begin(), source.re.begin() + static_cast<long>(back.re.size()));
        EXPECT_TRUE(sameValues(row, back.re, largest));
      } else {
        EXPECT_TRUE(sameValues(source.re, back.re, largest));
        if (!source.im.empty() && !realOnly) {
          EXPECT_TRUE(sameValues(source.im, back.im, largest));
        }
      }
      ++converted;
    }
  }
  EXPECT_GE(converted, 100);
  EXPECT_GE(refused, 10);
}

}  // namespace
