#include "core/a/A.h"
#include "core/b/B.h"
