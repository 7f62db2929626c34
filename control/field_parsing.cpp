#include "control/field_parsing.h"
