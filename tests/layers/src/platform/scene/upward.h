#pragma once
// A scene header that reaches up into the world: the layers check must refuse it.
#include "platform/runtime/world.h"
#include "platform/scene/component.h"
