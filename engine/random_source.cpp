#include "engine/random_source.h"
