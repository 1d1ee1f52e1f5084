// Persistent settings: typed values, the file, atomic saving and broken files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "flow_fixture.h"

namespace {

using namespace flow_test;
using engine::persistent_settings;

// Collects the messages of persistent_settings so the tests can check what is reported and how
// often. Most tests work on a file in a scratch folder: they open it, change values, then open it
// again with a second object to see what reached the disk. A set or remove is saved at once, with
// no separate save call. When there is no usable path, file() is empty and the values live in
// memory alone. Reading a missing key or one of another type gives the caller's fallback and no
// message.
struct reports {
  std::vector<std::string> lines;
  // The reporter keeps a pointer to this object, so the object must stay in place and outlive the
  // settings that use it.
  persistent_settings::reporter sink() {
    return [this](std::string_view m) { lines.emplace_back(m); };
  }
};

TEST(Settings, TypedValuesRoundTripThroughTheFile) {
  scratch_dir d;
  auto file = d.path / "cfg" / "settings.json";  // the folder is made on the first save
  reports r;
  {
    persistent_settings s(r.sink());
    s.open(file);
    EXPECT_TRUE(s.values().empty());  // a missing file is an empty one
    s.set_string("LevelName", "Game-2");
    s.set_int("QVD_Mus", 1);
    s.set_float("volume", 0.5f);
    s.set_float("whole", 2.0f);
  }
  persistent_settings s(r.sink());
  s.open(file);
  EXPECT_EQ(s.get_string("LevelName", "GameScene"), "Game-2");
  EXPECT_EQ(s.get_int("QVD_Mus"), 1);
  EXPECT_EQ(s.get_float("volume"), 0.5f);
  EXPECT_EQ(s.get_float("whole"), 2.0f);  // a float stays a float even when whole
  // A key of another type reads as the fallback.
  EXPECT_EQ(s.get_int("LevelName", -1), -1);
  EXPECT_EQ(s.get_string("QVD_Mus", "none"), "none");
  // No conversion between number kinds: 2.0 was stored as a float, so get_int gives the fallback 7
  // and not 2.
  EXPECT_EQ(s.get_int("whole", 7), 7);
  EXPECT_EQ(s.get_string("absent", "GameScene"), "GameScene");
  EXPECT_TRUE(r.lines.empty());
  // The first object is still alive when the file is read again below, so the removal must be on
  // disk when this call returns.
  s.remove("QVD_Mus");
  persistent_settings again;
  again.open(file);
  EXPECT_FALSE(again.has("QVD_Mus"));
  EXPECT_TRUE(again.has("LevelName"));
}

TEST(Settings, ACrashMidWriteLeavesTheOldFileWhole) {
  scratch_dir d;
  auto file = d.path / "settings.json";
  {
    persistent_settings s;
    s.open(file);
    s.set_string("LevelName", "Game-1");
  }
  const std::string before = scratch_dir::read(file);
  // The block runs in a child process, so its exit does not end the test, and the parent then
  // reads the file the child left behind.
  EXPECT_EXIT(
      {
        persistent_settings s;
        s.open(file);
        s.set_write_probe({8, [](std::size_t written) {
                             if (written >= 8) std::_Exit(3);  // dies with half a file written
                           }});
        s.set_string("LevelName", "a much longer value than before, so the write takes several chunks");
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(scratch_dir::read(file), before);
  persistent_settings s;
  s.open(file);
  EXPECT_EQ(s.get_string("LevelName"), "Game-1");
  // The next save goes through, leaving no temporary files behind.
  s.set_int("QVD_Mus", 1);
  int files = 0;
  for (auto& e : fs::directory_iterator(d.path))
    if (e.path().filename().string().find(".tmp-") == std::string::npos) ++files;
  EXPECT_EQ(files, 1);
}

TEST(Settings, ABrokenFileIsReportedOnceKeptAsideAndReadAsEmpty) {
  // The first text is cut short; the other two are valid JSON but not an object, which counts as
  // broken just the same.
  for (std::string text : {"{ \"LevelName\": ", "[1, 2]", "\"text\""}) {
    SCOPED_TRACE(text);
    scratch_dir d;
    auto file = d.write("settings.json", text);
    reports r;
    persistent_settings s(r.sink());
    s.open(file);
    EXPECT_TRUE(s.values().empty());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find(file.string() + " is broken"), std::string::npos) << r.lines[0];
    EXPECT_NE(r.lines[0].find("kept as " + file.string() + ".broken"), std::string::npos) << r.lines[0];
    // The old content is kept unchanged under the new name, so a later save cannot overwrite it.
    EXPECT_EQ(scratch_dir::read(file.string() + ".broken"), text);
    // Saving starts a fresh file; opening it again reports nothing.
    s.set_int("QVD_Mus", 1);
    persistent_settings again(r.sink());
    again.open(file);
    EXPECT_EQ(again.get_int("QVD_Mus"), 1);
    // Both objects report to r, so a count still at 1 shows that the second open added nothing.
    EXPECT_EQ(r.lines.size(), 1u);
  }
}

TEST(Settings, APathThatIsNoFileIsLeftAloneAndSettingsStayInMemory) {
  scratch_dir d;
  // Makes settings.json itself a folder with something in it, so a save or a move aside would
  // disturb what is there.
  fs::create_directories(d.path / "settings.json" / "inner");
  reports r;
  persistent_settings s(r.sink());
  s.open(d.path / "settings.json");
  // An empty file name marks settings that are not written anywhere; set and get go on working.
  EXPECT_TRUE(s.file().empty());
  s.set_int("QVD_Mus", 1);
  EXPECT_EQ(s.get_int("QVD_Mus"), 1);
  EXPECT_TRUE(fs::is_directory(d.path / "settings.json" / "inner"));
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("not a regular file"), std::string::npos);
}

TEST(Settings, ValuesAreWrittenBackExactlyAsReadAndOtherKindsAreKept) {
  scratch_dir d;
  auto file = d.write("settings.json",
                      R"({ "LevelName": "Game-1", "flag": true, "big": 99999999999, "list": [1, {"a": null}],
                           "volume": 0.1, "huge": 18446744073709551615, "QVD_Mus": 0 })");
  reports r;
  persistent_settings s(r.sink());
  s.open(file);
  EXPECT_EQ(s.get_string("LevelName"), "Game-1");
  EXPECT_EQ(s.get_float("volume"), 0.1f);
  EXPECT_EQ(s.get_int("big", -1), -1);  // beyond 32 bits: not read as anything else
  EXPECT_EQ(s.get_float("big", -1), -1);
  EXPECT_EQ(s.values().size(), 3u);
  ASSERT_EQ(r.lines.size(), 1u);
  for (auto* key : {"\"flag\"", "\"big\"", "\"list\"", "\"huge\""})
    EXPECT_NE(r.lines[0].find(key), std::string::npos) << r.lines[0];
  s.set_int("QVD_Mus", 1);  // a save writes every other value back unchanged
  auto saved = nlohmann::json::parse(scratch_dir::read(file));
  EXPECT_EQ(saved["big"].dump(), "99999999999");
  EXPECT_EQ(saved["huge"].dump(), "18446744073709551615");
  EXPECT_EQ(saved["volume"].dump(), "0.1");
  EXPECT_EQ(saved["flag"], true);
  EXPECT_EQ(saved["list"].dump(), R"([1,{"a":null}])");
  EXPECT_EQ(saved["QVD_Mus"], 1);
}

TEST(Settings, AFileThatCannotBeReadOrHoldsAKeyTwiceIsNotLost) {
  {
    // A duplicate key is a broken file, reported as in levels and kept aside whole.
    scratch_dir d;
    const std::string text = R"({ "QVD_Mus": 1, "QVD_Mus": 0 })";
    auto file = d.write("settings.json", text);
    reports r;
    persistent_settings s(r.sink());
    s.open(file);
    EXPECT_TRUE(s.values().empty());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("duplicate key \"QVD_Mus\": a key may appear once in an object"), std::string::npos)
        << r.lines[0];
    EXPECT_EQ(scratch_dir::read(file.string() + ".broken"), text);
  }
  {
    // A folder where the file should be cannot be read either: left alone, as a file without rights.
    scratch_dir d;
    fs::create_directories(d.path / "settings.json");
    reports r;
    persistent_settings s(r.sink());
    s.open(d.path / "settings.json");
    EXPECT_TRUE(s.file().empty());
    s.set_int("QVD_Mus", 1);
    EXPECT_TRUE(fs::is_directory(d.path / "settings.json"));
    EXPECT_FALSE(fs::exists(d.path / "settings.json.broken"));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("it is left as it is"), std::string::npos) << r.lines[0];
  }
  scratch_dir d;
  auto file = d.write("settings.json", R"({ "LevelName": "Game-2" })");
  fs::permissions(file, fs::perms::none);
  auto unreadable = [&] {
    reports r;
    persistent_settings s(r.sink());
    s.open(file);
    EXPECT_TRUE(s.file().empty());  // not saved over
    s.set_int("QVD_Mus", 1);
    EXPECT_FALSE(fs::exists(file.string() + ".broken"));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_NE(r.lines[0].find("Permission denied; it is left as it is"), std::string::npos) << r.lines[0];
  };
  if (::geteuid() != 0) {
    unreadable();
  } else {
    // Root reads files whatever their permissions: the open runs in a child with the rights of nobody.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      unreadable();
      ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged child failed, status " << status;
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(scratch_dir::read(file), R"({ "LevelName": "Game-2" })");
}

TEST(Settings, OpeningRemovesTemporaryFilesOfSavesThatWereCutShort) {
  scratch_dir d;
  auto file = d.write("settings.json", R"({ "QVD_Mus": 1 })");
  // A process id that does not run: the highest the system can hand out, plus one.
  const std::string dead = d.write("settings.json.tmp-99999999", "{ \"QVD").string();
  const std::string alive = d.write("settings.json.tmp-" + std::to_string(::getppid()), "{").string();
  const std::string other = d.write("other.json.tmp-99999999", "{").string();
  reports r;
  persistent_settings s(r.sink());
  s.open(file);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));  // its process may still be saving
  EXPECT_TRUE(fs::exists(other));  // not this file's
  EXPECT_EQ(s.get_int("QVD_Mus"), 1);
}

TEST(Settings, DefaultFileFollowsXdgConfigHome) {
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because the text getenv points to may be gone once setenv changes the variable.
  std::string saved = old_xdg ? old_xdg : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(persistent_settings::default_file(), fs::path("/tmp/xdg-test/sandbox/settings.json"));
  ::unsetenv("XDG_CONFIG_HOME");
  // HOME may be unset where the tests run, and then there is no expected path to compare with.
  if (const char* home = std::getenv("HOME")) {
    EXPECT_EQ(persistent_settings::default_file(), fs::path(home) / ".config/sandbox/settings.json");
  }
  // Restored only if it was set before; otherwise it stays unset, as it was at the start. Later
  // tests in this process see the same environment.
  if (old_xdg) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(Settings, AWorldStartsWithSettingsInMemoryOnly) {
  fixture t;
  EXPECT_TRUE(t.flow().settings().file().empty());
  t.flow().settings().set_string("LevelName", "x");  // never touches the user's file
  // Checked again after a write, since setting a value must not make the settings pick a file of
  // their own.
  EXPECT_TRUE(t.flow().settings().file().empty());
}

}  // namespace
