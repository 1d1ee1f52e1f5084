/*
 * Turns clicks on a button's object path into calls of the operations listed on the button. update
 * matches the frame's clicks and calls click, which runs the entries in order and logs a failing
 * one without stopping the rest. The registration below describes the fields to the level loader
 * and checks the entries against the operations their targets offer.
 */
#include "platform/flow/ui_button.h"

#include "platform/flow/flow_services.h"
#include "platform/flow/operations.h"
#include "platform/scene/registry.h"

namespace engine {

void ui_button::update() {
  if (!interactable) return;
  const auto& clicks = world().input().clicks();
  if (clicks.empty()) return;
  const std::string me = object().path();
  for (auto& c : clicks)
    if (normalise_click_path(c) == me) {
      // Noted before the operations run, since one of them may remove this button.
      world().flow().click_answered(me);
      click();
      // At most one click is taken per update, even if several name this button.
      return;
    }
}

void ui_button::click() {
  world().trace().emit("click", &object(), {{"label", label}});
  // The size is read again on each pass, so the loop ends properly if an operation shortens the
  // list.
  for (std::size_t i = 0; i < on_click.size(); ++i) {
    // Copy: an operation may change this button (or remove it with its scene).
    const ui_click entry = on_click[i];
    const std::string where = "ui_button.on_click[" + std::to_string(i) + "]: ";
    // Resolved just before use, so a target destroyed by an earlier entry is noticed here.
    component* target = entry.target.get();
    if (!target) {
      world().log(log_level::error,
                  where + (entry.target.dangling() ? "the target has been destroyed" : "no target set"), &object());
      continue;
    }
    try {
      call_operation(*target, entry.operation, entry.args);
    } catch (const operation_error& e) {
      // Only operation_error is handled here; other exceptions leave click and end the run of
      // entries.
      world().log(log_level::error, where + target->object().path() + "#" + std::string(target->type_name()) + "." +
                                        entry.operation + ": " + e.what(),
                  &object());
    }
  }
}

void register_ui_button(component_registry& reg) {
  reg.add_record<ui_click>("ui_click")
      .field("target", &ui_click::target, "the component whose operation the click runs", field_role::authored, ref_need::required)
      .field("operation", &ui_click::operation, "the operation's name")
      .field("args", &ui_click::args, "the operation's arguments");
  reg.add<ui_button>("ui_button")
      .field("label", &ui_button::label, "the text on the button")
      .field("on_click", &ui_button::on_click, "what a click runs, in order")
      .field("interactable", &ui_button::interactable, "takes clicks")
      .validate([](const ui_button& b, field_faults& faults) {
        for (std::size_t i = 0; i < b.on_click.size(); ++i) {
          const auto& e = b.on_click[i];
          const std::string f = "on_click[" + std::to_string(i) + "]";
          // A wrong args value does not end the checks: the operation is still looked up below,
          // with a count of 0 arguments.
          if (!e.args.is_array()) faults.add(f + ".args", "expected a list of arguments, got " + e.args.dump());
          if (e.operation.empty()) {
            faults.add(f + ".operation", "an operation name is required");
            continue;
          }
          component* t = e.target.get();
          if (!t) continue;  // the reference check reports it
          // Offering operations is a separate interface that a component may lack, hence the cast
          // at run time.
          auto* ops = dynamic_cast<has_operations*>(t);
          if (!ops) {
            faults.add(f + ".target", std::string(t->type_name()) + " offers no operations");
            continue;
          }
          // An empty text means that the name and the number of arguments fit.
          auto problem = ops->operations().check(e.operation, e.args.is_array() ? e.args.size() : 0);
          if (!problem.empty()) faults.add(f + ".operation", std::string(t->type_name()) + ": " + problem);
        }
      });
}

}  // namespace engine
