// The layers as the sources write them: each folder of src/ includes only the folders below it, a
// game folder nothing of the engine and no library beyond the standard one, and the core (engine,
// physics, platform, front end) no name of the game: the scene names what the front end needs.
// Within the front end, each room (sprites/, draw/, ...) is seen from outside by its public header.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_components.h"
#include "progress/record/saved_keys.h"
#include "scene/addressees.h"

namespace {

namespace fs = std::filesystem;
using boingy::Registry;

const fs::path kSrc = fs::path(BOINGY_SOURCE_DIR) / "src";

// What each folder of src/ may include of the others (besides itself); app/ wires them all. The
// shop's parts read the record in progress/, and the keeper above both composes the parts of the
// two. The run's record in menus/ pays by the keeper's reward tables.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"scene", {}},
    {"platform", {"scene"}},
    {"physics", {"scene"}},
    {"engine", {"scene", "platform", "physics"}},
    {"frontend", {"scene", "platform", "physics", "engine"}},
    {"progress", {"scene"}},
    {"shop", {"scene", "progress"}},
    {"keeper", {"scene", "progress", "shop"}},
    {"runner", {"scene"}},
    {"course", {"scene"}},
    {"menus", {"scene", "progress"}},
};
const std::set<std::string> kGameFolders = {"progress", "shop", "keeper", "runner", "course", "menus"};
const std::set<std::string> kCoreFolders = {"scene", "platform", "physics", "engine", "frontend"};

// The rooms of the front end: folders of frontend/, each with one public header, the one that the
// rest of the front end and the layers above include; its other headers are its own. A room
// includes only the rooms named for it, each named above it here (so no two see each other), and
// of the front end's top only the headers that hold no room.
struct Room {
  std::string name;
  std::string public_header;
  std::set<std::string> may_include;
};
const std::vector<Room> kRooms = {
    {"layout", "layout.h", {}},
    {"sound", "sound.h", {}},
    {"sprites", "sprites.h", {"layout"}},
    {"input", "input.h", {"layout"}},
    {"draw", "painter.h", {"layout", "sprites"}},
};
const std::set<std::string> kTopForRooms = {"frontend/sdl_handles.h", "frontend/sanitizers.h"};

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> sources(const std::string& folder) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(kSrc / folder)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string shown(const fs::path& file) {
  return fs::relative(file, kSrc.parent_path()).string();
}

// The file of src/ that a quoted include names, as a path within src/: "engine/scene.h" from
// anywhere, or a path beside the including file ("pause.h", "../record/record.h"). Empty when it
// leads outside src/.
fs::path included_file(const fs::path& from, const std::string& path) {
  fs::path target = (from.parent_path() / path).lexically_normal();
  if (!fs::exists(target)) target = (kSrc / path).lexically_normal();
  const fs::path inside = target.lexically_relative(kSrc);
  if (inside.empty() || *inside.begin() == "..") return {};
  return inside;
}

// The folder of src/ that a quoted include names; empty when it leads outside src/.
std::string included_folder(const fs::path& from, const std::string& path) {
  const fs::path inside = included_file(from, path);
  return inside.empty() ? std::string() : inside.begin()->string();
}

const Room* find_room(const std::string& name) {
  const auto room = std::find_if(kRooms.begin(), kRooms.end(), [&](const Room& r) { return r.name == name; });
  return room == kRooms.end() ? nullptr : &*room;
}

// The room of the front end that a path within src/ lies in, or null.
const Room* room_of(const fs::path& inside) {
  auto part = inside.begin();
  if (part == inside.end() || *part != "frontend" || ++part == inside.end()) return nullptr;
  const std::string name = part->string();
  if (++part == inside.end()) return nullptr;  // a file of the top
  return find_room(name);
}

// The delimiter ('<' or '"') and the name of the file that an #include line names, if it is one.
std::optional<std::pair<char, std::string>> include_of(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return std::nullopt;
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return std::nullopt;
  const std::size_t end = line.find(line[i] == '<' ? '>' : '"', i + 1);
  if (end == std::string::npos) return std::nullopt;
  return std::make_pair(line[i], line.substr(i + 1, end - i - 1));
}

// A standard header is named without a folder or an extension (<vector>, <cstdint>); every library
// beyond it has one (<box2d/box2d.h>, <SDL.h>, <nlohmann/json.hpp>).
bool standard_header(const std::string& name) {
  return name.find_first_of("./") == std::string::npos;
}

// The folders of src/ as the disk holds them.
std::vector<std::string> folders() {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(kSrc)) {
    if (entry.is_directory()) out.push_back(entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Calls `visit(file, line, delimiter, name)` for each #include line of the sources of src/`folder`/.
template <typename Visit>
void for_each_include(const std::string& folder, Visit visit) {
  for (const fs::path& file : sources(folder)) {
    std::istringstream lines(read(file));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (const auto include = include_of(line)) visit(file, number, include->first, include->second);
    }
  }
}

// Which folder includes which (besides itself), with the first place each pair is seen.
std::map<std::pair<std::string, std::string>, std::string> folder_includes() {
  std::map<std::pair<std::string, std::string>, std::string> out;
  for (const std::string& folder : folders()) {
    for_each_include(folder, [&](const fs::path& file, int number, char delimiter, const std::string& name) {
      if (delimiter != '"') return;
      const std::string to = included_folder(file, name);
      if (!to.empty() && to != folder) out.emplace(std::make_pair(folder, to), shown(file) + ":" + std::to_string(number));
    });
  }
  return out;
}

// Two folders that include each other are one layer in two places: neither the table nor the
// sources may hold such a pair.
TEST(Layers, NoTwoFoldersIncludeEachOther) {
  for (const auto& [folder, below] : kMayInclude) {
    for (const std::string& to : below) {
      const auto back = kMayInclude.find(to);
      if (back != kMayInclude.end() && back->second.count(folder) != 0 && folder < to) {
        ADD_FAILURE() << "the layer table lets " << folder << "/ and " << to << "/ include each other";
      }
    }
  }
  const auto includes = folder_includes();
  for (const auto& [pair, place] : includes) {
    const auto back = includes.find({pair.second, pair.first});
    if (back != includes.end() && pair.first < pair.second) {
      ADD_FAILURE() << pair.first << "/ and " << pair.second << "/ include each other: " << place << " and " << back->second;
    }
  }
}

TEST(Layers, EachFolderIncludesOnlyTheFoldersBelowItAndAGameFolderOnlyTheStandardLibrary) {
  for (const std::string& folder : folders()) {
    if (folder != "app" && kMayInclude.count(folder) == 0) ADD_FAILURE() << "src/" << folder << "/ has no row in the layer table";
  }
  std::vector<std::string> problems;
  for (const auto& [folder, below] : kMayInclude) {
    for_each_include(
        folder, [&, &folder = folder, &below = below](const fs::path& file, int number, char delimiter, const std::string& name) {
          const std::string place = shown(file) + ":" + std::to_string(number) + ": ";
          if (delimiter == '<') {
            if (kGameFolders.count(folder) != 0 && !standard_header(name)) {
              problems.push_back(place + "a game folder includes <" + name + ">: only the standard library and scene/");
            }
            return;
          }
          const std::string to = included_folder(file, name);
          if (to.empty()) {
            problems.push_back(place + "\"" + name + "\" leads outside src/");
          } else if (to != folder && below.count(to) == 0) {
            problems.push_back(place + folder + "/ includes \"" + name + "\" of " + to + "/");
          } else if (kCoreFolders.count(folder) != 0 && name == "scene/addressees.h") {
            problems.push_back(place + "the core includes the game's names (scene/addressees.h)");
          }
        });
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Each quoted include of a source of src/: where it stands, what it names, and the file of src/ it
// leads to (empty when it leads outside).
struct Include {
  fs::path from;  // within src/
  int line;
  std::string name;
  fs::path to;
};

std::vector<Include> quoted_includes(const std::string& folder) {
  std::vector<Include> out;
  for_each_include(folder, [&](const fs::path& file, int number, char delimiter, const std::string& name) {
    if (delimiter == '"') out.push_back({file.lexically_relative(kSrc), number, name, included_file(file, name)});
  });
  return out;
}

TEST(Layers, TheFrontEndsRoomsAreSeenByTheirPublicHeadersAndIncludeOnlyTheRoomsAboveThemInTheTable) {
  // The table itself: each room exists with its public header and sees only rooms above it, and
  // every folder of frontend/ but web/ is a room.
  std::set<std::string> above;
  for (const Room& room : kRooms) {
    EXPECT_TRUE(fs::exists(kSrc / "frontend" / room.name / room.public_header)) << room.name << "/" << room.public_header;
    for (const std::string& other : room.may_include) {
      EXPECT_EQ(above.count(other), 1u) << room.name << "/ may include " << other << "/, which is not above it";
    }
    above.insert(room.name);
  }
  for (const auto& entry : fs::directory_iterator(kSrc / "frontend")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name != "web") {
      EXPECT_NE(find_room(name), nullptr) << "src/frontend/" << name << "/ is no room";
    }
  }

  std::vector<std::string> problems;
  std::set<std::pair<std::string, std::string>> seen;  // (room, a room it includes)
  for (const auto& folder : fs::directory_iterator(kSrc)) {
    if (!folder.is_directory()) continue;
    for (const Include& inc : quoted_includes(folder.path().filename().string())) {
      if (inc.to.empty()) continue;  // the folders' test reports it
      const std::string place = "src/" + inc.from.string() + ":" + std::to_string(inc.line) + ": ";
      const Room* from = room_of(inc.from);
      const Room* to = room_of(inc.to);
      if (to != nullptr && to != from && inc.to != fs::path("frontend") / to->name / to->public_header) {
        problems.push_back(place + "includes \"" + inc.name + "\", which the room " + to->name + "/ keeps to itself: include " +
                           to->name + "/" + to->public_header);
      }
      if (from == nullptr) continue;
      if (to != nullptr && to != from) {
        seen.emplace(from->name, to->name);
        if (from->may_include.count(to->name) == 0) {
          problems.push_back(place + "the room " + from->name + "/ includes the room " + to->name + "/");
        }
      } else if (to == nullptr && *inc.to.begin() == "frontend" && kTopForRooms.count(inc.to.generic_string()) == 0) {
        problems.push_back(place + "the room " + from->name + "/ includes \"" + inc.name + "\" of the front end's top");
      }
    }
  }
  for (const auto& [a, b] : seen) {
    if (a < b && seen.count({b, a}) != 0) problems.push_back("the rooms " + a + "/ and " + b + "/ include each other");
  }
  // The top's headers that the rooms share include nothing of the front end.
  for (const Include& inc : quoted_includes("frontend")) {
    if (kTopForRooms.count(inc.from.generic_string()) != 0 && !inc.to.empty() && *inc.to.begin() == "frontend") {
      problems.push_back("src/" + inc.from.string() + ":" + std::to_string(inc.line) + ": a header the rooms share includes \"" +
                         inc.name + "\"");
    }
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The text of a source with its comments blanked out, strings and character literals kept.
std::string without_comments(const std::string& text) {
  std::string out = text;
  std::size_t i = 0;
  const auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < out.size(); ++k) {
      if (out[k] != '\n') out[k] = ' ';
    }
  };
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      const std::size_t end = text.find('\n', i);
      blank(i, end == std::string::npos ? text.size() : end);
      i = end == std::string::npos ? text.size() : end;
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t to = end == std::string::npos ? text.size() : end + 2;
      blank(i, to);
      i = to;
    } else if (text.compare(i, 2, "R\"") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
      const std::size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = text.find(close, open);
      i = end == std::string::npos ? text.size() : end + close.size();
    } else if (text[i] == '"' || (text[i] == '\'' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))) {
      const char quote = text[i];
      for (++i; i < text.size() && text[i] != quote; ++i) {
        if (text[i] == '\\') ++i;
      }
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where `word` stands as a whole word in `text`: the line numbers.
std::vector<int> lines_with_word(const std::string& text, const std::string& word) {
  std::vector<int> out;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || !word_char(text[at - 1]);
    const bool ends = at + word.size() >= text.size() || !word_char(text[at + word.size()]);
    if (starts && ends)
      out.push_back(1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')));
  }
  return out;
}

TEST(Layers, TheCoreAndTheFrontEndNameNoComponentObjectOrKeyOfTheGame) {
  Registry registry;
  boingy::register_game_components(registry);
  std::vector<std::string> names = registry.names();
  ASSERT_FALSE(names.empty());
  for (const char* addressee :
       {boingy::addressee::kHero, boingy::addressee::kKeeper, boingy::addressee::kBonusReceiver, boingy::addressee::kSave}) {
    names.emplace_back(addressee);
  }
  for (const boingy::SavedKey& row : boingy::kSavedKeys) names.emplace_back(row.key);

  // The scanner itself: a name in code or in a string is found, one in a comment is not.
  const std::string sample = "// MainCamera\nauto x = \"MainCamera\"; /* Boingy */ char c = 'q'; int n = 1'000;\nBoingy();";
  EXPECT_EQ(lines_with_word(without_comments(sample), "MainCamera"), std::vector<int>{2});
  EXPECT_EQ(lines_with_word(without_comments(sample), "Boingy"), std::vector<int>{3});

  for (const char* folder : {"engine", "physics", "platform", "frontend"}) {
    for (const fs::path& file : sources(folder)) {
      const std::string code = without_comments(read(file));
      for (const std::string& name : names) {
        for (int line : lines_with_word(code, name)) {
          ADD_FAILURE() << shown(file) << ":" << line << ": names the game's \"" << name << "\"; let the scene name it";
        }
      }
    }
  }
}

}  // namespace
