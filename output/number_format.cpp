#include "output/number_format.h"
