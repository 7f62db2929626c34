#include "engine/benchmarks.h"
