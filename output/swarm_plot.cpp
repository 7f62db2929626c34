#include "output/swarm_plot.h"
