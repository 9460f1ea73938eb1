#include "engine/json_file.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file_error.h"

namespace boingy {

namespace {
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

std::string line_and_column(const std::string& text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The reader's messages start with "[json.exception.parse_error.101] parse error at line 1,
// column 2: "; the place is given separately.
std::string parse_reason(std::string what) {
  if (!what.empty() && what.front() == '[') {
    const std::size_t end = what.find("] ");
    if (end != std::string::npos) what.erase(0, end + 2);
  }
  if (what.rfind("parse error", 0) == 0) {
    const std::size_t colon = what.find(": ");
    if (colon != std::string::npos) what.erase(0, colon + 2);
  }
  return what;
}

// A reader for the JSON the game's files hold, several times quicker than the general one: it
// builds the same values straight into place, and reads the short decimals of a scene without the
// C library's strtod (which, on the web, works through a soft-float long double for every number).
// It accepts a subset of what the general reader accepts and gives up (returns false) on anything
// else, valid or not: a byte-order mark, nesting deeper than kMaxNesting, or any error. The caller
// then reads the text again with the general reader, which gives the values or the error. So a
// file is read to the same values, or refused with the same message, either way.
class QuickReader {
 public:
  explicit QuickReader(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool read(nlohmann::json& out) {
    skip_space();
    if (!value(out, 0)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  static constexpr int kMaxNesting = 128;

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool value(nlohmann::json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': return literal("true", out, true);
      case 'f': return literal("false", out, false);
      case 'n': return literal("null", out, nullptr);
      default: return number(out);
    }
  }

  template <class T>
  bool literal(const char* word, nlohmann::json& out, T v) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    out = v;
    return true;
  }

  bool object(nlohmann::json& out, int depth) {
    if (depth > kMaxNesting) return false;
    ++p_;  // '{'
    out = nlohmann::json::object();
    auto& members = *out.get_ptr<nlohmann::json::object_t*>();
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      key.clear();
      if (!string(key)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      // A key written twice keeps its last value, as the general reader does.
      if (!value(members[key], depth)) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_space();
    }
  }

  bool array(nlohmann::json& out, int depth) {
    if (depth > kMaxNesting) return false;
    ++p_;  // '['
    out = nlohmann::json::array();
    auto& items = *out.get_ptr<nlohmann::json::array_t*>();
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_space();
    }
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(std::uint32_t& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hex_digit(*p_++);
      if (d < 0) return false;
      code = code << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
  }

  static void append_utf8(std::string& s, std::uint32_t code) {
    if (code < 0x80) {
      s += static_cast<char>(code);
    } else if (code < 0x800) {
      s += static_cast<char>(0xc0 | code >> 6);
      s += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      s += static_cast<char>(0xe0 | code >> 12);
      s += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      s += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      s += static_cast<char>(0xf0 | code >> 18);
      s += static_cast<char>(0x80 | (code >> 12 & 0x3f));
      s += static_cast<char>(0x80 | (code >> 6 & 0x3f));
      s += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  // One UTF-8 sequence of two to four bytes, well formed by RFC 3629 (no overlong form, no
  // surrogate, nothing above U+10FFFF), copied as it is.
  bool utf8(std::string& s) {
    const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char lead = byte(0);
    int more = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) more = 1;
    else if (lead == 0xe0) more = 2, low = 0xa0;
    else if (lead >= 0xe1 && lead <= 0xec) more = 2;
    else if (lead == 0xed) more = 2, high = 0x9f;
    else if (lead >= 0xee && lead <= 0xef) more = 2;
    else if (lead == 0xf0) more = 3, low = 0x90;
    else if (lead >= 0xf1 && lead <= 0xf3) more = 3;
    else if (lead == 0xf4) more = 3, high = 0x8f;
    else return false;
    if (end_ - p_ <= more) return false;
    if (byte(1) < low || byte(1) > high) return false;
    for (int i = 2; i <= more; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xbf) return false;
    }
    s.append(p_, static_cast<std::size_t>(more + 1));
    p_ += more + 1;
    return true;
  }

  bool string(std::string& s) {
    ++p_;  // '"'
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80) {
        ++p_;
      }
      s.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!utf8(s)) return false;
        continue;
      }
      // A backslash.
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          if (code >= 0xdc00 && code <= 0xdfff) return false;  // a low surrogate alone
          if (code >= 0xd800 && code <= 0xdbff) {
            std::uint32_t second = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(second) || second < 0xdc00 || second > 0xdfff) return false;
            code = 0x10000 + ((code - 0xd800) << 10) + (second - 0xdc00);
          }
          append_utf8(s, code);
          break;
        }
        default: return false;
      }
    }
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // The grammar is JSON's: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?. An integer that fits
  // 64 bits is kept as one (unsigned when not negative); any other number is a double.
  bool number(nlohmann::json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    std::uint64_t mantissa = 0;
    int digits = 0;         // in `mantissa`, leading zeros not counted
    bool overflow = false;  // more digits than `mantissa` holds, the later ones dropped
    int scale = 0;          // the power of ten `mantissa` is multiplied by
    const auto digit = [&](char c, bool fraction) {
      if (mantissa == 0 && c == '0') {
        if (fraction) --scale;
      } else if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
        if (fraction) --scale;
      } else {
        overflow = true;
        if (!fraction) ++scale;
      }
    };
    if (*p_ == '0') {
      ++p_;
      if (p_ != end_ && is_digit(*p_)) return false;  // a leading zero
    } else {
      while (p_ != end_ && is_digit(*p_)) digit(*p_++, false);
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      while (p_ != end_ && is_digit(*p_)) digit(*p_++, true);
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      bool below = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) below = *p_++ == '-';
      if (p_ == end_ || !is_digit(*p_)) return false;
      int exponent = 0;
      while (p_ != end_ && is_digit(*p_)) {
        if (exponent < 100000) exponent = exponent * 10 + (*p_ - '0');
        ++p_;
      }
      scale += below ? -exponent : exponent;
    }
    // An integer of 20 digits or more is left to the general reader, which keeps those that fit
    // 64 bits as integers.
    if (integer && overflow) return false;
    if (integer) {
      if (!negative) {
        out = static_cast<nlohmann::json::number_unsigned_t>(mantissa);
        return true;
      }
      if (mantissa <= std::uint64_t{1} << 63) {
        out = static_cast<nlohmann::json::number_integer_t>(
            mantissa == std::uint64_t{1} << 63 ? INT64_MIN : -static_cast<std::int64_t>(mantissa));
        return true;
      }
    }
    double d = 0;
    if (!quick_double(mantissa, overflow, scale, d)) {
      // As the general reader does: the C library, with the locale's decimal point.
      std::string token(start, p_);
      if (const std::size_t dot = token.find('.'); dot != std::string::npos) {
        const std::lconv* locale = std::localeconv();
        token[dot] = locale->decimal_point == nullptr ? '.' : *locale->decimal_point;
      }
      d = std::strtod(token.c_str(), nullptr);
      if (!std::isfinite(d)) return false;  // out of range: the general reader says so
    } else if (negative) {
      d = -d;
    }
    out = d;
    return true;
  }

  // A mantissa of at most 2^53 and a power of ten of at most 22 either way are both doubles exactly,
  // so one multiplication or division, correctly rounded, gives the double nearest the decimal.
  static bool quick_double(std::uint64_t mantissa, bool overflow, int scale, double& out) {
#if FLT_EVAL_METHOD == 0
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (overflow || mantissa > std::uint64_t{1} << 53) return false;
    if (mantissa == 0) {
      out = 0;
      return true;
    }
    if (scale < -22 || scale > 22) return false;
    const double m = static_cast<double>(mantissa);
    out = scale < 0 ? m / kPowers[-scale] : m * kPowers[scale];
    return true;
#else
    (void)mantissa, (void)overflow, (void)scale, (void)out;
    return false;
#endif
  }

  const char* p_;
  const char* end_;
};
}  // namespace

bool read_json_quickly(const std::string& text, nlohmann::json& out) {
  return QuickReader(text).read(out);
}

nlohmann::json read_json_file(const std::filesystem::path& path) {
  const std::string file = path.string();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw FileError(file, "file", "is a folder, not a file");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw FileError(file, "file", "cannot be read: " + ec.message());
  if (size > kMaxFileSize) throw FileError(file, "file", "is too large (" + std::to_string(size) + " bytes)");
  // Read in large blocks, the size measured first in one: a stream's buffer would read a scene of
  // half a megabyte 4 KB at a time, each a call into the browser's file system on the web.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!in) throw FileError(file, "file", "cannot be opened for reading");
  std::string text;
  std::size_t block = static_cast<std::size_t>(size) + 1;  // one more: a file grown since shows it
  for (;;) {
    const std::size_t had = text.size();
    text.resize(had + block);
    const std::size_t got = std::fread(text.data() + had, 1, block, in.get());
    text.resize(had + got);
    if (got < block) break;
    if (text.size() > kMaxFileSize)
      throw FileError(file, "file", "is too large (more than " + std::to_string(kMaxFileSize) + " bytes)");
    block = 64u << 10;
  }
  if (std::ferror(in.get()) != 0) throw FileError(file, "file", "cannot be read");
  // The JSON reader stops at a NUL byte as if the file ended there.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    throw FileError(file, line_and_column(text, nul), "not valid JSON: a NUL byte");
  }
  {
    nlohmann::json quick;
    if (read_json_quickly(text, quick)) return quick;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw FileError(file, line_and_column(text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON: " + parse_reason(e.what()));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond a double's range, for one.
    throw FileError(file, "file", "not valid JSON: " + parse_reason(e.what()));
  }
}

std::string json_index(const std::string& base, std::size_t index) {
  return base + "[" + std::to_string(index) + "]";
}

std::string json_key(const std::string& base, const std::string& key) {
  return base.empty() ? key : base + "." + key;
}

std::string json_brief(const nlohmann::json& value) {
  constexpr std::size_t kShown = 60;
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object";
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() <= kShown) return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json(s.substr(0, kShown)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "...";
  }
  return value.dump();
}

bool is_one_of(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

const char* json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "a value of another kind";
  }
}

}  // namespace boingy
