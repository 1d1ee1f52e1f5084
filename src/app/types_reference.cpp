/*
 * Prints the registry's component and record declarations as Markdown tables.
 * `write_types_reference` first resolves the names to types, then has `write_type` render each one
 * into a string buffer, which goes to the output stream in one piece at the end. Component
 * defaults are read through the field codecs from a newly created component, so they follow the
 * code that constructs it. Records have no `create`, so their default column stays empty.
 */
#include "app/types_reference.h"

#include <memory>
#include <sstream>

#include "platform/core/json_writer.h"
#include "platform/scene/registry.h"

namespace app {

namespace {

/// A table cell: pipes escaped, so a default like "a|b" keeps the table whole.
std::string cell(const std::string& s) {
  // A newline would end the table row, so it becomes a space.
  std::string out;
  for (char c : s) {
    if (c == '|') out += "\\|";
    else if (c == '\n') out += ' ';
    else out += c;
  }
  return out;
}

/// What a field holds; component references say which type they take.
std::string holds(const engine::component_registry& reg, const engine::field_desc& f) {
  std::string text = f.codec->expected();
  const std::type_index target = f.codec->referenced_type();
  // `void` marks a field that refers to no component type, for which the expected text is enough.
  if (target == typeid(void)) return text;
  const std::string names = reg.describe_class(target, "`");
  return text + " (to " + (names.empty() ? std::string("a component of the right type") : names) + ")";
}

/// The constants a registration hands its components, when their record type is registered.
void write_model_row(const engine::component_registry& reg, const engine::component_type& t, std::ostream& out) {
  const auto* row = t.model ? reg.find(t.model_type) : nullptr;
  // A type with `create` is a component, not a record of constants, so it gets no table here; nor
  // does a model whose type is not registered.
  if (!row || row->create) return;
  out << "\nModel row (`" << row->name << "`):\n\n| constant | value |\n|---|---|\n";
  for (auto& f : row->fields)
    out << "| `" << f.name << "` | `" << cell(engine::compact_json(f.codec->save(f.access(const_cast<void*>(t.model.get())))))
        << "` |\n";
}

void write_type(const engine::component_registry& reg, const engine::component_type& t, std::ostream& out) {
  out << "\n## `" << t.name << "`" << (t.create ? "" : " (record)") << "\n\n";
  if (t.one_per_object) out << "An object holds at most one.\n\n";
  if (t.fields.empty()) {
    out << "No fields.\n";
    write_model_row(reg, t, out);
    return;
  }
  // Defaults are read from a fresh component; records show theirs inside the fields that hold them.
  std::unique_ptr<engine::component> fresh = t.create ? t.create() : nullptr;
  out << "| field | holds | default | | meaning |\n|---|---|---|---|---|\n";
  for (auto& f : t.fields) {
    std::string shown = fresh ? "`" + engine::compact_json(f.codec->save(f.access(fresh.get()))) + "`" : "";
    std::string notes;
    // A required reference that is also state gives "required, state"; a field that is neither
    // leaves the column blank.
    if (f.codec->is_reference() && f.need == engine::ref_need::required) notes = "required";
    if (f.role == engine::field_role::state) notes += (notes.empty() ? "" : ", ") + std::string("state");
    out << "| `" << f.name << "` | " << cell(holds(reg, f)) << " | " << cell(shown) << " | " << notes << " | " << cell(f.meaning) << " |\n";
  }
  write_model_row(reg, t, out);
}

}  // namespace

bool write_types_reference(const engine::component_registry& reg, const std::vector<std::string>& names,
                           std::ostream& out, std::string& unknown) {
  std::vector<const engine::component_type*> types;
  if (names.empty()) {
    // Every component type, then the records their fields hold.
    for (auto& n : reg.names()) types.push_back(reg.find(n));
    for (auto& n : reg.record_names()) types.push_back(reg.find(n));
  } else {
    for (auto& n : names) {
      const auto* t = reg.find(n);
      // Nothing has been written yet, so an unknown name leaves `out` untouched even when the
      // names before it were found.
      if (!t) {
        unknown = n;
        return false;
      }
      types.push_back(t);
    }
  }
  std::ostringstream text;
  // The introduction belongs to the full page. A request for named types gets just their sections
  // in the order asked, and a name given twice is printed twice.
  if (names.empty())
    text << "# Component types\n\n"
            "Every component type a level can name in `components` (`docs/levels.md`), with its fields: what\n"
            "each holds in level data, its default when the level leaves it out and what it means. A field\n"
            "that holds \"one of\" a set of words takes only those. Component types come first, then the\n"
            "records some fields hold. *required* references must resolve; *state* fields\n"
            "are kept by the game as it runs (a level may give a starting value). This page is the output\n"
            "of `sandbox types` (the tests check it matches; regenerate with\n"
            "`build/default/sandbox types > docs/components.md`).\n";
  for (auto* t : types) write_type(reg, *t, text);
  out << text.str();
  return true;
}

}  // namespace app
