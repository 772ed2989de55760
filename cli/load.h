// Loading a data set through Convera's public functions, as the spectrum
// object does: detect, read the parameters, size the buffers, read, apply
// the stored intensity scale factor.
#pragma once

#include <string>
#include <vector>

#include "datafiles/specinfo.h"

namespace cli {

struct DataSet {
  SPECINFO info;
  std::vector<float> real;
  std::vector<float> imag;  // empty when the data set has no imaginary part
  int format = 0;
};

// The data file that `given` names, in `*path`: `given` itself unless it is
// a folder. A TopSpin processed-data folder (pdata/N) means its 1r, 2rr or
// rr; an experiment folder (one with acqus, fid, ser or a pdata folder) its
// first processed spectrum (1r, 2rr or rr of the numbered pdata folder with
// the lowest number that has one), else its fid or ser. Names are matched
// without regard to case. A folder prints "quintar: using PATH" on standard
// error; one that holds none of these prints why and gives false.
bool dataFile(const std::string& given, std::string* path);

// The name of a fileformat value.
const char* formatName(int format);

// Loads `path`; false after the failure was printed on standard error.
bool load(const std::string& path, DataSet& out);

}  // namespace cli
