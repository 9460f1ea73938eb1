#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser.h"
#include "platform/calendar.h"
#include "platform/file_error.h"
#include "platform/settings_file.h"
#include "temp_dir.h"

namespace boingy {
namespace {

namespace fs = std::filesystem;

using testing_support::TempDir;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- Settings -------------------------------------------------------------------------------------

class SettingsFileTest : public ::testing::Test {
 protected:
  fs::path file_with(const std::string& text) {
    const fs::path path = dir_.path() / "settings.toml";
    write_file(path, text);
    return path;
  }

  // The problems load_settings reports, checking each also reaches what() as "FILE: PLACE: REASON".
  std::vector<Problem> problems_in(const fs::path& path) {
    try {
      load_settings(path);
    } catch (const FileError& error) {
      EXPECT_EQ(error.file(), path.string());
      const std::string message = error.what();
      for (const Problem& p : error.problems()) {
        EXPECT_NE(message.find(path.string() + ": " + p.place + ": " + p.reason), std::string::npos) << message;
      }
      return error.problems();
    }
    ADD_FAILURE() << path << " loaded without a problem";
    return {};
  }

  TempDir dir_;
};

constexpr const char* five_codes = R"(promo_codes = ["ONE", "TWO", "THREE", "FOUR", "FIVE"])";

TEST_F(SettingsFileTest, AbsentKeysKeepTheirDefaults) {
  const Settings defaults;
  struct Case {
    std::string text;
    bool codes_set;
    bool url_set;
  };
  const Case cases[] = {
      {"", false, false},
      {"# nothing set yet\n\n", false, false},
      {"social_url = \"https://example.org/boingy\"\n", false, true},
      {std::string(five_codes) + "\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Settings s = load_settings(file_with(c.text));
    if (c.codes_set) {
      EXPECT_EQ(s.promo_codes, (std::array<std::string, 5>{"ONE", "TWO", "THREE", "FOUR", "FIVE"}));
    } else {
      EXPECT_EQ(s.promo_codes, defaults.promo_codes);
    }
    EXPECT_EQ(s.social_url, c.url_set ? "https://example.org/boingy" : "");
  }
}

TEST_F(SettingsFileTest, ReadsEveryKey) {
  const Settings s = load_settings(
      file_with("# the codes, in the order the code button tests them\n"
                "promo_codes = [\n  \"ONE\",\n  'TWO',\n  \"THRÉE\",\n  \"FOUR\",\n  \"FIVE\", # trailing comma\n]\n"
                "social_url = 'HTTP://Example.org/page?x=1#top'\n"));
  EXPECT_EQ(s.promo_codes, (std::array<std::string, 5>{"ONE", "TWO", "THRÉE", "FOUR", "FIVE"}));
  EXPECT_EQ(s.social_url, "HTTP://Example.org/page?x=1#top");
}

TEST_F(SettingsFileTest, EmptySocialUrlMeansNone) {
  EXPECT_EQ(load_settings(file_with("social_url = \"\"\n")).social_url, "");
}

TEST_F(SettingsFileTest, EachKindOfProblemNamesItsPlaceAndReason) {
  struct Case {
    std::string text;
    std::string place;
    std::string reason;  // the whole reason, or its start when it ends with "..."
  };
  const std::string unknown = "unknown key; known keys are promo_codes, social_url, sound, reduced_motion";
  const Case cases[] = {
      {"social_url = \n", "line 1, column 14", "..."},
      {"promo_codes = [\"A\", \"B\"", "line 1, column 24", "..."},
      {"volume = 3\n", "volume", unknown},
      {"[audio]\nvolume = 3\n", "audio", unknown},
      {"\"a.b\" = 1\n", "\"a.b\"", unknown},
      {"promo_codes = \"ONE\"\n", "promo_codes", "expected an array of five strings"},
      {"[promo_codes]\nfirst = \"ONE\"\n", "promo_codes", "expected an array of five strings"},
      {"promo_codes = [\"A\", \"B\", \"C\", \"D\"]\n", "promo_codes", "expected an array of five strings; found 4 elements"},
      {"promo_codes = []\n", "promo_codes", "expected an array of five strings; found 0 elements"},
      {"promo_codes = [\"A\", \"B\", 3, \"D\", \"E\"]\n", "promo_codes[2]", "expected a string"},
      {"promo_codes = [\"A\", \"B\", \"C\", \"D\", [\"E\"]]\n", "promo_codes[4]", "expected a string"},
      {"promo_codes = [\"\", \"B\", \"C\", \"D\", \"E\"]\n", "promo_codes[0]", "a promo code cannot be empty"},
      {"promo_codes = [\"A\", \"B\\u0000\", \"C\", \"D\", \"E\"]\n", "promo_codes[1]",
       "a promo code cannot contain control characters"},
      {"promo_codes = [\"A\", \"B\\u0085\", \"C\", \"D\", \"E\"]\n", "promo_codes[1]",
       "a promo code cannot contain control characters"},
      {"promo_codes = [\"A\", \"B\", \"C\", \"D\", \"" + std::string(65, 'Q') + "\"]\n", "promo_codes[4]",
       "a promo code is at most 64 characters, as many as the code field takes; this one has 65"},
      {"promo_codes = [\"A\", \"B\", \"C\", \"B\", \"E\"]\n", "promo_codes[3]",
       "the same code as promo_codes[1]; each code pays once, so the five codes must differ"},
      {"social_url = 7\n", "social_url", "expected a string"},
      {"social_url = [\"https://x.org\"]\n", "social_url", "expected a string"},
      {"social_url = \"ftp://example.org\"\n", "social_url",
       "\"ftp://example.org\" is not a web address: its scheme is \"ftp\"; only http and https addresses are opened"},
      {"social_url = \"javascript:alert(1)\"\n", "social_url",
       "\"javascript:alert(1)\" is not a web address: its scheme is \"javascript\"; only http and https addresses are opened"},
      {"social_url = \"https://x.org/\\u0000\"\n", "social_url",
       "\"https://x.org/\\x00\" is not a web address: it contains a control character at character 15"},
      {"social_url = \"https://x.org/a b\"\n", "social_url",
       "\"https://x.org/a b\" is not a web address: it contains a space at character 16; write it as %20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<Problem> problems = problems_in(file_with(c.text));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].place, c.place);
    if (c.reason == "...") {
      EXPECT_FALSE(problems[0].reason.empty());
    } else {
      EXPECT_EQ(problems[0].reason, c.reason);
    }
  }
}

// Five identical codes would pay five times for one entry: each after the first is refused.
TEST_F(SettingsFileTest, IdenticalPromoCodesAreEachRefusedNamingTheFirst) {
  const std::vector<Problem> problems = problems_in(file_with(R"(promo_codes = ["SAME", "SAME", "SAME", "SAME", "SAME"])"));
  std::vector<std::string> found;
  for (const Problem& p : problems) found.push_back(p.place + ": " + p.reason);
  const std::string reason = ": the same code as promo_codes[0]; each code pays once, so the five codes must differ";
  EXPECT_EQ(found, (std::vector<std::string>{"promo_codes[1]" + reason, "promo_codes[2]" + reason, "promo_codes[3]" + reason,
                                             "promo_codes[4]" + reason}));
  // Codes that differ only in case are different codes, as the code button compares them.
  EXPECT_EQ(load_settings(file_with(R"(promo_codes = ["Same", "SAME", "same", "sAme", "saMe"])")).promo_codes[2], "same");
}

// The code field takes 64 characters, whatever their length in bytes.
TEST_F(SettingsFileTest, APromoCodeAsLongAsTheCodeFieldTakesIsRead) {
  std::string longest;
  for (int i = 0; i < 64; ++i) longest += "\xc3\xa9";
  const Settings s = load_settings(file_with("promo_codes = [\"" + longest + "\", \"B\", \"C\", \"D\", \"E\"]\n"));
  EXPECT_EQ(s.promo_codes[0], longest);
}

TEST_F(SettingsFileTest, ReportsEveryProblemInReadingOrder) {
  const std::vector<Problem> problems =
      problems_in(file_with("social_url = \"mailto:a@b\"\n"
                            "colour = \"red\"\n"
                            "promo_codes = [\"A\", 2, \"C\", false, \"E\", \"F\"]\n"));
  std::vector<std::string> places;
  for (const Problem& p : problems) places.push_back(p.place);
  EXPECT_EQ(places, (std::vector<std::string>{"social_url", "colour", "promo_codes", "promo_codes[1]", "promo_codes[3]"}));
}

TEST_F(SettingsFileTest, MalformedBytesAreFileErrors) {
  const std::string cases[] = {
      "social_url = \"https://x.org/\xff\xfe\"\n",                   // invalid UTF-8 in a string
      "promo_codes = [\"\xc3\"]\n",                                  // a cut-off UTF-8 sequence
      "\xed\xa0\x80 = 1\n",                                          // an encoded surrogate as a key
      std::string("social_url = \"https://x.org/") + '\0' + "\"\n",  // a raw NUL
      std::string("\0\0\0\0", 4),
      "promo_codes = [\"A\", \"B\", \"C\", \"D\", \"E\"]]\n",
      "promo_codes = [\"A\"\nsocial_url = \"https://x.org\"\n",
      "[[[\n",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const std::vector<Problem> problems = problems_in(file_with(text));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].place.rfind("line ", 0), 0u) << problems[0].place;
  }
}

TEST_F(SettingsFileTest, EveryTruncationLoadsOrIsAFileError) {
  const std::string full =
      "# settings\npromo_codes = [\"ÅNE\", 'TWO', \"\"\"THREE\"\"\", \"F\\u00d8UR\", \"FIVE\"]\n"
      "social_url = \"https://example.org/boingy\"  # page\n";
  ASSERT_NO_THROW(load_settings(file_with(full)));
  for (std::size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    try {
      load_settings(file_with(full.substr(0, n)));
    } catch (const FileError&) {
    }
  }
  EXPECT_THROW(load_settings(file_with(full.substr(0, full.find("FIVE")))), FileError);
}

TEST_F(SettingsFileTest, UnreadableFilesAreFileErrors) {
  const fs::path large = dir_.path() / "large.toml";
  write_file(large, std::string(1024 * 1024 + 1, '#'));
  const fs::path just_fits = dir_.path() / "fits.toml";
  write_file(just_fits, "#" + std::string(1024 * 1024 - 2, ' ') + "\n");
  EXPECT_NO_THROW(load_settings(just_fits));

  struct Case {
    fs::path path;
    std::string reason;
  };
  const Case cases[] = {
      {dir_.path() / "missing.toml", "cannot be read: No such file or directory"},
      {dir_.path(), "cannot be read: not a regular file"},
      {large, "file too large; settings files are at most 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::vector<Problem> problems = problems_in(c.path);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].place, "file");
    EXPECT_EQ(problems[0].reason, c.reason);
  }
}

// --- Calendar -------------------------------------------------------------------------------------

TEST(CalendarTest, ParsesOnlyRealDates) {
  struct Case {
    const char* text;
    std::optional<Date> date;
  };
  const Case cases[] = {
      {"2024-01-31", Date{2024, 1, 31}}, {"1999-12-31", Date{1999, 12, 31}},
      {"2020-02-29", Date{2020, 2, 29}}, {"2000-02-29", Date{2000, 2, 29}},
      {"2019-02-28", Date{2019, 2, 28}}, {"2019-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},      {"2024-04-31", std::nullopt},
      {"2024-11-31", std::nullopt},      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},      {"2024-01-00", std::nullopt},
      {"2024-01-32", std::nullopt},      {"2024-1-01", std::nullopt},
      {"24-01-01", std::nullopt},        {"2024-01-011", std::nullopt},
      {"2024/01/01", std::nullopt},      {"2024-01-0a", std::nullopt},
      {"+024-01-01", std::nullopt},      {"2024-+1-01", std::nullopt},
      {" 2024-01-01", std::nullopt},     {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Date> date = parse_date(c.text);
    ASSERT_EQ(date.has_value(), c.date.has_value());
    if (date) {
      EXPECT_EQ(date->year, c.date->year);
      EXPECT_EQ(date->month, c.date->month);
      EXPECT_EQ(date->day, c.date->day);
    }
  }
}

TEST(CalendarTest, TodayIsARealLocalDate) {
  const Date today = SystemCalendar{}.today();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month, today.day);
  EXPECT_TRUE(parse_date(text).has_value()) << text;
  EXPECT_GE(today.year, 2024);
}

// --- Browser --------------------------------------------------------------------------------------

TEST(BrowserTest, AcceptsEveryWellFormedWebAddress) {
  const std::string good[] = {
      "https://example.org/boingy",
      "HTTP://a.b",
      "hTTpS://a.b:8080/x?y=1#z",
      "http://[::1]/",
      "https://[2001:db8::7]:443/x",
      "https://example.org/~user/a*b?c=d%20e#f!g{h}",
      "https://x.org/" + std::string(2048 - 14, 'a'),
      // Ordinary addresses: queries with several parameters, sub-delimiters, escapes.
      "https://example.org/a?b=1&c=2",
      "https://example.org/wiki/Boingy_(game)",
      "https://example.org/it's",
      "https://example.org/%24%28id%29",
      "https://example.org/a;b=c,d+e*f!",
      "https://example.org/path/?q=a/b?c#frag/ment?x",
      "https://example.org:/",
      "https://user:pass@example.org/",
      "https://127.0.0.1:8080/",
      // The highest port there is.
      "https://example.org:65535/",
      "http://[::1]:65535/x",
      "https://xn--bcher-kva.example/",
      "https://my_site.example.org/",
      "https://example.org./",
      "https://x/$HOME",
  };
  for (const std::string& address : good) EXPECT_EQ(web_address_refusal(address), std::nullopt) << address;
}

TEST(BrowserTest, RefusesWhatIsNoWebAddressSayingWhatIsWrong) {
  struct Case {
    std::string address;
    std::string reason;  // a part of the reason
  };
  const Case bad[] = {
      {"", "empty"},
      {"file:///etc/passwd", "its scheme is \"file\"; only http and https"},
      {"javascript:alert(1)", "its scheme is \"javascript\""},
      {"ftp://x", "its scheme is \"ftp\""},
      {"mailto:a@b", "its scheme is \"mailto\""},
      {"example.org", "does not start with http:// or https://"},
      {"  https://x", "does not start with http://"},
      {"-e https://x", "does not start with http://"},
      {"http:/a.b", "\"http:\" is not followed by \"//\""},
      {"https://", "no host"},
      {"https:///path", "no host"},
      {"https://?q", "no host"},
      {"https://#top", "no host"},
      {"https://:80/", "no host"},
      {"https://-x", "its host \"-x\" is not a host name"},
      {"https://x-/", "its host \"x-\" is not a host name"},
      {"https://a..b/", "is not a host name"},
      {"https://x;id", "its host \"x;id\""},
      {"https://x&id", "its host \"x&id\""},
      {"https://[::g]/", "its host [::g] is not an IPv6 address"},
      {"https://[::1/", "never closes"},
      {"https://x.org:8o/", "its port \"8o\" is not a number"},
      {"https://x.org:65536/", "its port 65536 is above 65535"},
      {"http://a b", "a space at character 9; write it as %20"},
      {"https://x ", "a space at character 10"},
      {"https://x;rm -rf ~", "a space"},
      {"http://a\nb", "a control character at character 9"},
      {"http://a\tb", "a control character"},
      {"http://a\x7f", "a control character"},
      {std::string("http://a\0b", 10), "a control character"},
      {"https://ex\xc3\xa4mple.org", "outside ASCII at character 11; write it percent-encoded"},
      {"https://x.org/caf\xc3\xa9", "outside ASCII at character 18"},
      {"https://x.org/100%", "the '%' at character 18 is not followed by two hexadecimal digits"},
      {"https://x.org/%zz", "the '%' at character 15"},
      {"https://x|id", "'|' at character 10, which a web address holds only percent-encoded (%7C)"},
      {"https://x/`id`", "'`'"},
      {"https://x/a\\b", "'\\' at character 12"},
      {"https://x/\"a\"", "'\"'"},
      {"https://x/<a>", "'<'"},
      {"https://x/^", "'^'"},
      {"https://x.org/" + std::string(2048 - 14 + 1, 'a'), "longer than 2048 characters"},
  };
  for (const Case& c : bad) {
    const std::optional<std::string> why = web_address_refusal(c.address);
    ASSERT_TRUE(why.has_value()) << c.address;
    EXPECT_NE(why->find(c.reason), std::string::npos) << c.address << ": " << *why;
  }
}

// Puts a stand-in opener first on PATH that records each call in its own file, so the tests see
// what would have been launched and never launch a browser.
class BrowserOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    old_path_ = path ? std::optional<std::string>(path) : std::nullopt;
  }
  void TearDown() override {
    if (old_path_) {
      ::setenv("PATH", old_path_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  void install_fake_opener() {
    const fs::path script = dir_.path() / "xdg-open";
    write_file(script,
               "#!/bin/sh\n"
               "out='" +
                   dir_.path().string() +
                   "/call.'$$\n"
                   "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out\"\n");
    fs::permissions(script, fs::perms::owner_all);
    put_first_on_path(dir_.path());
  }

  void put_first_on_path(const fs::path& dir) {
    ::setenv("PATH", (dir.string() + (old_path_ ? ":" + *old_path_ : "")).c_str(), 1);
  }

  // Waits for every child of this process, so no opener is still on its way to writing a record.
  static void wait_for_children() {
    for (;;) {
      int status = 0;
      if (::waitpid(-1, &status, 0) > 0 || errno == EINTR) continue;
      break;
    }
  }

  std::vector<std::string> recorded_calls() {
    wait_for_children();
    std::vector<std::string> calls;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().rfind("call.", 0) == 0) calls.push_back(read_whole(entry.path()));
    }
    return calls;
  }

  SystemBrowser browser_{[this](const std::string& line) { reports_.push_back(line); }};
  std::vector<std::string> reports_;
  TempDir dir_;
  std::optional<std::string> old_path_;
};

TEST_F(BrowserOpenTest, RefusesAndReportsBadAddressesWithoutSpawning) {
  install_fake_opener();
  struct Case {
    std::string address;
    std::string shown;  // how the report quotes it
  };
  const Case cases[] = {
      {"file:///etc/passwd", "\"file:///etc/passwd\""},           {"http://a\nb", "\"http://a\\x0ab\""},
      {"https://x;rm -rf ~", "\"https://x;rm -rf ~\""},           {"https://x/\"", "\"https://x/\\\"\""},
      {"https://ex\xc3\xa4mple", "\"https://ex\\xc3\\xa4mple\""}, {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    reports_.clear();
    browser_.open(c.address);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("refused to open " + c.shown + ": "), std::string::npos) << reports_[0];
    EXPECT_EQ(reports_[0].find('\n'), std::string::npos);
  }
  EXPECT_TRUE(recorded_calls().empty());
}

TEST_F(BrowserOpenTest, HandsTheAddressOverAsOneUninterpretedArgument) {
  install_fake_opener();
  const std::string address = "https://example.org/~me/*?q=a*b[1]{2}%24HOME!x#top";
  ASSERT_TRUE(is_web_address(address));
  browser_.open(address);
  EXPECT_TRUE(reports_.empty());
  const std::vector<std::string> calls = recorded_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "1\n" + address + std::string(1, '\0'));

  // The first opener was reaped behind the browser's back; the next call must still go through.
  browser_.open("https://example.org/again");
  EXPECT_EQ(recorded_calls().size(), 2u);
}

TEST_F(BrowserOpenTest, ReportsAMissingOpener) {
  ::setenv("PATH", dir_.path().c_str(), 1);
  browser_.open("https://example.org/boingy");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("could not start xdg-open to open \"https://example.org/boingy\""), std::string::npos)
      << reports_[0];
  EXPECT_TRUE(recorded_calls().empty());
}

}  // namespace
}  // namespace boingy
