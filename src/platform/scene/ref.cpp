/*
 * Builds references by sharing the target's life token, or holding none for a null pointer; a
 * failed use reports empty without a token and destroyed with one.
 */
#include "platform/scene/ref.h"

#include "platform/scene/component.h"
#include "platform/scene/game_object.h"

namespace engine {

void throw_missing_reference(const life_token* token, const char* what) {
  if (!token) throw missing_reference(std::string("empty ") + what + " reference used");
  throw missing_reference(std::string(what) + " reference to destroyed " + token->path + " used");
}

object_ref::object_ref(const game_object* o) {
  if (o) life_ = o->life();
}

component_ref_base::component_ref_base(const component* c) {
  if (c) life_ = c->life();
}

}  // namespace engine
