#pragma once
#include "core/c/C.h"
