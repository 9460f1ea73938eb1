#pragma once

// Runs the real `boingy` executable for the tests that check what a person at the command line sees.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace boingy::testing_support {

struct Outcome {
  int exit_code = -1;      // 128 + signal when killed by one
  bool timed_out = false;  // killed after the time limit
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

// How long a `boingy` a test starts may take at most: far more than any of them needs, even under
// the sanitizers on a busy machine, so that a game that hangs fails its test instead of the suite.
inline constexpr std::chrono::seconds kBoingyTimeLimit{120};

// Waits for a started `boingy` to end. One still running after `limit` has hung: it is killed,
// and the test fails saying so.
inline Outcome finish_boingy(const Started& started, std::chrono::seconds limit = kBoingyTimeLimit) {
  Outcome o;
  if (started.pid > 0) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pid_t ended = 0;
    while ((ended = waitpid(started.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (ended == 0) {
      ::kill(started.pid, SIGKILL);
      waitpid(started.pid, &status, 0);
      o.timed_out = true;
      ADD_FAILURE() << "boingy did not end within " << limit.count()
                    << " s and was killed (a hang?); stderr: " << read_file(started.err).substr(0, 2000);
    }
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  o.out = read_file(started.out);
  o.err = read_file(started.err);
  return o;
}

// Runs `boingy ARGS...`, with stdout and stderr captured through files in `dir`; in the folder
// `cwd` when one is given.
inline Outcome run_boingy(const std::vector<std::string>& args, const std::filesystem::path& dir,
                          const std::filesystem::path& cwd = {}, std::chrono::seconds limit = kBoingyTimeLimit) {
  return finish_boingy(start_boingy(args, dir, cwd), limit);
}

}  // namespace boingy::testing_support
