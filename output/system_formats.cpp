#include "output/system_formats.h"
