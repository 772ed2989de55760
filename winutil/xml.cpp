// Winkit's XML element lines: writers that put one element per line,
// indented by blanks and ended by CR LF, and readers that find an element by
// its literal opening tag, line by line, within a byte range of the file. No
// general XML parsing is done: the package reads back what it wrote.
//
// Behaviour chosen where the contract leaves room, and where it is mended:
// - Every line is formed in a 260-byte buffer and written only when it fits
//   there whole (at most 259 characters with its CR LF), else 47. For the
//   opening and closing tags this is the limit indent + tag <= 254; for a
//   value element the line holds the tag twice, so indent + 2 x tag + value
//   <= 252, stricter than counting the tag once (which lets a line of up to
//   267 characters through); an attribute element, which the callers had to
//   keep short themselves, is checked the same way. A line of 259 characters
//   is also the longest that the readers see whole, so whatever is written
//   can be read back.
// - A tag, value or attributes text that cannot be read gives 257 ("Invalid
//   data pointer!") and nothing is written; an indent beyond the line gives 47.
// - Numbers are converted the same way on every platform: "%f" and "%ld"
//   text is written with the C formatting of the platform's C99 runtime and
//   read by these rules: blanks skipped, an optional sign, decimal digits
//   (for a real number with an optional point and exponent). "nan", "inf"
//   and hexadecimal numbers are no numbers, and neither is a value that the
//   variable cannot hold (a long or int beyond its range, a real beyond the
//   range of a float): the reader returns 0 and leaves the variable alone
//   instead of storing a wrapped or infinite value.
// - The closing tag of XMLGetOpenCloseTag is searched after the opening tag
//   in the opening tag's line (and then in the lines that follow), so the
//   end of a range is never before its start; XMLGetParameterString likewise
//   takes the closing tag after the opening one.
// - XMLGetParameterString refuses (0, value unchanged) a text that does not
//   fit `size` bytes with its NUL, rather than handing back a cut text.
// - A tag whose opening tag could not fit a line (so could never be found)
//   is not searched: 0 at once. A range start or end that a long cannot hold
//   gives 0.
// - The readers tell a missing element from a failed file operation: when
//   one returns 0 the last error (plat::lastError, GetLastError) is 0 if the
//   element is not there before the limit or the end of the file, or its
//   value is no number; otherwise it is the error of the seek, size or read
//   that failed (87 for a pointer argument that cannot be used). A caller
//   that must not take a failed read for an absent element looks at it.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

constexpr std::size_t kLine = 260;  // bytes of a line buffer, its NUL included
constexpr int kTooLong = 47;        // "The supplied string is longer than the available buffer!"
constexpr int kDiskFull = 48;       // "Disk full?"
constexpr int kBadPointer = 257;    // "Invalid data pointer!"
constexpr std::size_t kMaxTagAndIndent = 254;

// Whether `s` is a text that can be read.
bool readableText(const char* s) { return s && plat::isReadable(s, 1); }

// Writes `n` bytes with one write call: 0 or 48.
int writeLine(HANDLE file, const char* line, std::size_t n) {
  if (n > 0xFFFFFFFFu) return kTooLong;
  DWORD put = 0;
  if (!plat::writeFile(file, line, static_cast<DWORD>(n), &put) || put != n) return kDiskFull;
  return 0;
}

// Formats a line into `line` (kLine bytes); the length, or 0 when it does not
// fit with its NUL.
template <class... Args>
std::size_t formatLine(char* line, const char* format, Args... args) {
  int n = std::snprintf(line, kLine, format, args...);
  if (n <= 0 || static_cast<std::size_t>(n) >= kLine) return 0;
  return static_cast<std::size_t>(n);
}

// ---- number scanning ------------------------------------------------------------

const char* skipBlanks(const char* s) {
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  return s;
}

// A long in decimal at the start of `text` (after blanks), as "%ld" reads it.
bool scanLong(const char* text, long* out) {
  const char* s = skipBlanks(text);
  const char* d = s + (*s == '+' || *s == '-');
  if (!std::isdigit(static_cast<unsigned char>(*d))) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (end == s || errno == ERANGE) return false;
  *out = v;
  return true;
}

// A decimal real number at the start of `text` (after blanks), as "%f" reads
// the documents written here: sign, digits with an optional point, optional
// exponent. Nothing else (no "nan", "inf" or hexadecimal form).
bool scanFloat(const char* text, float* out) {
  const char* s = skipBlanks(text);
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  std::size_t digits = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, ++digits;
  }
  if (digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (std::isdigit(static_cast<unsigned char>(*e))) {
      while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
      p = e;
    }
  }
  char number[kLine];
  auto n = static_cast<std::size_t>(p - s);
  if (n >= sizeof number) return false;
  std::memcpy(number, s, n);
  number[n] = 0;
  char* end = nullptr;
  float v = std::strtof(number, &end);
  if (end != number + n || std::isinf(v) || std::isnan(v)) return false;
  *out = v;
  return true;
}

// ---- line search --------------------------------------------------------------------

// A reader's refusal of a pointer argument that cannot be used.
int badArgument() {
  plat::setLastError(plat::kErrInvalidParameter);
  return 0;
}

bool position(HANDLE file, std::int64_t* p) {
  return plat::seekFile(file, 0, plat::Seek::Current, p) && *p >= 0;
}

// Forms "<tag>" or "<tag attributes>" into `open` (kLine bytes): false when
// the tag could not fit a line (or, with 87 as the last error, cannot be
// read).
bool openingTag(char* open, const char* tag, const char* attributes) {
  if (!readableText(tag) || (attributes && !readableText(attributes))) {
    badArgument();
    return false;
  }
  std::size_t n = attributes ? formatLine(open, "<%s %s>", tag, attributes)
                             : formatLine(open, "<%s>", tag);
  return n > 0;
}

// The parameter readers' search: from the file's position, the first line
// holding `open`, read into `line`; further lines only while they begin
// before `limit` (unsigned). A pointer just after the tag, or null.
const char* findValue(HANDLE file, unsigned long limit, const char* open, char* line) {
  for (;;) {
    if (!CVlgets(line, static_cast<int>(kLine), file)) return nullptr;
    if (const char* at = std::strstr(line, open)) return at + std::strlen(open);
    std::int64_t p = 0;
    if (!position(file, &p)) return nullptr;
    if (static_cast<std::uint64_t>(p) >= static_cast<std::uint64_t>(limit)) return nullptr;
  }
}

// Moves to `start` and finds the element's value: null when the move fails
// or the element is not there.
const char* seekValue(HANDLE file, long start, unsigned long limit, const char* tag,
                      const char* attributes, bool seek, char* line) {
  plat::setLastError(0);
  char open[kLine];
  if (!openingTag(open, tag, attributes)) return nullptr;
  if (seek && !plat::seekFile(file, start, plat::Seek::Begin, nullptr)) return nullptr;
  return findValue(file, limit, open, line);
}

}  // namespace

// ---- writers ---------------------------------------------------------------------------

int WriteString(HANDLE file, const char* text) {
  if (!readableText(text)) return kBadPointer;
  return writeLine(file, text, std::strlen(text));
}

void PaddSpaces(char* out, unsigned count) {
  if (!out || !plat::isWritable(out, static_cast<std::size_t>(count) + 1)) return;
  std::memset(out, ' ', count);
  out[count] = 0;
}

namespace {

// An opening or closing tag's line: indent + tag may take 254 characters.
int writeTagLine(HANDLE file, const char* format, const char* tag, unsigned indent) {
  if (!readableText(tag)) return kBadPointer;
  if (indent > kMaxTagAndIndent || std::strlen(tag) > kMaxTagAndIndent - indent) return kTooLong;
  char blanks[kLine], line[kLine];
  PaddSpaces(blanks, indent);
  std::size_t n = formatLine(line, format, blanks, tag);
  return n ? writeLine(file, line, n) : kTooLong;
}

}  // namespace

int XMLWriteOpenTag(HANDLE file, const char* tag, unsigned indent) {
  return writeTagLine(file, "%s<%s>\r\n", tag, indent);
}

int XMLWriteCloseTag(HANDLE file, const char* tag, unsigned indent) {
  return writeTagLine(file, "%s</%s>\r\n", tag, indent);
}

int XMLWriteString(HANDLE file, const char* value, const char* tag, unsigned indent) {
  if (!readableText(value) || !readableText(tag)) return kBadPointer;
  if (indent >= kLine) return kTooLong;
  char blanks[kLine], line[kLine];
  PaddSpaces(blanks, indent);
  std::size_t n = formatLine(line, "%s<%s>%s</%s>\r\n", blanks, tag, value, tag);
  if (n == 0) return kTooLong;
  return writeLine(file, line, n);
}

int XMLWriteLong(HANDLE file, long value, const char* tag, unsigned indent) {
  char number[kLine];
  std::snprintf(number, sizeof number, "%ld", value);
  return XMLWriteString(file, number, tag, indent);
}

int XMLWriteBool(HANDLE file, BOOL value, const char* tag, unsigned indent) {
  return XMLWriteLong(file, value ? 1 : 0, tag, indent);
}

int XMLWriteFloat(HANDLE file, float value, const char* tag, unsigned indent) {
  char number[kLine];
  std::snprintf(number, sizeof number, "%f", static_cast<double>(value));
  return XMLWriteString(file, number, tag, indent);
}

int XMLWriteAttribFloat(HANDLE file, float value, const char* tag, const char* attributes,
                        unsigned indent) {
  if (!readableText(tag) || !readableText(attributes)) return kBadPointer;
  if (indent >= kLine) return kTooLong;
  char blanks[kLine], line[kLine];
  PaddSpaces(blanks, indent);
  std::size_t n = formatLine(line, "%s<%s %s>%f</%s>\r\n", blanks, tag, attributes,
                             static_cast<double>(value), tag);
  if (n == 0) return kTooLong;
  return writeLine(file, line, n);
}

// ---- readers ------------------------------------------------------------------------------

int XMLGetOpenCloseTag(HANDLE file, long start, long limit, XmlTagRange* range) {
  if (!range || !plat::isWritable(range, sizeof *range)) return badArgument();
  if (!std::memchr(range->tag, 0, sizeof range->tag)) return badArgument();
  plat::setLastError(0);
  char open[kLine], close[kLine], line[kLine];
  if (!openingTag(open, range->tag, nullptr)) return 0;
  if (!formatLine(close, "</%s>", range->tag)) return 0;
  if (start >= 0 && !plat::seekFile(file, start, plat::Seek::Begin, nullptr)) return 0;

  // Lines are searched while they begin before a positive limit.
  auto nextLine = [&](std::int64_t* p) {
    if (!position(file, p)) return false;
    if (limit > 0 && *p >= limit) return false;
    return CVlgets(line, static_cast<int>(kLine), file) != nullptr;
  };

  std::int64_t p = 0;
  const char* after = nullptr;
  do {
    if (!nextLine(&p)) return 0;
    after = std::strstr(line, open);
  } while (!after);
  std::int64_t contentStart = p + (after - line) + static_cast<std::int64_t>(std::strlen(open));
  if (contentStart > LONG_MAX) return 0;
  range->start = static_cast<long>(contentStart);

  after += std::strlen(open);
  for (;;) {
    if (const char* at = std::strstr(after, close)) {
      std::int64_t end = p + (at - line) + static_cast<std::int64_t>(std::strlen(close));
      if (end > LONG_MAX) return 0;
      range->end = static_cast<long>(end);
      return 1;
    }
    if (!nextLine(&p)) return 0;
    after = line;
  }
}

namespace {

// The whole number of the element `tag` for the integer readers: 1 with *v
// set, 0 when the element or its number is missing; -1 when the caller's
// result of `bytes` cannot be written.
int wholeValue(HANDLE file, long start, unsigned long limit, const char* tag, void* result,
               std::size_t bytes, long* v) {
  if (!result || !plat::isWritable(result, bytes)) return -1;
  char line[kLine];
  const char* text = seekValue(file, start, limit, tag, nullptr, true, line);
  return text && scanLong(text, v) ? 1 : 0;
}

}  // namespace

int XMLGetParameterLong(HANDLE file, long start, unsigned long limit, long* value,
                        const char* tag) {
  long v = 0;
  const int got = wholeValue(file, start, limit, tag, value, sizeof *value, &v);
  if (got < 0) return badArgument();
  if (!got) return 0;
  *value = v;
  return 1;
}

int XMLGetParameterInt(HANDLE file, long start, unsigned long limit, int* value, const char* tag) {
  long v = 0;
  const int got = wholeValue(file, start, limit, tag, value, sizeof *value, &v);
  if (got < 0) return badArgument();
  if (!got || v < INT_MIN || v > INT_MAX) return 0;
  *value = static_cast<int>(v);
  return 1;
}

int XMLGetParameterBool(HANDLE file, long start, unsigned long limit, BOOL* value,
                        const char* tag) {
  long v = 0;
  const int got = wholeValue(file, start, limit, tag, value, sizeof *value, &v);
  if (got < 0) return badArgument();
  if (!got) return 0;
  *value = v != 0 ? TRUE : FALSE;
  return 1;
}

int XMLGetParameterFloat(HANDLE file, long start, unsigned long limit, float* value,
                         const char* tag) {
  if (!value || !plat::isWritable(value, sizeof *value)) return badArgument();
  char line[kLine];
  const char* text = seekValue(file, start, limit, tag, nullptr, true, line);
  return text && scanFloat(text, value) ? 1 : 0;
}

int XMLGetParameterString(HANDLE file, long start, unsigned long limit, char* value,
                          std::size_t size, const char* tag) {
  if (!value || size == 0 || !plat::isWritable(value, size)) return badArgument();
  char line[kLine], close[kLine];
  const char* text = seekValue(file, start, limit, tag, nullptr, true, line);
  if (!text || !formatLine(close, "</%s>", tag)) return 0;
  const char* end = std::strstr(text, close);
  if (!end) return 0;
  auto n = static_cast<std::size_t>(end - text);
  if (n >= size) return 0;
  std::memcpy(value, text, n);
  value[n] = 0;
  return 1;
}

int XMLGetParameterAttribFloat(HANDLE file, long start, unsigned long limit, float* value,
                               const char* tag, const char* attributes, BOOL seek) {
  if (!value || !plat::isWritable(value, sizeof *value)) return badArgument();
  if (!readableText(attributes)) return badArgument();
  char line[kLine];
  const char* text = seekValue(file, start, limit, tag, attributes, seek != FALSE, line);
  return text && scanFloat(text, value) ? 1 : 0;
}
