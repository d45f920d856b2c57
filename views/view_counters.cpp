/*
 * Defines the counters with constant initialisation, ready before dynamic initialisers run.
 */
#include "views/view_counters.h"


constinit instance_counter view_instances{"View.instances\t%d"};
constinit instance_counter stack_layout_instances{"StackLayout.instances\t%d"};
constinit instance_counter text_view_instances{"TextView.instances\t%d"};
