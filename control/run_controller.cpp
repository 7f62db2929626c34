#include "control/run_controller.h"
