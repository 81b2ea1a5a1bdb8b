#include "link/timedwait.h"

void waitMs(int) {}
