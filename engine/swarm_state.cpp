#include "engine/swarm_state.h"
