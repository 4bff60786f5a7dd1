#include "core/a/A.h"
#include "Quorrel/x/X.h"
