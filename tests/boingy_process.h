#pragma once

// Runs the real `boingy` executable for the tests that check what a person at the command line sees.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace boingy::testing_support {

struct Outcome {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A fresh folder under the system's temporary directory.
inline std::filesystem::path make_temp_dir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// A `boingy` started by start_boingy and not yet waited for.
struct Started {
  pid_t pid = -1;
  std::filesystem::path out, err;
};

// Starts `boingy ARGS...`, with stdout and stderr going to files in `dir` (named after `tag`, so
// that several can run at once); in the folder `cwd` when one is given; with `extra_env`
// ("NAME=value") added to this process's environment.
inline Started start_boingy(const std::vector<std::string>& args, const std::filesystem::path& dir,
                            const std::filesystem::path& cwd = {}, const std::string& tag = "",
                            const std::vector<std::string>& extra_env = {}) {
  Started started{-1, dir / ("stdout" + tag), dir / ("stderr" + tag)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string exe = BOINGY_EXE;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{exe.data()};
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = extra_env;
  std::vector<char*> env;
  for (std::string& e : env_copy) env.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  if (posix_spawn(&started.pid, exe.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) started.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

// Waits for a started `boingy` to end.
inline Outcome finish_boingy(const Started& started) {
  Outcome o;
  if (started.pid > 0) {
    int status = 0;
    waitpid(started.pid, &status, 0);
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  o.out = read_file(started.out);
  o.err = read_file(started.err);
  return o;
}

// Runs `boingy ARGS...`, with stdout and stderr captured through files in `dir`; in the folder
// `cwd` when one is given.
inline Outcome run_boingy(const std::vector<std::string>& args, const std::filesystem::path& dir,
                          const std::filesystem::path& cwd = {}) {
  return finish_boingy(start_boingy(args, dir, cwd));
}

}  // namespace boingy::testing_support
