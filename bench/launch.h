// Launching a program the way the start-up benchmarks time it: spawned with stdout on a pipe, timed
// from just before the spawn, its peak memory from wait4.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace boingy::bench {

struct Launch {
  double to_output = 0;  // seconds until the first line arrived (or the end of output)
  double to_exit = 0;
  long max_rss_kb = 0;
  std::string first_line;  // the first line of what was watched
};

// Spawns `args` with stdout on a pipe and stderr on /dev/null (or into `err_file` when given), with
// the environment plus `extra_env` ("NAME=value"); returns the times and peak memory. With
// `watch_stderr`, stderr is the pipe and stdout goes to /dev/null. Aborts when it cannot be spawned
// or does not exit 0.
inline Launch launch(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {},
                     const std::string& err_file = "", bool watch_stderr = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    const bool replaced =
        std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& x) { return x.rfind(name, 0) == 0; });
    if (!replaced) envp.push_back(*e);
  }
  for (const std::string& x : extra_env) envp.push_back(const_cast<char*>(x.c_str()));
  envp.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], watch_stderr ? STDERR_FILENO : STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, watch_stderr ? STDOUT_FILENO : STDERR_FILENO,
                                   err_file.empty() ? "/dev/null" : err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  Launch result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
  close(out[1]);
  char buffer[4096];
  bool line = false;
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    if (!line) result.first_line.append(buffer, static_cast<std::size_t>(n));
    if (!line && std::find(buffer, buffer + n, '\n') != buffer + n) {
      line = true;
      result.first_line.resize(result.first_line.find('\n'));
      result.to_output = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) std::abort();
  result.to_exit = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!line) result.to_output = result.to_exit;
  close(out[0]);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s exited with status %d\n", args[0].c_str(), status);
    std::abort();
  }
  result.max_rss_kb = usage.ru_maxrss;
  return result;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace boingy::bench
