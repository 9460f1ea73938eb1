// The scene reader's JSON: the quick reader must give exactly the values the general reader gives
// (kinds included, every double to the bit), and leave every error to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "engine/json_file.h"
#include "platform/file_error.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;

class JsonFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    const auto path = dir_.path() / "file.json";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  json read(const std::string& text) { return boingy::read_json_file(write(text)); }
  std::string error(const std::string& text) {
    try {
      boingy::read_json_file(write(text));
    } catch (const boingy::FileError& e) {
      return e.what();
    }
    return "no error";
  }

 private:
  boingy::testing_support::TempDir dir_;
};

// The same text, the same kind of value, the same bits: dump() prints integers and doubles apart
// and every double in full.
void expect_as_general(const json& got, const std::string& text) {
  const json want = json::parse(text);
  EXPECT_EQ(got.dump(), want.dump()) << text;
  if (want.is_number_float()) {
    const double a = got.get<double>(), b = want.get<double>();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text;  // -0.0 included
  }
}

TEST_F(JsonFile, ValuesMatchTheGeneralReader) {
  const char* const texts[] = {
      R"({"a": [1, -2, 3.5, true, false, null, "x"], "b": {}, "c": []})",
      R"({"k": 1, "k": [2]})",  // a repeated key keeps its last value
      R"(  [ [ [ ] ] , { "" : "" } ]  )",
      "\t\r\n[1]\n",
      R"(["\" \\ \/ \b \f \n \r \t", "\u0041\u00e9\u20ac\ud83d\ude00", "\u0000"])",
      "[\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xf4\x8f\xbf\xbf\"]",
      "[0, -0, 0.0, -0.0, 0e5, -0e-5, 1E2, 1e+2, 1.5e-3]",
      "[18446744073709551615, 18446744073709551616, 9223372036854775807, -9223372036854775808, "
      "-9223372036854775809, 12345678901234567890123]",
      "[9007199254740992, 9007199254740993.0, 9007199254740993e0, 1e22, 1e23, 123456789e-22, 1e-23]",
      "[0.1, 0.2, 0.30000000000000004, 2.2250738585072014e-308, 4.9e-324, 1.7976931348623157e308]",
      "[0.000000000000000000000000000001, 1.00000000000000000000000001, 3.14159265358979323846264338]",
      "[-9.81, 1280, 720, 0.25, -22.2, 7.0E-1, 1e-400]",
      "\xef\xbb\xbf{\"bom\": 1}",  // a byte-order mark, which the general reader skips
  };
  for (const char* text : texts) expect_as_general(read(text), text);
}

// Decimals as scene files write them and as printf writes doubles, each read to the bit as strtod
// reads it.
TEST_F(JsonFile, NumbersReadAsStrtodReadsThem) {
  std::mt19937_64 rng(7);
  std::string text = "[";
  char buf[64];
  for (int i = 0; i < 3000; ++i) {
    const auto r = static_cast<std::int64_t>(rng() % 2000001) - 1000000;
    switch (i % 4) {
      case 0: std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(rng() % 7), static_cast<double>(r) / 997); break;
      case 1:
        std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(1 + rng() % 17),
                      std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 300) - 200));
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "%llde%d", static_cast<long long>(r) * 1000003, static_cast<int>(rng() % 70) - 35);
        break;
      default: std::snprintf(buf, sizeof buf, "%.17g", std::ldexp(static_cast<double>(rng() >> 11), -53)); break;
    }
    text += (i == 0 ? "" : ",") + std::string(buf);
  }
  text += "]";
  const json got = read(text);
  const json want = json::parse(text);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const double a = got[i].get<double>(), b = want[i].get<double>();
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << want[i].dump();
    ASSERT_EQ(got[i].type(), want[i].type()) << want[i].dump();
  }
}

// Whatever the quick reader does not take goes to the general reader, whose message is given with
// the place of the fault.
TEST_F(JsonFile, ErrorsAreTheGeneralReaders) {
  struct Case {
    const char* text;
    const char* message;  // after the file's name
  };
  const Case cases[] = {
      {"[1, 2", "line 1, column 6: not valid JSON: syntax error while parsing array - unexpected end of input; expected ']'"},
      {"[01]", "line 1, column 3: not valid JSON: syntax error while parsing array - unexpected number literal; expected ']'"},
      {"[1.]",
       "line 1, column 4: not valid JSON: syntax error while parsing value - invalid number; expected digit after '.'; last "
       "read: '1.]'"},
      {"[-]",
       "line 1, column 3: not valid JSON: syntax error while parsing value - invalid number; expected digit after '-'; last "
       "read: '-]'"},
      {"[1e400]", "file: not valid JSON: number overflow parsing '1e400'"},
      {"{\"a\" 1}",
       "line 1, column 6: not valid JSON: syntax error while parsing object separator - unexpected number literal; expected ':'"},
      {"[\"\xc3\x28\"]",
       "line 1, column 4: not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: "
       "'\"\xc3\x28'"},
      {"[\"\\ud800\"]",
       "line 1, column 9: not valid JSON: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
       "followed by U+DC00..U+DFFF; last read: '\"\\ud800\"'"},
      {"[\"a\nb\"]",
       "line 1, column 4: not valid JSON: syntax error while parsing value - invalid string: control character U+000A (LF) must "
       "be escaped to \\u000A or \\n; last read: '\"a<U+000A>'"},
      {"[tru]", "line 1, column 5: not valid JSON: syntax error while parsing value - invalid literal; last read: '[tru]'"},
      {"[1] 2",
       "line 1, column 5: not valid JSON: syntax error while parsing value - unexpected number literal; expected end of input"},
      {"",
       "line 1, column 1: not valid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal"},
  };
  for (const Case& c : cases) {
    const std::string got = error(c.text);
    const std::string::size_type at = got.find(": ");
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_EQ(got.substr(at + 2), c.message) << c.text;
  }
}

// Nesting deeper than the quick reader goes is read by the general one, to the same values.
TEST_F(JsonFile, DeepNestingIsRead) {
  const std::string text = std::string(300, '[') + "1.5" + std::string(300, ']');
  json got = read(text);
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(got.is_array() && got.size() == 1);
    got = json(got[0]);
  }
  EXPECT_EQ(got.get<double>(), 1.5);
}

}  // namespace
