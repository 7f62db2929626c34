#include "output/results_file.h"
