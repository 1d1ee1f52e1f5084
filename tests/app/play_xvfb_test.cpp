// `sandbox play` in a real window on a virtual X server (Xvfb): a scripted session's screenshot,
// its recording replayed headless, the live mouse (look and menu clicks, through the XTEST
// extension), and SIGTERM. Skipped with a message where Xvfb is not installed (scripts/bootstrap
// installs it).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stb_image.h>

#include "app/runner.h"
#include "app/ui_layout.h"
#include "platform/runtime/world.h"

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing_support::slurp;

fs::path play_scratch(const std::string& name) { return testing_support::scratch_file("sandbox_play_test", name); }

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  return {};
}

/// A virtual X server for the tests of this file, on a display number it picks itself.
class xvfb {
 public:
  bool start() {
    const std::string bin = find_in_path("Xvfb");
    if (bin.empty()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execl(bin.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

xvfb* server = nullptr;

/// A run of the program on the virtual display: started, then waited for.
struct program {
  pid_t pid = -1;
  fs::path out, err;
  int code = -1;
  bool done = false;
  std::string stdout_text, stderr_text;

  void start(std::vector<std::string> args, const std::string& name) {
    out = play_scratch(name + ".out");
    err = play_scratch(name + ".err");
    std::string bin = SANDBOX_BINARY;
    std::vector<char*> argv{bin.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string display = "DISPLAY=" + (server ? server->display() : std::string());
    pid = fork();
    if (pid == 0) {
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0) _exit(127);
      dup2(o, 1);
      dup2(e, 2);
      if (server) putenv(display.data());
      else unsetenv("DISPLAY");
      // Under the sanitizers, the software GL driver's JIT-compiled code keeps a few blocks for the
      // life of the process, in frames no suppression can name: the window's runs are checked for
      // every memory error but leaks (the headless tests check the program's own).
      if (args[0] == "play") {
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
      }
      unsetenv("WAYLAND_DISPLAY");
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
  }
  /// True once the program has ended (it is then waited for with wait()).
  bool ended() {
    if (done) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    done = true;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }
  /// Waits at most `limit`; false (and the program killed) when it runs on.
  bool wait(std::chrono::milliseconds limit = 60s) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (!done && waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
      }
      std::this_thread::sleep_for(10ms);
    }
    if (!done) code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    done = true;
    stdout_text = slurp(out);
    stderr_text = slurp(err);
    return true;
  }
};

struct picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool load(const fs::path& p) {
    int n = 0;
    unsigned char* data = stbi_load(p.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(data);
    return true;
  }
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3]; }
  /// Pixels in the rectangle whose three channels are all at least `level`.
  int bright(int x0, int y0, int x1, int y1, int level = 230) const {
    int n = 0;
    for (int y = y0; y < y1 && y < h; ++y)
      for (int x = x0; x < x1 && x < w; ++x) n += at(x, y)[0] >= level && at(x, y)[1] >= level && at(x, y)[2] >= level;
    return n;
  }
  /// Colours told apart at 4 bits a channel.
  std::size_t colours() const {
    std::vector<bool> seen(4096);
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
      std::size_t c = (rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | (rgb[i + 2] >> 4);
      if (!seen[c]) seen[c] = true, ++n;
    }
    return n;
  }
};

/// Share of the pixels below `from_y` that differ clearly between two pictures of one size.
double changed(const picture& a, const picture& b, int from_y) {
  long differ = 0, all = 0;
  for (int y = from_y; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x, ++all) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
      differ += d > 30;
    }
  return all ? static_cast<double>(differ) / static_cast<double>(all) : 0;
}

std::string hash_of(const std::string& out) {
  auto at = out.find("hash: ");
  return at == std::string::npos ? std::string() : out.substr(at + 6, 16);
}

class PlayWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto* x = new xvfb;
    if (x->start()) server = x;
    else delete x;
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server) GTEST_SKIP() << "Xvfb is not installed (scripts/bootstrap installs the package xvfb): the window is not tested";
  }
};

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The default level set from its start: the menu's "Game 1" button, the loading screen, then
// Game-1, where the player walks a little and (in one of the two sessions) turns with the mouse.
const char* const tour_head =
    "2.0 click @Menu/game1_button\n"
    "4.0 hold W\n"
    "4.3 release W\n";

TEST_F(PlayWindow, AScriptedSessionIsDrawnAndItsRecordingReplaysHeadless) {
  const fs::path turning = play_scratch("turning.script"), still = play_scratch("still.script");
  write_file(turning, std::string(tour_head) + "4.5 axis \"Mouse X\" 4 for 1.0\n6.0 end\n");
  write_file(still, std::string(tour_head) + "6.0 end\n");
  const fs::path shot_a = play_scratch("turning.png"), shot_b = play_scratch("still.png"), rec = play_scratch("session.script");
  program a, b;
  a.start({"play", "levels/start.json", "--script", turning.string(), "--screenshot", shot_a.string(), "--record",
           rec.string(), "--hash"}, "turning");
  b.start({"play", "levels/start.json", "--script", still.string(), "--screenshot", shot_b.string(), "--hash"}, "still");
  ASSERT_TRUE(a.wait()) << "the window did not end at the script's end line";
  ASSERT_TRUE(b.wait());
  ASSERT_EQ(a.code, 0) << a.stderr_text;
  ASSERT_EQ(b.code, 0) << b.stderr_text;
  // The closing line is the run's: frames, simulated and wall time, the files written.
  EXPECT_NE(a.stderr_text.find("sandbox play: 360 frames, 6.00 s simulated in "), std::string::npos) << a.stderr_text;
  EXPECT_NE(a.stderr_text.find("wrote " + rec.string() + ", " + shot_a.string()), std::string::npos) << a.stderr_text;

  picture pa, pb;
  ASSERT_TRUE(pa.load(shot_a));
  ASSERT_TRUE(pb.load(shot_b));
  ASSERT_EQ(pa.w, pb.w);
  ASSERT_EQ(pa.h, pb.h);
  EXPECT_GT(pa.colours(), 40u) << "the screenshot is blank";
  // The HUD ("HP : 100" and the ammunition line) stands in white on a dark band in the top left
  // corner, over the sky, where nothing else is white.
  EXPECT_GT(pa.bright(0, 0, pa.w / 3, pa.h / 10), 40) << "no HUD text";
  // The same session without the mouse leaves the view where it was; with it, most of the view
  // below the HUD has moved.
  EXPECT_GT(changed(pa, pb, pa.h / 8), 0.2) << "the mouse did not turn the view";

  // The recording replays headless to the same state as the window reached, and as the script.
  const std::string played = hash_of(a.stdout_text);
  ASSERT_EQ(played.size(), 16u) << a.stdout_text;
  program replay, original;
  replay.start({"run", "levels/start.json", "--script", rec.string(), "--hash", "--quiet"}, "replay");
  ASSERT_TRUE(replay.wait());
  original.start({"run", "levels/start.json", "--script", turning.string(), "--hash", "--quiet"}, "original");
  ASSERT_TRUE(original.wait());
  EXPECT_EQ(hash_of(replay.stdout_text), played) << replay.stderr_text;
  EXPECT_EQ(hash_of(original.stdout_text), played);
}

// The live mouse through the XTEST extension of the X server, when its library is there.
struct fake_mouse {
  void* x11 = nullptr;
  void* xtst = nullptr;
  void* display = nullptr;
  void* (*open_display)(const char*) = nullptr;
  int (*flush)(void*) = nullptr;
  int (*close_display)(void*) = nullptr;
  int (*motion)(void*, int, int, int, unsigned long) = nullptr;
  int (*relative)(void*, int, int, unsigned long) = nullptr;
  int (*button)(void*, unsigned, int, unsigned long) = nullptr;

  bool open(const std::string& name) {
    x11 = dlopen("libX11.so.6", RTLD_NOW);
    xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    open_display = reinterpret_cast<decltype(open_display)>(dlsym(x11, "XOpenDisplay"));
    flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
    close_display = reinterpret_cast<decltype(close_display)>(dlsym(x11, "XCloseDisplay"));
    motion = reinterpret_cast<decltype(motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    relative = reinterpret_cast<decltype(relative)>(dlsym(xtst, "XTestFakeRelativeMotionEvent"));
    button = reinterpret_cast<decltype(button)>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (!open_display || !flush || !close_display || !motion || !relative || !button) return false;
    display = open_display(name.c_str());
    return display != nullptr;
  }
  ~fake_mouse() {
    if (display) close_display(display);
    // The libraries stay loaded: X11 keeps handlers that a dlclose would leave dangling.
  }
  void move_to(int x, int y) { motion(display, -1, x, y, 0), flush(display); }
  void move_by(int dx, int dy) { relative(display, dx, dy, 0), flush(display); }
  void click() {
    button(display, 1, 1, 0), flush(display);
    std::this_thread::sleep_for(60ms);
    button(display, 1, 0, 0), flush(display);
  }
};

TEST_F(PlayWindow, TheMouseLooksAtOnceAndClicksMenuButtons) {
  fake_mouse mouse;
  if (!mouse.open(server->display())) GTEST_SKIP() << "no XTEST library (libxtst6): the live mouse is not tested";

  // Game-1: the player controller hides the cursor at its start, so the window holds the mouse
  // and its moves are mouse look at once, without L.
  // The game's clock starts with the window, after the level loads (slower on a busy machine):
  // the mouse keeps moving until the session is over.
  const fs::path look = play_scratch("look.script");
  program game;
  game.start({"play", "levels/game1.json", "--seconds", "2", "--record", look.string()}, "look");
  while (!game.ended()) mouse.move_by(4, 0), std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(game.wait());
  ASSERT_EQ(game.code, 0) << game.stderr_text;
  EXPECT_NE(slurp(look).find("axis \"Mouse X\""), std::string::npos) << "the mouse did not reach the game:\n" << slurp(look);

  // The level menu: its cursor is free, and a press on a button clicks it. The window is centred
  // on the 1600 x 900 screen, the buttons where the layout puts them on its 1280 x 720.
  engine::world w(app::full_registry(), 1);
  app::load_into(w, "levels/level_menu.json");
  const auto items = app::layout_ui(w, 1280, 720);
  const app::ui_item* game1 = nullptr;
  for (auto& i : items)
    if (i.name == "game1_button") game1 = &i;
  ASSERT_NE(game1, nullptr);
  const fs::path trace = play_scratch("menu.jsonl");
  program menu;
  menu.start({"play", "levels/level_menu.json", "--seconds", "2", "--trace", trace.string()}, "menu");
  mouse.move_to(160 + static_cast<int>(game1->x + game1->w / 2), 90 + static_cast<int>(game1->y + game1->h / 2));
  while (!menu.ended()) mouse.click(), std::this_thread::sleep_for(100ms);  // the clicks after the first land on nothing
  ASSERT_TRUE(menu.wait());
  ASSERT_EQ(menu.code, 0) << menu.stderr_text;
  const std::string t = slurp(trace);
  EXPECT_NE(t.find("\"event\":\"click\",\"object\":\"Menu/game1_button\""), std::string::npos) << t.substr(0, 2000);
  EXPECT_NE(t.find("\"name\":\"Loading_Game-1\""), std::string::npos);
}

TEST(PlayOptions, BadOptionsAndScriptsAreRefusedBeforeAnyWindow) {
  const fs::path bad = play_scratch("bad.script");
  write_file(bad, "1.0 hold W\n0.5 release W\n");
  struct row {
    std::vector<std::string> args;
    const char* message;
  } rows[] = {
      {{"--fps", "0"}, "--fps must be a whole number from 1 to 1000"},
      {{"--fps", "5000"}, "--fps must be a whole number from 1 to 1000"},
      {{"--screenshot", "shot.jpg"}, "--screenshot shot.jpg: the name must end in .png"},
      {{"--dt", "0"}, "--dt must be a number of seconds from 0.0001 to 10"},
      {{"--dt", "fast"}, "sandbox play: --dt: expected a number of seconds or a fraction like 1/60"},
      {{"--seconds", "-1"}, "--seconds must be a number of at least 0"},
      {{"--script", play_scratch("missing.script").string()}, "cannot open script"},
      {{"--script", bad.string()}, "bad.script:2: time 0.5 is earlier than line 1"},
      {{"--seconds", "1", "--frames", "2"}, "excludes"},
  };
  xvfb* shown = server;
  server = nullptr;  // no display: the checks come first all the same
  for (auto& r : rows) {
    std::vector<std::string> args{"play", "levels/game1.json"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    program p;
    p.start(args, "refused");
    ASSERT_TRUE(p.wait());
    EXPECT_EQ(p.code, 2) << r.args[0] << ": " << p.stderr_text;
    EXPECT_NE(p.stderr_text.find(r.message), std::string::npos) << p.stderr_text;
  }
  server = shown;
}

TEST_F(PlayWindow, SigtermEndsTheWindowPromptlyWithTheClosingLine) {
  program p;
  const fs::path rec = play_scratch("cut.script"), trace = play_scratch("cut.jsonl");
  p.start({"play", "levels/game1.json", "--record", rec.string(), "--trace", trace.string()}, "sigterm");
  // A signal while the level loads ends the process at once; wait for frames in the window (the
  // test shooters fire within the first second).
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (slurp(trace).find("\"event\":\"shot\"") == std::string::npos && std::chrono::steady_clock::now() < deadline && !p.ended())
    std::this_thread::sleep_for(20ms);
  const auto sent = std::chrono::steady_clock::now();
  kill(p.pid, SIGTERM);
  ASSERT_TRUE(p.wait(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
  EXPECT_EQ(p.code, 128 + SIGTERM) << p.stderr_text;
  EXPECT_NE(p.stderr_text.find("stopped by SIGTERM"), std::string::npos) << p.stderr_text;
  EXPECT_NE(p.stderr_text.find("sandbox play: "), std::string::npos) << p.stderr_text;
  // The recording so far is whole: it ends with its end line and replays.
  const std::string text = slurp(rec);
  EXPECT_NE(text.find(" end\n"), std::string::npos) << text;
}

}  // namespace
