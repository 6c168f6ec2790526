// The graphics renderer's name for the hardware survey. A hidden window with
// a GL context answers the question; a GL driver, once loaded, stays mapped
// with its threads for the life of the process (tens of megabytes for a
// software renderer), so a program that answers the question itself (the
// client: AnswerRendererSurvey at its start) asks a short-lived copy of
// itself and reads the answer from a pipe. Other programs (the tests) ask in
// their own process. The entries come from the SDL library the backend
// loaded, found again without loading it a second time, so the window
// code's list of functions stays as it is.
#define KO_SDL_LIBRARY_LOADER
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/platform_local.h"

extern char** environ;

namespace plat::sdl {

namespace {
constexpr unsigned kGlRenderer = 0x1F01;
constexpr unsigned kGlVersion = 0x1F02;
using GetString = const unsigned char* (*)(unsigned);
// Set in the copy's environment: it answers and ends.
constexpr const char* kSurveyVariable = "KO_RENDERER_SURVEY";
// The copy's answer is a line: major, minor and the name.
constexpr size_t kLongestAnswer = 4096;
constexpr int kAnswerPatienceMs = 10000;

bool g_answersItself = false;

template <class F>
F Entry(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

std::optional<GraphicsRenderer> QueryWith(void* library) {
  auto createWindow = Entry<decltype(&::SDL_CreateWindow)>(library, "SDL_CreateWindow");
  auto destroyWindow = Entry<decltype(&::SDL_DestroyWindow)>(library, "SDL_DestroyWindow");
  auto createContext = Entry<decltype(&::SDL_GL_CreateContext)>(library, "SDL_GL_CreateContext");
  auto deleteContext = Entry<decltype(&::SDL_GL_DeleteContext)>(library, "SDL_GL_DeleteContext");
  auto procAddress = Entry<decltype(&::SDL_GL_GetProcAddress)>(library, "SDL_GL_GetProcAddress");
  std::optional<GraphicsRenderer> found;
  if (createWindow && destroyWindow && createContext && deleteContext && procAddress) {
    if (SDL_Window* window = createWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
      if (SDL_GLContext context = createContext(window)) {
        if (auto getString = reinterpret_cast<GetString>(procAddress("glGetString"))) {
          const unsigned char* name = getString(kGlRenderer);
          const unsigned char* version = getString(kGlVersion);
          if (name) {
            GraphicsRenderer r;
            r.name = reinterpret_cast<const char*>(name);
            if (version) std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &r.major, &r.minor);
            found = r;
          }
        }
        deleteContext(context);
      }
      destroyWindow(window);
    }
  }
  return found;
}

std::optional<GraphicsRenderer> QueryHere() {
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!library) return std::nullopt;
  std::optional<GraphicsRenderer> found = QueryWith(library);
  dlclose(library);
  return found;
}

// "MAJOR MINOR NAME" of the copy's line; nothing from a line without a name.
std::optional<GraphicsRenderer> ParseAnswer(const std::string& line) {
  GraphicsRenderer r;
  int used = 0;
  if (std::sscanf(line.c_str(), "%d %d %n", &r.major, &r.minor, &used) != 2 || used <= 0) return std::nullopt;
  r.name = line.substr(size_t(used));
  while (!r.name.empty() && (r.name.back() == '\n' || r.name.back() == '\r')) r.name.pop_back();
  if (r.name.empty()) return std::nullopt;
  return r;
}

// The copy started with its output on a pipe; its answer read until it
// closes the pipe (or its time is up: it is then killed), and the copy
// waited for.
std::optional<GraphicsRenderer> QueryCopy() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return std::nullopt;
  self[length] = '\0';
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<std::string> variables;
  for (char** e = environ; e && *e; ++e)
    if (strncmp(*e, kSurveyVariable, strlen(kSurveyVariable)) != 0) variables.emplace_back(*e);
  variables.push_back(std::string(kSurveyVariable) + "=1");
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {self, nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerPatienceMs);
  bool ended = false;
  while (!ended && answer.size() < kLongestAnswer) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      break;
    }
    answer.append(buffer, size_t(n));
  }
  close(fds[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return std::nullopt;
  return ParseAnswer(answer.substr(0, answer.find('\n')));
}

}  // namespace

std::optional<GraphicsRenderer> QueryRenderer() { return g_answersItself ? QueryCopy() : QueryHere(); }

bool AnswerRendererSurvey() {
  g_answersItself = true;
  if (!getenv(kSurveyVariable)) return false;
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return true;
  auto init = Entry<decltype(&::SDL_Init)>(library, "SDL_Init");
  auto quit = Entry<decltype(&::SDL_Quit)>(library, "SDL_Quit");
  if (init && quit && init(SDL_INIT_VIDEO) == 0) {
    if (std::optional<GraphicsRenderer> r = QueryWith(library))
      std::printf("%d %d %s\n", r->major, r->minor, r->name.c_str());
    std::fflush(stdout);
    quit();
  }
  return true;
}

}  // namespace plat::sdl
