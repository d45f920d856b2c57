/*
 * Defines both instance counters, constant-initialised with their log line formats.
 */
#include "physics/physics_counters.h"

#include "physics/physics_names.h"

constinit instance_counter b2world_instances{physics_names::kWorldInstances};
constinit instance_counter b2body_instances{physics_names::kBodyInstances};
