/*
 * Turns script text into a list of timed events and plays that list into the input state frame by
 * frame. The parser cuts a line into tokens, checks time, action and arguments, and throws at the
 * first bad line, so no half-read script comes out. Playback walks the events once with an index
 * that only moves forward, so feed() needs times that do not go backwards. One-frame presses and
 * running axes are carried between calls in two lists, which are settled before new events apply.
 */
#include "platform/input/script_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/files.h"

namespace engine {

namespace {

// Frame times are sums of float steps: an event at 3.0 is due in the frame whose time reads
// 2.9999999, not one frame later.
constexpr double time_slack = 1e-6;
constexpr double max_axis_value = 1e6;
constexpr std::size_t max_script_size = 16u << 20;  // hours of dense input; beyond it is not a script

struct token {
  std::string text;
  bool quoted = false;
};

// Holds the file name by reference, and the line number, for messages; it lives for one line of
// the script. fail() does not return, so callers may dereference an optional right after the check
// that calls it.
struct line_parser {
  const std::string& file;
  int line;

  [[noreturn]] void fail(const std::string& message) const { throw script_error(file, line, message); }

  // A double quote ends an unquoted token, and '#' starts a comment only where a token would
  // begin: W#x is one token, W #x is just W. The text axis "Mouse X" 2.5 gives axis, Mouse X
  // (marked quoted) and 2.5.
  std::vector<token> split(std::string_view s) const {
    std::vector<token> out;
    std::size_t i = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '#') break;  // comment to the end of the line
      token t;
      if (c == '"') {
        std::size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) fail("a quoted name is not closed: " + std::string(s.substr(i)));
        t.text = std::string(s.substr(i + 1, close - i - 1));
        t.quoted = true;
        i = close + 1;
      } else {
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r' && s[j] != '"') ++j;
        t.text = std::string(s.substr(i, j - i));
        i = j;
      }
      out.push_back(std::move(t));
    }
    return out;
  }

  static std::optional<double> number(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole token must be used up, so 1.5s is refused; isfinite turns away inf and nan, which
    // from_chars reads as numbers.
    if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
    return v;
  }

  static std::string quote(const std::string& s) { return "\"" + s + "\""; }

  void no_more(const std::vector<token>& t, std::size_t from, const char* after) const {
    if (t.size() > from) fail(std::string("unexpected ") + quote(t[from].text) + " after " + after);
  }

  void key_or_button(const std::vector<token>& t, script_event& ev, const char* verb) const {
    if (t.size() < 3) fail(std::string(verb) + " needs a key or button name, for example: " + verb + " W");
    const std::string& name = t[2].text;
    if (auto b = button_from_name(name)) {
      ev.is_button = true;
      ev.b = *b;
    } else if (auto k = key_from_name(name)) {
      ev.k = *k;
    } else {
      fail("unknown key or button " + quote(name) + "; known: " + key_names() + ", Fire1, Fire2");
    }
    no_more(t, 3, name.c_str());
  }
};

}  // namespace

input_script parse_input_script(std::string_view text, const std::string& file) {
  input_script script;
  script.file = file;
  double last_time = 0;
  int last_line = 0;
  int line_no = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Without a newline the position goes one past the end, which stops the loop; a text that ends
    // in a newline gives one more, empty line, which is skipped.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_no;

    line_parser p{file, line_no};
    auto t = p.split(raw);
    if (t.empty()) continue;

    if (script.end_time) p.fail("nothing may follow the end line (line " + std::to_string(last_line) + ")");

    script_event ev;
    ev.line = line_no;
    auto when = t[0].quoted ? std::nullopt : line_parser::number(t[0].text);
    if (!when || *when < 0)
      p.fail("expected a time in seconds (a number of at least 0) at the start of the line, got " +
             line_parser::quote(t[0].text));
    // Equal times pass, so several events can share a frame; 2.0 and then 1.9 fails. feed() stops
    // at the first event not yet due and relies on this order.
    if (*when < last_time)
      p.fail("time " + t[0].text + " is earlier than line " + std::to_string(last_line) +
             ": times must not go backwards");
    ev.time = *when;
    if (t.size() < 2) p.fail("expected an action after the time: hold, release, press, axis, click or end");

    const std::string& verb = t[1].text;
    if (verb == "hold") {
      ev.action = script_action::hold;
      p.key_or_button(t, ev, "hold");
    } else if (verb == "release") {
      ev.action = script_action::release;
      p.key_or_button(t, ev, "release");
    } else if (verb == "press") {
      ev.action = script_action::press;
      p.key_or_button(t, ev, "press");
    } else if (verb == "axis") {
      ev.action = script_action::axis;
      if (t.size() < 4) p.fail("axis needs a name and a value, for example: axis \"Mouse X\" 2.5 for 0.5");
      auto a = axis_from_name(t[2].text);
      if (!a) p.fail("unknown axis " + line_parser::quote(t[2].text) + "; known: \"Mouse X\", \"Mouse Y\"");
      ev.ax = *a;
      auto v = line_parser::number(t[3].text);
      if (!v) p.fail("expected a number for the value of axis " + line_parser::quote(t[2].text) + ", got " +
                     line_parser::quote(t[3].text));
      // Movement per frame: far beyond any mouse, and large values turn into infinite angles.
      if (std::abs(*v) > max_axis_value)
        p.fail("the value of axis " + line_parser::quote(t[2].text) + " must be between -1000000 and 1000000, got " +
               line_parser::quote(t[3].text));
      ev.value = static_cast<float>(*v);
      if (t.size() > 4) {
        if (t[4].text != "for" || t[4].quoted)
          p.fail("expected \"for SECONDS\" after the axis value, got " + line_parser::quote(t[4].text));
        if (t.size() < 6) p.fail("expected a number of seconds after \"for\"");
        auto len = line_parser::number(t[5].text);
        if (!len || *len < 0)
          p.fail("expected a number of seconds (at least 0) after \"for\", got " + line_parser::quote(t[5].text));
        ev.length = *len;
        p.no_more(t, 6, "the axis length");
      }
    } else if (verb == "click") {
      ev.action = script_action::click;
      if (t.size() < 3 || t[2].text.size() < 2 || t[2].text[0] != '@')
        p.fail("click needs an object path starting with @, for example: click @Menu/play_button");
      ev.target = t[2].text.substr(1);
      p.no_more(t, 3, "the click target");
    } else if (verb == "end") {
      ev.action = script_action::end;
      p.no_more(t, 2, "end");
      // The end line goes into end_time and not into events, so a script with nothing else counts
      // as finished() from the start.
      script.end_time = ev.time;
    } else {
      p.fail("expected an action (hold, release, press, axis, click or end), got " + line_parser::quote(verb));
    }
    last_time = ev.time;
    last_line = line_no;
    if (ev.action != script_action::end) script.events.push_back(std::move(ev));
  }
  return script;
}

input_script load_input_script(const std::filesystem::path& file) {
  auto read = read_regular_file(file, max_script_size);
  if (!read.ok()) {
    // This matches the exact text of an error from read_regular_file(); if that wording changes, a
    // folder falls through to the general message below.
    if (read.error == "not a regular file (a folder)")
      throw script_error(file.string(), 0, "cannot open script " + file.string() + ": it is a folder");
    throw script_error(file.string(), 0, "cannot open script " + file.string() + ": " + read.error);
  }
  return parse_input_script(read.text, file.string());
}

// The order of the steps matters: old presses go up, running axes add their value, then new events
// apply. An axis that starts in this frame joins the list after the loop over it, so its value is
// added once and not twice.
void script_source::feed(input_state& in, double time) {
  // Keys pressed for one frame go up now, unless a hold since then keeps them down.
  for (auto& r : release_next_) {
    if (r.is_button) in.set_button(r.b, false);
    else in.set_key(r.k, false);
  }
  release_next_.clear();

  // Axes already running from earlier frames.
  std::erase_if(axes_, [&](const running_axis& a) { return a.once || time + time_slack >= a.until; });
  for (auto& a : axes_) in.add_axis(a.ax, a.value);

  auto set = [&in](const script_event& e, bool held) {
    if (e.is_button) in.set_button(e.b, held);
    else in.set_key(e.k, held);
  };
  // Takes a key or button off the list of those to let go next frame. A press followed by a hold
  // in one frame thus stays down, and two presses in one frame leave a single entry.
  auto drop_pending_release = [this](const script_event& e) {
    std::erase_if(release_next_, [&](const pressed& p) {
      return p.is_button == e.is_button && (e.is_button ? p.b == e.b : p.k == e.k);
    });
  };

  const auto& evs = script_.events;
  for (; next_ < evs.size() && time + time_slack >= evs[next_].time; ++next_) {
    const script_event& e = evs[next_];
    switch (e.action) {
      case script_action::hold:
        set(e, true);
        drop_pending_release(e);
        break;
      case script_action::release:
        set(e, false);
        drop_pending_release(e);
        break;
      case script_action::press:
        set(e, true);
        drop_pending_release(e);
        release_next_.push_back({e.is_button, e.k, e.b});
        break;
      case script_action::axis: {
        in.add_axis(e.ax, e.value);
        // The end counts from the written time, not from the frame that picks the event up: 3.0
        // with length 0.5 ends at 3.5, and a later frame at 3.5 no longer gets the value. If this
        // frame is already past the end, the axis still gets this one frame.
        double until = e.time + e.length;
        bool once = e.length <= 0 || time + time_slack >= until;
        // A one-frame axis is listed too, so finished() turns true only after the next feed() has
        // removed it.
        axes_.push_back({e.ax, e.value, until, once});
        break;
      }
      case script_action::click:
        in.click(e.target);
        break;
      case script_action::end:
        break;
    }
  }
}

}  // namespace engine
