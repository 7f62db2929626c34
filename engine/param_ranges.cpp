#include "engine/param_ranges.h"
